#pragma once
// The request channel: the one door through which the game talks to the game server. It keeps
// the single pending reply handler, shows and removes the waiting overlay, owns the game-server
// connection (a fresh QuaymarkServer on every connect), pumps its events once per frame and
// forwards chat.
#include <memory>
#include <string>
#include <vector>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Node.h"

class QuaymarkServer;

using eng::VariantList;
using eng::VariantMap;

// True from a disconnect the client asked for until the next connection event without a text.
extern bool gDisconnectMannual;

// Tag and z-order of the waiting overlay in the running scene.
constexpr int kWaitingLayerTag = 126;

class BaseListener : public eng::Ref {
public:
    ~BaseListener() override;

    // A command whose reply a screen waits for. With a target, (target, handler) becomes the
    // pending handler, replacing any earlier one; without a target the slot stays as it was.
    void sendExtensionMessage(const std::string& cmd, VariantMap* params, eng::Ref* target, SEL_ReplyHandler handler,
                              bool showWaiting);
    // A command no screen waits for: no overlay, the pending slot untouched.
    void sendExtensionMessage(const std::string& cmd, VariantMap* params, bool unused = false);

    void connect(const std::string& host, int port);
    // Clears the cached game data and connects again to the stored server. The closing callback
    // of the reconnect pop-ups; the node is not used.
    void reConnect(eng::Node* node);
    void disconnect();
    // Per-frame: delivers the connection's queued events.
    void updateEvent(float dt);
    void sendLoginRequest(const std::string& userName, const std::string& password, const std::string& zone);

    void addWaitingLayer();
    void removeWaitingLayer();

    // False when the line could not go: no connection, no room of that name, or not joined.
    bool sendPublicMessage(const std::string& text, const std::string& roomName);
    // False when there is no connection to take the line.
    bool sendPrivateMessage(const std::string& text, int userId);

    // The pending slot. Web requests set it directly, even with no target.
    const ReplyHandler& getReplyHandler() const { return m_replyHandler; }
    void setReplyHandler(eng::Ref* target, SEL_ReplyHandler handler) { m_replyHandler.set(target, handler); }
    void clearReplyHandler() { m_replyHandler.clear(); }

    // The current connection, or nullptr before the first connect.
    QuaymarkServer* getServer() const { return server_.get(); }

protected:
    BaseListener();
    // Gives the reply to the pending handler. The slot is emptied when the handler returned true
    // and the slot still holds that request (a follow-up sent from inside the handler stays
    // pending). Returns whether a handler was called.
    bool callReplyHandler(VariantMap* reply);
    // Drops the connection and the pending slot (tests).
    void resetChannel();

    ReplyHandler m_replyHandler;

private:
    std::unique_ptr<QuaymarkServer> server_;
    // Replaced connections waiting for the event pump to unwind before they are destroyed.
    std::vector<std::unique_ptr<QuaymarkServer>> retired_;
    int pumpDepth_ = 0;
};
