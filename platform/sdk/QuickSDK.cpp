/*
 * Plays the channel SDK inside the process: wrapper calls are appended to a shared list, queries
 * are answered from stored settings, and results reach listeners through the fire methods. Both
 * classes work on one State behind one mutex. A fire method reads the listener pointer under the
 * lock, releases it, then runs the callback on a fresh thread and joins it, so a callback can call
 * the wrapper again. Registering the init listener and calling login also fire a success when the
 * settings ask for it.
 */
#include "platform/sdk/QuickSDK.h"

#include <functional>
#include <mutex>


namespace sdk {
namespace {

struct State {
    std::mutex mu;
    QuickSDKStandIn::Settings settings;
    std::vector<QuickSDKStandIn::Call> calls;
    InitNotifier* init = nullptr;
    LoginNotifier* login = nullptr;
    SwitchAccountNotifier* switchAccount = nullptr;
    PayNotifier* pay = nullptr;
    ExitNotifier* exit = nullptr;
    LogoutNotifier* logout = nullptr;
    // Every listener ever handed over stays alive until reset, so a callback already on its way
    // never reaches a freed object when a listener is replaced.
    std::vector<std::shared_ptr<void>> kept;
    std::thread::id lastThread;
};

State& state() {
    static State s;
    return s;
}

// Fills the entry before locking, so copying the order and role does not hold up other threads. A
// null order or role leaves that part default. The caller must not already hold the mutex.
void record(const std::string& name, const OrderInfo* order = nullptr, const GameRoleInfo* role = nullptr,
            bool flag = false) {
    QuickSDKStandIn::Call c;
    c.name = name;
    if (order) c.order = *order;
    if (role) c.role = *role;
    c.flag = flag;
    std::lock_guard<std::mutex> lock(state().mu);
    state().calls.push_back(std::move(c));
}

// Records the call first, because record takes the same non-recursive mutex that is locked next. A
// null notifier empties the slot but leaves earlier listeners in kept. A non-null one must come
// from new and be passed only once, since each call makes a separate owner that deletes it.
template <class T>
void keep(T*& slot, T* notifier, const char* name) {
    record(name);
    std::lock_guard<std::mutex> lock(state().mu);
    // The owner is typed void so one list can hold every listener kind; the deleter casts back to
    // T so the right destructor runs.
    if (notifier) state().kept.push_back(std::shared_ptr<void>(notifier, [](void* p) { delete static_cast<T*>(p); }));
    slot = notifier;
}

// Runs fn on a thread of its own, as the SDK's Java side would, and waits for it.
void runForeign(const std::function<void()>& fn) {
    std::thread t([fn] {
        {
            // This lock ends with the block, before fn runs; otherwise a callback that used the
            // wrapper would block on the mutex forever.
            std::lock_guard<std::mutex> lock(state().mu);
            state().lastThread = std::this_thread::get_id();
        }
        fn();
    });
    // The join is also what lets the thread use fn by reference. The caller must not hold the
    // mutex, or the new thread would wait for it and this would never return.
    t.join();
}

template <class T>
T* current(T* State::*member) {
    std::lock_guard<std::mutex> lock(state().mu);
    return state().*member;
}

// Reads the slot once, so the callback goes to the listener found here even if another replaces it
// meanwhile. With an empty slot no thread starts and lastThread keeps its value.
template <class T, class F>
bool fire(T* State::*member, F call) {
    T* n = current(member);
    if (!n) return false;
    runForeign([n, call] { call(n); });
    return true;
}

} // namespace

void QuickSDK::setInitNotifier(InitNotifier* notifier) {
    keep(state().init, notifier, "setInitNotifier");
    // The listener must be in its slot before this fires, and its onSuccess has finished when
    // setInitNotifier returns.
    if (notifier && QuickSDKStandIn::settings().autoInitSuccess) QuickSDKStandIn::fireInitSuccess();
}
void QuickSDK::setLoginNotifier(LoginNotifier* n) { keep(state().login, n, "setLoginNotifier"); }
void QuickSDK::setSwitchAccountNotifier(SwitchAccountNotifier* n) {
    keep(state().switchAccount, n, "setSwitchAccountNotifier");
}
void QuickSDK::setPayNotifier(PayNotifier* n) { keep(state().pay, n, "setPayNotifier"); }
void QuickSDK::setExitNotifier(ExitNotifier* n) { keep(state().exit, n, "setExitNotifier"); }
void QuickSDK::setLogoutNotifier(LogoutNotifier* n) { keep(state().logout, n, "setLogoutNotifier"); }

void QuickSDK::login() {
    record("login");
    // Works on a copy of the settings, so the lock is free while the callback runs. The login
    // entry is already recorded and so precedes anything the callback records. Without a listener
    // nothing is fired and login just returns.
    QuickSDKStandIn::Settings s = QuickSDKStandIn::settings();
    if (s.autoLogin) QuickSDKStandIn::fireLoginSuccess(s.loginUserId, s.loginUserName, s.loginToken);
}
void QuickSDK::logout() { record("logout"); }
// Stores copies of both arguments and reports no result; the outcome arrives when a pay fire
// method is called.
void QuickSDK::pay(const OrderInfo& order, const GameRoleInfo& role) { record("pay", &order, &role); }
void QuickSDK::updateRoleInfoWith(const GameRoleInfo& role, bool isCreate) {
    record("updateRoleInfoWith", nullptr, &role, isCreate);
}
bool QuickSDK::channelHasExitDialog() {
    record("channelHasExitDialog");
    return QuickSDKStandIn::settings().hasExitDialog;
}
void QuickSDK::exit() { record("exit"); }
int QuickSDK::getChannelType() {
    record("getChannelType");
    return QuickSDKStandIn::settings().channelType;
}
int QuickSDK::getLoginWay() {
    record("getLoginWay");
    return QuickSDKStandIn::settings().loginWay;
}

// ---- stand-in controls ----

void QuickSDKStandIn::setSettings(const Settings& settings) {
    std::lock_guard<std::mutex> lock(state().mu);
    state().settings = settings;
}
QuickSDKStandIn::Settings QuickSDKStandIn::settings() {
    std::lock_guard<std::mutex> lock(state().mu);
    return state().settings;
}
void QuickSDKStandIn::setChannelType(int type) {
    std::lock_guard<std::mutex> lock(state().mu);
    state().settings.channelType = type;
}
void QuickSDKStandIn::setLoginWay(int way) {
    std::lock_guard<std::mutex> lock(state().mu);
    state().settings.loginWay = way;
}
void QuickSDKStandIn::setHasExitDialog(bool has) {
    std::lock_guard<std::mutex> lock(state().mu);
    state().settings.hasExitDialog = has;
}

std::vector<QuickSDKStandIn::Call> QuickSDKStandIn::calls() {
    std::lock_guard<std::mutex> lock(state().mu);
    return state().calls;
}
std::vector<QuickSDKStandIn::Call> QuickSDKStandIn::calls(const std::string& name) {
    std::vector<Call> out;
    // calls() returns a copy, so moving entries out leaves the shared list intact. With login,
    // pay, login recorded, asking for "login" yields two entries in call order, and callCount
    // gives 2.
    for (Call& c : calls())
        if (c.name == name) out.push_back(std::move(c));
    return out;
}
size_t QuickSDKStandIn::callCount(const std::string& name) { return calls(name).size(); }
void QuickSDKStandIn::clearCalls() {
    std::lock_guard<std::mutex> lock(state().mu);
    state().calls.clear();
}

bool QuickSDKStandIn::hasInitNotifier() { return current(&State::init) != nullptr; }
bool QuickSDKStandIn::hasLoginNotifier() { return current(&State::login) != nullptr; }
bool QuickSDKStandIn::hasSwitchAccountNotifier() { return current(&State::switchAccount) != nullptr; }
bool QuickSDKStandIn::hasPayNotifier() { return current(&State::pay) != nullptr; }
bool QuickSDKStandIn::hasExitNotifier() { return current(&State::exit) != nullptr; }
bool QuickSDKStandIn::hasLogoutNotifier() { return current(&State::logout) != nullptr; }

bool QuickSDKStandIn::fireInitSuccess() {
    return fire(&State::init, [](InitNotifier* n) { n->onSuccess(); });
}
bool QuickSDKStandIn::fireInitFailed(const std::string& message) {
    return fire(&State::init, [message](InitNotifier* n) { n->onFailed(message); });
}
bool QuickSDKStandIn::fireLoginSuccess(const std::string& userId, const std::string& userName,
                                       const std::string& token) {
    return fire(&State::login, [=](LoginNotifier* n) { n->onSuccess(userId, userName, token); });
}
bool QuickSDKStandIn::fireLoginCancel() {
    return fire(&State::login, [](LoginNotifier* n) { n->onCancel(); });
}
bool QuickSDKStandIn::fireLoginFailed(const std::string& message) {
    return fire(&State::login, [message](LoginNotifier* n) { n->onFailed(message); });
}
bool QuickSDKStandIn::fireSwitchAccountSuccess(const std::string& userId, const std::string& userName,
                                               const std::string& token) {
    return fire(&State::switchAccount, [=](SwitchAccountNotifier* n) { n->onSuccess(userId, userName, token); });
}
bool QuickSDKStandIn::fireSwitchAccountCancel() {
    return fire(&State::switchAccount, [](SwitchAccountNotifier* n) { n->onCancel(); });
}
bool QuickSDKStandIn::fireSwitchAccountFailed(const std::string& message) {
    return fire(&State::switchAccount, [message](SwitchAccountNotifier* n) { n->onFailed(message); });
}
bool QuickSDKStandIn::firePaySuccess(const std::string& orderId, const std::string& sdkOrderId,
                                     const std::string& extras) {
    return fire(&State::pay, [=](PayNotifier* n) { n->onSuccess(orderId, sdkOrderId, extras); });
}
bool QuickSDKStandIn::firePayCancel(const std::string& orderId) {
    return fire(&State::pay, [orderId](PayNotifier* n) { n->onCancel(orderId); });
}
bool QuickSDKStandIn::firePayFailed(const std::string& orderId, const std::string& message) {
    return fire(&State::pay, [=](PayNotifier* n) { n->onFailed(orderId, message); });
}
bool QuickSDKStandIn::fireExitSuccess() {
    return fire(&State::exit, [](ExitNotifier* n) { n->onSuccess(); });
}
bool QuickSDKStandIn::fireExitFailed(const std::string& message) {
    return fire(&State::exit, [message](ExitNotifier* n) { n->onFailed(message); });
}
bool QuickSDKStandIn::fireLogoutSuccess() {
    return fire(&State::logout, [](LogoutNotifier* n) { n->onSuccess(); });
}
bool QuickSDKStandIn::fireLogoutFailed(const std::string& message) {
    return fire(&State::logout, [message](LogoutNotifier* n) { n->onFailed(message); });
}

// Returns the default id, which stands for no thread, until a callback has been fired. The thread
// has ended once the fire method returns, so a later thread may get the same id.
std::thread::id QuickSDKStandIn::lastCallbackThread() {
    std::lock_guard<std::mutex> lock(state().mu);
    return state().lastThread;
}

// Empties the slots and takes over the owners under one lock, so current cannot return a listener
// that is about to be freed. Call it when no callback is running, because fire holds a bare
// pointer that kept keeps valid.
void QuickSDKStandIn::reset() {
    std::vector<std::shared_ptr<void>> kept;
    {
        std::lock_guard<std::mutex> lock(state().mu);
        State& s = state();
        s.settings = Settings();
        s.calls.clear();
        s.init = nullptr;
        s.login = nullptr;
        s.switchAccount = nullptr;
        s.pay = nullptr;
        s.exit = nullptr;
        s.logout = nullptr;
        s.lastThread = std::thread::id();
        kept.swap(s.kept);
    }
    // Listeners are freed outside the lock: their destructors may call back into the wrapper.
    kept.clear();
}

} // namespace sdk
