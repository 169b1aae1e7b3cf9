#pragma once
// The process-wide network front: connection events, the login request, the reply dispatcher
// with its in-place commands and pushes, and the chat and notice queues.
#include <cstddef>
#include <deque>
#include <string>

#include "core/BaseListener.h"

namespace eng {
class HttpClient;
class HttpResponse;
} // namespace eng

class MyListener : public BaseListener {
public:
    static MyListener* getInstance();
    ~MyListener() override;

    // ---- connection events ----
    void onSFSConnection();
    // text empty: no text. reconnect: closing the pop-up connects again.
    void onSFSConnectionLost(const std::string& text, bool reconnect);
    void onSFSLogin();
    // The server refused the login; errorText is the server's reason (may be empty).
    void onSFSLoginLost(const std::string& errorText = "");

    // The user name of the login request, built from the stored accounts; on a first start this
    // makes and stores a guest account.
    static std::string buildLoginNameString();
    // A new guest account and password, from the system's secure random source.
    static std::string makeGuestAccount();
    static std::string makeGuestPassword();

    // ---- replies ----
    void onExtensionResponse(VariantMap* reply);
    void OnPublicMessage(VariantMap* line);
    void OnPrivateMessage(VariantMap* line);
    // Closing callback of the war-start pop-up: the live city battle.
    void enterCityBattle(eng::Node* node);
    // "system.info" pushes.
    void handleServerInfo(VariantMap* params);

    // ---- web requests (defined with the web-request code) ----
    // Replaces the pending handler, even with no target; body may be none.
    void sendHttpRequest(const std::string& url, const std::string& tag, bool post, const char* body,
                         eng::Ref* target, SEL_ReplyHandler handler);
    void httpResponseCallback(eng::HttpClient* client, eng::HttpResponse* response);
    // Completes a web reply (none: the reply was not JSON) and hands it to the pending handler.
    void httpResponseMapCallback(const std::string& tag, VariantMap* reply);

    // ---- queues, oldest first ----
    static constexpr size_t kChatQueueLimit = 20;
    static constexpr size_t kRecentChatLimit = 4;
    static constexpr size_t kInviteListLimit = 10;
    std::deque<VariantMap> worldChatQueue;    // type 1
    std::deque<VariantMap> countryChatQueue;  // type 2
    std::deque<VariantMap> armyChatQueue;     // type 3
    std::deque<VariantMap> privateChatQueue;  // type 4
    std::deque<VariantMap> recentChatQueue;   // last lines of any type, system texts included
    std::deque<VariantMap> lampQueue;         // broadcasts still to run
    std::deque<VariantMap> inviteList;        // "ORGAN_INVITING" pushes

    // Appends to a queue, dropping its oldest entry first when it is full (limit 0: no limit).
    static void pushLimited(std::deque<VariantMap>& queue, const VariantMap& entry, size_t limit);

    // Empties every queue, the pending slot and the connection (tests).
    void resetForTests();

private:
    MyListener();
    void registerCacheHook();
    bool handleInPlace(const std::string& cmd, const eng::Variant* params, VariantMap* reply);
    void onUserInfo(VariantMap& params);
    void onWarStart(const VariantMap& params);
    void onWarEnd(const VariantMap& params);
    void onCountryMsg(const VariantMap& params);
    void onAutoBuild(const VariantMap& params, VariantMap* reply);
    void storeChatLine(VariantMap* line, bool isPrivate);
};
