/*
 * Wraps one SmartFox client and turns its events into plain variants for MyListener. Control goes
 * out through login, sendCmd and the two message calls, which build client requests, and comes
 * back when updateEvent pumps the client and the static handlers run. Each handler first asks
 * current() whether its context is still the live, unretired instance, so a replaced connection
 * stays silent. initServer must run before connecting, because without a client the sending calls
 * do nothing. The helpers at the top serve two jobs: hiding sensitive values in the log and
 * mapping received data to variants.
 */
#include "SFS/QuaymarkServer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "core/MyListener.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/sfs/Requests.h"

using eng::Variant;

std::string gServerKickReason;

namespace {

// UTF_STRING carries at most this many bytes; longer texts go as TEXT.
constexpr size_t kMaxUtfString = 32767;

// Matches by substring after lower-casing, so "AccessToken" and "user_pwd_old" both count, and a
// key such as "tokens_left" is hidden too.
bool isSensitiveKey(const std::string& key) {
    std::string k(key);
    // std::tolower is undefined for negative values, so each char goes in as unsigned char; keys
    // may hold bytes above 127.
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return k.find("password") != std::string::npos || k.find("passwd") != std::string::npos ||
           k.find("pwd") != std::string::npos || k.find("secret") != std::string::npos ||
           k.find("token") != std::string::npos;
}

// Declared ahead because objects and arrays can hold each other and the two overloads call one
// another.
bool hasSensitiveKey(const sfs::SFSObject& obj);

bool hasSensitiveKey(const sfs::SFSArray& arr) {
    for (const auto& item : arr.items()) {
        if (auto o = item.get<sfs::SFSObjectPtr>(); o && *o && hasSensitiveKey(**o)) return true;
        if (auto a = item.get<sfs::SFSArrayPtr>(); a && *a && hasSensitiveKey(**a)) return true;
    }
    return false;
}

bool hasSensitiveKey(const sfs::SFSObject& obj) {
    for (const auto& e : obj.entries()) {
        if (isSensitiveKey(e.key)) return true;
        if (auto o = e.data.get<sfs::SFSObjectPtr>(); o && *o && hasSensitiveKey(**o)) return true;
        if (auto a = e.data.get<sfs::SFSArrayPtr>(); a && *a && hasSensitiveKey(**a)) return true;
    }
    return false;
}

sfs::SFSObjectPtr redactedCopy(const sfs::SFSObject& obj);

// Rebuilds the array with its elements in order and leaves the source untouched, since sendCmd
// goes on to send it after logging.
sfs::SFSArrayPtr redactedCopy(const sfs::SFSArray& arr) {
    auto out = sfs::SFSArray::newInstance();
    for (const auto& item : arr.items()) {
        if (auto o = item.get<sfs::SFSObjectPtr>(); o && *o) {
            // The wrapper is rebuilt with the element's own type tag, not through addSFSObject, so
            // the dump still names the type the element had.
            out->addData(sfs::SFSDataWrapper(item.type(), redactedCopy(**o)));
        } else if (auto a = item.get<sfs::SFSArrayPtr>(); a && *a) {
            out->addSFSArray(redactedCopy(**a));
        } else {
            out->addData(item);
        }
    }
    return out;
}

sfs::SFSObjectPtr redactedCopy(const sfs::SFSObject& obj) {
    auto out = sfs::SFSObject::newInstance();
    for (const auto& e : obj.entries()) {
        // The key is tested before the value's type, so a container under a sensitive key is
        // replaced whole: {"token": {"id": 5}} becomes {"token": "(hidden)"}.
        if (isSensitiveKey(e.key)) {
            out->putUtfString(e.key, "(hidden)");
        } else if (auto o = e.data.get<sfs::SFSObjectPtr>(); o && *o) {
            out->putData(e.key, sfs::SFSDataWrapper(e.data.type(), redactedCopy(**o)));
        } else if (auto a = e.data.get<sfs::SFSArrayPtr>(); a && *a) {
            out->putSFSArray(e.key, redactedCopy(**a));
        } else {
            out->putData(e.key, e.data);
        }
    }
    return out;
}

// Keeps the low 32 bits and drops the rest: 4294967298 gives 2, and 4294967295 gives -1.
int low32(int64_t v) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// A received value as a variant; false when the type has no mapping.
bool toVariant(const sfs::SFSDataWrapper& d, bool inList, Variant* out) {
    // The type tag picks the type asked of get, and the result is dereferenced straight away, so
    // each case must name the type that its tag stores.
    switch (d.type()) {
    case sfs::SFSDataType::BOOL: *out = Variant(*d.get<bool>()); return true;
    case sfs::SFSDataType::INT: *out = Variant(static_cast<int>(*d.get<int32_t>())); return true;
    case sfs::SFSDataType::LONG: *out = Variant(low32(*d.get<int64_t>())); return true;
    case sfs::SFSDataType::FLOAT: *out = Variant(*d.get<float>()); return true;
    case sfs::SFSDataType::DOUBLE: *out = Variant(*d.get<double>()); return true;
    // Long texts come as TEXT; they are texts all the same.
    case sfs::SFSDataType::UTF_STRING:
    case sfs::SFSDataType::TEXT: *out = Variant(*d.get<std::string>()); return true;
    case sfs::SFSDataType::SFS_ARRAY: {
        VariantList list;
        // The converter returns at once on a null nested array, so that case gives an empty list
        // and not a failure.
        QuaymarkServer::addISFSArrayToList(*d.get<sfs::SFSArrayPtr>(), &list);
        *out = Variant(std::move(list));
        return true;
    }
    case sfs::SFSDataType::SFS_OBJECT: {
        VariantMap map;
        QuaymarkServer::addISFSObjectToMap(*d.get<sfs::SFSObjectPtr>(), &map);
        *out = Variant(std::move(map));
        return true;
    }
    case sfs::SFSDataType::BYTE_ARRAY: {
        // Raw bytes become a string of the same length in a map, while in a list they count as
        // unmapped and the caller logs and skips them.
        if (inList) return false;
        const auto& bytes = *d.get<sfs::ByteArray>();
        *out = Variant(std::string(bytes.begin(), bytes.end()));
        return true;
    }
    // A null keeps its key, or its place in a list, as an empty string.
    case sfs::SFSDataType::NULL_VALUE: *out = Variant(std::string()); return true;
    default: return false;
    }
}

} // namespace

QuaymarkServer::QuaymarkServer() = default;

// The listeners carry a raw this, so they must go before the object does; the client may live on
// through a pointer taken from getSmartFox or held by updateEvent.
QuaymarkServer::~QuaymarkServer() {
    if (mSmartFox) mSmartFox->removeAllEventListeners();
}

// The context is compared with the singleton before anything is read through it, so a pointer to
// an instance already destroyed is rejected without touching its memory. The order of the three
// tests matters for that.
QuaymarkServer* QuaymarkServer::current(void* context) {
    auto* self = static_cast<QuaymarkServer*>(context);
    if (!self || self != getSingletonPtr() || self->retired_) return nullptr;
    return self;
}

void QuaymarkServer::initServer() {
    mSmartFox = sfs::SmartFox::create(true);
    // In this mode the client queues its events until processEvents is called, so the handlers run
    // on the thread that calls updateEvent.
    mSmartFox->setThreadSafeMode(true);
    // Each listener gets this as its context, which current() checks later. They are registered
    // before connectToServer can use the client, so the first CONNECTION event finds its handler.
    mSmartFox->addEventListener(sfs::SFSEvent::CONNECTION, &QuaymarkServer::OnSmartFoxConnection, this);
    mSmartFox->addEventListener(sfs::SFSEvent::CONNECTION_LOST, &QuaymarkServer::OnSmartFoxConnectionLost, this);
    mSmartFox->addEventListener(sfs::BitSwarmEvent::DISCONNECT, &QuaymarkServer::OnSmartFoxDisconnection, this);
    mSmartFox->addEventListener(sfs::SFSEvent::LOGIN, &QuaymarkServer::OnLogin, this);
    mSmartFox->addEventListener(sfs::SFSEvent::LOGIN_ERROR, &QuaymarkServer::OnLoginError, this);
    mSmartFox->addEventListener(sfs::SFSEvent::EXTENSION_RESPONSE, &QuaymarkServer::OnExtensionResponse, this);
    mSmartFox->addEventListener(sfs::SFSEvent::PUBLIC_MESSAGE, &QuaymarkServer::OnPublicMessage, this);
    mSmartFox->addEventListener(sfs::SFSEvent::PRIVATE_MESSAGE, &QuaymarkServer::OnPrivateMessage, this);
}

void QuaymarkServer::connectToServer(const std::string& host, int port) {
    eng::log("Send CONNECTION:%s,%d", host.c_str(), port);
    if (mSmartFox) mSmartFox->connect(host, port);
}

bool QuaymarkServer::disconnect() {
    if (!mSmartFox || !mSmartFox->isConnected()) return false;
    mSmartFox->disconnect();
    return true;
}

bool QuaymarkServer::isConnected() const { return mSmartFox && mSmartFox->isConnected(); }

// retired_ is set first, so even an event that arrives while the client is closing is turned away
// by current().
void QuaymarkServer::retire() {
    retired_ = true;
    if (!mSmartFox) return;
    // Listeners go before the disconnect, so closing does not report a lost connection to the
    // game.
    mSmartFox->removeAllEventListeners();
    if (mSmartFox->isConnected() || mSmartFox->isConnecting()) mSmartFox->disconnect();
}

void QuaymarkServer::updateEvent() {
    // A handler may replace this connection; keep the client alive until its pump returns.
    auto client = mSmartFox;
    if (client) client->processEvents();
}

void QuaymarkServer::login(const std::string& userName, const std::string& password, const std::string& zone) {
    if (!mSmartFox) return;
    mSmartFox->send(boost::make_shared<sfs::LoginRequest>(userName, password, zone));
}

// A null params still sends the command, with an empty object, because addMapToISFSObject returns
// at once. The log gets the redacted dump while the request carries the full object.
void QuaymarkServer::sendCmd(const std::string& cmd, const VariantMap* params) {
    auto obj = sfs::SFSObject::newInstance();
    addMapToISFSObject(params, obj);
    eng::log("str00=%s", redactedDump(*obj).c_str());
    if (!mSmartFox) return;
    mSmartFox->send(boost::make_shared<sfs::ExtensionRequest>(cmd, obj));
}

bool QuaymarkServer::sendPublicMessage(const std::string& text, const std::string& roomName) {
    if (!mSmartFox) return false;
    auto room = mSmartFox->getRoomByName(roomName);
    auto me = mSmartFox->getMySelf();
    if (!room || !me) return false;
    if (!room->isJoined() && !me->isJoinedInRoom(room)) return false;
    mSmartFox->send(boost::make_shared<sfs::PublicMessageRequest>(text, sfs::SFSObject::newInstance(), room));
    return true;
}

bool QuaymarkServer::sendPrivateMessage(const std::string& text, int userId) {
    if (!mSmartFox || !mSmartFox->isConnected()) return false;
    mSmartFox->send(boost::make_shared<sfs::PrivateMessageRequest>(text, userId, sfs::SFSObject::newInstance()));
    return true;
}

void QuaymarkServer::addMapToISFSObject(const VariantMap* map, const sfs::SFSObjectPtr& obj) {
    if (!map || !obj) return;
    for (const auto& [key, v] : *map) {
        switch (v.getType()) {
        case Variant::Type::INTEGER: obj->putInt(key, v.asInt()); break;
        case Variant::Type::FLOAT: obj->putFloat(key, v.asFloat()); break;
        case Variant::Type::DOUBLE: obj->putDouble(key, v.asDouble()); break;
        case Variant::Type::BOOLEAN: obj->putBool(key, v.asBool()); break;
        case Variant::Type::STRING:
            // The limit counts bytes, not characters: 32767 bytes still go as UTF_STRING and 32768
            // go as TEXT. The receiving side maps both types back to a string.
            if (v.asString().size() > kMaxUtfString) obj->putText(key, v.asString());
            else obj->putUtfString(key, v.asString());
            break;
        case Variant::Type::VECTOR: {
            auto arr = sfs::SFSArray::newInstance();
            addListToISFSArray(&v.asList(), arr);
            obj->putSFSArray(key, arr);
            break;
        }
        case Variant::Type::MAP: {
            auto sub = sfs::SFSObject::newInstance();
            addMapToISFSObject(&v.asMap(), sub);
            obj->putSFSObject(key, sub);
            break;
        }
        default: eng::log("Unknown Object type"); break;
        }
    }
}

void QuaymarkServer::addListToISFSArray(const VariantList* list, const sfs::SFSArrayPtr& arr) {
    if (!list || !arr) return;
    for (const auto& v : *list) {
        switch (v.getType()) {
        case Variant::Type::INTEGER: arr->addInt(v.asInt()); break;
        case Variant::Type::FLOAT: arr->addFloat(v.asFloat()); break;
        case Variant::Type::DOUBLE: arr->addDouble(v.asDouble()); break;
        case Variant::Type::BOOLEAN: arr->addBool(v.asBool()); break;
        case Variant::Type::STRING:
            if (v.asString().size() > kMaxUtfString) arr->addText(v.asString());
            else arr->addUtfString(v.asString());
            break;
        case Variant::Type::VECTOR: {
            auto sub = sfs::SFSArray::newInstance();
            addListToISFSArray(&v.asList(), sub);
            arr->addSFSArray(sub);
            break;
        }
        case Variant::Type::MAP: {
            auto sub = sfs::SFSObject::newInstance();
            addMapToISFSObject(&v.asMap(), sub);
            arr->addSFSObject(sub);
            break;
        }
        // A skipped element moves the later ones down: of three elements with the middle one
        // unmapped, the receiver gets two, and the third sits at index 1.
        default: eng::log("Unknown Object type"); break;
        }
    }
}

void QuaymarkServer::addISFSObjectToMap(const sfs::SFSObjectPtr& obj, VariantMap* map) {
    if (!obj || !map) return;
    for (const auto& e : obj->entries()) {
        Variant v;
        if (toVariant(e.data, false, &v)) (*map)[e.key] = std::move(v);
    }
}

void QuaymarkServer::addISFSArrayToList(const sfs::SFSArrayPtr& arr, VariantList* list) {
    if (!arr || !list) return;
    for (const auto& item : arr->items()) {
        Variant v;
        // Passing true makes toVariant refuse byte arrays here, which addISFSObjectToMap accepts.
        if (toVariant(item, true, &v)) list->push_back(std::move(v));
        else eng::log("----- Unrecognized Parameter ------");
    }
}

std::string QuaymarkServer::redactedDump(const sfs::SFSObject& obj) {
    if (!hasSensitiveKey(obj)) return obj.getDump();
    return redactedCopy(obj)->getDump();
}

void QuaymarkServer::transferMessageInfo(const std::string& text, int senderId, const sfs::UserPtr& sender,
                                         VariantMap* line) {
    if (!line) return;
    std::string head, nick;
    // These defaults stand when there is no sender or a variable is missing, so every record
    // filled here has the same seven keys.
    int bought = 0, rank = 0, country = 0;
    if (sender) {
        for (const auto& var : sender->getVariables()) {
            if (!var) continue;
            const std::string& n = var->getName();
            if (n == "nick_name") nick = var->getStringValue();
            else if (n == "head") head = var->getStringValue();
            else if (n == "bought") bought = var->getIntValue();
            else if (n == "rank") rank = var->getIntValue();
            else if (n == "country_id") country = var->getIntValue();
        }
    }
    (*line)["head"] = head;
    (*line)["nick_name"] = nick;
    (*line)["country_id"] = country;
    (*line)["rank"] = rank;
    (*line)["bought"] = bought;
    (*line)["message"] = text;
    (*line)["senderId"] = senderId;
}

void QuaymarkServer::OnSmartFoxConnection(void* context, sfs::EventPtr event) {
    if (!current(context) || !event) return;
    if (event->getBool("success")) {
        eng::log("Back CONNECTION success");
        MyListener::getInstance()->onSFSConnection();
    } else {
        eng::log("Back CONNECTION Failed");
        MyListener::getInstance()->onSFSConnectionLost("", false);
    }
}

void QuaymarkServer::OnSmartFoxConnectionLost(void* context, sfs::EventPtr) {
    if (!current(context)) return;
    eng::log("back CONNECTION Lost");
    if (!gServerKickReason.empty()) {
        std::string reason;
        // The swap empties the global before the listener runs, so a handler that leads to a new
        // connection cannot meet the old reason, and the next loss falls back to the "sfs_kick"
        // text.
        reason.swap(gServerKickReason);
        MyListener::getInstance()->onSFSConnectionLost(reason, false);
    } else {
        MyListener::getInstance()->onSFSConnectionLost(g_getText("sfs_kick"), true);
    }
}

// A DISCONNECT event passes on no reason text, and it leaves gServerKickReason in place for a
// CONNECTION_LOST event.
void QuaymarkServer::OnSmartFoxDisconnection(void* context, sfs::EventPtr) {
    if (!current(context)) return;
    eng::log("back CONNECTION Out");
    MyListener::getInstance()->onSFSConnectionLost("", false);
}

void QuaymarkServer::OnLogin(void* context, sfs::EventPtr) {
    if (!current(context)) return;
    eng::log("back LOGIN Success");
    MyListener::getInstance()->onSFSLogin();
}

void QuaymarkServer::OnLoginError(void* context, sfs::EventPtr event) {
    if (!current(context)) return;
    eng::log("back LOGIN Error");
    MyListener::getInstance()->onSFSLoginLost(event ? event->getString("errorMessage") : std::string());
}

void QuaymarkServer::OnExtensionResponse(void* context, sfs::EventPtr event) {
    if (!current(context) || !event) return;
    eng::log("back cmd");
    if (event->getString("cmd").empty()) {
        eng::log("extension response without a command, dropped");
        return;
    }
    VariantMap reply;
    reply["cmd"] = event->getString("cmd");
    VariantMap params;
    if (auto obj = event->getObject("params")) addISFSObjectToMap(obj, &params);
    else eng::log("extension response %s without params", event->getString("cmd").c_str());
    // The listener finds both keys in each reply: missing params are logged above and passed on as
    // an empty map.
    reply["params"] = std::move(params);
    // reply is a local, so the listener must copy whatever it wants to keep beyond the call.
    MyListener::getInstance()->onExtensionResponse(&reply);
}

void QuaymarkServer::OnPublicMessage(void* context, sfs::EventPtr event) {
    if (!current(context) || !event) return;
    auto sender = event->getUser("sender");
    auto room = event->getRoom("room");
    VariantMap line;
    transferMessageInfo(event->getString("message"), sender ? sender->getId() : 0, sender, &line);
    std::string roomName = room ? room->getName() : std::string();
    if (!roomName.empty()) {
        // The first letter of the room name picks the type; a message with no room, or from a room
        // with another first letter, goes out without a "type" key.
        switch (roomName[0]) {
        case 'W': line["type"] = 1; break;
        case 'C': line["type"] = 2; break;
        case 'A': line["type"] = 3; break;
        default: break;
        }
    }
    MyListener::getInstance()->OnPublicMessage(&line);
}

void QuaymarkServer::OnPrivateMessage(void* context, sfs::EventPtr event) {
    if (!current(context) || !event) return;
    auto sender = event->getUser("sender");
    VariantMap line;
    transferMessageInfo(event->getString("message"), sender ? sender->getId() : 0, sender, &line);
    line["type"] = 4;
    MyListener::getInstance()->OnPrivateMessage(&line);
}
