// Role creation reached the way a player reaches it: the server pushes "game_user.country_list"
// over the loopback connection, the dispatcher opens the screen, and the player chooses and creates.
#include "DialogTestSupport.h"

#include <algorithm>

#include "core/PluginChannel.h"
#include "core/StartupData.h"
#include "login/CreateRole.h"
#include "login/LoadingScene.h"
#include "platform/sdk/QuickSDK.h"
#include "platform/ui/PageView.h"
#include "ui/ChooseBox.h"

using namespace dialogs_test;

namespace {

// Builds one entry of the pushed list. The tests below expect a flag page for an entry with an id,
// status 0 and is_full false.
sfs::SFSObjectPtr country(int id, int status, bool full) {
    auto c = sfs::SFSObject::newInstance();
    c->putInt("id", id);
    c->putInt("status", status);
    c->putBool("is_full", full);
    return c;
}

// Fixture whose screen is opened by a server push instead of being created directly, so the
// dispatcher is exercised too. Each test first decides how the server answers, then calls
// arrive(), then taps.
class CreateRoleTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        sdk::QuickSDKStandIn::reset();
        isLoaded_global_bool = false;
        // The character map is global, so entries left by an earlier test are dropped before it is
        // filled again.
        g_swordmanCharacterMap.clear();
        g_fillSwordmanCharacterMap();
        // An empty scene must be running before the push, because arrive() looks for the new
        // screen among the running scene's children.
        driver.runScene(eng::Scene::create());
        connect();
    }
    void TearDown() override {
        // One test installs a hook that refers to a local variable of its body, so the hook must
        // not outlive that test.
        PluginChannel::setLoginScreen({});
        sdk::QuickSDKStandIn::reset();
        DialogTest::TearDown();
    }
    // The server's push for an account without a role; the dispatcher opens the screen.
    CreateRole* arrive(const std::vector<sfs::SFSObjectPtr>& countries) {
        auto list = sfs::SFSArray::newInstance();
        for (const auto& c : countries) list->addSFSObject(c);
        auto p = sfs::SFSObject::newInstance();
        p->putSFSArray("countries", list);
        // push() returns once a later clock sync has been handled, so by then the country list has
        // been dispatched. The frame after it lets the new screen settle on the scene.
        push("game_user.country_list", p);
        driver.frame();
        // Only direct children of the scene are searched. Null means that no screen opened, and
        // callers assert on it before going on.
        for (eng::Node* n : scene()->getChildren())
            if (auto* screen = dynamic_cast<CreateRole*>(n)) return screen;
        return nullptr;
    }
    CreateRole* arriveWithFourCountries() {
        // Countries 1 and 4 are open; 2 is full and 3 has status 1, so neither of those should be
        // offered.
        return arrive({country(1, 0, false), country(2, 0, true), country(3, 1, false), country(4, 0, false)});
    }
    bool tap(CreateRole* screen, const std::string& name) {
        auto* w = dynamic_cast<eng::ui::Widget*>(driver.find(name, screen));
        // False means that the widget is missing or the tap did not reach it, for instance because
        // another layer covers it. The time advance below happens in both cases.
        bool ok = w && driver.tapWidget(w);
        driver.advance(0.5);  // page turns settle
        return ok;
    }
    // Sends the request and returns its parameters as the server received them.
    sfs::SFSObjectPtr create(CreateRole* screen, size_t n = 1) {
        // n is the running number of the request within the test, since the server keeps them all:
        // a second creation must pass 2. EXPECT is used because ASSERT cannot appear in a function
        // that returns a value.
        EXPECT_TRUE(tap(screen, "btnBuild"));
        EXPECT_TRUE(roundTrip("game_user.create_role", n));
        auto all = requests("game_user.create_role");
        // If the request never came, an empty object is returned, so the caller can go on reading
        // from the result without a null check.
        return all.size() >= n ? all[n - 1] : sfs::SFSObject::newInstance();
    }
    void answerCreate(const std::string& message = "") {
        // The text is captured by value because the handler runs after this function has returned.
        // An empty message is left out of the reply, which then counts as acceptance.
        answer("game_user.create_role", [message](sfs::SFSObjectPtr& p) {
            if (!message.empty()) p->putUtfString("message", message);
        });
    }
    void createThenReceiveInfo(int channelType);
    std::vector<int> pageTags(eng::ui::PageView* view) {
        std::vector<int> tags;
        for (auto* page : view->getPages()) tags.push_back(page->getTag());
        return tags;
    }
    void goToHead(CreateRole* screen, int index) {
        // Each tap turns one page, so the longest way, from the first to the last of 28 male
        // heads, takes 27 taps. The limit of 40 leaves room for that and ends the loop if a button
        // stops working.
        for (int guard = 0; guard < 40 && screen->headPageView->getCurPageIndex() != index; ++guard)
            tap(screen, screen->headPageView->getCurPageIndex() < index ? "btnRight1" : "btnLeft1");
        ASSERT_EQ(screen->headPageView->getCurPageIndex(), index);
    }
};

TEST_F(CreateRoleTest, OpenCountriesGetFlagPagesAroundTheRandomCountryPage) {
    // An accepted creation alone does not close the screen; that takes the role's info. So this
    // test can create three times from one screen.
    answerCreate();
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    // The page with tag 0 is the random choice, placed between the two open countries. The screen
    // starts on it, and it is sent as country -1, not 0.
    EXPECT_EQ(pageTags(screen->countryPageView), (std::vector<int>{1, 0, 4}));
    EXPECT_EQ(screen->countryPageView->getCurPageIndex(), 1);
    EXPECT_EQ(create(screen)->getInt("country"), -1);
    ASSERT_TRUE(tap(screen, "btnRight2"));
    EXPECT_EQ(create(screen, 2)->getInt("country"), 4);
    // The last page: a further step changes nothing.
    ASSERT_TRUE(tap(screen, "btnRight2"));
    EXPECT_EQ(screen->countryPageView->getCurPageIndex(), 2);
    // Two steps back from index 2 pass the random page and end on the first flag, which is country
    // 1.
    ASSERT_TRUE(tap(screen, "btnLeft2"));
    ASSERT_TRUE(tap(screen, "btnLeft2"));
    EXPECT_EQ(create(screen, 3)->getInt("country"), 1);
}

TEST_F(CreateRoleTest, NoOpenCountryLeavesOnlyTheRandomPage) {
    answerCreate();
    // This entry has status 0 but no id, so it must be skipped although its status alone would
    // pass.
    auto noId = sfs::SFSObject::newInstance();
    noId->putInt("status", 0);
    CreateRole* screen = arrive({country(2, 0, true), country(3, 1, false), noId});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(pageTags(screen->countryPageView), (std::vector<int>{0}));
    EXPECT_EQ(create(screen)->getInt("country"), -1);
}

TEST_F(CreateRoleTest, SexChoosesTheHeadPagesAndTheImageSent) {
    answerCreate();
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    // The sex is drawn at random on arrival, so the test picks one explicitly before it counts
    // pages.
    ASSERT_TRUE(tap(screen, "checkBox2"));
    EXPECT_TRUE(screen->femaleBox->isSelected());
    EXPECT_FALSE(screen->maleBox->isSelected());
    EXPECT_EQ(screen->headPageView->getPageCount(), 10);
    goToHead(screen, 2);
    auto sent = create(screen);
    // Image names count from 1 and page indexes from 0: index 2 gives female3, and index 27
    // further down gives male28. The sex goes out as 0 for female and 1 for male.
    EXPECT_EQ(sent->getUtfString("image"), "female3");
    EXPECT_EQ(sent->getInt("sex"), 0);

    // Touching the chosen box again keeps it and the page.
    ASSERT_TRUE(tap(screen, "checkBox2"));
    EXPECT_TRUE(screen->femaleBox->isSelected());
    EXPECT_EQ(screen->headPageView->getCurPageIndex(), 2);

    ASSERT_TRUE(tap(screen, "checkBox1"));
    EXPECT_FALSE(screen->femaleBox->isSelected());
    // Changing the sex swaps the whole set of heads, from 10 pages to 28.
    EXPECT_EQ(screen->headPageView->getPageCount(), 28);
    goToHead(screen, 27);
    ASSERT_TRUE(tap(screen, "btnRight1"));  // the last page stays
    EXPECT_EQ(screen->headPageView->getCurPageIndex(), 27);
    sent = create(screen, 2);
    EXPECT_EQ(sent->getUtfString("image"), "male28");
    EXPECT_EQ(sent->getInt("sex"), 1);
    goToHead(screen, 0);
    ASSERT_TRUE(tap(screen, "btnLeft1"));  // the first page stays
    EXPECT_EQ(screen->headPageView->getCurPageIndex(), 0);
    EXPECT_EQ(screen->headPageView->getPage(0)->getTag(), 1);
}

TEST_F(CreateRoleTest, TheCharacterChooserSetsTheCharacterSent) {
    answerCreate();
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    // Character 10 is the preset, so its description shows before anything is chosen.
    EXPECT_EQ(screen->explainText->getString(), g_getText("hero_char_desc10"));
    ASSERT_TRUE(tap(screen, "btnChoose"));
    ChooseBox* box = nullptr;
    for (eng::Node* n : scene()->getChildren())
        if (auto* b = dynamic_cast<ChooseBox*>(n)) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), 1000);
    EXPECT_EQ(box->titleText->getString(), g_getText("select_character_pls"));
    EXPECT_EQ(box->items, g_swordmanCharacterMap);
    eng::ui::Button* row30 = nullptr;
    for (auto* item : box->itemList->getItems()) {
        auto* b = dynamic_cast<eng::ui::Button*>(item);
        // Compares both ways: the row of character 10 must be selected and every other row must
        // not be.
        EXPECT_EQ(b->isSelected(), b->getTag() == 10);
        if (b->getTag() == 30) row30 = b;
    }
    ASSERT_NE(row30, nullptr);
    // Row 30 may lie outside the visible part of the list, so it is scrolled to the middle, with a
    // frame to apply it, before the tap.
    box->itemList->jumpToItem(box->itemList->getIndex(row30), Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    driver.frame();
    ASSERT_TRUE(driver.tapWidget(row30));
    ASSERT_TRUE(driver.tapWidget(box->confirmButton));
    driver.frame();
    EXPECT_EQ(screen->chosenCharacter, 30);
    EXPECT_EQ(screen->chooseButton->getTitleText(), g_swordmanCharacterMap[30]);
    EXPECT_EQ(screen->explainText->getString(), g_getText("hero_char_desc30"));
    // Button title, description and the request must agree on the choice, so all three are checked
    // after confirming.
    EXPECT_EQ(create(screen)->getInt("characters"), 30);
}

TEST_F(CreateRoleTest, TheOpenCharacterChooserKeepsTheBuildButtonFromTaps) {
    answerCreate();
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tap(screen, "btnChoose"));
    ChooseBox* box = nullptr;
    for (eng::Node* n : scene()->getChildren())
        if (auto* b = dynamic_cast<ChooseBox*>(n)) box = b;
    ASSERT_NE(box, nullptr);
    // Keeps the box alive past its removal, because onStage() reads it again after the cancel.
    eng::RefPtr<ChooseBox> keep(box);
    EXPECT_FALSE(tap(screen, "btnBuild"));
    EXPECT_FALSE(tap(screen, "btnChoose"));
    // Waits 0.3 seconds of real time, enough to let a stray request over the loopback connection
    // show up. False is the good result: the wait ran out with nothing received.
    EXPECT_FALSE(pumpUntil([&] { return !requests("game_user.create_role").empty(); }, 0.3));
    EXPECT_TRUE(onStage(box));
    // Cancelled, the chooser leaves the screen its buttons again.
    ASSERT_TRUE(driver.tapWidget(box->cancelButton));
    driver.advance(0.5);
    EXPECT_FALSE(onStage(box));
    // Cancelling discards the chooser's state, so the preset character 10 is still the one sent.
    EXPECT_EQ(create(screen)->getInt("characters"), 10);
}

TEST_F(CreateRoleTest, RandomNamesComeFromTheNameListsOfTheSex) {
    const auto lists = eng::FileUtils::getInstance()->getValueVectorFromFile("new/plist/name.plist");
    // List 0 holds the surnames, 1 the parts of male names and 2 those of female names; the
    // indexes below rely on all three being there.
    ASSERT_EQ(lists.size(), 3u);
    // Tells whether a name is a surname followed by two parts from one list, where both may be the
    // same part. The limits restrict the search to the leading entries: 255 surnames, 150 male
    // parts or 100 female ones.
    auto splits = [&](const std::string& name, size_t partsList, size_t partsLimit) {
        for (size_t s = 0; s < 255; ++s) {
            const std::string surname = lists[0].asList()[s].asString();
            // The search goes on after a surname that fits but leads nowhere, because a short
            // surname can also be the beginning of a longer one.
            if (name.compare(0, surname.size(), surname) != 0) continue;
            const std::string rest = name.substr(surname.size());
            const auto& parts = lists[partsList].asList();
            for (size_t a = 0; a < partsLimit; ++a)
                for (size_t b = 0; b < partsLimit; ++b)
                    if (parts[a].asString() + parts[b].asString() == rest) return true;
        }
        return false;
    };
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    // On arrival the name is a man's, whichever sex was drawn.
    EXPECT_TRUE(splits(screen->nicknameBox->getText(), 1, 150)) << screen->nicknameBox->getText();
    ASSERT_TRUE(tap(screen, "checkBox2"));
    // Choosing a sex does not have to renew the name, so the random button is pressed before each
    // check.
    ASSERT_TRUE(tap(screen, "btnRandom"));
    EXPECT_TRUE(splits(screen->nicknameBox->getText(), 2, 100)) << screen->nicknameBox->getText();
    ASSERT_TRUE(tap(screen, "checkBox1"));
    ASSERT_TRUE(tap(screen, "btnRandom"));
    EXPECT_TRUE(splits(screen->nicknameBox->getText(), 1, 150)) << screen->nicknameBox->getText();
}

TEST_F(CreateRoleTest, EmptyAndCensoredNamesAreRefusedBeforeSending) {
    answerCreate();
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* typed;
        const char* popupKey;
    };
    // The asterisk in the last name is typed by the player, and it is refused with the same
    // message as a censored word.
    const Case cases[] = {{"", "input_nickname_pls"}, {"外挂王", "string_illegall"}, {"我*", "string_illegall"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.typeInto(screen->nicknameBox, c.typed)) << c.typed;
        ASSERT_TRUE(tap(screen, "btnBuild"));
        EXPECT_EQ(popupText(), g_getText(c.popupKey)) << c.typed;
        // popup() finds its box by tag, so the old one is removed to make the next check read the
        // message of its own case.
        popup()->removeFromParent();
    }
    driver.frame();
    EXPECT_TRUE(requests("game_user.create_role").empty());
    // A name the filter only joins is sent as typed.
    ASSERT_TRUE(driver.typeInto(screen->nicknameBox, "张 三"));
    // Waiting for the first request works here because the three refused names sent none.
    auto sent = create(screen);
    EXPECT_EQ(sent->getUtfString("nick_name"), "张 三");
    EXPECT_EQ(sent->getUtfString("secret"), "");
    EXPECT_EQ(sent->getUtfString("token"), "");
    EXPECT_EQ(sent->getInt("characters"), 10);
}

TEST_F(CreateRoleTest, ARefusalIsShownAndTheScreenStays) {
    answerCreate("昵称已被使用");
    // Channel type 12 does report a new role once it is accepted, so zero SDK calls below can be
    // put down to the refusal.
    sdk::QuickSDKStandIn::setChannelType(12);
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    eng::RefPtr<CreateRole> keep(screen);
    create(screen);
    driver.frame();
    EXPECT_EQ(popupText(), "昵称已被使用");
    EXPECT_TRUE(onStage(screen));
    EXPECT_EQ(sdk::QuickSDKStandIn::callCount("updateRoleInfoWith"), 0u);
}

// Creates a role under the channel type, then the server sends the new role's info.
void CreateRoleTest::createThenReceiveInfo(int channelType) {
    // Leaves the counting to its callers, since the number of reports depends on the channel type.
    // What it checks itself holds for all of them: no report before the info, and the right role
    // in each one after it.
    sdk::QuickSDKStandIn::setChannelType(channelType);
    answerCreate();
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    create(screen);
    driver.frame();
    // Nothing yet: the profile does not hold the new role.
    EXPECT_EQ(sdk::QuickSDKStandIn::callCount("updateRoleInfoWith"), 0u);

    auto info = sfs::SFSObject::newInstance();
    // Id and gold are sent as integers and must reach the SDK as the strings "5001" and "100".
    info->putInt("id", 5001);
    info->putUtfString("name", "新角色");
    info->putInt("gold", 100);
    info->putInt("create_time", 1700000000);
    push("game_user.info", info);
    driver.advance(1.0);  // the next scene, faded in or not, has replaced this one
    for (eng::Node* n : scene()->getChildren()) ASSERT_EQ(dynamic_cast<CreateRole*>(n), nullptr);
    // This loop also passes when there are no calls, so the callers' exact counts are what proves
    // that reports were made.
    for (const auto& k : sdk::QuickSDKStandIn::calls("updateRoleInfoWith")) {
        EXPECT_EQ(k.role.roleId, "5001");
        EXPECT_EQ(k.role.roleName, "新角色");
        EXPECT_EQ(k.role.balance, "100");
    }
}

// Every report is three calls; the first one of the new role's report is marked as a creation.
size_t creationMarks() {
    auto calls = sdk::QuickSDKStandIn::calls("updateRoleInfoWith");
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [](const auto& k) { return k.flag; }));
}

TEST_F(CreateRoleTest, TheNewRoleIsReportedWithItsOwnIdAndNameAfterItsInfo) {
    createThenReceiveInfo(12);  // channel 000023
    // Six calls are two reports of three: one for the new role and one for the login. Channel type
    // 0 makes just the login report, with one mark, so the other report accounts for the remaining
    // two of the three marks.
    EXPECT_EQ(sdk::QuickSDKStandIn::callCount("updateRoleInfoWith"), 6u);
    EXPECT_EQ(creationMarks(), 3u);
}

TEST_F(CreateRoleTest, AnotherReportingChannelReportsTheNewRoleToo) {
    createThenReceiveInfo(4);  // channel 000003
    EXPECT_EQ(sdk::QuickSDKStandIn::callCount("updateRoleInfoWith"), 6u);
    EXPECT_EQ(creationMarks(), 3u);
}

TEST_F(CreateRoleTest, OtherChannelsOnlyGetTheLoginReport) {
    createThenReceiveInfo(0);
    EXPECT_EQ(sdk::QuickSDKStandIn::callCount("updateRoleInfoWith"), 3u);
    EXPECT_EQ(creationMarks(), 1u);
}

TEST_F(CreateRoleTest, BackAsksThenReturnsToTheLoginScreen) {
    eng::Scene* loginScene = nullptr;
    PluginChannel::LoginScreen hooks;
    // Null until the hook runs, so the variable also tells whether the login scene was asked for.
    // The hook must be installed before the confirm button is tapped.
    hooks.createScene = [&loginScene] {
        loginScene = eng::Scene::create();
        return loginScene;
    };
    PluginChannel::setLoginScreen(hooks);
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tap(screen, "btnBack"));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("goto_login_ask"));
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    driver.frame();
    ASSERT_NE(loginScene, nullptr);
    EXPECT_EQ(scene(), loginScene);
    // The connection closes in its own time, so events are pumped until it is gone. Having no
    // server object at all counts as disconnected too.
    EXPECT_TRUE(pumpUntil([] {
        auto* s = MyListener::getInstance()->getServer();
        return !s || !s->isConnected();
    }));
    EXPECT_EQ(popup(), nullptr);  // a disconnect the player asked for is silent
}

TEST_F(CreateRoleTest, TheBackKeyAsksToQuitTheGame) {
    CreateRole* screen = arriveWithFourCountries();
    ASSERT_NE(screen, nullptr);
    driver.pressBack();
    ASSERT_NE(warnBox(), nullptr);
    // The key asks about quitting the game, unlike the screen's own back button, which asks about
    // returning to the login.
    EXPECT_EQ(warnBox()->label->getString(), g_getText("quit_game_ask"));
}

TEST(CreateRoleAlias, EmailAccountsLoseTheirLastAtSignAndThenTheirLastDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"li.si@mail.com", "li.si" "mailcom"},
        {"@abc", "@abc"},
        {"zhang@mail", "zhangmail"},
        {".a@b", ".ab"},
        {"a@b@c.cn", "a@bccn"},
    };
    for (const auto& c : cases) EXPECT_EQ(CreateRole::aliasFromEmail(c.first), c.second) << c.first;
}

} // namespace
