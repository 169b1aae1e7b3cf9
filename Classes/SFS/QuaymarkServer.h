#pragma once
// The game-server connection: one SmartFox client, its event listeners, the requests the game
// sends and the conversion between the client's objects and the engine's variants. Every event
// becomes plain values handed to MyListener; nothing else in the game talks to the client API.
#include <boost/shared_ptr.hpp>
#include <string>

#include "SFS/SingLeton.h"
#include "platform/base/Variant.h"
#include "platform/sfs/Events.h"
#include "platform/sfs/SFSArray.h"
#include "platform/sfs/SFSObject.h"
#include "platform/sfs/SmartFox.h"

using eng::VariantList;
using eng::VariantMap;

// Reason the server gave in "join_zone" for a coming kick; one lost connection consumes it.
extern std::string gServerKickReason;

class QuaymarkServer : public SingLeton<QuaymarkServer> {
public:
    QuaymarkServer();
    ~QuaymarkServer() override;

    boost::shared_ptr<sfs::SmartFox> getSmartFox() const { return mSmartFox; }

    // Makes the client (debug mode, thread-safe mode) and registers the event listeners.
    void initServer();
    void connectToServer(const std::string& host, int port);
    // Asks a connected client to disconnect; returns whether it was connected.
    bool disconnect();
    bool isConnected() const;
    // The instance is being replaced: its listeners go and its connection is closed, so nothing
    // it still receives reaches the game.
    void retire();
    // Delivers the client's queued events; the handlers run inside this call.
    void updateEvent();

    void login(const std::string& userName, const std::string& password, const std::string& zone);
    void sendCmd(const std::string& cmd, const VariantMap* params);
    // False when nothing was sent (no such room, or the player is not in it).
    bool sendPublicMessage(const std::string& text, const std::string& roomName);
    bool sendPrivateMessage(const std::string& text, int userId);

    // Sending conversions; a missing map or list adds nothing.
    static void addMapToISFSObject(const VariantMap* map, const sfs::SFSObjectPtr& obj);
    static void addListToISFSArray(const VariantList* list, const sfs::SFSArrayPtr& arr);
    // Receiving conversions.
    static void addISFSObjectToMap(const sfs::SFSObjectPtr& obj, VariantMap* map);
    static void addISFSArrayToList(const sfs::SFSArrayPtr& arr, VariantList* list);

    // A chat line record from a received message.
    static void transferMessageInfo(const std::string& text, int senderId, const sfs::UserPtr& sender,
                                    VariantMap* line);
    // The object's dump for the debug log, with values under password, secret or token keys left out.
    static std::string redactedDump(const sfs::SFSObject& obj);

    static void OnSmartFoxConnection(void* context, sfs::EventPtr event);
    static void OnSmartFoxConnectionLost(void* context, sfs::EventPtr event);
    static void OnSmartFoxDisconnection(void* context, sfs::EventPtr event);
    static void OnLogin(void* context, sfs::EventPtr event);
    static void OnLoginError(void* context, sfs::EventPtr event);
    static void OnExtensionResponse(void* context, sfs::EventPtr event);
    static void OnPublicMessage(void* context, sfs::EventPtr event);
    static void OnPrivateMessage(void* context, sfs::EventPtr event);

private:
    // The instance an event was registered for, when it is still the current one.
    static QuaymarkServer* current(void* context);

    boost::shared_ptr<sfs::SmartFox> mSmartFox;
    bool retired_ = false;
};
