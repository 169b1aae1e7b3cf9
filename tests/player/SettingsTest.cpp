// The settings window and its pages against the loopback game server: the tabs the tuning list
// offers and the stored tab, the base settings' switches and logout, the push settings sent once
// when the page goes, gift codes, and the gold page's pool, takes and rebates.
#include "PlayerTestSupport.h"

#include <climits>

#include "core/DataCacheManager.h"
#include "core/Helpers.h"
#include "core/PluginChannel.h"
#include "login/LoginLayer2.h"
#include "messaging/EmailSend.h"
#include "platform/engine/Platform.h"
#include "platform/render/TestDriverScreenshot.h"
#include "platform/sdk/QuickSDK.h"
#include "player/BaseSet.h"
#include "player/GoldCycle.h"
#include "player/HeroCycle.h"
#include "player/PushSet.h"
#include "player/SettingTab.h"
#include "player/ShareLayer.h"
#include "player/StoreCycle.h"
#include "ui/ChooseBox.h"
#include "ui/ViewInfo.h"

namespace player_test {
namespace {

// Base fixture for the window and its pages. A test opens a window on the main menu with
// openSettings, reaches the shown page through page or pageType, and changes pages with openTab.
// The raw pointer settings is good only while the window hangs in the scene, so code that closes
// the window or replaces the scene sets it to nullptr.
class SettingsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        for (const char* p : {"new/public/button5.png", "new/public/button6.png", "new/public/button7.png"})
            picture(p, 160, 60);
        for (const char* p : {"new/gui/selected01.png", "new/gui/selected02.png"}) picture(p, 44, 44);
        picture("new/public/inputbox.png", 40, 40);
        // The stored values live in a singleton that outlasts one test. A tab, switch or channel
        // code left there would choose the next test's page or ticks, so the keys the pages read
        // are deleted first.
        auto* store = eng::UserDefault::getInstance();
        for (const char* k : {SettingTab::kTabKey, "open_guide", "gIsMusicOn", "gIsEffectOn", "email_account",
                              "channel_switch"})
            store->deleteValueForKey(k);
        // With an empty list the window offers four tabs, so a test that sets nothing has tabs 1
        // to 4 and no fifth.
        UserInfo::getInstance()->client_params.clear();
        gIsMusicOn = gIsEffectOn = true;
    }
    void TearDown() override {
        eng::SimpleAudioEngine::getInstance()->stopBackgroundMusic();
        sdk::QuickSDKStandIn::reset();
        gIsAnySdkLogined = false;
        PlayerTest::TearDown();
    }
    // Runs one frame so that the first page is built, but waits for no reply. It overwrites
    // settings, so an earlier window has to be closed first or the test loses its pointer to it.
    SettingTab* openSettings() {
        settings = SettingTab::create();
        menu->addChild(settings, 20);
        driver.frame();
        return settings;
    }
    void closeSettings() {
        settings->removeFromParent();
        settings = nullptr;
    }
    // Gives the shown page only if it is a T, and nullptr if the layer is empty or holds another
    // page. A null check on the result is therefore also a check of which page is open. It relies
    // on the shown page being the layer's first child.
    template <class T>
    T* page() const {
        const auto& pages = settings->contentLayer->getChildren();
        return pages.empty() ? nullptr : dynamic_cast<T*>(pages.front());
    }
    // Names the page's type as text, so that a table of cases can hold the expected page as a
    // string. No page gives the empty string.
    std::string pageType() const {
        const auto& pages = settings->contentLayer->getChildren();
        return pages.empty() ? "" : pages.front()->getTypeName();
    }
    // A tab as the player opens it; the frame after it lets the old page go.
    void openTab(int tab) {
        // Calls the touch handler directly instead of tapping, so a waiting overlay or a pop-up
        // cannot swallow the change of tab.
        settings->tabEndTouchEvent(settings->getTabButton(tab), eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
    // Lets taps through again: the waiting overlay and the pop-ups go.
    void unblock() {
        MyListener::getInstance()->removeWaitingLayer();
        closePopups();
    }
    // The default of -1 stands for no stored key; the tabs themselves count from 1.
    static int storedTab() { return eng::UserDefault::getInstance()->getIntegerForKey(SettingTab::kTabKey, -1); }

    SettingTab* settings = nullptr;
};

// ---- the window ----

TEST_F(SettingsTest, TheTuningListAndTheStoredTabChooseTabsAndPage) {
    // storedBeforeOpening is what the key holds after create but before the window joins the menu,
    // with -1 for a key that create left absent.
    struct Case {
        const char* params;
        int stored;  // 0: none stored
        int tabs;
        const char* page;
        int storedBeforeOpening;
    };
    // The sixth entry of the list decides the fifth tab. Without a 1 there, a stored 3 or 5 is put
    // back to 1 and BaseSet opens. With a 1 there, the stored tab is kept: 3 opens GoldCycle and 5
    // opens HeroCycle. With nothing stored BaseSet opens and the key stays absent.
    const Case cases[] = {
        {"", 0, 4, "BaseSet", 1},
        {"", 3, 4, "BaseSet", 1},
        {"1,2,3,4,5", 5, 4, "BaseSet", 1},
        {"1,2,3,4,5,0", 3, 4, "BaseSet", 1},
        {"1,2,3,4,5,0", 5, 4, "BaseSet", 1},
        {"1,2,3,4,5,1", 0, 5, "BaseSet", -1},
        {"1,2,3,4,5,1", 3, 5, "GoldCycle", 3},
        {"1,2,3,4,5,1", 5, 5, "HeroCycle", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " stored " + std::to_string(c.stored));
        UserInfo::getInstance()->client_params = c.params;
        if (c.stored) eng::UserDefault::getInstance()->setIntegerForKey(SettingTab::kTabKey, c.stored);
        else eng::UserDefault::getInstance()->deleteValueForKey(SettingTab::kTabKey);
        // Built by hand and not with openSettings, because the key has to be read between create
        // and addChild.
        settings = SettingTab::create();
        EXPECT_EQ(storedTab(), c.storedBeforeOpening);
        menu->addChild(settings, 20);
        driver.frame();
        EXPECT_EQ(settings->tabCount, c.tabs);
        EXPECT_EQ(settings->tabList != nullptr, c.tabs == 5);
        EXPECT_EQ(pageType(), c.page);
        openTab(4);
        EXPECT_EQ(pageType(), "StoreCycle");
        closeSettings();
        // Read after the window is gone: the tab chosen last has to outlive the window that chose
        // it.
        EXPECT_EQ(storedTab(), 4);
        closePopups();
        // The condition never holds, so the pump runs for its full time limit. That lets replies
        // still under way to the closed pages arrive before the next case begins.
        pumpUntil([] { return false; }, 0.05);
    }
}

TEST_F(SettingsTest, TappingTheShownTabKeepsItsPageAndAnotherTabMakesANewOne) {
    // The answer has to be in place before the tab is tapped, because the gold page asks for its
    // pool as soon as it opens.
    answerWith("equipment_product.recycle_gold", {{"recycle_gold", Variant(5)}});
    openSettings();
    ASSERT_TRUE(driver.tapWidget(settings->getTabButton(3)));
    settle("equipment_product.recycle_gold", 1);
    GoldCycle* gold = page<GoldCycle>();
    ASSERT_NE(gold, nullptr);
    // The typed text marks this very page. A rebuilt page would start with "0" again, so the text
    // proves more than the pointer, which a new object could happen to share.
    gold->amountField->setText("12");
    ASSERT_TRUE(driver.tapWidget(settings->getTabButton(3)));
    EXPECT_EQ(page<GoldCycle>(), gold);
    EXPECT_EQ(gold->amountField->getText(), "12");
    EXPECT_TRUE(settings->getTabButton(3)->isSelected());
    EXPECT_FALSE(settings->getTabButton(1)->isSelected());
    ASSERT_TRUE(driver.tapWidget(settings->getTabButton(1)));
    EXPECT_NE(page<BaseSet>(), nullptr);
    // windowOf finds the window that a page sits in. The window itself sits in no other, so it
    // yields nullptr.
    EXPECT_EQ(SettingTab::windowOf(page<BaseSet>()), settings);
    EXPECT_EQ(SettingTab::windowOf(settings), nullptr);
}

// ---- base settings ----

TEST_F(SettingsTest, AFreshInstallTicksAllThreeSwitches) {
    openSettings();
    BaseSet* base = page<BaseSet>();
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->guideBox->isSelected());
    EXPECT_TRUE(base->musicBox->isSelected());
    EXPECT_TRUE(base->effectBox->isSelected());
    EXPECT_FALSE(base->privacyButton->isVisible());
    EXPECT_TRUE(base->privacyButton->isEnabled());
}

TEST_F(SettingsTest, MusicOnLeavesAPlayingTrackAndOffShutsTheAudioDownUntilTheNextTrack) {
    auto* audio = eng::SimpleAudioEngine::getInstance();
    // Set before the window opens, because the page takes the box's tick from this flag while it
    // is being built.
    gIsMusicOn = false;
    openSettings();
    BaseSet* base = page<BaseSet>();
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->musicBox->isSelected());

    audio->playBackgroundMusic("new/music/manor.mp3", true);
    ASSERT_TRUE(driver.tapWidget(base->musicBox));
    EXPECT_TRUE(gIsMusicOn);
    // The default passed to getBoolForKey is the opposite of the expected value here and in the
    // later checks. A key that was not written at all then fails the check instead of passing by
    // its default.
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("gIsMusicOn", false));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // Switching off has to change four things together: the global flag, the stored key, the
    // playing track and the engine itself. Stopping the track alone would leave wasShutDown false.
    ASSERT_TRUE(driver.tapWidget(base->musicBox));
    EXPECT_FALSE(gIsMusicOn);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("gIsMusicOn", true));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->wasShutDown());
    // Switching on again plays the world track, which starts the engine again.
    ASSERT_TRUE(driver.tapWidget(base->musicBox));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(audio->wasShutDown());
    EXPECT_EQ(audio->getCurrentMusic(), "new/music/world.mp3");

    ASSERT_TRUE(driver.tapWidget(base->effectBox));
    EXPECT_FALSE(gIsEffectOn);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("gIsEffectOn", true));
}

// Works the switch twice through taps with the main menu present, then twice through its handler
// with the menu taken out of the scene. The girl button can only follow in the first half; the key
// and the note for switching on have to work in both.
TEST_F(SettingsTest, TheGuideSwitchStoresItselfAndMovesTheGirlButtonWhenThereIsAMainMenu) {
    openSettings();
    BaseSet* base = page<BaseSet>();
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(driver.tapWidget(base->guideBox));
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("open_guide", true));
    EXPECT_EQ(menu->getChildByTag(TopMenu::kGuideGirlTag), nullptr);
    ASSERT_TRUE(driver.tapWidget(base->guideBox));
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("open_guide", false));
    EXPECT_NE(menu->getChildByTag(TopMenu::kGuideGirlTag), nullptr);
    EXPECT_EQ(popupText(), g_getText("guide_open_note"));

    // Without a main menu in the running scene only the key moves.
    menu->retain();
    // The settings window is a child of the menu, so the extra retain keeps both the menu and the
    // page alive while they are out of the scene. The false asks for no cleanup, as the page is
    // still used below.
    scene()->removeChild(menu, false);
    closePopups();
    // A detached page cannot be reached by a tap, so the handler gets the events directly.
    base->selectedEvent(base->guideBox, eng::ui::CHECKBOX_STATE_EVENT_UNSELECTED);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("open_guide", true));
    base->selectedEvent(base->guideBox, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("open_guide", false));
    EXPECT_EQ(popupText(), g_getText("guide_open_note"));
    // Balances the retain above and may destroy the menu together with the page under it, so
    // neither may be used after this.
    menu->release();
    menu = nullptr;
}

TEST_F(SettingsTest, ThePrivacyButtonStaysHiddenAndItsReplyOpensTheViewer) {
    sdk::QuickSDKStandIn::setChannelType(12);  // a channel that may share
    openSettings();
    BaseSet* base = page<BaseSet>();
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->privacyButton->isVisible());
    answerWith("help.help_detail", {{"title", Variant("隐私")}, {"content", Variant("正文")}});
    // The button is hidden and cannot be tapped, so its handler is called directly.
    base->btnEndTouchEvent(base->privacyButton, eng::ui::TOUCH_EVENT_ENDED);
    settle("help.help_detail", 1);
    EXPECT_EQ(requests("help.help_detail")[0]->getInt("id"), 20);
    EXPECT_NE(childOfTypeOn<ViewInfo>(settings), nullptr);
    driver.frame();
    EXPECT_FALSE(eng::render::screenshot(driver, "privacy_viewer.png").empty());

    // A reply that carries a message and no title or content is a refusal: its text goes to a
    // pop-up.
    answerWith("help.help_detail", {{"message", Variant("没有")}});
    base->btnEndTouchEvent(base->privacyButton, eng::ui::TOUCH_EVENT_ENDED);
    settle("help.help_detail", 2);
    EXPECT_EQ(popupText(), "没有");
}

TEST_F(SettingsTest, TheGmMailDialogIsStackedOnTheWindowAndClosingItKeepsTheBottomBarHidden) {
    openSettings();
    BaseSet* base = page<BaseSet>();
    ASSERT_NE(base, nullptr);
    menu->setBottomVisible(false);  // as the settings window leaves it
    ASSERT_TRUE(driver.tapWidget(base->gmMailButton));
    // The dialog is looked up on the settings window and not on the menu, which shows that it is
    // stacked there. isNested marks this, and it is why closing the dialog must not bring the
    // bottom bar back.
    EmailSend* mail = childOfTypeOn<EmailSend>(settings);
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->isNested);
    EXPECT_EQ(mail->getLocalZOrder(), 1000);
    EXPECT_EQ(mail->receiverBox->getText(), g_getText("gm_mail"));
    EXPECT_TRUE(mail->refreshParent);
    driver.advance(1.0);
    ASSERT_TRUE(driver.tapWidget(mail->closeButton));
    driver.advance(1.0);
    EXPECT_EQ(childOfTypeOn<EmailSend>(settings), nullptr);
    EXPECT_FALSE(menu->isBottomVisible()) << "a stacked dialog leaves the bar to the window under it";
    EXPECT_TRUE(onStage(settings));
}

// Each case logs out from a freshly opened window and checks the cleared cache, the SDK calls, the
// login flag, the new scene and the closed connection. Since a logout replaces the main scene, the
// loop has to build that scene again for the next case.
TEST_F(SettingsTest, LogoutAsksThenGoesToTheLoginScreenAndLogsTheSdkOutOnlyWhereAsked) {
    struct Case {
        int channelType;
        bool sdkLogin;
        size_t sdkLogouts;
        bool sdkLoginAfter;  // until the SDK answers its own logout
    };
    // Channel 32 is "160136", which logs out of the SDK as well; 12 is "000023", whose SDK login
    // stays for the next game login.
    const Case cases[] = {{32, true, 1, true}, {32, false, 0, false}, {12, true, 0, true}, {12, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channelType);
        // The first case uses the scene the fixture made. Later cases find menu null, because the
        // login scene took its place, and need a new main scene and a new connection.
        if (!menu) {
            menu = runMainScene();
            connect();
        }
        // Sets the call counts back, so that the number of logouts below belongs to this case
        // alone.
        sdk::QuickSDKStandIn::reset();
        sdk::QuickSDKStandIn::setChannelType(c.channelType);
        gIsAnySdkLogined = c.sdkLogin;
        eng::Scene* loginScene = nullptr;
        PluginChannel::LoginScreen hooks;
        hooks.createScene = [&loginScene] { return loginScene = eng::Scene::create(); };
        PluginChannel::setLoginScreen(hooks);
        // One entry is enough to see that the logout empties the cached cities; an empty map would
        // pass the check below without any clearing.
        DataCacheManager::getInstance()->cityMap[1] = std::make_shared<City>();
        openSettings();
        BaseSet* base = page<BaseSet>();
        ASSERT_NE(base, nullptr);
        ASSERT_TRUE(driver.tapWidget(base->logoutButton));
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_getText("goto_login_ask"));
        base->gotoLoginLayerCallBack(warnBox()->confirmButton);  // the box's confirm
        driver.frame();
        EXPECT_TRUE(DataCacheManager::getInstance()->cityMap.empty());
        EXPECT_EQ(sdk::QuickSDKStandIn::callCount("logout"), c.sdkLogouts);
        EXPECT_EQ(gIsAnySdkLogined, c.sdkLoginAfter);
        ASSERT_NE(loginScene, nullptr);
        EXPECT_EQ(scene(), loginScene);
        // Either outcome counts as disconnected: no server object at all, or one that reports no
        // connection. The connection may end some time after the scene changes, hence the wait.
        EXPECT_TRUE(pumpUntil([] {
            auto* s = MyListener::getInstance()->getServer();
            return !s || !s->isConnected();
        }));
        EXPECT_EQ(popup(), nullptr);  // no reconnect question after a logout
        // Both objects belonged to the scene that the login scene replaced. The null menu is also
        // the sign for the next round to build a new one.
        menu = nullptr;
        settings = nullptr;
    }
}

// The SDK can report a logout for two reasons: as the answer to the game's own request, or because
// it logged out by itself. The first must not build a login scene again and the second must, so
// the test fires the same event twice and counts the scenes built.
TEST_F(SettingsTest, TheSdksLogoutSuccessAfterTheGamesLogoutBuildsNoSecondLoginScene) {
    sdk::QuickSDKStandIn::reset();
    sdk::QuickSDKStandIn::setChannelType(32);
    // The order matters: the plugin channel is reset, the plugins are loaded, and the SDK's init
    // success comes last. The logout notifier is expected only after that and one more frame;
    // without it the events fired below would reach nobody.
    PluginChannel::getInstance()->resetForTests();
    PluginChannel::getInstance()->loadPlugins();
    ASSERT_TRUE(sdk::QuickSDKStandIn::fireInitSuccess());
    driver.frame();
    ASSERT_TRUE(sdk::QuickSDKStandIn::hasLogoutNotifier());
    gIsAnySdkLogined = true;
    int built = 0;
    PluginChannel::LoginScreen hooks;
    hooks.createScene = [&built] {
        ++built;
        return eng::Scene::create();
    };
    PluginChannel::setLoginScreen(hooks);
    openSettings();
    BaseSet* base = page<BaseSet>();
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(driver.tapWidget(base->logoutButton));
    ASSERT_NE(warnBox(), nullptr);
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    driver.frame();
    ASSERT_EQ(sdk::QuickSDKStandIn::callCount("logout"), 1u);
    EXPECT_EQ(built, 1);
    eng::Scene* login = scene();

    // This answers the logout the game has just asked for. The login scene is already showing, so
    // the count stays at 1 and only the login flag falls.
    ASSERT_TRUE(sdk::QuickSDKStandIn::fireLogoutSuccess());
    driver.frame();
    driver.frame();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(scene(), login);
    EXPECT_FALSE(gIsAnySdkLogined);

    // A logout the SDK makes on its own still returns to the login screen.
    ASSERT_TRUE(sdk::QuickSDKStandIn::fireLogoutSuccess());
    driver.frame();
    driver.frame();
    EXPECT_EQ(built, 2);
    EXPECT_NE(scene(), login);
    // The hook holds a reference to the local counter, so it has to be replaced before this
    // function returns.
    PluginChannel::setLoginScreen({});
    menu = nullptr;
    settings = nullptr;
}

// ---- push settings ----

class PushSetTest : public SettingsTest {
protected:
    // The reply is set before the tab opens, because the page fetches its settings on opening.
    // Counting fetches up makes a second opening in the same test wait for its own request and not
    // be satisfied by the first.
    PushSet* openPush(const VariantMap& reply) {
        answerWith("push.get_push", reply);
        openSettings();
        openTab(2);
        settle("push.get_push", ++fetches);
        return page<PushSet>();
    }
    // A complete set of settings, with a threshold and a window that differ from the page's empty
    // state. A test can then change one value and see whether the page notices the difference.
    static VariantMap fullReply() {
        return {{"is_receive", Variant(true)},  {"army_mail", Variant(false)}, {"private_mail", Variant(true)},
                {"warning", Variant(false)},    {"warning_condi", Variant(10000)}, {"time_begin", Variant("07:00")},
                {"time_end", Variant("21:00")}, {"public_id", Variant(3)}};
    }
    // Leaves the page for tab 1 and returns what "push.set_push" carried, or nullptr.
    sfs::SFSObjectPtr leave() {
        // The page sends its settings when it goes, so opening another tab is what triggers the
        // request. The pause gives a request time to arrive, and the total is compared with the
        // number already handed out, so an old request is not taken for a new one.
        openTab(1);
        const size_t n = countAfterPause("push.set_push");
        if (n == sent) return nullptr;
        sent = n;
        return requests("push.set_push").back();
    }
    // How many set_push requests leave has accounted for so far in this test.
    size_t sent = 0;
};

TEST_F(PushSetTest, TheReplyFillsThePresentKeysAndOneWithoutArmyMailNothing) {
    // Only two keys arrive. Box 1 shows army_mail and the end button shows 23:00, while the begin
    // time stays at "00:00" and the threshold at "0", as on a page without data.
    PushSet* push = openPush({{"army_mail", Variant(true)}, {"time_end", Variant("23:00")}});
    ASSERT_NE(push, nullptr);
    EXPECT_TRUE(push->boxes[1]->isSelected());
    EXPECT_FALSE(push->boxes[0]->isSelected());
    EXPECT_EQ(push->endButton->getTitleText(), "23:00");
    EXPECT_EQ(push->beginButton->getTitleText(), "00:00");
    EXPECT_EQ(push->thresholdButton->getTitleText(), "0");

    closeSettings();
    // Without army_mail the whole reply counts as no settings, so the is_receive and time_begin
    // that did arrive are ignored as well. A box ticked afterwards is not sent either.
    push = openPush({{"is_receive", Variant(true)}, {"time_begin", Variant("09:00")}});
    ASSERT_NE(push, nullptr);
    EXPECT_FALSE(push->boxes[0]->isSelected());
    EXPECT_EQ(push->beginButton->getTitleText(), "00:00");
    push->boxes[2]->setSelected(true);
    EXPECT_EQ(leave(), nullptr) << "settings that never arrived are not overwritten";
}

TEST_F(PushSetTest, LeavingUnchangedOrChangedAndBackSendsNothing) {
    PushSet* push = openPush(fullReply());
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->thresholdButton->getTitleText(), g_simplifyDigital(10000));
    EXPECT_EQ(leave(), nullptr);
    openTab(2);
    settle("push.get_push", ++fetches);
    // Leaving removed the earlier page, so the pointer has to be fetched again for the new one.
    push = page<PushSet>();
    // Two taps bring the box back to the fetched value. The page has to compare values: a mere
    // mark that something was touched would send a request here.
    ASSERT_TRUE(driver.tapWidget(push->boxes[1]));
    ASSERT_TRUE(driver.tapWidget(push->boxes[1]));
    EXPECT_EQ(leave(), nullptr);
}

// A window from 00:00 to 00:00 and a threshold of 0 mean nothing has been chosen yet. Turning the
// master switch on then fills in 8:00, 22:00 and 1. These default hours are written without a
// leading zero, unlike those from hourText, and go to the server just as shown.
TEST_F(PushSetTest, TheMasterSwitchFillsTheDefaultWindowAndThreshold) {
    PushSet* push = openPush({{"army_mail", Variant(false)}, {"is_receive", Variant(false)},
                              {"time_begin", Variant("00:00")}, {"time_end", Variant("00:00")},
                              {"warning_condi", Variant(0)}});
    ASSERT_NE(push, nullptr);
    ASSERT_TRUE(driver.tapWidget(push->boxes[0]));
    EXPECT_EQ(push->beginButton->getTitleText(), "8:00");
    EXPECT_EQ(push->endButton->getTitleText(), "22:00");
    EXPECT_EQ(push->thresholdButton->getTitleText(), "1");
    ASSERT_TRUE(driver.tapWidget(push->boxes[0]));  // off keeps them
    EXPECT_EQ(push->beginButton->getTitleText(), "8:00");
    ASSERT_TRUE(driver.tapWidget(push->boxes[0]));
    // Three taps leave the master switch on while the fetched value was off, so there is a change
    // to send along with the defaults it filled in.
    auto sentParams = leave();
    ASSERT_NE(sentParams, nullptr);
    EXPECT_TRUE(sentParams->getBool("is_receive"));
    EXPECT_EQ(sentParams->getUtfString("time_begin"), "8:00");
    EXPECT_EQ(sentParams->getUtfString("time_end"), "22:00");
    EXPECT_EQ(sentParams->getInt("warning_condi"), 1);
    EXPECT_EQ(sentParams->getUtfString("token"), "");
}

TEST_F(PushSetTest, ChosenHoursAndThresholdAreSentWhenThePageGoesAndThePendingSlotStays) {
    PushSet* push = openPush(fullReply());
    ASSERT_NE(push, nullptr);
    ASSERT_TRUE(driver.tapWidget(push->beginButton));
    auto* chooser = childOfTypeOn<ChooseBox>(push);
    ASSERT_NE(chooser, nullptr);
    // Does what picking a row in the chooser does: the callbacks read the chosen key from the tag
    // of the node they are given.
    const auto choose = [](PushSet* p, void (PushSet::*callback)(eng::Node*), int key) {
        eng::Node* chosen = eng::Node::create();
        chosen->setTag(key);
        (p->*callback)(chosen);
    };
    choose(push, &PushSet::chooseBeginTimeCallBack, 7);
    choose(push, &PushSet::chooseEndTimeCallBack, 15);
    // Key 3 stands for a threshold of 50000. Key 9 has no threshold, so choosing it afterwards has
    // to leave the 50000 in place and not reset it to 0.
    choose(push, &PushSet::chooseAttackCallBack, 3);
    choose(push, &PushSet::chooseAttackCallBack, 9);
    EXPECT_EQ(push->beginButton->getTitleText(), "07:00");
    EXPECT_EQ(push->endButton->getTitleText(), "15:00");
    EXPECT_EQ(push->chosenThreshold, 50000);

    // Another screen waits for its reply: the settings go out beside it.
    MyListener::getInstance()->setReplyHandler(settings, nullptr);
    // The serial identifies the handler now waiting in the reply slot. If sending the push
    // settings took the slot, the serial would change and the other screen would miss its reply.
    const uint64_t slot = MyListener::getInstance()->getReplyHandler().serial();
    auto sentParams = leave();
    ASSERT_NE(sentParams, nullptr);
    EXPECT_EQ(sentParams->getUtfString("time_begin"), "07:00");
    EXPECT_EQ(sentParams->getUtfString("time_end"), "15:00");
    EXPECT_EQ(sentParams->getInt("warning_condi"), 50000);
    EXPECT_EQ(MyListener::getInstance()->getReplyHandler().serial(), slot) << "set_push leaves the slot";
}

TEST_F(PushSetTest, LeavingBeforeTheReplySendsNothing) {
    // An empty object pointer from the handler means the server sends no answer, so the page stays
    // in its state before any settings arrive.
    server->onExtension("push.get_push", [](const ts::ExtensionCall&) { return sfs::SFSObjectPtr(); });
    openSettings();
    openTab(2);
    PushSet* push = page<PushSet>();
    ASSERT_NE(push, nullptr);
    // The unanswered fetch leaves the waiting overlay up, and it would catch the tap on the box.
    unblock();
    ASSERT_TRUE(driver.tapWidget(push->boxes[0]));
    EXPECT_EQ(leave(), nullptr);
}

// Sends three codes in turn: an empty one, which still goes to the server, one that is refused and
// stays in the field to be corrected, and the same one accepted, which clears the field and hands
// out the gift.
TEST_F(PushSetTest, GiftCodes) {
    PushSet* push = openPush(fullReply());
    ASSERT_NE(push, nullptr);
    answerWith("activity.channel_gift", {{"message", Variant("礼包码无效")}});
    ASSERT_TRUE(driver.tapWidget(push->giftButton));
    settle("activity.channel_gift", 1);
    EXPECT_EQ(requests("activity.channel_gift")[0]->getUtfString("code"), "");

    unblock();
    ASSERT_TRUE(driver.typeInto(push->codeField, "ABC123"));
    ASSERT_TRUE(driver.tapWidget(push->giftButton));
    settle("activity.channel_gift", 2);
    EXPECT_EQ(popupText(), "礼包码无效");
    EXPECT_EQ(push->codeField->getText(), "ABC123");
    unblock();

    const int copper = UserInfo::getInstance()->copper;
    // The gift row of type 30 with quantity 500 is credited to copper, so the purse has to grow by
    // exactly 500.
    answerWith("activity.channel_gift",
               {{"giftArray", rowsOf({{{"id", Variant(940)}, {"quantity", Variant(500)}, {"type", Variant(30)}}})}});
    ASSERT_TRUE(driver.tapWidget(push->giftButton));
    settle("activity.channel_gift", 3);
    EXPECT_EQ(requests("activity.channel_gift")[2]->getUtfString("code"), "ABC123");
    EXPECT_EQ(push->codeField->getText(), "");
    EXPECT_EQ(UserInfo::getInstance()->copper, copper + 500);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // summary begins with the success text, whatever gifts are listed after it.
    EXPECT_EQ(popupText().rfind(g_getText("success_get"), 0), 0u) << popupText();
    driver.advance(3.0);
    EXPECT_NE(popup(), nullptr) << "the summary waits for a touch";
}

TEST(PushSetHours, HoursShowTwoDigits) {
    const std::pair<int, const char*> cases[] = {{0, "00:00"}, {7, "07:00"}, {9, "09:00"}, {10, "10:00"}, {23, "23:00"}};
    for (const auto& c : cases) EXPECT_EQ(pushset::hourText(c.first), c.second);
    // The threshold keys run through a table: key 4 gives 100000, and key 0 gives 0.
    EXPECT_EQ(pushset::thresholdOf(4), 100000);
    EXPECT_EQ(pushset::thresholdOf(0), 0);
}

// ---- gold ----

TEST(GoldCoupling, SliderAndFieldFollowEachOther) {
    // Both tables share this struct. In toAmount the amount is the expected result; in toPercent
    // the percent is, and the amount is the input.
    struct Case {
        int percent, pool, amount;
    };
    // Fractions are dropped: 33 percent of 250 is 82.5 and gives 82, and 1 percent of 50 gives 0.
    // For the last row, 100 times INT_MAX does not fit an int, so the product needs a wider type
    // before it is divided.
    const Case toAmount[] = {{50, 0, 0}, {100, 0, 0}, {50, 250, 125}, {33, 250, 82}, {100, 99999, 99999}, {1, 50, 0},
                             {100, INT_MAX, INT_MAX}};  // a pool at the end of the range gives the end
    for (const Case& c : toAmount) EXPECT_EQ(goldcycle::amountForPercent(c.percent, c.pool), c.amount) << c.percent;
    // An empty pool gives 0 percent instead of a division by zero. 100 of 250 is 40, and 1000 of
    // 250 is 400: the function does not cut the share at 100.
    const Case toPercent[] = {{0, 0, 77}, {40, 250, 100}, {100, 250, 250}, {0, 250, 0}, {400, 250, 1000},
                              {INT_MAX, 1, INT_MAX}, {INT_MAX, -1, INT_MIN}};  // shares past the range stop at its end
    for (const Case& c : toPercent) EXPECT_EQ(goldcycle::percentForAmount(c.amount, c.pool), c.percent) << c.amount;
    // Leading blanks and a sign are accepted, and reading stops at the first other character, so "
    // 42x" gives 42. Text without digits gives 0, and a number too large for an int gives the
    // largest int.
    const std::pair<const char*, int> texts[] = {{"  42x", 42}, {"-3", -3}, {"abc", 0}, {"", 0}, {"+7", 7},
                                                 {"99999999999", 2147483647}};
    for (const auto& t : texts) EXPECT_EQ(goldcycle::leadingInt(t.first), t.second) << t.first;
}

// Each code names its partner, and the pairs differ in whether the stored account is cleared. An
// unknown code yields nullptr, so callers have to check before they read the entry.
TEST(GoldCodeSwitch, FourCodesInPairs) {
    ASSERT_NE(goldcycle::codeSwitchFor("7868263"), nullptr);
    EXPECT_STREQ(goldcycle::codeSwitchFor("7868263")->to, "5928366");
    EXPECT_TRUE(goldcycle::codeSwitchFor("5928366")->clearsAccount);
    EXPECT_STREQ(goldcycle::codeSwitchFor("2774818")->to, "5867983");
    EXPECT_FALSE(goldcycle::codeSwitchFor("5867983")->clearsAccount);
    EXPECT_EQ(goldcycle::codeSwitchFor("1100101"), nullptr);
}

class GoldTest : public SettingsTest {
protected:
    // Waits for the first pool request, so it is meant to be called once in a test. On return the
    // reply has arrived and the page shows the pool.
    GoldCycle* openGold(int pool) {
        answerWith("equipment_product.recycle_gold", {{"recycle_gold", Variant(pool)}});
        openSettings();
        openTab(3);
        settle("equipment_product.recycle_gold", 1);
        return page<GoldCycle>();
    }
};

TEST_F(GoldTest, ThePoolArrivesAndTheSliderWritesTheField) {
    GoldCycle* gold = openGold(250);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->poolLabel->getString(), "250");
    EXPECT_EQ(gold->amountField->getText(), "0");
    EXPECT_FALSE(gold->rebateList->isVisible());
    gold->slider->setPercent(50);
    // Setting the percent from code is followed by the event a player's slide would cause: 50
    // percent of 250 writes 125. Typing works the other way, and 100 of 250 moves the slider to
    // 40.
    gold->sliderUpPercentChanged(gold->slider, eng::ui::SLIDER_PERCENTCHANGED);
    EXPECT_EQ(gold->amountField->getText(), "125");
    ASSERT_TRUE(driver.typeInto(gold->amountField, "100"));
    EXPECT_EQ(gold->slider->getPercent(), 40);
    // The field limits the length and not the value: 12345 stays although the pool holds only 250.
    // The range is checked when the player takes the gold.
    ASSERT_TRUE(driver.typeInto(gold->amountField, "1234567"));
    EXPECT_EQ(gold->amountField->getText(), "12345") << "five characters at most";
}

// The knob as a player sees it, against the box: both at nothing when the page opens, both at half
// after a drag to the bar's middle; a take empties the box and leaves the knob where it was.
TEST_F(GoldTest, TheKnobAndTheBoxAgreeFromOpeningThroughASlide) {
    GoldCycle* gold = openGold(250);
    ASSERT_NE(gold, nullptr);
    eng::ui::Slider* slider = gold->slider;
    const eng::Vec2 barLeft = slider->convertToWorldSpace(eng::Vec2(0, slider->getContentSize().height / 2));
    // Measures the knob in world coordinates at each call, so it reports where the knob is drawn
    // and not what percent the slider stores.
    const auto knobFromLeft = [&] { return slider->convertToWorldSpace(slider->getBallPosition()).x - barLeft.x; };
    EXPECT_FLOAT_EQ(knobFromLeft(), 0.f);
    EXPECT_EQ(gold->amountField->getText(), "0");

    // The bar is 240 wide: its middle is 120 from the left end.
    driver.drag(barLeft, barLeft + eng::Vec2(120.5f, 0));
    driver.frame();
    EXPECT_EQ(slider->getPercent(), 50);
    EXPECT_FLOAT_EQ(knobFromLeft(), 120.f);
    EXPECT_EQ(gold->amountField->getText(), "125");

    // An empty reply means success. The amount taken is the one that was sent, so the pool goes
    // from 250 to 125.
    answerWith("game_user.get_recycle_gold", {});
    ASSERT_TRUE(driver.tapWidget(gold->takeButton));
    settle("game_user.get_recycle_gold", 1);
    EXPECT_EQ(gold->poolLabel->getString(), "125");
    EXPECT_EQ(gold->amountField->getText(), "0");
    EXPECT_FLOAT_EQ(knobFromLeft(), 120.f);
}

TEST_F(GoldTest, APoolReplyWithoutThePoolSaysSo) {
    answerWith("equipment_product.recycle_gold", {});
    openSettings();
    openTab(3);
    settle("equipment_product.recycle_gold", 1);
    EXPECT_EQ(popupText(), g_getText("cycle_error"));
    EXPECT_EQ(page<GoldCycle>()->pool, 0);
}

TEST_F(GoldTest, TakesOutsideOneToThePoolAreRefusedAndATakeMovesWhatWasSent) {
    GoldCycle* gold = openGold(250);
    ASSERT_NE(gold, nullptr);
    // The refused amounts lie on both sides of the range from 1 to 250: 0 and 251 are the nearest
    // values outside it, and the empty text reads as 0.
    for (const char* amount : {"0", "251", "-5", ""}) {
        closePopups();
        gold->amountField->setText(amount);
        ASSERT_TRUE(driver.tapWidget(gold->takeButton));
        EXPECT_EQ(popupText(), g_getText("number_err")) << amount;
    }
    // Counted after a pause, so a request sent in spite of the message would have had time to
    // arrive.
    EXPECT_EQ(countAfterPause("game_user.get_recycle_gold"), 0u);
    unblock();

    answerWith("game_user.get_recycle_gold", {{"message", Variant("不行")}});
    gold->amountField->setText("100");
    ASSERT_TRUE(driver.tapWidget(gold->takeButton));
    settle("game_user.get_recycle_gold", 1);
    EXPECT_EQ(popupText(), "不行");
    EXPECT_EQ(gold->pool, 250);
    unblock();

    const int purse = UserInfo::getInstance()->gold;
    answerWith("game_user.get_recycle_gold", {});
    ASSERT_TRUE(driver.tapWidget(gold->takeButton));
    // The reply carries no amount, so the page has to remember what it sent. Reading the field
    // again would move 7 and not 100, and the pool would end at 243 and not at 150.
    gold->amountField->setText("7");  // typed again while the take is on its way
    settle("game_user.get_recycle_gold", 2);
    EXPECT_EQ(requests("game_user.get_recycle_gold")[1]->getInt("gold_num"), 100);
    EXPECT_EQ(gold->pool, 150);
    EXPECT_EQ(gold->poolLabel->getString(), "150");
    EXPECT_EQ(UserInfo::getInstance()->gold, purse + 100);
    EXPECT_EQ(gold->amountField->getText(), "0");
}

TEST_F(GoldTest, RebatesListAndAClaimAddsToThePoolWithTheListRefreshed) {
    GoldCycle* gold = openGold(10);
    ASSERT_NE(gold, nullptr);
    answerWith("user_pro.rebate_gold", {{"rebate_array", rowsOf({{{"id", Variant(7)}, {"amount", Variant(30)},
                                                                  {"times", Variant("1/3")}},
                                                                 {{"id", Variant(8)}, {"amount", Variant(50)},
                                                                  {"times", Variant("2/3")}}})}});
    ASSERT_TRUE(driver.tapWidget(gold->rebateButton));
    settle("user_pro.rebate_gold", 1);
    EXPECT_TRUE(gold->rebateList->isVisible());
    EXPECT_EQ(column(gold->rebateList, "txtNum"), (std::vector<std::string>{"30", "50"}));
    EXPECT_EQ(column(gold->rebateList, "txtTime"), (std::vector<std::string>{"1/3", "2/3"}));

    // Both answers are set before the tap, because a claim's reply makes the page fetch the list
    // again by itself.
    answerWith("user_pro.get_rebate_gold", {{"amount", Variant(50)}});
    answerWith("user_pro.rebate_gold", {{"rebate_array", rowsOf({{{"id", Variant(7)}, {"amount", Variant(30)},
                                                                  {"times", Variant("1/3")}}})}});
    const int purse = UserInfo::getInstance()->gold;
    auto* claim = eng::ui::seekWidgetByName<eng::ui::Button>(gold->rebateList->getItem(1), "btnGet");
    ASSERT_NE(claim, nullptr);
    // The button's tag carries the rebate's id, which the claim sends. The second row has index 1
    // but id 8, so mixing up index and id would show.
    EXPECT_EQ(claim->getTag(), 8);
    ASSERT_TRUE(driver.tapWidget(claim));
    settle("user_pro.get_rebate_gold", 1);
    settle("user_pro.rebate_gold", 2);
    // The overlay goes with the claim's reply; the refreshed list follows it.
    EXPECT_TRUE(pumpUntil([&] { return column(gold->rebateList, "txtNum").size() == 1; }));
    EXPECT_EQ(requests("user_pro.get_rebate_gold")[0]->getInt("id"), 8);
    // The rebate goes into the pool, 10 + 50 = 60, and the purse stays as it was until the player
    // takes gold from the pool.
    EXPECT_EQ(gold->pool, 60);
    EXPECT_EQ(UserInfo::getInstance()->gold, purse);
    EXPECT_EQ(column(gold->rebateList, "txtNum"), (std::vector<std::string>{"30"}));

    answerWith("user_pro.rebate_gold", {{"rebate_array", rowsOf({})}});
    unblock();
    ASSERT_TRUE(driver.tapWidget(gold->rebateButton));
    settle("user_pro.rebate_gold", 3);
    EXPECT_EQ(visibleRows(gold->rebateList), 0);

    // A reply with a message hides the list. This differs from the empty list before it, which
    // just shows no rows.
    answerWith("user_pro.rebate_gold", {{"message", Variant("活动已结束")}});
    unblock();
    ASSERT_TRUE(driver.tapWidget(gold->rebateButton));
    settle("user_pro.rebate_gold", 4);
    EXPECT_FALSE(gold->rebateList->isVisible());
    EXPECT_EQ(popupText(), "活动已结束");
}

// A pool at the end of the int range stays there after a claim.
TEST_F(GoldTest, AClaimIntoAPoolAtTheEndOfTheRangeStaysThere) {
    // Adding 50 to INT_MAX would overflow, which is undefined for a signed int, so the sum has to
    // be limited before it is stored.
    GoldCycle* gold = openGold(INT_MAX);
    ASSERT_NE(gold, nullptr);
    answerWith("user_pro.rebate_gold", {{"rebate_array", rowsOf({{{"id", Variant(8)}, {"amount", Variant(50)},
                                                                  {"times", Variant("1/3")}}})}});
    ASSERT_TRUE(driver.tapWidget(gold->rebateButton));
    settle("user_pro.rebate_gold", 1);
    answerWith("user_pro.get_rebate_gold", {{"amount", Variant(50)}});
    auto* claim = eng::ui::seekWidgetByName<eng::ui::Button>(gold->rebateList->getItem(0), "btnGet");
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(driver.tapWidget(claim));
    settle("user_pro.get_rebate_gold", 1);
    EXPECT_EQ(gold->pool, INT_MAX);
    EXPECT_EQ(gold->poolLabel->getString(), "2147483647");
}

TEST_F(GoldTest, TheCodeSwitchOpensOnlyInTheDevelopmentBuild) {
    int ended = 0;
    // Takes the place of ending the application, so that the test can count the requests to end
    // and go on.
    g_setEndApplicationHook([&ended] { ++ended; });
    // A null storedAfter marks an account and code for which no question may appear. The other
    // rows expect the question and, after it is confirmed, the partner code.
    struct Case {
        const char* account;
        const char* code;  // "" keeps the string table's
        const char* storedAfter;
        bool clearsAccount;
    };
    // The second account differs from the first only in its capital letter and gets no question,
    // so the comparison heeds case. The remaining rows use an ordinary account and rely on the
    // stored code alone.
    const Case cases[] = {{"developer@vesk.local", "", "", false},
                          {"Developer@vesk.local", "", nullptr, false},
                          {"a@b.c", "7868263", "5928366", true},
                          {"a@b.c", "5928366", "7868263", true},
                          {"a@b.c", "2774818", "5867983", false},
                          {"a@b.c", "5867983", "2774818", false}};
    GoldCycle* gold = openGold(10);
    ASSERT_NE(gold, nullptr);
    auto* store = eng::UserDefault::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.code);
        store->setStringForKey("email_account", c.account);
        store->setStringForKey("password", "secret");
        if (*c.code) store->setStringForKey("channel_switch", c.code);
        else store->deleteValueForKey("channel_switch");
        unblock();
        pumpUntil([] { return false; }, 0.05);
        // A question left over from the previous case would pass for this one's, so it is removed
        // by its tag before the button is tapped.
        scene()->removeChildByTag(kWarnBoxTag);
        answerWith("user_pro.rebate_gold", {{"rebate_array", rowsOf({})}});
        ASSERT_TRUE(driver.tapWidget(gold->rebateButton));
#ifdef VESK_DEV_BUILD
        if (!c.storedAfter) {
            EXPECT_EQ(warnBox(), nullptr);
            continue;
        }
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), "switch server?");
        const int before = ended;
        gold->switchServerCallBack(warnBox()->confirmButton);  // the box's confirm
        EXPECT_EQ(ended, before + 1);
        // Where the code came from the string table, nothing was stored before and nothing is
        // stored after. Otherwise the partner code replaces the one that was there.
        EXPECT_EQ(store->getStringForKey("channel_switch", ""), *c.code ? c.storedAfter : "");
        EXPECT_EQ(store->getStringForKey("email_account", ""), c.clearsAccount ? "" : c.account);
        EXPECT_EQ(store->getStringForKey("password", ""), c.clearsAccount ? "" : "secret");
#else
        // In other builds the button only opens the rebate list, whatever account and code are
        // stored.
        EXPECT_EQ(warnBox(), nullptr);
        EXPECT_TRUE(gold->rebateList->isVisible());
#endif
    }
    // The hook refers to the local counter and has to go before the function returns.
    g_setEndApplicationHook({});
}

// ---- the share pop-up ----

TEST_F(SettingsTest, TheShareTextFollowsTheChannelCodeAndOnlyTheMaskCloses) {
    const std::string withNumber = g_formatString(g_getText("share_friend"), {12});
    EXPECT_EQ(ShareLayer::shareText("1130101", 12), g_getText("share_friend_pro"));
    EXPECT_EQ(ShareLayer::shareText("1100101", 12), withNumber);
    EXPECT_EQ(ShareLayer::shareText("13", 12), withNumber);
    // Makes sure that the number really is in the text. Without this the comparisons above would
    // also hold if the formatting dropped it.
    EXPECT_NE(withNumber.find("12"), std::string::npos);

    picture("new/public/share.png", 560, 420);
    for (const char* p : {"new/public/share_friend.png", "new/public/share_friend_round.png"}) picture(p, 60, 60);
    // This stored code is not the one with its own text, so the pop-up has to show the text with
    // the number.
    eng::UserDefault::getInstance()->setStringForKey("channel_switch", "5867983");
    ShareLayer* share = ShareLayer::create(12);
    ASSERT_NE(share, nullptr);
    scene()->addChild(share, 500);
    driver.frame();
    EXPECT_EQ(share->textBox->getText(), withNumber);
    EXPECT_FALSE(eng::render::screenshot(driver, "share_popup.png").empty());
    // Taps on the two buttons and the picture must leave the pop-up open. The check is an ASSERT
    // because the loop goes on using share, which may be gone once the pop-up closes.
    for (eng::ui::Widget* w : std::initializer_list<eng::ui::Widget*>{share->shareButton, share->shareRoundButton,
                                                                       share->picture}) {
        driver.tapWidget(w);
        driver.frame();
        ASSERT_EQ(share->getParent(), scene());
    }
    ASSERT_TRUE(driver.typeInto(share->textBox, "changed"));
    EXPECT_EQ(share->getParent(), scene());
    driver.tapAt(eng::Vec2(20, 20));  // the mask outside the picture
    driver.frame();
    EXPECT_EQ(scene()->getChildByName("shareMask"), nullptr);
    // The pop-up may already be destroyed, so the test does not touch share again and looks for
    // any node of its type among the scene's children instead.
    for (eng::Node* n : scene()->getChildren()) EXPECT_EQ(dynamic_cast<ShareLayer*>(n), nullptr);
}

} // namespace
} // namespace player_test
