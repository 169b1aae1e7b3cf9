/*
 * Converts users, rooms and their variables between typed objects and positional SFSArray records,
 * and keeps the state those objects hold between updates. Parsing runs from the outside in: a room
 * or user record yields its scalar fields, then its nested variable list, whose entries pass
 * through parseVariable and end in setVariable. Writing walks the same positions in the same
 * order, so the two directions have to change together. Users and rooms key their variables by
 * name, and a null variable acts as a deletion. Records that fail the basic checks give nullptr.
 */
#include "platform/sfs/Entities.h"

#include <boost/make_shared.hpp>

#include "platform/sfs/SFSDataInternal.h"

namespace sfs {

namespace {

// Tells whether the value's own wire type agrees with the declared variable type. DOUBLE also
// takes FLOAT and integers, so a whole number sent in a narrower form is still accepted.
bool wireValueFits(VariableType vt, SFSDataType t) {
    switch (vt) {
    case VariableType::NULL_VAR: return true; // the value is ignored: null deletes
    case VariableType::BOOL: return t == SFSDataType::BOOL;
    case VariableType::INT: return isIntegerType(t);
    case VariableType::DOUBLE: return t == SFSDataType::DOUBLE || t == SFSDataType::FLOAT || isIntegerType(t);
    case VariableType::STRING: return t == SFSDataType::UTF_STRING || t == SFSDataType::TEXT;
    case VariableType::OBJECT: return t == SFSDataType::SFS_OBJECT;
    case VariableType::ARRAY: return t == SFSDataType::SFS_ARRAY;
    }
    // Reached for a type outside the enumerators, which is refused.
    return false;
}

// Shared parse of [name, type, value, ...]; false when the array is no variable.
bool parseVariable(const SFSArray& a, std::string* name, SFSDataWrapper* value) {
    // The size check comes first because elements 0 to 2 are read below without further bounds
    // tests.
    if (a.size() < 3 || a.getType(0) != SFSDataType::UTF_STRING) return false;
    int64_t code;
    // The range check must precede the cast: 0 to 6 are exactly the VariableType enumerators. For
    // ["hp", 2, 50] the code is 2, INT, and 50 fits; with the text "50" as the value,
    // wireValueFits refuses it.
    if (!a.getElementAt(1)->integerValue(&code) || code < 0 || code > 6) return false;
    const auto vt = static_cast<VariableType>(code);
    const SFSDataWrapper* w = a.getElementAt(2);
    if (!wireValueFits(vt, w->type())) return false;
    *name = a.getUtfString(0);
    // On this failure *name has already been overwritten, while *value is still untouched. Callers
    // discard both when the result is false.
    if (name->empty()) return false;
    *value = vt == VariableType::NULL_VAR ? SFSDataWrapper() : *w;
    return true;
}

// Writes the first three elements, shared by user and room variables; the callers append their
// flags. The value is normalised to match the code from getType: any integer width goes out as
// INT, FLOAT as DOUBLE and TEXT as UTF_STRING.
void putVariable(SFSArray& a, const SFSUserVariable& v) {
    a.addUtfString(v.getName());
    a.addByte(static_cast<uint8_t>(v.getType()));
    const SFSDataWrapper& w = v.getValue();
    switch (v.getType()) {
    case VariableType::INT: a.addInt(v.getIntValue()); break;
    case VariableType::DOUBLE: a.addDouble(v.getDoubleValue()); break;
    case VariableType::STRING: a.addUtfString(v.getStringValue()); break;
    default: a.addData(w); break;
    }
}

} // namespace

SFSUserVariable::SFSUserVariable(std::string name, SFSDataWrapper value, bool isPrivate)
    : name_(std::move(name)), value_(std::move(value)), private_(isPrivate) {}

// Storing this variable in a user or room erases the entry of that name instead of adding one.
UserVariablePtr SFSUserVariable::newNull(const std::string& n) {
    return boost::make_shared<SFSUserVariable>(n, SFSDataWrapper());
}
UserVariablePtr SFSUserVariable::newBool(const std::string& n, bool v) {
    return boost::make_shared<SFSUserVariable>(n, SFSDataWrapper(SFSDataType::BOOL, v));
}
UserVariablePtr SFSUserVariable::newInt(const std::string& n, int32_t v) {
    return boost::make_shared<SFSUserVariable>(n, SFSDataWrapper(SFSDataType::INT, v));
}
UserVariablePtr SFSUserVariable::newDouble(const std::string& n, double v) {
    return boost::make_shared<SFSUserVariable>(n, SFSDataWrapper(SFSDataType::DOUBLE, v));
}
UserVariablePtr SFSUserVariable::newString(const std::string& n, std::string v) {
    return boost::make_shared<SFSUserVariable>(n, SFSDataWrapper(SFSDataType::UTF_STRING, std::move(v)));
}
UserVariablePtr SFSUserVariable::newObject(const std::string& n, SFSObjectPtr v) {
    return boost::make_shared<SFSUserVariable>(n, SFSDataWrapper(SFSDataType::SFS_OBJECT, std::move(v)));
}
UserVariablePtr SFSUserVariable::newArray(const std::string& n, SFSArrayPtr v) {
    return boost::make_shared<SFSUserVariable>(n, SFSDataWrapper(SFSDataType::SFS_ARRAY, std::move(v)));
}

UserVariablePtr SFSUserVariable::fromSFSArray(const SFSArray& a) {
    std::string name;
    SFSDataWrapper value;
    if (!parseVariable(a, &name, &value)) return nullptr;
    // parseVariable asks for just three elements, so the private flag at index 3 may be absent and
    // this read relies on getBool coping with that.
    return boost::make_shared<SFSUserVariable>(std::move(name), std::move(value), a.getBool(3));
}

SFSArrayPtr SFSUserVariable::toSFSArray() const {
    auto a = SFSArray::newInstance();
    putVariable(*a, *this);
    a->addBool(private_);
    return a;
}

// Derived from the stored value, not from the code received. A variable declared DOUBLE that
// arrived holding an INT therefore reports INT here, and toSFSArray writes it as INT.
VariableType SFSUserVariable::getType() const {
    switch (value_.type()) {
    case SFSDataType::BOOL: return VariableType::BOOL;
    case SFSDataType::BYTE:
    case SFSDataType::SHORT:
    case SFSDataType::INT:
    case SFSDataType::LONG: return VariableType::INT;
    case SFSDataType::FLOAT:
    case SFSDataType::DOUBLE: return VariableType::DOUBLE;
    case SFSDataType::UTF_STRING:
    case SFSDataType::TEXT: return VariableType::STRING;
    case SFSDataType::SFS_OBJECT: return VariableType::OBJECT;
    case SFSDataType::SFS_ARRAY: return VariableType::ARRAY;
    default: return VariableType::NULL_VAR;
    }
}

// get yields a pointer that is tested before use, so a variable without a bool inside reads as
// false.
bool SFSUserVariable::getBoolValue() const {
    const bool* b = value_.get<bool>();
    return b && *b;
}
int32_t SFSUserVariable::getIntValue() const {
    // Going through uint32_t keeps the low 32 bits of a wider integer, so 4294967301 comes out as
    // 5.
    return static_cast<int32_t>(static_cast<uint32_t>(detail::asInteger(&value_)));
}
double SFSUserVariable::getDoubleValue() const { return detail::asNumber(&value_); }
const std::string& SFSUserVariable::getStringValue() const { return detail::asString(&value_); }
SFSObjectPtr SFSUserVariable::getSFSObjectValue() const {
    return detail::asPtr<SFSObjectPtr>(&value_, SFSDataType::SFS_OBJECT);
}
SFSArrayPtr SFSUserVariable::getSFSArrayValue() const {
    return detail::asPtr<SFSArrayPtr>(&value_, SFSDataType::SFS_ARRAY);
}

RoomVariablePtr SFSRoomVariable::fromSFSArray(const SFSArray& a) {
    std::string name;
    SFSDataWrapper value;
    if (!parseVariable(a, &name, &value)) return nullptr;
    // Same first four elements as a user variable; index 4 adds the persistent flag, which the
    // constructor does not take and which is set separately.
    auto v = boost::make_shared<SFSRoomVariable>(std::move(name), std::move(value), a.getBool(3));
    v->setPersistent(a.getBool(4));
    return v;
}

// Hides the base method rather than overriding it, as neither is virtual. Called through a
// UserVariablePtr, a room variable would be written without its persistent flag.
SFSArrayPtr SFSRoomVariable::toSFSArray() const {
    auto a = SFSArray::newInstance();
    putVariable(*a, *this);
    a->addBool(private_);
    a->addBool(persistent_);
    return a;
}

// ---- users ----

SFSUser::SFSUser(int id, std::string name, bool isItMe) : id_(id), name_(std::move(name)), me_(isItMe) {}

// Requires an integer id of any width and a string name; the later fields are read without
// checking that the array reaches them.
UserPtr SFSUser::fromSFSArray(const SFSArray& a, bool isItMe) {
    int64_t id;
    if (a.size() < 2 || !a.getElementAt(0)->integerValue(&id) || a.getType(1) != SFSDataType::UTF_STRING)
        return nullptr;
    auto u = boost::make_shared<SFSUser>(static_cast<int>(id), a.getUtfString(1), isItMe);
    u->privilege_ = a.getShort(2);
    u->playerId_ = a.getShort(3);
    if (auto vl = a.getSFSArray(4)) {
        for (size_t i = 0; i < vl->size(); ++i) {
            auto va = vl->getSFSArray(i);
            auto v = va ? SFSUserVariable::fromSFSArray(*va) : nullptr;
            // A malformed entry is skipped without rejecting the user. Going through setVariable
            // means a null entry leaves no variable behind, and of two entries with one name the
            // later wins.
            if (v) u->setVariable(v);
        }
    }
    return u;
}

SFSArrayPtr SFSUser::toSFSArray() const {
    auto a = SFSArray::newInstance();
    a->addInt(id_);
    a->addUtfString(name_);
    a->addShort(static_cast<int16_t>(privilege_));
    a->addShort(static_cast<int16_t>(playerId_));
    auto vl = SFSArray::newInstance();
    // The map is ordered by name, so variables are written in name order, not in the order they
    // were set.
    for (const auto& kv : vars_) vl->addSFSArray(kv.second->toSFSArray());
    a->addSFSArray(vl);
    return a;
}

UserVariablePtr SFSUser::getVariable(const std::string& name) const {
    auto it = vars_.find(name);
    return it == vars_.end() ? nullptr : it->second;
}

// Returns a snapshot of the list in name order. Later additions do not show in it, but the
// variables themselves are shared with the user.
std::vector<UserVariablePtr> SFSUser::getVariables() const {
    std::vector<UserVariablePtr> out;
    for (const auto& kv : vars_) out.push_back(kv.second);
    return out;
}

// Replaces the stored pointer instead of changing the old variable, so code still holding the
// earlier pointer keeps seeing the earlier value.
void SFSUser::setVariable(const UserVariablePtr& v) {
    if (!v) return;
    if (v->isNull()) vars_.erase(v->getName());
    else vars_[v->getName()] = v;
}

void SFSUser::setVariables(const std::vector<UserVariablePtr>& vs) {
    // Applied in order: a value followed by a null of the same name ends with the name removed.
    for (const auto& v : vs) setVariable(v);
}

// Leaves id_ and me_ alone. The variable map is replaced, not merged, so names missing from the
// other description disappear here. Updating in place lets existing UserPtr holders see the new
// state.
void SFSUser::updateFrom(const SFSUser& o) {
    name_ = o.name_;
    privilege_ = o.privilege_;
    playerId_ = o.playerId_;
    vars_ = o.vars_;
}

// Matches by id, so a different SFSUser object with the same id counts as joined. The answer is as
// current as the room's user list.
bool SFSUser::isJoinedInRoom(const RoomPtr& room) const {
    return room && room->getUserById(id_) != nullptr;
}

// ---- rooms ----

SFSRoom::SFSRoom(int id, std::string name, std::string groupId)
    : id_(id), name_(std::move(name)), group_(std::move(groupId)) {}

// Positions are id, name, group, game, hidden, password, user count, maximum users, variables, and
// for games also spectator count and maximum spectators.
RoomPtr SFSRoom::fromSFSArray(const SFSArray& a) {
    int64_t id;
    if (a.size() < 2 || !a.getElementAt(0)->integerValue(&id) || a.getType(1) != SFSDataType::UTF_STRING)
        return nullptr;
    auto r = boost::make_shared<SFSRoom>(static_cast<int>(id), a.getUtfString(1), a.getUtfString(2));
    r->game_ = a.getBool(3);
    r->hidden_ = a.getBool(4);
    r->password_ = a.getBool(5);
    r->userCount_ = a.getShort(6);
    r->maxUsers_ = a.getShort(7);
    if (auto vl = a.getSFSArray(8)) {
        for (size_t i = 0; i < vl->size(); ++i) {
            auto va = vl->getSFSArray(i);
            auto v = va ? SFSRoomVariable::fromSFSArray(*va) : nullptr;
            if (v) r->setVariable(v);
        }
    }
    // Depends on game_ having been read from index 3 above; for other rooms both spectator numbers
    // stay 0.
    if (r->game_) {
        r->specCount_ = a.getShort(9);
        r->maxSpecs_ = a.getShort(10);
    }
    return r;
}

// The user list and the joined flag are local state and are not written, so a round trip through
// fromSFSArray gives a room with no users, not joined.
SFSArrayPtr SFSRoom::toSFSArray() const {
    auto a = SFSArray::newInstance();
    a->addInt(id_);
    a->addUtfString(name_);
    a->addUtfString(group_);
    a->addBool(game_);
    a->addBool(hidden_);
    a->addBool(password_);
    a->addShort(static_cast<int16_t>(userCount_));
    a->addShort(static_cast<int16_t>(maxUsers_));
    auto vl = SFSArray::newInstance();
    for (const auto& kv : vars_) vl->addSFSArray(kv.second->toSFSArray());
    a->addSFSArray(vl);
    // Must use the same condition as fromSFSArray, which looks for these two elements in game
    // rooms alone.
    if (game_) {
        a->addShort(static_cast<int16_t>(specCount_));
        a->addShort(static_cast<int16_t>(maxSpecs_));
    }
    return a;
}

RoomVariablePtr SFSRoom::getVariable(const std::string& name) const {
    auto it = vars_.find(name);
    return it == vars_.end() ? nullptr : it->second;
}

std::vector<RoomVariablePtr> SFSRoom::getVariables() const {
    std::vector<RoomVariablePtr> out;
    for (const auto& kv : vars_) out.push_back(kv.second);
    return out;
}

// Same rule as for users: a null variable erases its name, and a missing pointer is ignored.
void SFSRoom::setVariable(const RoomVariablePtr& v) {
    if (!v) return;
    if (v->isNull()) vars_.erase(v->getName());
    else vars_[v->getName()] = v;
}

std::vector<UserPtr> SFSRoom::getUserList() const {
    std::vector<UserPtr> out;
    for (const auto& kv : users_) out.push_back(kv.second);
    return out;
}

UserPtr SFSRoom::getUserById(int id) const {
    auto it = users_.find(id);
    return it == users_.end() ? nullptr : it->second;
}

// Linear scan in ascending id order; if two users share a name, the one with the lower id is
// returned.
UserPtr SFSRoom::getUserByName(const std::string& name) const {
    for (const auto& kv : users_)
        if (kv.second->getName() == name) return kv.second;
    return nullptr;
}

// An entry with the same id is replaced. userCount_ is not derived from this map, so adding or
// removing users leaves it unchanged.
void SFSRoom::addUser(const UserPtr& u) {
    if (u) users_[u->getId()] = u;
}

void SFSRoom::removeUser(int id) { users_.erase(id); }

// id_ also stays as it was. Variables are replaced as a whole, and a description of a room that is
// no game brings 0 for both spectator numbers if it came from fromSFSArray.
void SFSRoom::updateFrom(const SFSRoom& o) {
    name_ = o.name_;
    group_ = o.group_;
    game_ = o.game_;
    hidden_ = o.hidden_;
    password_ = o.password_;
    userCount_ = o.userCount_;
    maxUsers_ = o.maxUsers_;
    specCount_ = o.specCount_;
    maxSpecs_ = o.maxSpecs_;
    vars_ = o.vars_;
}

} // namespace sfs
