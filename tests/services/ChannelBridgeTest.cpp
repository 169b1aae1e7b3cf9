// The channel-SDK bridge: channel ids, the web token check over real HTTP, account switch and
// logout, role reports, payments, the exit, and SDK results arriving on a foreign thread.
#include "tests/services/ServicesFixture.h"

#include <set>
#include <thread>

#include "core/Hero.h"
#include "platform/base/Log.h"
#include "platform/engine/Scheduler.h"
#include "ui/WarnBox.h"
#include "worldmap/TopMenu.h"

namespace svctest {
namespace {

using sdk::QuickSDK;

TEST(ChannelId, Table) {
    struct Case {
        int type, way;
        const char* id;
    } cases[] = {
        {52, 0, "001201"}, {24, 0, "000054"}, {17, 0, "000368"}, {23, 0, "000020"}, {19, 0, "000008"},
        {15, 0, "000066"}, {14, 0, "110000"}, {9, 0, "000255"},  {12, 0, "000023"}, {51, 0, "500035"},
        {134, 0, "000154"}, {134, 5, "000154"}, {134, 3, "900154"}, {134, 4, "900154"},
        {154, 4, "000154"}, {154, 0, "900154"}, {154, 5, "900154"},
        {4, 0, "000003"},  {32, 0, "160136"},
        {7, 0, "7"}, {0, 0, "0"}, {1201, 0, "1201"}, {-3, 0, "-3"},
    };
    // The type picks the id, and the login way matters for 134 and 154 only, in opposite senses:
    // 134 turns into 900154 for ways 3 and 4, whereas 154 keeps 000154 for way 4 and turns into
    // 900154 for 0 and 5. A type without an entry is written as its own number, so 7 gives "7" and
    // -3 gives "-3".
    for (const Case& c : cases) {
        QuickSDKStandIn::setChannelType(c.type);
        QuickSDKStandIn::setLoginWay(c.way);
        EXPECT_EQ(c.id, PluginChannel::getInstance()->getChannelId()) << c.type << "/" << c.way;
        // The instance asks the SDK for type and way while the static form is handed them; both
        // must agree.
        EXPECT_EQ(c.id, PluginChannel::channelIdFor(c.type, c.way));
    }
    QuickSDKStandIn::reset();
}

TEST(ChannelId, ShareIsAllowedOnEveryTableChannel) {
    // Type 7 has no mapped id, so the permission does not depend on the channel having one.
    for (int type : {52, 24, 17, 23, 19, 15, 14, 9, 12, 51, 134, 154, 4, 32, 7}) {
        QuickSDKStandIn::setChannelType(type);
        EXPECT_TRUE(PluginChannel::getInstance()->getPermittion("share")) << type;
        EXPECT_TRUE(PluginChannel::getInstance()->getPermittion("pay")) << type;
    }
    QuickSDKStandIn::reset();
}

TEST(ChannelAccountId, AllowedCharacters) {
    struct Case {
        std::string id;
        bool ok;
    } cases[] = {
        {"48807", true}, {"abc-_.9", true}, {"user name", true}, {"\xE4\xB8\xAD", true},
        {"", false}, {"1,2", false}, {"a@b", false}, {"a\nb", false}, {std::string("a\0b", 3), false},
        {"a\x7F", false}, {"tab\there", false}, {std::string(300, 'a'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ok, PluginChannel::isValidAccountId(c.id)) << c.id;
}

class ChannelBridgeTest : public ServicesTest {
protected:
    const std::string checkPath = "/VeskManager/QKValidtoken.servlet";

    // Starts the SDK and lets its init result register the other listeners.
    void startSdk() {
        // The order matters: loadPlugins() sets the init listener that the result is delivered to,
        // and the frame runs the queued registration of the other listeners. A failed ASSERT
        // leaves only this helper, and the calling test carries on.
        PluginChannel::getInstance()->loadPlugins();
        ASSERT_TRUE(QuickSDKStandIn::fireInitSuccess());
        driver->frame();
        ASSERT_TRUE(QuickSDKStandIn::hasLoginNotifier());
    }

    std::string stored(const std::string& key) { return eng::UserDefault::getInstance()->getStringForKey(key); }

    // A token check answered with json, sent as a channel login would.
    void checkAnsweredWith(const std::string& json, int status = 200) {
        // The answer has to be in place before checkId() sends the request. Calling checkId()
        // directly means a test needs neither startSdk() nor an SDK login to reach the reply
        // handling.
        web.on("*", checkPath, HttpTestServer::Reply{status, json, "application/json", 0});
        PluginChannel::getInstance()->checkId("sid", "uid");
        settleWeb();
    }
};

TEST_F(ChannelBridgeTest, StartRegistersListenersOnTheMainThreadAfterInit) {
    PluginChannel::getInstance()->loadPlugins();
    EXPECT_TRUE(sdk::JPushBridge::isInitialised());
    EXPECT_TRUE(sdk::JPushBridge::isDebugMode());
    EXPECT_EQ((std::vector<std::string>{"init", "setDebugMode"}), sdk::JPushBridge::calls());
    EXPECT_TRUE(QuickSDKStandIn::hasInitNotifier());

    ASSERT_TRUE(QuickSDKStandIn::fireInitSuccess());
    EXPECT_NE(std::this_thread::get_id(), QuickSDKStandIn::lastCallbackThread());
    // Nothing happens on the SDK's thread: the work waits for the main thread.
    EXPECT_FALSE(QuickSDKStandIn::hasLoginNotifier());
    driver->frame();
    // rfind with position 0 matches at the start of the name only, so this keeps the listener
    // registrations in call order. The init listener leads because loadPlugins() sets it; the
    // other five follow in the frame after the init result.
    std::vector<std::string> sets;
    for (const auto& c : QuickSDKStandIn::calls())
        if (c.name.rfind("set", 0) == 0) sets.push_back(c.name);
    EXPECT_EQ((std::vector<std::string>{"setInitNotifier", "setLoginNotifier", "setSwitchAccountNotifier",
                                        "setPayNotifier", "setExitNotifier", "setLogoutNotifier"}),
              sets);
}

TEST_F(ChannelBridgeTest, InitFailureRegistersNothing) {
    PluginChannel::getInstance()->loadPlugins();
    ASSERT_TRUE(QuickSDKStandIn::fireInitFailed("no network"));
    // Registration is queued for the main thread even after a good init, so without this frame the
    // checks below would hold whether or not the failure was handled.
    driver->frame();
    EXPECT_FALSE(QuickSDKStandIn::hasLoginNotifier());
    EXPECT_FALSE(QuickSDKStandIn::hasLogoutNotifier());
}

TEST_F(ChannelBridgeTest, LoginSendsTheTokenCheckWithoutOverlay) {
    QuickSDKStandIn::setChannelType(24);
    startSdk();
    // The answer is a refusal, because this test looks at the outgoing request and not at what a
    // reply does.
    web.onJson(checkPath, R"({"error_mes":"later"})");
    PluginChannel::getInstance()->login();
    EXPECT_EQ(1u, QuickSDKStandIn::callCount("login"));
    ASSERT_TRUE(QuickSDKStandIn::fireLoginSuccess("uid 1&x=2", "ignored name", "tok/+=?"));
    EXPECT_EQ(0u, web.requestCount());
    driver->frame();  // the check goes out from the main thread
    EXPECT_FALSE(hasWaitingLayer());
    settleWeb();
    ASSERT_EQ(1u, web.requestCount());
    auto req = web.lastRequest(checkPath);
    EXPECT_EQ("POST", req.method);
    EXPECT_EQ("", req.body);
    // Values are percent-encoded: they cannot add parameters.
    EXPECT_EQ("sid=tok%2F%2B%3D%3F&uid=uid+1%26x%3D2&channel_code=24", req.query);
    // The raw query above shows the encoding, and these decoded values show that the server reads
    // back what the SDK gave. The plus sign in the token is the telling one: it must travel as
    // %2B, since a bare plus decodes to a space.
    EXPECT_EQ("tok/+=?", req.params["sid"]);
    EXPECT_EQ("uid 1&x=2", req.params["uid"]);
    EXPECT_EQ("24", req.params["channel_code"]);
}

TEST_F(ChannelBridgeTest, LoginCancelDoesNothingAndFailureOnlyLogs) {
    startSdk();
    eng::LogCapture log;
    ASSERT_TRUE(QuickSDKStandIn::fireLoginCancel());
    ASSERT_TRUE(QuickSDKStandIn::fireLoginFailed("denied"));
    EXPECT_FALSE(log.contains("log failed 1"));  // not before the main thread runs it
    driver->frame();
    EXPECT_TRUE(log.contains("log failed 1"));
    // Neither result carries a token, so there is nothing to check on the web.
    EXPECT_EQ(0u, web.requestCount());
}

TEST_F(ChannelBridgeTest, AcceptedTokenCheckStoresTheChannelAccountAndEntersFromLogin) {
    QuickSDKStandIn::setChannelType(24);
    showLoginScene();
    // Planted so that the empty value read after the check proves the old password was cleared and
    // not merely absent.
    eng::UserDefault::getInstance()->setProtectedStringForKey("password", "old web password");
    checkAnsweredWith(R"({"account_id":48807})");
    // The stored account is the id, an at sign, the channel id and ".trd". The reply holds the id
    // as a number here, and it must come out as plain digits without a decimal part.
    EXPECT_EQ("48807@000054.trd", stored("email_account"));
    EXPECT_EQ("", eng::UserDefault::getInstance()->getProtectedStringForKey("password"));
    EXPECT_EQ("000054", stored("channel_id"));
    EXPECT_TRUE(gIsAnySdkLogined);
    EXPECT_EQ(1, enterPresses);
    // Acceptance ends the exchange and clears the handler; after a refusal it still points at the
    // bridge.
    EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
    EXPECT_TRUE(popups().empty());

    // Written to disk: a fresh store reads the same.
    eng::UserDefault::destroyInstance();
    EXPECT_EQ("48807@000054.trd", stored("email_account"));
    // The login name the game server gets next uses that account with the channel id.
    EXPECT_EQ("48807@000054.trd,,000054", MyListener::buildLoginNameString());
}

TEST_F(ChannelBridgeTest, AcceptedTokenCheckOffTheLoginSceneOnlyStores) {
    QuickSDKStandIn::setChannelType(7);
    checkAnsweredWith(R"({"account_id":"abc-_.9"})");
    EXPECT_EQ("abc-_.9@7.trd", stored("email_account"));
    EXPECT_TRUE(gIsAnySdkLogined);
    // The login counts and is stored, but with no login scene running there is nothing to enter
    // from.
    EXPECT_EQ(0, enterPresses);
}

TEST_F(ChannelBridgeTest, RefusedTokenChecks) {
    struct Case {
        const char* json;
        std::string popupText;  // "" for the string table's data error
    } cases[] = {
        {R"({"error_mes":"token expired"})", "token expired"},
        {R"({"account_id":"5","error_mes":"both"})", "both"},
        {R"({"res":0})", ""},
        {R"({"account_id":"1,2"})", ""},
        {R"({"account_id":"x@evil"})", ""},
        {R"({"account_id":"a\nb"})", ""},
        {R"({"account_id":""})", ""},
        {R"({"account_id":null})", ""},
        {R"({"account_id":{"nested":1}})", ""},
    };
    QuickSDKStandIn::setChannelType(24);
    showLoginScene();
    // An error message wins even when an account id comes with it, as the "both" case shows. The
    // replies with neither a message nor a usable id fall back to the general data error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Planted anew in each round, so a case that overwrote the account is caught by its own
        // check.
        eng::UserDefault::getInstance()->setStringForKey("email_account", "kept@account");
        checkAnsweredWith(c.json);
        EXPECT_EQ("kept@account", stored("email_account"));
        EXPECT_FALSE(gIsAnySdkLogined);
        EXPECT_EQ(0, enterPresses);
        PopBox* box = plainPopup();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(c.popupText.empty() ? g_getText("data_error") : c.popupText, box->label->getString());
        EXPECT_TRUE(box->isAutoClose);
        // The bridge stays pending.
        EXPECT_EQ(PluginChannel::getInstance(), MyListener::getInstance()->getReplyHandler().getTarget());
        // One scene serves every round, so the box has to go before plainPopup() looks for the
        // next one.
        box->removeFromParent();
    }
}

TEST_F(ChannelBridgeTest, RefusalKeepsAnEarlierChannelLogin) {
    gIsAnySdkLogined = true;
    // A refusal leaves the flag as it found it: false stays false in the cases above, and true
    // stays true here.
    checkAnsweredWith(R"({"error_mes":"no"})");
    EXPECT_TRUE(gIsAnySdkLogined);
}

TEST_F(ChannelBridgeTest, TransportFailureOffersToCheckAgain) {
    QuickSDKStandIn::setChannelType(24);
    checkAnsweredWith("{}", 502);
    EXPECT_FALSE(gIsAnySdkLogined);
    std::vector<PopBox*> boxes = popups();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(g_getText("http_reconnect_ask"), boxes[0]->label->getString());
    // This box must wait for the player, because closing it is what sends the check again. A
    // refusal's box has nothing to ask and closes by itself.
    EXPECT_FALSE(boxes[0]->isAutoClose);

    // The new answer must replace the 502 before the box is closed, since closing it sends the
    // request.
    web.onJson(checkPath, R"({"account_id":"77"})");
    boxes[0]->removeSelf(nullptr);
    settleWeb();
    ASSERT_EQ(2u, web.requestCount());
    // The test passed "sid" just once, so its presence in the second request shows that the bridge
    // kept the values for the repeat.
    EXPECT_EQ("sid", web.lastRequest(checkPath).params["sid"]);
    EXPECT_EQ("77@000054.trd", stored("email_account"));
    EXPECT_TRUE(gIsAnySdkLogined);
}

TEST_F(ChannelBridgeTest, ReplyOfAnotherTagIsNotTheChecks) {
    VariantMap reply{{"http_char_tag", Variant("server_list")}, {"account_id", Variant("1")}};
    // The reply carries an account id that would otherwise be accepted, so it is the tag alone
    // that turns it away. False tells the caller that the reply was not taken; a null reply gets
    // the same answer.
    EXPECT_FALSE(PluginChannel::getInstance()->checkIdHttpCallBack(&reply));
    EXPECT_FALSE(gIsAnySdkLogined);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(PluginChannel::getInstance()->checkIdHttpCallBack(nullptr));
}

// A hero in the cache shows whether gameLogout emptied it.
void cacheOneHero() {
    auto hero = std::make_shared<Hero>();
    hero->id = 501;
    DataCacheManager::getInstance()->heroList.push_back(hero);
}
bool cacheHoldsHero() { return DataCacheManager::getInstance()->getHeroById(501) != nullptr; }

TEST_F(ChannelBridgeTest, GameLogoutFromTheGameClearsAndReturnsToLogin) {
    cacheOneHero();
    gIsAnySdkLogined = true;
    PluginChannel::getInstance()->gameLogout();
    EXPECT_FALSE(cacheHoldsHero());
    EXPECT_FALSE(gIsAnySdkLogined);
    EXPECT_EQ(1, loginScenesMade);
    // The login scene is made during gameLogout() but becomes the running one with the next frame,
    // hence the count is checked before it and the layer after it.
    driver->frame();
    EXPECT_NE(nullptr, scene()->getChildByTag(kLoginLayerTag));
}

TEST_F(ChannelBridgeTest, GameLogoutOnTheLoginSceneKeepsTheCacheButStillReplacesIt) {
    showLoginScene();
    // Holding a reference keeps the old scene alive after it is replaced. Without it the new scene
    // could be allocated at the freed address, and the pointer comparison below would mean
    // nothing.
    eng::RefPtr<eng::Scene> before(scene());
    cacheOneHero();
    PluginChannel::getInstance()->gameLogout();
    EXPECT_TRUE(cacheHoldsHero());
    driver->frame();
    EXPECT_NE(before.get(), scene());
    EXPECT_EQ(1, loginScenesMade);
}

TEST_F(ChannelBridgeTest, LogoutResultReturnsToLoginOnTheMainThread) {
    startSdk();
    PluginChannel::getInstance()->logout();
    EXPECT_EQ(1u, QuickSDKStandIn::callCount("logout"));
    // The failure goes first and gets its own frame, so the single login scene counted at the end
    // can come only from the success.
    ASSERT_TRUE(QuickSDKStandIn::fireLogoutFailed());
    driver->frame();
    EXPECT_EQ(0, loginScenesMade);
    ASSERT_TRUE(QuickSDKStandIn::fireLogoutSuccess());
    EXPECT_EQ(0, loginScenesMade);
    driver->frame();
    EXPECT_EQ(1, loginScenesMade);
}

TEST_F(ChannelBridgeTest, AccountSwitchOnChannel110000ReturnsToLoginThenEnters) {
    // Type 14 is the one that maps to channel id 110000.
    QuickSDKStandIn::setChannelType(14);
    startSdk();
    cacheOneHero();
    gIsAnySdkLogined = true;
    web.onJson(checkPath, R"({"account_id":"9001"})");
    ASSERT_TRUE(QuickSDKStandIn::fireSwitchAccountSuccess("new-uid", "n", "new-token"));
    driver->frame();  // logout runs, the check goes out
    EXPECT_FALSE(cacheHoldsHero());
    EXPECT_EQ(1, loginScenesMade);
    settleWeb();
    EXPECT_EQ("new-token", web.lastRequest(checkPath).params["sid"]);
    EXPECT_EQ("9001@110000.trd", stored("email_account"));
    // The logout had cleared this flag, so it is true again only because the new token was
    // accepted.
    EXPECT_TRUE(gIsAnySdkLogined);
    // The new login scene was running when the check came back: the game is entered at once.
    EXPECT_EQ(1, enterPresses);
}

TEST_F(ChannelBridgeTest, AccountSwitchElsewhereOnlyChecksTheNewToken) {
    QuickSDKStandIn::setChannelType(52);
    startSdk();
    cacheOneHero();
    web.onJson(checkPath, R"({"account_id":"12"})");
    ASSERT_TRUE(QuickSDKStandIn::fireSwitchAccountSuccess("u2", "n", "t2"));
    driver->frame();
    settleWeb();
    // On type 52 the new account is stored without a logout, so the cached game data stays and no
    // login scene is made.
    EXPECT_TRUE(cacheHoldsHero());
    EXPECT_EQ(0, loginScenesMade);
    EXPECT_EQ("12@001201.trd", stored("email_account"));
}

TEST_F(ChannelBridgeTest, AccountSwitchFailure) {
    struct Case {
        int type;
        int logouts;
    } cases[] = {{24, 1}, {14, 0}, {52, 0}};
    // A failed switch clears the login flag on all three types, but of these only type 24 also
    // goes back to the login scene.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QuickSDKStandIn::reset();
        QuickSDKStandIn::setChannelType(c.type);
        startSdk();
        // The counter runs on across rounds, so it starts from zero for each type.
        loginScenesMade = 0;
        gIsAnySdkLogined = true;
        ASSERT_TRUE(QuickSDKStandIn::fireSwitchAccountFailed("x"));
        driver->frame();
        EXPECT_EQ(c.logouts, loginScenesMade);
        EXPECT_FALSE(gIsAnySdkLogined);
        ASSERT_TRUE(QuickSDKStandIn::fireSwitchAccountCancel());
        driver->frame();
        // A cancel adds nothing: type 24 stays at the one logout from the failure, and the other
        // two stay at zero.
        EXPECT_EQ(c.logouts, loginScenesMade);
        EXPECT_EQ(0u, web.requestCount());
    }
}

TEST_F(ChannelBridgeTest, RoleReportGoesOutThreeTimes) {
    std::map<std::string, std::string> role{{"zoneId", "3"},       {"zoneName", "Zone Three"}, {"roleName", "Liu"},
                                            {"roleId", "1234"},    {"balance", "4096"},        {"roleLevel", "17"},
                                            {"roleCTime", "1700000000"}, {"dataType", "2"}};
    PluginChannel::getInstance()->submitLoginGameRole(role);
    role["dataType"] = "1";
    PluginChannel::getInstance()->submitLoginGameRole(role);
    auto calls = QuickSDKStandIn::calls("updateRoleInfoWith");
    ASSERT_EQ(6u, calls.size());
    std::vector<bool> flags;
    for (const auto& c : calls) flags.push_back(c.flag);
    // Each report makes three calls. With dataType "2" the flags are true, true, false, and with
    // "1" they are false, true, false, so just the first call follows the data type.
    EXPECT_EQ((std::vector<bool>{true, true, false, false, true, false}), flags);
    const sdk::GameRoleInfo& r = calls[0].role;
    EXPECT_EQ("3", r.serverId);
    EXPECT_EQ("Zone Three", r.serverName);
    EXPECT_EQ("Liu", r.roleName);
    EXPECT_EQ("1234", r.roleId);
    EXPECT_EQ("4096", r.balance);
    // The vip level and the party name are not in the map given above; the bridge fills in fixed
    // values for both.
    EXPECT_EQ("1", r.vipLevel);
    EXPECT_EQ("17", r.roleLevel);
    EXPECT_EQ("League", r.partyName);
    EXPECT_EQ("1700000000", r.roleCreateTime);
    for (const auto& s : r.reserved) EXPECT_EQ("", s);
}

TEST_F(ChannelBridgeTest, PayRecordsAndUniqueOrderIds) {
    QuickSDKStandIn::setChannelType(24);
    // Order ids are built from this clock, so a fixed second makes the first one predictable.
    PluginChannel::setClock([] { return 1700000000L; });
    std::map<std::string, std::string> order{
        {"Product_Id", "gold_60"},   {"Product_Name", "60 gold"}, {"Product_Desc", "a bag of gold"},
        {"Product_Price", "6.5"},    {"Server_Id", "3"},          {"Server_Name", "Zone Three"},
        {"Role_Id", "1234"},         {"Role_Name", "Liu"},        {"Role_Balance", "10"},
        {"Role_Grade", "17"},        {"roleCTime", "1600000000"}};
    PluginChannel::getInstance()->pay(order);
    PluginChannel::getInstance()->pay(order);  // same second
    PluginChannel::getInstance()->pay({});     // every key missing
    auto pays = QuickSDKStandIn::calls("pay");
    ASSERT_EQ(3u, pays.size());
    const sdk::OrderInfo& o = pays[0].order;
    EXPECT_EQ("gold_60", o.productId);
    EXPECT_EQ("60 gold", o.productName);
    EXPECT_EQ("a bag of gold", o.productDesc);
    EXPECT_EQ("", o.unitName);
    EXPECT_EQ("1700000000", o.orderId);
    EXPECT_EQ("", o.notifyUrl);
    // The extras join server id, product id, role id and channel id with commas. The order without
    // keys still gives ",,,000054", so each field keeps its position even when it is empty.
    EXPECT_EQ("3,gold_60,1234,000054", o.extras);
    EXPECT_DOUBLE_EQ(6.5, o.price);
    EXPECT_EQ(1, o.count);
    const sdk::GameRoleInfo& r = pays[0].role;
    EXPECT_EQ("3", r.serverId);
    EXPECT_EQ("Zone Three", r.serverName);
    EXPECT_EQ("Liu", r.roleName);
    EXPECT_EQ("1234", r.roleId);
    EXPECT_EQ("10", r.balance);
    EXPECT_EQ("17", r.roleLevel);
    EXPECT_EQ("1600000000", r.roleCreateTime);
    EXPECT_EQ("1", r.vipLevel);
    EXPECT_EQ("League", r.partyName);

    std::set<std::string> ids;
    for (const auto& p : pays) ids.insert(p.order.orderId);
    // The clock stood still for all three payments, so ids taken straight from it would all be
    // 1700000000 and the set would hold one entry.
    EXPECT_EQ(3u, ids.size());
    EXPECT_EQ(",,,000054", pays[2].order.extras);
    EXPECT_DOUBLE_EQ(0.0, pays[2].order.price);

    // The clock moving on is used as it is.
    PluginChannel::setClock([] { return 1700000100L; });
    PluginChannel::getInstance()->pay(order);
    EXPECT_EQ("1700000100", QuickSDKStandIn::calls("pay").back().order.orderId);
}

TEST_F(ChannelBridgeTest, PayResultsChangeNothing) {
    startSdk();
    ASSERT_TRUE(QuickSDKStandIn::firePaySuccess("1", "2", "x"));
    ASSERT_TRUE(QuickSDKStandIn::firePayCancel("1"));
    ASSERT_TRUE(QuickSDKStandIn::firePayFailed("1", "no"));
    ASSERT_TRUE(QuickSDKStandIn::fireExitSuccess());
    ASSERT_TRUE(QuickSDKStandIn::fireExitFailed());
    // Gives any work the five results may have queued its chance to run, so the checks below do
    // not pass merely by being early.
    driver->frame();
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(0, loginScenesMade);
}

TEST_F(ChannelBridgeTest, ExitUsesTheChannelsDialogOrTheQuitQuestion) {
    QuickSDKStandIn::setHasExitDialog(true);
    PluginChannel::getInstance()->Exit();
    EXPECT_EQ(1u, QuickSDKStandIn::callCount("exit"));
    EXPECT_EQ(nullptr, scene()->getChildByTag(kWarnBoxTag));

    QuickSDKStandIn::setHasExitDialog(false);
    PluginChannel::getInstance()->Exit();
    // Still the one call from the first half: asking the question does not tell the SDK yet.
    EXPECT_EQ(1u, QuickSDKStandIn::callCount("exit"));
    auto* box = dynamic_cast<WarnBox*>(scene()->getChildByTag(kWarnBoxTag));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(g_getText("quit_game_ask"), box->label->getString());
}

TEST_F(ChannelBridgeTest, ConfirmingTheQuitQuestionTellsTheSdkAndEnds) {
    // Added so that its removal on confirming can be seen.
    scene()->addChild(TopMenu::create(), kTopMenuTag, kTopMenuTag);
    PluginChannel::getInstance()->Exit();
    auto* box = dynamic_cast<WarnBox*>(scene()->getChildByTag(kWarnBoxTag));
    ASSERT_NE(nullptr, box);
    driver->advance(1.0);  // the box has grown in
    ASSERT_TRUE(driver->tap(box->confirmButton));
    EXPECT_EQ(nullptr, scene()->getChildByTag(kTopMenuTag));
    // This call comes from the confirm button, since showing the question makes none.
    EXPECT_EQ(1u, QuickSDKStandIn::callCount("exit"));
    EXPECT_TRUE(eng::Director::getInstance()->isEndRequested());
}

} // namespace
} // namespace svctest
