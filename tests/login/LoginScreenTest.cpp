// The login screen and the server list as a player meets them: first start, consent, "enter",
// channel builds, the server panel with its zones, updates and the policy texts.
#include "tests/login/LoginFixture.h"

namespace logintest {
namespace {

// The two servers differ in zone as well as id, so the stored values below tell which was chosen:
// Alpha leaves id 7, zone 1 and serial 107, where Beta would leave 8, 2 and 108. The serial is 100
// plus the id, from serverJson.
TEST_F(LoginTest, FirstStartAsksForTheListAndChoosesTheFirstServer) {
    ServerListSpec s;
    s.noticeDate = 9;
    s.servers = {serverJson(7, "Alpha", 1, game->port()), serverJson(8, "Beta", 2, game->port())};
    scriptList(s);
    EXPECT_FALSE(store()->hasKey("server_port"));

    // The scene is run directly rather than through openLogin, whose two settles would send and
    // answer the list request before the state ahead of it could be checked.
    driver->runScene(GameApplicationFirstScene());
    LoginLayer2* layer = login();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getTypeName(), "LoginLayer2");
    EXPECT_FALSE(layer->consentBox->isSelected());
    // Asked on the frame after the screen entered the scene.
    EXPECT_EQ(eng::HttpClient::getInstance()->pendingRequests(), 0u);
    EXPECT_TRUE(web.requests().empty());
    driver->frame();
    settleWeb();

    auto lists = requestsTo(kListPath);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].method, "POST");
    // Without the "is_use_sdk_login" text the platform is sent as "internal"; a channel build
    // sends its channel id in the same place.
    EXPECT_EQ(lists[0].query, "plat=internal");
    EXPECT_TRUE(lists[0].body.empty());

    EXPECT_EQ(store()->getStringForKey("server_name"), "Alpha");
    EXPECT_EQ(store()->getIntegerForKey("server_port"), game->port());
    EXPECT_EQ(store()->getIntegerForKey("server_id"), 7);
    EXPECT_EQ(store()->getIntegerForKey("server_zone"), 1);
    EXPECT_EQ(store()->getIntegerForKey("server_serial"), 107);
    EXPECT_EQ(store()->getIntegerForKey("server_open_date"), 1700000000);
    EXPECT_EQ(store()->getStringForKey("server_extension"), kZone);
    EXPECT_EQ(g_serverSerial, 107);
    EXPECT_EQ(layer->btnServer->getTitleText(), "Alpha");
    EXPECT_EQ(layer->btnZone->getTitleText(), "1");
    EXPECT_TRUE(layer->mainPanel->isVisible());
    EXPECT_FALSE(layer->serverPanel->isVisible());
    EXPECT_EQ(layer->btnAccount->getTitleText(), g_getText("account_create"));
    // Nothing read yet: the notice board opens by itself.
    ASSERT_TRUE(noticeBoard());
    EXPECT_EQ(noticeBoard()->newestNoticeDate, 9);
}

// Music and effects get opposite values in both passes, so reading one switch into the other's
// global would fail. The store is written before openLogin because the switches are read as the
// screen enters.
TEST_F(LoginTest, SoundSwitchesAreReadWhenTheScreenEnters) {
    scriptDefaultList();
    for (bool music : {true, false}) {
        SCOPED_TRACE(music);
        // Both passes share one SetUp, and the second expects an empty track name, so the audio
        // state must not carry over the login track of the first.
        eng::SimpleAudioEngine::getInstance()->resetState();
        store()->setBoolForKey("gIsMusicOn", music);
        store()->setBoolForKey("gIsEffectOn", !music);
        openLogin();
        EXPECT_EQ(gIsMusicOn, music);
        EXPECT_EQ(gIsEffectOn, !music);
        auto* audio = eng::SimpleAudioEngine::getInstance();
        EXPECT_EQ(audio->getCurrentMusic(), music ? "new/music/login.mp3" : "");
        if (music) {
            EXPECT_TRUE(audio->isMusicLooping());
        }
    }
}

// The consent box is tapped three times in all: ticked, unticked to show that "enter" is refused
// again, and ticked once more for the real login. The refusal must come before any connection,
// hence the null server after the first try.
TEST_F(LoginTest, EnterNeedsConsentThenConnectsAndLogsIn) {
    scriptDefaultList();
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    // The key is missing on a fresh store, so the default "0" passed here is what comes back; it
    // reads the same as consent refused.
    EXPECT_EQ(store()->getStringForKey("if_approve_policy", "0"), "0");

    ASSERT_TRUE(tap("layer1/btnEnter"));
    EXPECT_EQ(popText(), g_getText("checked_approve_first"));
    EXPECT_EQ(MyListener::getInstance()->getServer(), nullptr);
    // The refusal has to go before the next step: popText reads the tagged pop-up of the scene, so
    // one left standing could be taken for the answer to a later tap.
    dismissPopups();

    ASSERT_TRUE(tap("layer1/checkConsent"));
    EXPECT_EQ(store()->getStringForKey("if_approve_policy"), "1");
    EXPECT_FALSE(gIsSdkLoaded);  // no channel login in this build
    // Unticking takes consent back.
    ASSERT_TRUE(tap("layer1/checkConsent"));
    EXPECT_EQ(store()->getStringForKey("if_approve_policy"), "0");
    ASSERT_TRUE(tap("layer1/btnEnter"));
    EXPECT_EQ(popText(), g_getText("checked_approve_first"));
    dismissPopups();

    ASSERT_TRUE(tap("layer1/checkConsent"));
    ASSERT_TRUE(tap("layer1/btnEnter"));
    ASSERT_TRUE(waitForGameLogin());
    // gameLogins returns a copy taken under the mutex that the server's login handler also holds
    // while it appends, so the list can be examined without racing it.
    auto attempts = gameLogins();
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].zone, kZone);
    // A new player: a guest account made for the login.
    std::string guestPassword = store()->getStringForKey("tmp_password");
    // The login name carries three parts joined by commas: account, password and the "isNew" mark.
    // The first two must be the very values the client has stored, or the guest could not come
    // back as the same player.
    EXPECT_EQ(attempts[0].userName, store()->getStringForKey("tmp_account") + "," + guestPassword + ",isNew");
    // getStringForKey returns the readable password, while the flushed file and the pending text
    // must not contain it. TearDown makes the same check for the passwords stored at the end of
    // each test.
    expectNoClearPassword({guestPassword});
}

TEST_F(LoginTest, StoredConsentOfAnyOtherValueShowsTheBoxTicked) {
    scriptDefaultList();
    // The value is neither "0" nor "1". Only "0" or a missing key is shown to leave the box
    // unticked, so the reading must not compare with "1" alone.
    store()->setStringForKey("if_approve_policy", "yes");
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->consentBox->isSelected());
}

TEST_F(LoginTest, ChannelBuildStartsTheSdkOnceAndEntersThroughTheChannelLogin) {
    // This has to follow SetUp, which reloads the string table, and precede openLogin, because the
    // first list request already depends on it for its "plat" value.
    setText("is_use_sdk_login", "true");
    scriptDefaultList();
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    auto lists = requestsTo(kListPath);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].query, "plat=" + PluginChannel::getInstance()->getChannelId());
    EXPECT_EQ(layer->btnAccount->getTitleText(), g_getText("account_create"));

    ASSERT_TRUE(tap("layer1/checkConsent"));
    EXPECT_TRUE(gIsSdkLoaded);
    EXPECT_TRUE(sdk::JPushBridge::isInitialised());
    // The count is taken after the first tick has started the push service. The two taps that
    // follow untick and tick again, and must add no call, so a second consent does not start it
    // twice.
    size_t pushCalls = sdk::JPushBridge::calls().size();
    ASSERT_TRUE(tap("layer1/checkConsent"));
    ASSERT_TRUE(tap("layer1/checkConsent"));
    EXPECT_EQ(sdk::JPushBridge::calls().size(), pushCalls);

    // No channel login yet: "enter" asks the channel SDK instead of connecting.
    sdk::QuickSDKStandIn::clearCalls();
    ASSERT_TRUE(tap("layer1/btnEnter"));
    EXPECT_EQ(sdk::QuickSDKStandIn::callCount("login"), 1u);
    EXPECT_EQ(MyListener::getInstance()->getServer(), nullptr);
}

// Logging out through the channel must bring up a new login layer that has a server of its own,
// and that layer must then log in when its "enter" handler is called.
TEST_F(LoginTest, ChannelBridgeMakesLoginScenesAndPressesEnter) {
    scriptDefaultList();
    openLogin();
    // Consent is written straight to the store, since the layer that replaces this one is a new
    // object and the test does not tick its box.
    store()->setStringForKey("if_approve_policy", "1");
    // The reference keeps the old layer alive. If it were freed, the new layer could be given the
    // same address and the comparison with old.get() below would never see a change.
    eng::RefPtr<LoginLayer2> old(login());
    PluginChannel::getInstance()->gameLogout();
    // A new layer alone is not enough: "enter" needs a server to connect to, so the wait lasts
    // until the port is set too.
    ASSERT_TRUE(driver->runUntil([&] { return login() && login() != old.get() && login()->serverPort != 0; }));
    LoginLayer2* fresh = login();
    // After a channel login the bridge presses "enter" for the player.
    gIsAnySdkLogined = true;
    // The touch handler is called directly with an ended touch, as code would press the button, so
    // no widget path or screen position is involved.
    fresh->btnEndTouchEvent(fresh->btnEnter, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_TRUE(waitForGameLogin());
}

// Refused attempts are counted in "click_times": the first two taps store 1 and 2 and show the
// limit text, and the third opens the panel. Tests that need the panel at once store 2 beforehand.
TEST_F(LoginTest, ServerPanelOpensFromTheThirdAttempt) {
    scriptDefaultList();
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(tap("layer1/btnserver")) << attempt;
        EXPECT_EQ(popText(), g_getText("server_change_limit")) << attempt;
        EXPECT_TRUE(layer->mainPanel->isVisible());
        EXPECT_FALSE(layer->serverPanel->isVisible());
        EXPECT_EQ(store()->getIntegerForKey("click_times"), attempt);
        dismissPopups();
    }
    // The zone button is the same way in.
    ASSERT_TRUE(tap("layer1/btnZone"));
    EXPECT_TRUE(layer->serverPanel->isVisible());
    EXPECT_FALSE(layer->mainPanel->isVisible());
    EXPECT_EQ(layer->zoneList->getItemsCount(), 1);
    EXPECT_EQ(layer->btnNow->getTitleText(), "Alpha");
    ASSERT_TRUE(tap("imgServer/btnClose"));
    EXPECT_TRUE(layer->mainPanel->isVisible());
}

// Zones 1 and 2 hold two and three servers, and the stored server is "Four" in zone 2, so neither
// the first server nor the first tab is the right one to open with.
TEST_F(LoginTest, ZoneTabsListTheirServersWithStatusPictures) {
    ServerListSpec s;
    s.noticeDate = 5;
    // Status 5 shows yugao.png and 40 shows weihu.png, while status 1 shows jian.png only with
    // ifRecommend true. The last record has no zone and must give neither a tab nor a row, which
    // is why two tabs are expected.
    s.servers = {serverJson(1, "One", 1, game->port(), ",\"status\":5"),
                 serverJson(2, "Two", 1, game->port(), ",\"status\":40"),
                 serverJson(3, "Three", 2, game->port(), ",\"ifRecommend\":true"),
                 serverJson(4, "Four", 2, game->port(), ",\"status\":1,\"ifRecommend\":true"),
                 serverJson(5, "Five", 2, game->port(), ",\"status\":1,\"ifRecommend\":false"),
                 "{\"id\":6,\"name\":\"NoZone\"}"};
    scriptList(s);
    store()->setIntegerForKey("noticeNewDate", 5);
    // With two attempts already counted, the next tap on the server button is the third and opens
    // the panel without the limit pop-up.
    store()->setIntegerForKey("click_times", 2);
    store()->setStringForKey("server_name", "Four");
    store()->setIntegerForKey("server_zone", 2);
    store()->setIntegerForKey("server_id", 4);
    store()->setStringForKey("server_ip", "127.0.0.1");
    store()->setIntegerForKey("server_port", game->port());
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->btnServer->getTitleText(), "Four");
    EXPECT_EQ(layer->btnZone->getTitleText(), "2");

    ASSERT_TRUE(tap("layer1/btnserver"));
    ASSERT_TRUE(layer->serverPanel->isVisible());
    ASSERT_EQ(layer->zoneList->getItemsCount(), 2);
    auto* tab1 = dynamic_cast<eng::ui::Button*>(layer->zoneList->getItem(0));
    auto* tab2 = dynamic_cast<eng::ui::Button*>(layer->zoneList->getItem(1));
    ASSERT_TRUE(tab1 && tab2);
    EXPECT_EQ(tab1->getTitleText(), "1区");
    EXPECT_EQ(tab2->getTitleText(), "2区");
    // The stored server's zone opens first.
    EXPECT_TRUE(tab2->isSelected());
    EXPECT_FALSE(tab1->isSelected());

    struct Row {
        int id;
        const char* name;
        const char* picture;  // nullptr: none
    };
    // An ASSERT inside this lambda returns from the lambda only; the test goes on after a failed
    // row check. Rows are compared in list order, by the server id kept in the tag, by title and
    // by status picture.
    auto check = [&](const std::vector<Row>& rows) {
        ASSERT_EQ(layer->serverListView->getItemsCount(), static_cast<ssize_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            auto* item = dynamic_cast<eng::ui::Button*>(layer->serverListView->getItem(i));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->getTag(), rows[i].id);
            EXPECT_EQ(item->getTitleText(), rows[i].name);
            // A row without a status picture must have no "imgStatus" widget at all, so the lookup
            // gives null rather than an image with an empty name.
            auto* mark = dynamic_cast<eng::ui::ImageView*>(eng::ui::seekWidgetByName(item, "imgStatus"));
            if (rows[i].picture) {
                ASSERT_TRUE(mark) << rows[i].name;
                EXPECT_EQ(mark->getPicture().name, rows[i].picture);
            } else {
                EXPECT_FALSE(mark) << rows[i].name;
            }
        }
    };
    // "Three" has no status, so its recommendation is not read.
    check({{3, "Three", nullptr}, {4, "Four", "new/login/jian.png"}, {5, "Five", nullptr}});
    ASSERT_TRUE(tap("listZone/tabZone1"));
    EXPECT_TRUE(tab1->isSelected());
    EXPECT_FALSE(tab2->isSelected());
    check({{1, "One", "new/login/yugao.png"}, {2, "Two", "new/login/weihu.png"}});

    // A server under maintenance can still be chosen.
    ASSERT_TRUE(tap("listView1/btnServer2"));
    EXPECT_TRUE(layer->mainPanel->isVisible());
    EXPECT_EQ(store()->getStringForKey("server_name"), "Two");
    EXPECT_EQ(layer->btnZone->getTitleText(), "1");

    // "btnNow" chooses the stored server again.
    ASSERT_TRUE(tap("layer1/btnserver"));
    EXPECT_EQ(layer->btnNow->getTitleText(), "Two");
    ASSERT_TRUE(tap("imgServer/btnNow"));
    EXPECT_TRUE(layer->mainPanel->isVisible());
    EXPECT_EQ(store()->getIntegerForKey("server_id"), 2);
}

// The stored zone 2 still exists, with Beta in it, yet the first server of the whole list must be
// taken. The fallback does not look for another server in the old zone.
TEST_F(LoginTest, StoredServerMissingFromTheListGivesWayToTheFirst) {
    ServerListSpec s;
    s.noticeDate = 5;
    s.servers = {serverJson(7, "Alpha", 1, game->port()), serverJson(8, "Beta", 2, game->port())};
    scriptList(s);
    store()->setIntegerForKey("noticeNewDate", 5);
    store()->setStringForKey("server_name", "Gone");
    store()->setIntegerForKey("server_zone", 2);
    store()->setIntegerForKey("server_id", 99);
    store()->setStringForKey("server_ip", "10.1.1.1");
    store()->setIntegerForKey("server_port", 1234);
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->btnServer->getTitleText(), "Alpha");
    // The old address must be replaced along with the name; otherwise "enter" would show Alpha and
    // connect to the address of the missing server.
    EXPECT_EQ(store()->getStringForKey("server_ip"), "127.0.0.1");
    EXPECT_EQ(store()->getIntegerForKey("server_port"), game->port());
}

// The name matches a listed server but address and port are out of date. The list's values must
// win and be written back, since a moved server could not be reached by the stored ones.
TEST_F(LoginTest, ChangedAddressOfTheStoredServerReachesTheStore) {
    scriptDefaultList();
    store()->setStringForKey("server_name", "Alpha");
    store()->setStringForKey("server_ip", "10.1.1.1");
    store()->setIntegerForKey("server_port", 1234);
    openLogin();
    EXPECT_EQ(store()->getStringForKey("server_ip"), "127.0.0.1");
    EXPECT_EQ(store()->getIntegerForKey("server_port"), game->port());
}

// The reply holds only the version record. Opening the screen then tries the server panel by
// itself, which the attempt limit refuses; once the counter is at 2, "enter" gets through to the
// panel with its request to select a server.
TEST_F(LoginTest, EmptyListWithoutAStoredServerGoesToTheServerPanel) {
    ServerListSpec s;
    s.noticeDate = 5;
    scriptList(s);
    store()->setIntegerForKey("noticeNewDate", 5);
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    // Through the first-use rule.
    EXPECT_EQ(popText(), g_getText("server_change_limit"));
    EXPECT_FALSE(layer->serverPanel->isVisible());
    dismissPopups();
    // The layer is already open here, so "enter" must go by the stored consent at the moment of
    // the press for this to take effect.
    store()->setStringForKey("if_approve_policy", "1");
    store()->setIntegerForKey("click_times", 2);
    ASSERT_TRUE(tap("layer1/btnEnter"));
    EXPECT_EQ(popText(), g_getText("select_server_pls"));
    EXPECT_TRUE(layer->serverPanel->isVisible());
    EXPECT_EQ(layer->zoneList->getItemsCount(), 0);
}

// Each case sets a newest version, whether it is necessary and a download address, then checks
// which box appears and whether answering it opens the address. A newer version with "1" gives the
// pop-up, with "0" the confirmation box; an equal or older one gives nothing.
TEST_F(LoginTest, UpdatesOfferedByTheServerList) {
    struct Case {
        const char* name;
        const char* newest;
        const char* necessary;
        const char* url;
        const char* switchCode;  // "channel_switch" setting
        bool popup;              // forced: pop-up; otherwise a confirmation box (or nothing)
        bool warnBox;
        bool opened;
        const char* client = nullptr;  // the string table's "version"; none: the shipped one
    };
    // The booleans stand for popup, warnBox and opened, in that order. For example, client 1.3
    // with newest 1.4 and necessary "0" gives false, true, true: no forced pop-up, a confirmation
    // box, and the address opened when it is confirmed.
    const Case cases[] = {
        {"same version", "1.0", "1", "http://dl.example/a.apk", "", false, false, false},
        {"forced", "2.0", "1", "http://dl.example/a.apk", "", true, false, true},
        {"forced over https", "1.5", "1", "HTTPS://dl.example/a.apk", "", true, false, true},
        {"optional", "2.0", "0", "http://dl.example/a.apk", "", false, true, true},
        {"forced, no browser for this channel", "2.0", "1", "http://dl.example/a.apk", "1190101", true, false, false},
        {"forced, script address", "2.0", "1", "javascript:alert(1)", "", true, false, false},
        {"forced, file address", "2.0", "1", "file:///sdcard/x.apk", "", true, false, false},
        // Versions that a float and a double read differently are still the same version.
        {"same 1.3", "1.3", "1", "http://dl.example/a.apk", "", false, false, false, "1.3"},
        {"same 1.4", "1.4", "0", "http://dl.example/a.apk", "", false, false, false, "1.4"},
        {"same 1.8", "1.8", "1", "http://dl.example/a.apk", "", false, false, false, "1.8"},
        {"same 2.3", "2.3", "0", "http://dl.example/a.apk", "", false, false, false, "2.3"},
        {"1.3 to 1.4", "1.4", "0", "http://dl.example/a.apk", "", false, true, true, "1.3"},
        {"2.3 to 2.30001", "2.30001", "1", "http://dl.example/a.apk", "", true, false, true, "2.3"},
        {"1.8 is older than 1.4", "1.4", "1", "http://dl.example/a.apk", "", false, false, false, "1.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is taken down and set up again by hand so that each case starts from a fresh
        // store, string table and list of opened addresses. The order keeps the calls paired:
        // gtest's own SetUp precedes the first case and its TearDown follows the last.
        TearDown();
        SetUp();
        if (*c.switchCode) store()->setStringForKey("channel_switch", c.switchCode);
        // The version is replaced only after SetUp has reloaded the table, and before the list
        // reply is compared with it.
        if (c.client) setText("version", c.client);
        ServerListSpec s;
        s.newest = c.newest;
        s.necessary = c.necessary;
        s.url = c.url;
        s.noticeDate = 5;
        s.servers = {serverJson(7, "Alpha", 1, game->port())};
        scriptList(s);
        store()->setIntegerForKey("noticeNewDate", 5);
        eng::LogCapture log;
        LoginLayer2* layer = openLogin();
        ASSERT_TRUE(layer);
        auto boxes = callbackPopups();
        auto* warn = dynamic_cast<WarnBox*>(scene()->getChildByTag(kWarnBoxTag));
        ASSERT_EQ(boxes.size(), c.popup ? 1u : 0u);
        EXPECT_EQ(warn != nullptr, c.warnBox);
        EXPECT_EQ(layer->forcedUpdate, c.popup);
        if (c.popup) {
            EXPECT_EQ(boxes[0]->label->getString(), "update news");
            // Closing the forced pop-up is what opens the address; there is no button to refuse
            // it. The pointer must not be used after this.
            boxes[0]->removeSelf(boxes[0]);
        }
        if (warn) warn->buttonCallBack(warn->confirmButton, eng::ui::TOUCH_EVENT_ENDED);
        driver->frame();
        EXPECT_EQ(eng::openedURLs().size(), c.opened ? 1u : 0u);
        if (c.opened) {
            // The address must arrive exactly as it was sent, including the capitals of "HTTPS",
            // so the check of its scheme ignores case without rewriting it.
            EXPECT_EQ(eng::openedURLs()[0], c.url);
        }
        // An address that is neither http nor https is refused with a log line. The channel switch
        // case is left out because its address is a good one and is held back for another reason.
        if ((c.popup || c.warnBox) && !c.opened && !*c.switchCode) {
            EXPECT_TRUE(log.contains("update address ignored"));
        }
        if (c.popup) {
            // While a forced update is due, panel switches only ask for it; "enter" still connects.
            layer->showLayer(LoginLayer2::kPanelLogin);
            EXPECT_EQ(popText(), g_getText("version_update_pls"));
            EXPECT_FALSE(layer->loginPanel->isVisible());
        }
    }
}

// The same necessary update as in the forced cases, but with channel texts set: the box with the
// closing callback stays away while forcedUpdate is still true, so the request for a panel is
// answered with the update text.
TEST_F(LoginTest, ForcedUpdateInAChannelBuildShowsNoBoxYetBlocksPanels) {
    setText("is_use_sdk_login", "true");
    setText("zfchannel", "1100101");
    ServerListSpec s;
    s.newest = "3.0";
    s.necessary = "1";
    s.noticeDate = 5;
    s.servers = {serverJson(7, "Alpha", 1, game->port())};
    scriptList(s);
    store()->setIntegerForKey("noticeNewDate", 5);
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(callbackPopups().empty());
    EXPECT_TRUE(layer->forcedUpdate);
    EXPECT_EQ(popText(), g_getText("version_update_pls"));
}

TEST_F(LoginTest, ServerListTransportFailureAsksAndRetries) {
    // Nothing listens on this port, so the request fails before any reply. The list is still
    // scripted on the real test server, ready for the retry.
    serverUrl = "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/VeskManager/";
    scriptDefaultList();
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    auto boxes = callbackPopups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->label->getString(), g_getText("http_reconnect_ask"));
    EXPECT_FALSE(boxes[0]->isAutoClose);
    EXPECT_TRUE(layer->serverList.empty());

    // The address must be put right before the box is closed, because closing it sends the list
    // request again.
    serverUrl = web.url("/VeskManager/");
    closePopup(boxes[0]);
    // One request, not two: the first attempt went to the dead port and never reached this server.
    EXPECT_EQ(requestsTo(kListPath).size(), 1u);
    EXPECT_EQ(layer->btnServer->getTitleText(), "Alpha");
}

// A good reply first stores Alpha, then each malformed one must leave that choice alone. The
// bodies cover an object without a list, a list field that is a number, entries that are not
// objects, a version record with a wrong type and no "|", and an empty list.
TEST_F(LoginTest, ReplyShapesThatAreNotAListLoseNothing) {
    scriptDefaultList();
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    const char* bodies[] = {"{}", "{\"array\":5}", "[5, \"x\", null]", "[{\"verion\":7,\"url\":\"nopipe\"}]", "[]"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        web.onJson(kListPath, body);
        // Calling httpConnect directly asks for the list again on the same layer, so the server
        // stored from the good reply is still in place when the bad body arrives.
        layer->httpConnect(nullptr);
        settleWeb();
        EXPECT_EQ(store()->getStringForKey("server_name"), "Alpha");
        EXPECT_EQ(store()->getIntegerForKey("server_port"), game->port());
        dismissPopups();
    }
}

// Each link must fetch its own address once and show the reply's title. tap settles the web
// requests, so the pop-up can be looked for as soon as it returns.
TEST_F(LoginTest, PolicyTextsAreFetchedAndShown) {
    scriptDefaultList();
    web.onJson("/reg/contract.json", R"({"title":"Contract","content":"Be kind."})");
    web.onJson("/reg/privacy.json", R"({"title":"Privacy","content":"We keep little."})");
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);

    struct Link {
        const char* widget;
        const char* path;
        const char* title;
    };
    for (const Link& l : {Link{"layer1/btnContract", "/reg/contract.json", "Contract"},
                          Link{"layer1/btnPrivacy", "/reg/privacy.json", "Privacy"}}) {
        SCOPED_TRACE(l.widget);
        ASSERT_TRUE(tap(l.widget));
        auto got = requestsTo(l.path);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].method, "GET");
        ViewInfo* info = nullptr;
        // The pop-up is found by its type among the layer's children; were there several, the last
        // would be taken.
        for (auto* c : layer->getChildren())
            if (auto* v = dynamic_cast<ViewInfo*>(c)) info = v;
        ASSERT_TRUE(info);
        EXPECT_EQ(info->getLocalZOrder(), 150);
        EXPECT_EQ(info->titleText->getString(), l.title);
        // Removed before the next link is tried, so that the search there cannot find this pop-up
        // and nothing lies over the button to be tapped.
        layer->removeChild(info);
    }

    // A reply without its fields still opens the pop-up.
    web.onJson("/reg/contract.json", R"({"other":1})");
    ASSERT_TRUE(tap("layer1/btnContract"));
}

TEST_F(LoginTest, PolicyTextTransportFailureAsksForTheServerListAgain) {
    scriptDefaultList();
    // A reply with status 500 is handled like a failed connection: the same question appears as
    // when the server cannot be reached.
    web.on("GET", "/reg/privacy.json", HttpTestServer::Reply{500, "down", "text/plain", 0});
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    ASSERT_TRUE(tap("layer1/btnPrivacy"));
    auto boxes = callbackPopups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->label->getString(), g_getText("http_reconnect_ask"));
    closePopup(boxes[0]);
    // Two list requests: one from opening the screen, one from closing the box. The policy text
    // itself is not fetched again, so its count stays at one until the player taps the link anew.
    EXPECT_EQ(requestsTo(kListPath).size(), 2u);
    EXPECT_EQ(requestsTo("/reg/privacy.json").size(), 1u);
    // The links keep working.
    web.onJson("/reg/privacy.json", R"({"title":"Privacy","content":"x"})");
    ASSERT_TRUE(tap("layer1/btnPrivacy"));
    EXPECT_EQ(requestsTo("/reg/privacy.json").size(), 2u);
}

// Unread notices show themselves in one of two ways, never both: outside a channel build, and for
// channel type 4, the board opens; for types 14 and 15 in a channel build the button gets a badge
// instead.
TEST_F(LoginTest, UnreadNoticesOpenTheBoardOrBadgeTheNoticeButton) {
    struct Case {
        bool sdk;
        int channelType;
        bool badge;
    } const cases[] = {{false, 15, false}, {true, 15, true}, {true, 14, true}, {true, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channelType);
        TearDown();
        SetUp();
        if (c.sdk) setText("is_use_sdk_login", "true");
        sdk::QuickSDKStandIn::setChannelType(c.channelType);
        scriptDefaultList();
        store()->setIntegerForKey("noticeNewDate", 4);  // older than the list's newest
        LoginLayer2* layer = openLogin();
        ASSERT_TRUE(layer);
        eng::Node* badge = layer->btnNotice->getChildByTag(LoginLayer2::kNoticeBadgeTag);
        EXPECT_EQ(badge != nullptr, c.badge);
        EXPECT_EQ(noticeBoard() != nullptr, !c.badge);
        // A board that opened by itself is closed first, so that the one found after the tap on
        // the notice button is known to come from that tap.
        if (NoticeLayer* board = noticeBoard()) {
            ASSERT_TRUE(driver->tapWidget(board->closeButton));
            driver->advance(1.0);
            EXPECT_FALSE(noticeBoard());
        }
        ASSERT_TRUE(tap("btnNotice"));
        ASSERT_TRUE(noticeBoard());
        EXPECT_EQ(noticeBoard()->getLocalZOrder(), 1000);
        // Opening the board takes the badge away; for the cases that never had one this simply
        // stays true.
        EXPECT_FALSE(layer->btnNotice->getChildByTag(LoginLayer2::kNoticeBadgeTag));
    }
}

TEST_F(LoginTest, BackKeyAsksToQuit) {
    scriptDefaultList();
    openLogin();
    driver->pressBack();
    driver->frame();
    EXPECT_TRUE(dynamic_cast<WarnBox*>(scene()->getChildByTag(kWarnBoxTag)));
}

// The login itself succeeds, but the player state pushed afterwards lacks an id. The client must
// drop the waiting layer, show the login error and keep the login screen usable for another try.
TEST_F(LoginTest, AFirstPlayerStateWithoutAnIdGivesTheScreenBackWithARefusal) {
    scriptDefaultList();
    ASSERT_TRUE(openLogin());
    ASSERT_TRUE(tap("layer1/checkConsent"));
    ASSERT_TRUE(tap("layer1/btnEnter"));
    ASSERT_TRUE(waitForGameLogin());
    // The waiting layer is still up after the login, because the client goes on waiting for the
    // player state; its removal is the sign below that the push was handled.
    ASSERT_TRUE(scene()->getChildByTag(kWaitingLayerTag));

    auto state = sfs::SFSObject::newInstance();
    state->putUtfString("name", "Zhao");
    state->putInt("gold", 4096);
    ASSERT_TRUE(game->push(game->loggedInUsers().back(), "game_user.info", state));
    ASSERT_TRUE(driver->runUntil([&] { return !scene()->getChildByTag(kWaitingLayerTag); }));
    EXPECT_EQ(popText(), g_getText("sfs_login_error"));
    // The gold of 4096 in the refused state must not have been taken over: the id has to be
    // checked before any field is copied.
    EXPECT_EQ(UserInfo::getInstance()->gold, 0);
    ASSERT_TRUE(login());

    // The screen takes touches again: "enter" logs in anew.
    dismissPopups();
    ASSERT_TRUE(tap("layer1/btnEnter"));
    // The second login is counted on the server's side, since the client may still look logged in
    // from the first. The consent given earlier still holds, so one tap is enough.
    ASSERT_TRUE(driver->runUntil([&] { return gameLogins().size() == 2; }));
}

} // namespace
} // namespace logintest
