#pragma once
// The channel SDK's native wrapper. On a device it forwards to the SDK's Java side, whose results
// come back on a Java thread through the listener objects registered here; the stand-in keeps the
// same shape: every call is recorded, and tests fire each result callback from a thread of their
// own (see QuickSDKStandIn). The listeners given to the wrapper are kept for the rest of the process.
#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sdk {

class InitNotifier {
public:
    virtual ~InitNotifier() = default;
    virtual void onSuccess() = 0;
    virtual void onFailed(const std::string& message) = 0;
};

// Login and account switch report the channel user id, the user name and the login token.
class LoginNotifier {
public:
    virtual ~LoginNotifier() = default;
    virtual void onSuccess(const std::string& userId, const std::string& userName, const std::string& token) = 0;
    virtual void onCancel() = 0;
    virtual void onFailed(const std::string& message) = 0;
};

class SwitchAccountNotifier {
public:
    virtual ~SwitchAccountNotifier() = default;
    virtual void onSuccess(const std::string& userId, const std::string& userName, const std::string& token) = 0;
    virtual void onCancel() = 0;
    virtual void onFailed(const std::string& message) = 0;
};

class PayNotifier {
public:
    virtual ~PayNotifier() = default;
    virtual void onSuccess(const std::string& orderId, const std::string& sdkOrderId, const std::string& extras) = 0;
    virtual void onCancel(const std::string& orderId) = 0;
    virtual void onFailed(const std::string& orderId, const std::string& message) = 0;
};

class ExitNotifier {
public:
    virtual ~ExitNotifier() = default;
    virtual void onSuccess() = 0;
    virtual void onFailed(const std::string& message) = 0;
};

class LogoutNotifier {
public:
    virtual ~LogoutNotifier() = default;
    virtual void onSuccess() = 0;
    virtual void onFailed(const std::string& message) = 0;
};

// The order of one payment: seven texts, the price and the count.
struct OrderInfo {
    std::string productId;
    std::string productName;
    std::string productDesc;
    std::string unitName;   // not used by the game: empty
    std::string orderId;
    std::string notifyUrl;  // not used by the game: empty
    std::string extras;
    double price = 0;
    int count = 0;
};

// The player's role as the channel sees it: seventeen texts.
struct GameRoleInfo {
    std::string serverId;
    std::string serverName;
    std::string roleName;
    std::string roleId;
    std::string balance;
    std::string vipLevel;
    std::string roleLevel;
    std::string partyName;
    std::string roleCreateTime;
    std::array<std::string, 8> reserved;  // positions 10 to 17, empty
};

class QuickSDK {
public:
    // The wrapper takes each listener over and keeps it; a later one replaces it for the callbacks.
    static void setInitNotifier(InitNotifier* notifier);
    static void setLoginNotifier(LoginNotifier* notifier);
    static void setSwitchAccountNotifier(SwitchAccountNotifier* notifier);
    static void setPayNotifier(PayNotifier* notifier);
    static void setExitNotifier(ExitNotifier* notifier);
    static void setLogoutNotifier(LogoutNotifier* notifier);

    static void login();
    static void logout();
    static void pay(const OrderInfo& order, const GameRoleInfo& role);
    // isCreate: the report is the one of a new role.
    static void updateRoleInfoWith(const GameRoleInfo& role, bool isCreate);
    static bool channelHasExitDialog();
    static void exit();
    // Work before initialisation too (the channel id is asked for at launch).
    static int getChannelType();
    static int getLoginWay();
};

// Controls and records of the stand-in (tests and development runs).
class QuickSDKStandIn {
public:
    struct Settings {
        int channelType = 0;
        int loginWay = 0;
        bool hasExitDialog = false;
        // Report a successful initialisation as soon as the init listener is registered, as the
        // SDK does on a device.
        bool autoInitSuccess = false;
        // When set, login() answers with a success carrying these three texts.
        bool autoLogin = false;
        std::string loginUserId, loginUserName, loginToken;
    };
    struct Call {
        std::string name;  // the wrapper operation, e.g. "login", "pay", "updateRoleInfoWith"
        OrderInfo order;   // "pay"
        GameRoleInfo role; // "pay", "updateRoleInfoWith"
        bool flag = false; // "updateRoleInfoWith": isCreate
    };

    static void setSettings(const Settings& settings);
    static Settings settings();
    static void setChannelType(int type);
    static void setLoginWay(int way);
    static void setHasExitDialog(bool has);

    static std::vector<Call> calls();
    static std::vector<Call> calls(const std::string& name);
    static size_t callCount(const std::string& name);
    static void clearCalls();

    // Whether a listener of that kind is registered.
    static bool hasInitNotifier();
    static bool hasLoginNotifier();
    static bool hasSwitchAccountNotifier();
    static bool hasPayNotifier();
    static bool hasExitNotifier();
    static bool hasLogoutNotifier();

    // Each runs the listener's callback on a new thread and waits for it; false when no listener
    // of that kind is registered.
    static bool fireInitSuccess();
    static bool fireInitFailed(const std::string& message = "");
    static bool fireLoginSuccess(const std::string& userId, const std::string& userName, const std::string& token);
    static bool fireLoginCancel();
    static bool fireLoginFailed(const std::string& message = "");
    static bool fireSwitchAccountSuccess(const std::string& userId, const std::string& userName,
                                         const std::string& token);
    static bool fireSwitchAccountCancel();
    static bool fireSwitchAccountFailed(const std::string& message = "");
    static bool firePaySuccess(const std::string& orderId, const std::string& sdkOrderId = "",
                               const std::string& extras = "");
    static bool firePayCancel(const std::string& orderId);
    static bool firePayFailed(const std::string& orderId, const std::string& message = "");
    static bool fireExitSuccess();
    static bool fireExitFailed(const std::string& message = "");
    static bool fireLogoutSuccess();
    static bool fireLogoutFailed(const std::string& message = "");

    // The thread the last fired callback ran on.
    static std::thread::id lastCallbackThread();

    // Drops the listeners, the records and the settings (a fresh process).
    static void reset();
};

} // namespace sdk
