// The channel SDK stand-in: records, settings, and callbacks fired from a thread of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/sdk/JPushBridge.h"
#include "platform/sdk/QuickSDK.h"

using sdk::QuickSDK;
using sdk::QuickSDKStandIn;

namespace {

struct RecordingLogin : sdk::LoginNotifier {
    std::atomic<int> successes{0}, cancels{0}, failures{0};
    std::thread::id thread;
    std::string uid, name, token;
    // The plain fields are written before the atomic increment, so a reader that sees the new
    // count also sees the texts and thread id that belong to it.
    void onSuccess(const std::string& u, const std::string& n, const std::string& t) override {
        thread = std::this_thread::get_id();
        uid = u;
        name = n;
        token = t;
        ++successes;
    }
    void onCancel() override { ++cancels; }
    void onFailed(const std::string&) override { ++failures; }
};

struct RecordingInit : sdk::InitNotifier {
    // The count belongs to the test, which can read it without keeping a pointer to the notifier
    // it handed over. It must still exist whenever a callback runs.
    std::atomic<int>* successes;
    explicit RecordingInit(std::atomic<int>* s) : successes(s) {}
    void onSuccess() override { ++*successes; }
    void onFailed(const std::string&) override {}
};

class SdkStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        QuickSDKStandIn::reset();
        sdk::JPushBridge::reset();
    }
    void TearDown() override { QuickSDKStandIn::reset(); }
};

// With no notifier set since the reset in SetUp, each fire call reports false instead of reaching
// for a listener.
TEST_F(SdkStandIn, FiresNothingWithoutAListener) {
    EXPECT_FALSE(QuickSDKStandIn::fireInitSuccess());
    EXPECT_FALSE(QuickSDKStandIn::fireLoginSuccess("u", "n", "t"));
    EXPECT_FALSE(QuickSDKStandIn::firePayCancel("1"));
    EXPECT_FALSE(QuickSDKStandIn::fireLogoutSuccess());
}

TEST_F(SdkStandIn, CallbacksRunOnAnotherThreadWithTheirTexts) {
    auto* login = new RecordingLogin();  // the wrapper keeps it
    QuickSDK::setLoginNotifier(login);
    ASSERT_TRUE(QuickSDKStandIn::fireLoginSuccess("uid-1", "name-1", "token-1"));
    ASSERT_TRUE(QuickSDKStandIn::fireLoginCancel());
    ASSERT_TRUE(QuickSDKStandIn::fireLoginFailed("x"));
    EXPECT_EQ(1, login->successes);
    EXPECT_EQ(1, login->cancels);
    EXPECT_EQ(1, login->failures);
    EXPECT_EQ("uid-1", login->uid);
    EXPECT_EQ("name-1", login->name);
    EXPECT_EQ("token-1", login->token);
    EXPECT_NE(std::this_thread::get_id(), login->thread);
    EXPECT_NE(std::thread::id(), QuickSDKStandIn::lastCallbackThread());
}

TEST_F(SdkStandIn, RecordsCallsWithTheirRecords) {
    sdk::OrderInfo order;
    order.productId = "p1";
    order.price = 6.5;
    order.count = 1;
    sdk::GameRoleInfo role;
    role.roleId = "r9";
    QuickSDK::login();
    QuickSDK::pay(order, role);
    QuickSDK::updateRoleInfoWith(role, true);
    QuickSDK::logout();

    // calls() without a name gives the whole record in call order; with a name it gives just the
    // matching calls.
    std::vector<std::string> names;
    for (const auto& c : QuickSDKStandIn::calls()) names.push_back(c.name);
    EXPECT_EQ((std::vector<std::string>{"login", "pay", "updateRoleInfoWith", "logout"}), names);
    auto pays = QuickSDKStandIn::calls("pay");
    ASSERT_EQ(1u, pays.size());
    EXPECT_EQ("p1", pays[0].order.productId);
    EXPECT_DOUBLE_EQ(6.5, pays[0].order.price);
    EXPECT_EQ("r9", pays[0].role.roleId);
    auto roles = QuickSDKStandIn::calls("updateRoleInfoWith");
    ASSERT_EQ(1u, roles.size());
    // The flag holds the second argument given to updateRoleInfoWith.
    EXPECT_TRUE(roles[0].flag);
}

TEST_F(SdkStandIn, SettingsAnswerTheWrappersQuestions) {
    QuickSDKStandIn::setChannelType(134);
    QuickSDKStandIn::setLoginWay(5);
    QuickSDKStandIn::setHasExitDialog(true);
    EXPECT_EQ(134, QuickSDK::getChannelType());
    EXPECT_EQ(5, QuickSDK::getLoginWay());
    EXPECT_TRUE(QuickSDK::channelHasExitDialog());
    // A reset also puts settings back to their defaults: the channel type goes from 134 to 0 and
    // the exit dialog is gone.
    QuickSDKStandIn::reset();
    EXPECT_EQ(0, QuickSDK::getChannelType());
    EXPECT_FALSE(QuickSDK::channelHasExitDialog());
}

TEST_F(SdkStandIn, AutomaticInitAndLoginLikeADevice) {
    QuickSDKStandIn::Settings s;
    s.autoInitSuccess = true;
    s.autoLogin = true;
    s.loginUserId = "7";
    s.loginToken = "tok";
    QuickSDKStandIn::setSettings(s);
    std::atomic<int> inits{0};
    // With autoInitSuccess on, setting the notifier is enough to get the success callback, so the
    // settings have to be in place first.
    QuickSDK::setInitNotifier(new RecordingInit(&inits));
    EXPECT_EQ(1, inits);
    auto* login = new RecordingLogin();
    QuickSDK::setLoginNotifier(login);
    // autoLogin answers login() with the configured user id and token; the notifier must be set
    // before the call to receive them.
    QuickSDK::login();
    EXPECT_EQ(1, login->successes);
    EXPECT_EQ("7", login->uid);
    EXPECT_EQ("tok", login->token);
}

TEST_F(SdkStandIn, PushKitRecordsItsStart) {
    EXPECT_FALSE(sdk::JPushBridge::isInitialised());
    sdk::JPushBridge::init();
    sdk::JPushBridge::setDebugMode(true);
    EXPECT_TRUE(sdk::JPushBridge::isInitialised());
    EXPECT_TRUE(sdk::JPushBridge::isDebugMode());
    EXPECT_EQ((std::vector<std::string>{"init", "setDebugMode"}), sdk::JPushBridge::calls());
}

} // namespace
