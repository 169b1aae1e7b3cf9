#pragma once
// Users, rooms and their variables as the server describes them in entity arrays.
#include <boost/shared_ptr.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/sfs/SFSArray.h"
#include "platform/sfs/SFSObject.h"

namespace sfs {

// Variable type codes on the wire.
enum class VariableType : uint8_t { NULL_VAR = 0, BOOL = 1, INT = 2, DOUBLE = 3, STRING = 4, OBJECT = 5, ARRAY = 6 };

class SFSUserVariable;
class SFSRoomVariable;
class SFSUser;
class SFSRoom;
using UserVariablePtr = boost::shared_ptr<SFSUserVariable>;
using RoomVariablePtr = boost::shared_ptr<SFSRoomVariable>;
using UserPtr = boost::shared_ptr<SFSUser>;
using RoomPtr = boost::shared_ptr<SFSRoom>;

class SFSUserVariable {
public:
    SFSUserVariable() = default;
    SFSUserVariable(std::string name, SFSDataWrapper value, bool isPrivate = false);
    static UserVariablePtr newNull(const std::string& name);
    static UserVariablePtr newBool(const std::string& name, bool v);
    static UserVariablePtr newInt(const std::string& name, int32_t v);
    static UserVariablePtr newDouble(const std::string& name, double v);
    static UserVariablePtr newString(const std::string& name, std::string v);
    static UserVariablePtr newObject(const std::string& name, SFSObjectPtr v);
    static UserVariablePtr newArray(const std::string& name, SFSArrayPtr v);

    // nullptr when the array is not a variable (missing name, unknown type, value of another type).
    static UserVariablePtr fromSFSArray(const SFSArray& a);
    // [name, type, value, isPrivate]
    SFSArrayPtr toSFSArray() const;

    const std::string& getName() const { return name_; }
    VariableType getType() const;
    bool isNull() const { return value_.type() == SFSDataType::NULL_VALUE; }
    bool isPrivate() const { return private_; }
    const SFSDataWrapper& getValue() const { return value_; }
    bool getBoolValue() const;
    // Any integer width the server chose; a double is truncated.
    int32_t getIntValue() const;
    double getDoubleValue() const;
    const std::string& getStringValue() const;
    SFSObjectPtr getSFSObjectValue() const;
    SFSArrayPtr getSFSArrayValue() const;

protected:
    std::string name_;
    SFSDataWrapper value_;
    bool private_ = false;
};

class SFSRoomVariable : public SFSUserVariable {
public:
    using SFSUserVariable::SFSUserVariable;
    static RoomVariablePtr fromSFSArray(const SFSArray& a);
    // [name, type, value, isPrivate, isPersistent]
    SFSArrayPtr toSFSArray() const;
    bool isPersistent() const { return persistent_; }
    void setPersistent(bool p) { persistent_ = p; }

private:
    bool persistent_ = false;
};

class SFSUser {
public:
    SFSUser(int id, std::string name, bool isItMe = false);
    // nullptr when the array lacks an id or a name.
    static UserPtr fromSFSArray(const SFSArray& a, bool isItMe = false);
    // [id, name, privilege, playerId, variables]
    SFSArrayPtr toSFSArray() const;

    int getId() const { return id_; }
    const std::string& getName() const { return name_; }
    int getPrivilegeId() const { return privilege_; }
    void setPrivilegeId(int p) { privilege_ = p; }
    int getPlayerId() const { return playerId_; }
    void setPlayerId(int p) { playerId_ = p; }
    bool isItMe() const { return me_; }
    bool isGuest() const { return privilege_ == 0; }

    // Variables by name; a null variable removes the name.
    UserVariablePtr getVariable(const std::string& name) const;
    bool containsVariable(const std::string& name) const { return vars_.count(name) != 0; }
    std::vector<UserVariablePtr> getVariables() const;
    void setVariable(const UserVariablePtr& v);
    void setVariables(const std::vector<UserVariablePtr>& vs);
    // Copies name, privilege, player id and variables from a fresher description of the same user.
    void updateFrom(const SFSUser& o);

    bool isJoinedInRoom(const RoomPtr& room) const;

private:
    int id_;
    std::string name_;
    int privilege_ = 0;
    int playerId_ = 0;
    bool me_ = false;
    std::map<std::string, UserVariablePtr> vars_;
};

class SFSRoom {
public:
    SFSRoom(int id, std::string name, std::string groupId = "default");
    // nullptr when the array lacks an id or a name.
    static RoomPtr fromSFSArray(const SFSArray& a);
    SFSArrayPtr toSFSArray() const;

    int getId() const { return id_; }
    const std::string& getName() const { return name_; }
    const std::string& getGroupId() const { return group_; }
    bool isGame() const { return game_; }
    bool isHidden() const { return hidden_; }
    bool isPasswordProtected() const { return password_; }
    int getUserCount() const { return userCount_; }
    int getMaxUsers() const { return maxUsers_; }
    int getSpectatorCount() const { return specCount_; }
    int getMaxSpectators() const { return maxSpecs_; }
    void setGame(bool v) { game_ = v; }
    void setHidden(bool v) { hidden_ = v; }
    void setPasswordProtected(bool v) { password_ = v; }
    void setUserCount(int n) { userCount_ = n; }
    void setMaxUsers(int n) { maxUsers_ = n; }
    void setSpectatorCount(int n) { specCount_ = n; }
    void setMaxSpectators(int n) { maxSpecs_ = n; }

    // Whether our own user is in this room (kept by the client).
    bool isJoined() const { return joined_; }
    void setJoined(bool j) { joined_ = j; }

    RoomVariablePtr getVariable(const std::string& name) const;
    std::vector<RoomVariablePtr> getVariables() const;
    void setVariable(const RoomVariablePtr& v);

    // Users known to be in the room (only kept for joined rooms).
    std::vector<UserPtr> getUserList() const;
    UserPtr getUserById(int id) const;
    UserPtr getUserByName(const std::string& name) const;
    bool containsUser(const UserPtr& u) const { return u && users_.count(u->getId()) != 0; }
    void addUser(const UserPtr& u);
    void removeUser(int id);
    void clearUsers() { users_.clear(); }
    // Copies the descriptive fields (not users nor the joined flag) from a fresher description.
    void updateFrom(const SFSRoom& o);

private:
    int id_;
    std::string name_;
    std::string group_;
    bool game_ = false, hidden_ = false, password_ = false, joined_ = false;
    int userCount_ = 0, maxUsers_ = 0, specCount_ = 0, maxSpecs_ = 0;
    std::map<std::string, RoomVariablePtr> vars_;
    std::map<int, UserPtr> users_;
};

} // namespace sfs
