#pragma once
// The game's one bridge to the channel SDK and the push kit: channel login with the web service's
// token check, account switch, logout back to the login screen, role reports, payments, the exit
// dialog, and the channel id that selects channel-specific behaviour across the client.
//
// The SDK's results arrive on a thread of the SDK, not the main thread; every listener hands its
// work to the main thread before touching anything of the game.
#include <functional>
#include <map>
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Ref.h"

namespace eng {
class Node;
class Scene;
} // namespace eng

// A channel login has been confirmed by the web service in this run.
extern bool gIsAnySdkLogined;

// Tag of the login layer in the login scene.
constexpr int kLoginLayerTag = 99999;
// Tag of the channel token check's web request; it runs without the waiting overlay.
constexpr const char* kCheckSessionTag = "check_session_id";

class PluginChannel : public eng::Ref {
public:
    static PluginChannel* getInstance();

    // Starts the push kit and registers the SDK's init listener. Once per process (callers test
    // and set gIsSdkLoaded).
    void loadPlugins();
    void login();
    // The SDK's logout after the game's own (which shows the login screen itself).
    void logout();
    // The SDK's logout results: one the game asked for builds no second login screen; one the
    // SDK made on its own returns to the login screen (gameLogout).
    void sdkLoggedOut();
    void sdkLogoutFailed();
    // Back to the login screen: clears the cache and disconnects unless the login screen runs;
    // the SDK login goes with it.
    void gameLogout();
    // A new login screen in place of the running scene; the SDK login stays as it is.
    void showLoginScreen();
    // The back key's exit: the channel's own dialog, or the game's quit question.
    void Exit();

    // Sends the web check of a channel login token.
    void checkId(const std::string& sid, const std::string& uid);
    // Reply handler of the token check; true when the reply was its own and valid.
    bool checkIdHttpCallBack(eng::VariantMap* reply);

    std::string getChannelId() const;
    bool getPermittion(const std::string& feature) const;

    // Keys "zoneId", "zoneName", "roleName", "roleId", "balance", "roleLevel", "roleCTime",
    // "dataType"; a missing key counts as an empty text.
    void submitLoginGameRole(const std::map<std::string, std::string>& role);
    // Keys "Product_Id", "Product_Name", "Product_Desc", "Product_Price", "Server_Id",
    // "Server_Name", "Role_Id", "Role_Name", "Role_Balance", "Role_Grade", "roleCTime".
    void pay(const std::map<std::string, std::string>& order);
    void payMode(const std::string&) {}
    void setAlias(const std::string&) {}

    // The channel id for a channel type and login way (the table behind getChannelId).
    static std::string channelIdFor(int channelType, int loginWay);
    // Whether a token check's account id can go into a login name: not empty, and no ",", "@"
    // or control bytes.
    static bool isValidAccountId(const std::string& accountId);

    // ---- hooks of the login screen, which lives in another part of the program ----
    struct LoginScreen {
        // A new login scene.
        std::function<eng::Scene*()> createScene;
        // Acts as if the layer's enter button had been touched.
        std::function<void(eng::Node* loginLayer)> pressEnter;
        // Whether a child with the login layer's tag is the login layer (default: its type name
        // is "LoginLayer2").
        std::function<bool(eng::Node*)> isLoginLayer;
    };
    static void setLoginScreen(const LoginScreen& hooks);

    // The device clock (seconds) behind pay order ids; tests replace it.
    static void setClock(std::function<long()> clock);
    // Forgets the order ids issued so far (tests).
    void resetForTests();

private:
    PluginChannel() = default;
    eng::Node* findLoginLayer() const;
    std::string nextOrderId();
    void retryCheckId(eng::Node*);

    long lastOrderId_ = 0;
    bool sdkLogoutAsked_ = false;
    std::string lastSid_, lastUid_;
};
