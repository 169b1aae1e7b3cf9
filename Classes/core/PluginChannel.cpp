/*
 * Connects the client to the channel SDK for login, account switching, logout, payment and role
 * reports. Static setup installs the hooks; loadPlugins then registers the init notifier, whose
 * success registers the others. SDK results that need work are moved to the main thread. A login
 * goes through checkId to the web service, and checkIdHttpCallBack stores the account and presses
 * enter on the login layer. Logouts can start in the game or in the SDK, and sdkLogoutAsked_ tells
 * the two apart.
 */
#include "core/PluginChannel.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/DataCacheManager.h"
#include "core/GameApplication.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "libhttp/RequestParam.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/UserDefault.h"
#include "platform/sdk/JPushBridge.h"
#include "platform/sdk/QuickSDK.h"
#include "ui/PopupFunctions.h"

using eng::Variant;
using eng::VariantMap;
using sdk::QuickSDK;

// Becomes true only once the web service's account id has been accepted, not at the SDK's own
// login success. Logging out and a failed account switch set it back to false.
bool gIsAnySdkLogined = false;

namespace {

// A static inside the function is created on first use, so the hooks can be set or read regardless
// of the order in which source files are initialised.
PluginChannel::LoginScreen& loginScreen() {
    static PluginChannel::LoginScreen hooks;
    return hooks;
}

std::function<long()>& orderClock() {
    static std::function<long()> clock = [] { return static_cast<long>(std::time(nullptr)); };
    return clock;
}

// Every SDK result is handled on the main thread.
void onMain(std::function<void()> work) { eng::Scheduler::getInstance()->performFunctionInMainThread(std::move(work)); }

PluginChannel* bridge() { return PluginChannel::getInstance(); }

// The bridge is the whole client's source of the channel id, and what launch starts as the SDK.
const bool kHooksInstalled = [] {
    // Runs during static initialisation and only stores the two functions; the bridge itself is
    // not created until one of them is called.
    g_setChannelIdSource([] { return PluginChannel::getInstance()->getChannelId(); });
    GameApplication::launchHooks().startChannelSdk = [] { PluginChannel::getInstance()->loadPlugins(); };
    return true;
}();

class LoginNotifierImpl : public sdk::LoginNotifier {
public:
    ~LoginNotifierImpl() override = default;
    void onSuccess(const std::string& userId, const std::string&, const std::string& token) override {
        // The strings are captured by value because the work runs later, when the SDK's references
        // may no longer be valid. checkId takes the token first and the user id second, the
        // reverse of the order here.
        onMain([userId, token] { bridge()->checkId(token, userId); });
    }
    void onCancel() override {}
    void onFailed(const std::string&) override {
        onMain([] { eng::log("log failed 1"); });
    }
};

class SwitchAccountNotifierImpl : public sdk::SwitchAccountNotifier {
public:
    ~SwitchAccountNotifierImpl() override = default;
    void onSuccess(const std::string& userId, const std::string&, const std::string& token) override {
        onMain([userId, token] {
            std::string channel = bridge()->getChannelId();
            // These two channels leave the current game completely before the new account is
            // checked. The logout has to come first: it brings up the login screen whose layer
            // checkIdHttpCallBack looks for when the reply arrives.
            if (channel == "110000" || channel == "000054") {
                bridge()->gameLogout();
                gIsAnySdkLogined = false;
            }
            bridge()->checkId(token, userId);
        });
    }
    void onCancel() override {}
    void onFailed(const std::string&) override {
        onMain([] {
            // A failed switch returns to the login screen on this one channel only; elsewhere the
            // current screen stays and just the login flag drops.
            if (bridge()->getChannelId() == "000054") bridge()->gameLogout();
            gIsAnySdkLogined = false;
        });
    }
};

// The server credits a completed payment with a push of its own.
class PayNotifierImpl : public sdk::PayNotifier {
public:
    ~PayNotifierImpl() override = default;
    // Nothing is credited here. The new gold and silver totals arrive with the ANDROID_PAY_SUCCE
    // push in MyListener::handleServerInfo.
    void onSuccess(const std::string&, const std::string&, const std::string&) override {}
    void onCancel(const std::string&) override {}
    void onFailed(const std::string&, const std::string&) override {}
};

class ExitNotifierImpl : public sdk::ExitNotifier {
public:
    ~ExitNotifierImpl() override = default;
    void onSuccess() override {}
    void onFailed(const std::string&) override {}
};

class LogoutNotifierImpl : public sdk::LogoutNotifier {
public:
    ~LogoutNotifierImpl() override = default;
    void onSuccess() override {
        // What happens next depends on who asked for the logout, which sdkLoggedOut decides.
        onMain([] { bridge()->sdkLoggedOut(); });
    }
    void onFailed(const std::string&) override {
        onMain([] { bridge()->sdkLogoutFailed(); });
    }
};

class InitNotifierImpl : public sdk::InitNotifier {
public:
    ~InitNotifierImpl() override = default;
    void onSuccess() override {
        // The other notifiers are registered only after the SDK reports a successful start. The
        // objects are handed over with new and are not deleted here.
        onMain([] {
            QuickSDK::setLoginNotifier(new LoginNotifierImpl());
            QuickSDK::setSwitchAccountNotifier(new SwitchAccountNotifierImpl());
            QuickSDK::setPayNotifier(new PayNotifierImpl());
            QuickSDK::setExitNotifier(new ExitNotifierImpl());
            QuickSDK::setLogoutNotifier(new LogoutNotifierImpl());
        });
    }
    void onFailed(const std::string&) override {}
};

// A missing key gives an empty text and adds nothing to the map.
std::string textOf(const std::map<std::string, std::string>& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

// Whole numbers in full (the reply's numbers are doubles), anything else by the variant's text.
std::string accountIdText(const Variant& v) {
    if (v.getType() == Variant::Type::DOUBLE || v.getType() == Variant::Type::FLOAT) {
        double d = v.asDouble();
        // Below 2 to the power of 53 a double holds every whole number exactly, so the digits
        // printed are the digits sent: 1234567.0 becomes "1234567", while 12.5 falls through to
        // asString. The isfinite test keeps infinities and NaN out. At most 16 digits and a sign
        // fit easily into the buffer.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.0f", d);
            return buf;
        }
    }
    return v.asString();
}

} // namespace

PluginChannel* PluginChannel::getInstance() {
    // Lives for the whole process.
    static PluginChannel* instance = new PluginChannel();
    return instance;
}

void PluginChannel::setLoginScreen(const LoginScreen& hooks) { loginScreen() = hooks; }

void PluginChannel::setClock(std::function<long()> clock) {
    // An empty function restores the device clock, so nextOrderId never calls an empty
    // std::function, which would throw.
    orderClock() = clock ? std::move(clock) : [] { return static_cast<long>(std::time(nullptr)); };
}

// Clears the order, logout and session state only; a replaced clock and the login screen hooks
// stay in place.
void PluginChannel::resetForTests() {
    lastOrderId_ = 0;
    sdkLogoutAsked_ = false;
    lastSid_.clear();
    lastUid_.clear();
}

void PluginChannel::loadPlugins() {
    sdk::JPushBridge::init();
    sdk::JPushBridge::setDebugMode(true);
    QuickSDK::setInitNotifier(new InitNotifierImpl());
}

void PluginChannel::login() { QuickSDK::login(); }

void PluginChannel::logout() {
    // The game's own logout has shown the login screen already; the SDK's answer only confirms it.
    sdkLogoutAsked_ = true;
    // Called after the mark is set, so the answer finds it however soon it comes.
    QuickSDK::logout();
}

void PluginChannel::sdkLoggedOut() {
    // A logout the game did not ask for started in the SDK, so the game must still clear its data
    // and return to the login screen.
    if (!sdkLogoutAsked_) {
        gameLogout();
        return;
    }
    // The mark covers one answer. Left set, it would make a later logout from the SDK look like a
    // confirmation, and the player would stay in the game.
    sdkLogoutAsked_ = false;
    gIsAnySdkLogined = false;
    eng::log("sdk logout confirmed: the login screen is already shown");
}

// A refused request gets no confirmation, so the mark is taken back for the same reason as in
// sdkLoggedOut.
void PluginChannel::sdkLogoutFailed() { sdkLogoutAsked_ = false; }

eng::Node* PluginChannel::findLoginLayer() const {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    eng::Node* layer = scene->getChildByTag(kLoginLayerTag);
    if (!layer) return nullptr;
    const LoginScreen& hooks = loginScreen();
    // The tag alone is not enough, as another layer could carry it. The installed hook decides;
    // without one the type name is compared.
    bool isLogin = hooks.isLoginLayer ? hooks.isLoginLayer(layer) : layer->getTypeName() == "LoginLayer2";
    return isLogin ? layer : nullptr;
}

void PluginChannel::gameLogout() {
    // Must be asked before showLoginScreen replaces the scene. If the login layer is already up,
    // the cache and the connection are left alone, but the login screen is still created anew.
    if (!findLoginLayer()) {
        DataCacheManager::getInstance()->clearAllCache();
        MyListener::getInstance()->disconnect();
    }
    showLoginScreen();
    gIsAnySdkLogined = false;
}

void PluginChannel::showLoginScreen() {
    const LoginScreen& hooks = loginScreen();
    // Without a hook, or when the hook returns no scene, the current scene stays and only a log
    // line is written.
    eng::Scene* scene = hooks.createScene ? hooks.createScene() : nullptr;
    if (scene) eng::Director::getInstance()->replaceScene(scene);
    else eng::log("no login screen to return to");
}

void PluginChannel::Exit() {
    // A channel with its own exit dialog shows that one; otherwise the game asks, so the player
    // does not see two questions.
    if (QuickSDK::channelHasExitDialog()) {
        QuickSDK::exit();
        return;
    }
    g_addWarnBox4Quit(g_getText("quit_game_ask"));
}

void PluginChannel::checkId(const std::string& sid, const std::string& uid) {
    // Kept for retryCheckId, whose popup callback receives only a node and no login data.
    lastSid_ = sid;
    lastUid_ = uid;
    // Both texts are encoded so that a character such as "&" in a token cannot split the query.
    // channel_code is the SDK's plain channel type, not the mapped id from getChannelId.
    std::string url = serverUrl + "QKValidtoken.servlet?sid=" + URLEncode(sid) + "&uid=" + URLEncode(uid) +
                      "&channel_code=" + std::to_string(QuickSDK::getChannelType());
    MyListener::getInstance()->sendHttpRequest(url, kCheckSessionTag, true, nullptr, this,
                                               reply_selector(PluginChannel::checkIdHttpCallBack));
}

void PluginChannel::retryCheckId(eng::Node*) {
    // checkId receives references to the same members it assigns; assigning a std::string to
    // itself leaves it unchanged. With both texts empty there is nothing to repeat.
    if (!lastSid_.empty() || !lastUid_.empty()) checkId(lastSid_, lastUid_);
}

bool PluginChannel::checkIdHttpCallBack(VariantMap* reply) {
    // Replies with another tag are not handled here. True is returned only when the account has
    // been accepted and stored.
    if (!reply || eng::vString(*reply, "http_char_tag") != kCheckSessionTag) return false;

    const Variant* error = eng::vfind(*reply, "error_mes");
    const Variant* account = eng::vfind(*reply, "account_id");
    // An error message counts even if an account id came with it. A reply with neither is a
    // failure too, shown with the general data error text unless the local error key offers a
    // retry.
    if (error || !account) {
        if (!error && eng::vfind(*reply, "kestra_local_error")) {
            // The check never reached the web service: offer it again.
            g_addPopBox(g_getText("http_reconnect_ask"), this, callfuncN_selector(PluginChannel::retryCheckId), 0,
                        false);
        } else {
            g_addPopBox(error ? error->asString() : g_getText("data_error"), true);
        }
        return false;
    }

    // The account id becomes a field of the game-server login name: a text that could add fields
    // or change the address form is refused like a failed check.
    std::string accountId = accountIdText(*account);
    if (!isValidAccountId(accountId)) {
        eng::log("checkId: account id refused");
        g_addPopBox(g_getText("data_error"), true);
        return false;
    }

    std::string channel = getChannelId();
    std::string address = accountId + "@" + channel + ".trd";  // "%s@%s.trd"
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setStringForKey("email_account", address);
    store->setProtectedStringForKey("password", "");
    store->setStringForKey("channel_id", channel);
    store->flush();
    gIsAnySdkLogined = true;

    // Comes last, so whatever the press starts finds the new account already stored. If the player
    // has left the login layer, the account stays stored and nothing is pressed.
    if (eng::Node* layer = findLoginLayer()) {
        if (loginScreen().pressEnter) loginScreen().pressEnter(layer);
    }
    return true;
}

bool PluginChannel::isValidAccountId(const std::string& accountId) {
    if (accountId.empty() || accountId.size() > 256) return false;
    // The bytes are read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be
    // negative and fail the 0x20 test. Length is counted in bytes, from 1 to 256.
    for (unsigned char c : accountId) {
        if (c < 0x20 || c == 0x7F || c == ',' || c == '@') return false;
    }
    return true;
}

// Depends on its arguments alone. The login way matters for two types: type 134 with way 5 gives
// "000154" and with way 1 "900154", while type 154 gives "000154" only for way 4. A type without
// an entry becomes its own number, so 99 gives "99".
std::string PluginChannel::channelIdFor(int channelType, int loginWay) {
    switch (channelType) {
    case 52: return "001201";
    case 24: return "000054";
    case 17: return "000368";
    case 23: return "000020";
    case 19: return "000008";
    case 15: return "000066";
    case 14: return "110000";
    case 9: return "000255";
    case 12: return "000023";
    case 51: return "500035";
    case 134: return (loginWay == 0 || loginWay == 5) ? "000154" : "900154";
    case 154: return loginWay == 4 ? "000154" : "900154";
    case 4: return "000003";
    case 32: return "160136";
    default: return std::to_string(channelType);
    }
}

std::string PluginChannel::getChannelId() const {
    int type = QuickSDK::getChannelType();
    // The login way only matters for two channel types.
    int way = (type == 134 || type == 154) ? QuickSDK::getLoginWay() : 0;
    return channelIdFor(type, way);
}

bool PluginChannel::getPermittion(const std::string& feature) const {
    return !(feature == "share" && getChannelId() == "000012");
}

void PluginChannel::submitLoginGameRole(const std::map<std::string, std::string>& role) {
    sdk::GameRoleInfo info;
    info.serverId = textOf(role, "zoneId");
    info.serverName = textOf(role, "zoneName");
    info.roleName = textOf(role, "roleName");
    info.roleId = textOf(role, "roleId");
    info.balance = textOf(role, "balance");
    // vipLevel and partyName are fixed texts, not taken from the map; pay sends the same two, so
    // keep them in step.
    info.vipLevel = "1";
    info.roleLevel = textOf(role, "roleLevel");
    info.partyName = "League";
    info.roleCreateTime = textOf(role, "roleCTime");
    QuickSDK::updateRoleInfoWith(info, textOf(role, "dataType") == "2");
    QuickSDK::updateRoleInfoWith(info, true);
    QuickSDK::updateRoleInfoWith(info, false);
}

std::string PluginChannel::nextOrderId() {
    // The device clock in seconds, moved on past the last id issued so that two payments in the
    // same second still get different orders.
    long id = orderClock()();
    // With the clock at 1700000000 for two payments in a row, the second gets 1700000001. The same
    // step keeps the ids rising when the device clock is set back.
    if (id <= lastOrderId_) id = lastOrderId_ + 1;
    lastOrderId_ = id;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", id);
    return buf;
}

void PluginChannel::pay(const std::map<std::string, std::string>& order) {
    std::string channel = getChannelId();
    sdk::OrderInfo info;
    info.productId = textOf(order, "Product_Id");
    info.productName = textOf(order, "Product_Name");
    info.productDesc = textOf(order, "Product_Desc");
    info.orderId = nextOrderId();
    // Four parts joined by commas: server, product, role and mapped channel id, for example
    // "3,gold60,1001,000368". Their order is part of the format.
    info.extras = textOf(order, "Server_Id") + "," + info.productId + "," + textOf(order, "Role_Id") + "," + channel;
    info.price = Variant(textOf(order, "Product_Price")).asDouble();
    info.count = 1;

    sdk::GameRoleInfo role;
    role.serverId = textOf(order, "Server_Id");
    role.serverName = textOf(order, "Server_Name");
    role.roleName = textOf(order, "Role_Name");
    role.roleId = textOf(order, "Role_Id");
    role.balance = textOf(order, "Role_Balance");
    role.vipLevel = "1";
    role.roleLevel = textOf(order, "Role_Grade");
    role.partyName = "League";
    role.roleCreateTime = textOf(order, "roleCTime");
    QuickSDK::pay(info, role);
}
