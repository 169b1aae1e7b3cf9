// The country window and its information page against the loopback game server: tabs by rank and
// the remembered tab, the reply filling the page, notice editing by a king, and the dialogs the page
// opens on the main menu.
#include "CountryTestSupport.h"

#include "country/BetrayCountry.h"
#include "country/ChoiceEmperor.h"
#include "country/CountryCommander.h"
#include "country/CountryDonate.h"
#include "country/DistributeCoutryFood.h"
#include "country/GeneralList.h"
#include "country/CountryInfo.h"
#include "country/CountryLegion.h"
#include "country/CountryPosition.h"
#include "country/NationalList.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "ui/WarnBox.h"

using namespace country_test;

namespace {

// The keys are the server's own spellings. The numbers 2 and 5 pick texts, as country_size2 and
// country_people5, while city_no and depot appear as plain digits. Tests that need another reply
// copy this map and change the copy.
VariantMap infoReply() {
    return {{"name", Variant("徐国")},          {"city_no", Variant(12)},
            {"country_size", Variant(2)},       {"country_pepole_size", Variant(5)},
            {"depot", Variant(3000)},           {"king_name", Variant("孙权")},
            {"inside_anno", Variant("内政：屯田")}, {"outside_anno", Variant("外交：联盟")}};
}

// Registers the answers the window's pages ask for, so a test can open the window at once and
// override only the reply it is about.
class CountryWindowTest : public CountryTest {
protected:
    void SetUp() override {
        // Must run first: it starts the menu and the connection, clears the remembered tab and
        // sets rank 65 and country 5, which the tests below count on.
        CountryTest::SetUp();
        answerWith("country.info", infoReply());
        answerWith("country.position", {{"total_page", Variant(1)}, {"country_position_array", rowsOf({})}});
        answerWith("country.people", {{"total_page", Variant(1)}, {"country_people_array", rowsOf({})}});
    }
    // Opens the window and lets the first page's request end.
    CountryTab* openSettled(size_t infoRequestsBefore = 0) {
        CountryTab* window = openWindow();
        // A remembered tab can open the window on another page, and then no information request is
        // there to wait for. The argument is the number of country.info requests already made, so
        // 0 waits for the first.
        if (shownPage<CountryInfo>(window)) settle("country.info", infoRequestsBefore + 1);
        return window;
    }
    // Calls the touch handler directly with an ended touch, so the button's place on screen does
    // not matter. The fatal assertion leaves only this helper; the calling test runs on.
    void chooseTab(CountryTab* window, int tab) {
        eng::ui::Button* button = window->getTabButton(tab);
        ASSERT_NE(button, nullptr) << tab;
        window->tabEndTouchEvent(button, eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
    void close(CountryTab* window) {
        // The weak reference turns empty when the window is destroyed, so this checks that nothing
        // still holds it and not just that it left the menu. The caller's pointer must not be used
        // afterwards.
        eng::WeakRef<CountryTab> weak(window);
        window->btnCloseCallBack(window->closeButton, eng::ui::TOUCH_EVENT_ENDED);
        driver.advance(1.0);
        ASSERT_FALSE(weak) << "the closed window is gone";
    }
    // Opens the window on the first call and reuses it later, so a test must set ranks and replies
    // before calling this. Returns null while another tab's page is shown.
    CountryInfo* infoPage() {
        window_ = window_ ? window_ : openSettled();
        return shownPage<CountryInfo>(window_);
    }
    // Not owned: the menu holds the window as its child. Every test gets a fresh fixture, so this
    // starts out null each time.
    CountryTab* window_ = nullptr;
};

TEST_F(CountryWindowTest, TabCountFollowsTheRankWhenBuiltAndStaysForTheWindowsLife) {
    // The step lies between 64 and 65: up to 64 there are six tabs, from 65 on there are seven.
    // Rank -1 counts as a low rank.
    const std::pair<int, int> cases[] = {{64, 6}, {65, 7}, {70, 7}, {-1, 6}};
    for (const auto& c : cases) {
        UserInfo::getInstance()->rank = c.first;
        CountryTab* window = CountryTab::create();
        // This window is never added to a parent, so this reference keeps it alive for the pass.
        eng::RefPtr<CountryTab> keep(window);
        EXPECT_EQ(window->tabCount, c.second) << "rank " << c.first;
        ASSERT_NE(window->tabList, nullptr);
        EXPECT_EQ(window->tabList->getItemsCount(), c.second) << "rank " << c.first;
        // Moves the rank to the other side of the limit, 65 to 20 or 64 to 70. The count and the
        // seventh button must still follow the rank at creation.
        UserInfo::getInstance()->rank = c.first > 64 ? 20 : 70;
        EXPECT_EQ(window->tabCount, c.second);
        EXPECT_EQ(window->getTabButton(7) != nullptr, c.second == 7);
    }
}

TEST_F(CountryWindowTest, TheWindowOpensOnTheRememberedTabWhenThePlayerHasIt) {
    struct Case {
        const char* what;
        int rank;
        int stored;  // -1: nothing stored
        int opened;
    };
    // A stored tab counts only if the window has it. With rank 64 there are six tabs, so a stored
    // 7 falls back to 1, as does 0; with rank 65 the 7 is used.
    const Case cases[] = {
        {"nothing stored", 65, -1, 1},
        {"a former king's 7", 64, 7, 1},
        {"a king's 7", 65, 7, 7},
        {"0", 65, 0, 1},
        {"tab 4", 20, 4, 4},
    };
    for (const Case& c : cases) {
        UserInfo::getInstance()->rank = c.rank;
        auto* store = eng::UserDefault::getInstance();
        // The store outlives each window, so the value left by the case before has to be deleted
        // or overwritten before the next window opens.
        if (c.stored < 0) store->deleteValueForKey(CountryTab::kTabSettingsKey);
        else store->setIntegerForKey(CountryTab::kTabSettingsKey, c.stored);
        CountryTab* window = openWindow();
        EXPECT_EQ(window->currentTab, c.opened) << c.what;
        EXPECT_TRUE(window->getTabButton(c.opened)->isSelected()) << c.what;
        EXPECT_EQ(window->contentLayer->getChildrenCount(), 1u) << c.what;
        window->removeFromParent();
        driver.frame();
    }
}

TEST_F(CountryWindowTest, ClosingOnTab4MakesTheNextWindowOpenOnTab4) {
    // The base setup deleted the stored tab, so this window opens on tab 1 and a later 4 can only
    // come from the choice made here.
    CountryTab* first = openSettled();
    chooseTab(first, 4);
    EXPECT_NE(shownPage<CountryDonate>(first), nullptr);
    close(first);
    CountryTab* second = openWindow();
    EXPECT_EQ(second->currentTab, 4);
    EXPECT_NE(shownPage<CountryDonate>(second), nullptr);
}

TEST_F(CountryWindowTest, EachTabShowsItsPageAndTheShownTabTouchedAgainKeepsIt) {
    CountryTab* window = openSettled();
    CountryInfo* info = shownPage<CountryInfo>(window);
    ASSERT_NE(info, nullptr);
    chooseTab(window, 1);
    // The same pointer together with a single country.info request shows that touching the shown
    // tab neither rebuilds the page nor asks the server again.
    EXPECT_EQ(shownPage<CountryInfo>(window), info) << "the page is not rebuilt";
    EXPECT_TRUE(window->getTabButton(1)->isSelected());
    EXPECT_EQ(requests("country.info").size(), 1u);

    chooseTab(window, 2);
    EXPECT_NE(shownPage<CountryPosition>(window), nullptr);
    EXPECT_FALSE(window->getTabButton(1)->isSelected());
    EXPECT_TRUE(window->getTabButton(2)->isSelected());
    settle("country.position", 1);
    // Both tabs use the same page class, and only its kind tells them apart: 610 for tab 5 and 70
    // for tab 6.
    for (int tab : {5, 6}) {
        chooseTab(window, tab);
        auto* records = shownPage<GeneralList>(window);
        ASSERT_NE(records, nullptr) << tab;
        EXPECT_EQ(records->kind, tab == 5 ? 610 : 70);
    }
    chooseTab(window, 7);
    EXPECT_NE(shownPage<DistributeCoutryFood>(window), nullptr);
    // One child after all these switches means each new page replaced the one before instead of
    // being laid over it.
    EXPECT_EQ(window->contentLayer->getChildrenCount(), 1u);
}

TEST_F(CountryWindowTest, ATagOutsideOneToSevenCreatesNothing) {
    for (int tag : {0, 8, -1}) EXPECT_EQ(CountryTab::makePage(tag), nullptr) << tag;
    CountryTab* window = openSettled();
    // A button that belongs to no tab list; the reference owns it, since it has no parent. The
    // handler goes by the tag, which is all that matters here.
    eng::RefPtr<eng::ui::Button> stray(eng::ui::Button::create());
    stray->setTag(9);
    window->tabEndTouchEvent(stray.get(), eng::ui::TOUCH_EVENT_ENDED);
    // The old page is taken away before the new one is made, so a tag without a page leaves the
    // content layer empty.
    EXPECT_EQ(window->contentLayer->getChildrenCount(), 0u);
}

TEST_F(CountryWindowTest, TheInformationReplyFillsThePageAndSharesTheDepot) {
    CountryInfo* page = infoPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->txtName->getString(), "徐国");
    EXPECT_EQ(page->txtCityNum->getString(), "12");
    EXPECT_EQ(page->txtScale->getString(), g_getText("country_size2"));
    EXPECT_EQ(page->txtPeople->getString(), g_getText("country_people5"));
    // The comparison above would also hold if both texts were empty, so this makes sure the table
    // really has the entry.
    EXPECT_FALSE(page->txtPeople->getString().empty());
    EXPECT_EQ(page->txtEmperor->getString(), "孙权");
    EXPECT_EQ(page->txtStorage->getString(), "3000");
    // The depot amount travels to the window as the content layer's tag, outside the information
    // page itself.
    EXPECT_EQ(window_->contentLayer->getTag(), 3000);
    EXPECT_EQ(page->noticeBox->getText(), "内政：屯田");
    auto* flag = dynamic_cast<eng::Sprite*>(page->temLayer->getChildByName("countryFlag"));
    ASSERT_NE(flag, nullptr);
    // The 5 in the picture's name is the country_id given to the player in the base setup.
    EXPECT_EQ(flag->getFileName(), "new/public/flag_big5.png");
    EXPECT_FALSE(page->imgCountry->isVisible());
}

TEST_F(CountryWindowTest, AReplyWithoutKingKeepsTheLabelAndARefusalChangesNothing) {
    VariantMap noKing = infoReply();
    noKing.erase("king_name");
    // Replaced before the page opens, because the page sends its request when it is opened.
    answerWith("country.info", noKing);
    CountryInfo* page = infoPage();
    EXPECT_EQ(page->txtEmperor->getString(), "无") << "the layout's text";
    EXPECT_EQ(page->txtName->getString(), "徐国");

    answerWith("country.info", {{"message", Variant("国家信息暂不可用")}});
    // Leaving tab 1 and coming back builds a new information page, which sends the second
    // country.info request and gets the refusal. The first page's pointer is not used after this.
    chooseTab(window_, 2);
    settle("country.position", 1);
    chooseTab(window_, 1);
    settle("country.info", 2);
    CountryInfo* refused = shownPage<CountryInfo>(window_);
    EXPECT_EQ(popupText(), "国家信息暂不可用");
    // These are the values of a page no reply has filled: the refusal carries only a message,
    // which goes to the pop-up.
    EXPECT_EQ(refused->txtName->getString(), "");
    EXPECT_EQ(refused->txtStorage->getString(), "0");
    EXPECT_EQ(refused->noticeBox->getText(), "");
}

TEST_F(CountryWindowTest, BelowRank65AnEditSendsNothingAndTheKindButtonRestoresTheNotice) {
    UserInfo::getInstance()->rank = 60;
    CountryInfo* page = infoPage();
    ASSERT_TRUE(driver.typeInto(page->noticeBox, "乱写"));
    EXPECT_EQ(warnBox(), nullptr);
    // The typed text stays in the box but is not kept as the notice. Tapping a kind button refills
    // the box from the kept notices, which is how the old text comes back below.
    EXPECT_EQ(page->noticeBox->getText(), "乱写");
    ASSERT_TRUE(driver.tap(page->btnExternal));
    EXPECT_EQ(page->noticeBox->getText(), "外交：联盟");
    ASSERT_TRUE(driver.tap(page->btnInternal));
    EXPECT_EQ(page->noticeBox->getText(), "内政：屯田");
    EXPECT_TRUE(page->btnInternal->isSelected());
    EXPECT_FALSE(page->btnExternal->isSelected());
    // A request that must not come cannot be waited for, so this lets a short time pass and then
    // counts.
    EXPECT_EQ(countAfterPause("country.modify_anno"), 0u);
}

TEST_F(CountryWindowTest, AKingIsAskedOnlyForAChangedTextAndTheQuestionNamesTheKind) {
    CountryInfo* page = infoPage();
    ASSERT_TRUE(driver.typeInto(page->noticeBox, "内政：屯田"));
    EXPECT_EQ(warnBox(), nullptr) << "unchanged";
    ASSERT_TRUE(driver.typeInto(page->noticeBox, "内政：开荒"));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("save_inside_anno"));
    // Takes the question away unanswered, so nothing is sent and the request confirmed further
    // down is the first country.modify_anno.
    warnBox()->removeFromParent();

    ASSERT_TRUE(driver.tap(page->btnExternal));
    ASSERT_TRUE(driver.typeInto(page->noticeBox, "外交：宣战"));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("save_outside_anno"));
    // A reply without a message counts as success, so the pop-up shows the page's own text for a
    // saved outside notice.
    answerWith("country.modify_anno", {});
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("country.modify_anno", 1);
    auto sent = requests("country.modify_anno");
    EXPECT_EQ(sent[0]->getUtfString("anno"), "外交：宣战");
    EXPECT_FALSE(sent[0]->getBool("is_inside"));
    EXPECT_EQ(popupText(), g_getText("modify_outside_anno"));
    driver.advance(2.5);
    ASSERT_EQ(popup(), nullptr);
    // The box already shows the typed text, so checking it directly would prove nothing. Switching
    // to the other kind and back fills it again from the kept notice.
    ASSERT_TRUE(driver.tap(page->btnInternal));
    ASSERT_TRUE(driver.tap(page->btnExternal));
    EXPECT_EQ(page->noticeBox->getText(), "外交：宣战") << "the saved text is the kept notice";
}

TEST_F(CountryWindowTest, ARefusedSaveShowsTheReasonAndKeepsTheOldNotice) {
    CountryInfo* page = infoPage();
    answerWith("country.modify_anno", {{"message", Variant("公告含有敏感词")}});
    ASSERT_TRUE(driver.typeInto(page->noticeBox, "内政：敏感"));
    ASSERT_NE(warnBox(), nullptr);
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("country.modify_anno", 1);
    EXPECT_TRUE(requests("country.modify_anno")[0]->getBool("is_inside"));
    EXPECT_EQ(popupText(), "公告含有敏感词");
    EXPECT_EQ(page->insideNotice, "内政：屯田");
    driver.advance(2.5);
    // The inside notice is already the chosen kind; tapping its button again still refills the box
    // and drops the refused text.
    ASSERT_TRUE(driver.tap(page->btnInternal));
    EXPECT_EQ(page->noticeBox->getText(), "内政：屯田");
}

TEST_F(CountryWindowTest, APageOutsideACountryWindowSharesNothingAndOpensNothing) {
    // Has to exist before the page is created, so that it catches what the page logs while
    // handling its reply.
    eng::LogCapture log;
    CountryInfo* page = CountryInfo::create();
    // The page hangs directly on the menu, so there is no country window above it. It still fills
    // its own labels, but the depot sharing and the dialog buttons need that window.
    menu->addChild(page, 20);
    settle("country.info", 1);
    EXPECT_EQ(page->txtStorage->getString(), "3000");
    EXPECT_TRUE(log.contains("not in a country window"));
    const size_t before = menu->getChildrenCount();
    ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page->temLayer, "btnNational")));
    EXPECT_EQ(menu->getChildrenCount(), before);
    EXPECT_TRUE(log.contains("no country window parent"));
}

TEST_F(CountryWindowTest, TheFiveDialogButtonsOpenTheirScreensStackedOnTheMainMenu) {
    answerWith("country.army", {{"total_page", Variant(1)}, {"country_army_group_array", rowsOf({})}});
    answerWith("country.swordman", {{"total_page", Variant(1)}, {"country_swordman_array", rowsOf({})}});
    answerWith("election.elect_status", {{"if_electing", Variant(false)}});
    CountryInfo* page = infoPage();
    struct Case {
        const char* button;
        const char* type;
        const char* command;  // what the dialog asks for, or ""
    };
    const Case cases[] = {
        {"btnNational", "NationalList", "country.people"}, {"btnArmy", "CountryLegion", "country.army"},
        {"btnGeneral", "CountryCommander", "country.swordman"}, {"btnElect", "ChoiceEmperor", "election.elect_status"},
        {"btnBetray", "BetrayCountry", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page->temLayer, c.button))) << c.button;
        // Each command is asked for once in this test, so the count is always 1. An empty command
        // means there is nothing to wait for.
        if (*c.command) settle(c.command, 1);
        BaseLayer* dialog = nullptr;
        for (eng::Node* n : menu->getChildren())
            if (n->getTypeName() == c.type) dialog = dynamic_cast<BaseLayer*>(n);
        ASSERT_NE(dialog, nullptr) << c.button;
        // Closing removes the dialog from the menu, which could destroy it; this reference lets
        // its parent be checked afterwards.
        eng::RefPtr<BaseLayer> keep(dialog);
        EXPECT_EQ(dialog->getLocalZOrder(), 1000) << c.button;
        EXPECT_TRUE(dialog->isNested) << c.button;
        dialog->btnCloseCallBack(dialog->closeButton, eng::ui::TOUCH_EVENT_ENDED);
        driver.advance(1.0);
        EXPECT_EQ(dialog->getParent(), nullptr) << c.button;
        // The country window is still open beneath the dialog, so the menu's bottom bar must not
        // come back yet.
        EXPECT_FALSE(menu->isBottomVisible()) << "closing a stacked dialog leaves the bar hidden: " << c.button;
    }
}

TEST_F(CountryWindowTest, TheElectionAndBetrayalCloseButtonsLeaveThePagesButtonsClear) {
    answerWith("election.elect_status", {{"if_electing", Variant(true)}, {"elect_plan_time", Variant("2027-01-03 16:08")}});
    answerWith("country.betray_state", {{"rank", Variant(80)}, {"onway_fighting", Variant("0")}, {"betray_times", Variant(1)}});
    CountryInfo* page = infoPage();
    // The first element names std::pair, which fixes the list's type, so the second can be written
    // with bare braces.
    for (auto [button, command] : {std::pair{"btnElect", "election.elect_status"}, {"btnBetray", "country.betray_state"}}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page->temLayer, button)));
        settle(command, 1);
        driver.frame();
        BaseLayer* dialog = nullptr;
        eng::Node* frame = nullptr;
        for (eng::Node* n : menu->getChildren()) {
            // The two dialogs each have their own imageBg, so each type is cast separately to pick
            // up the dialog and its frame together.
            if (auto* e = dynamic_cast<ChoiceEmperor*>(n)) dialog = e, frame = e->imageBg;
            if (auto* b = dynamic_cast<BetrayCountry*>(n)) dialog = b, frame = b->imageBg;
        }
        ASSERT_NE(dialog, nullptr);
        eng::RefPtr<BaseLayer> keep(dialog);
        // Runs after the reply is handled and a frame has passed, so the boxes are measured with
        // the dialog's content in place.
        expectCloseClearOf(dialog, frame, page);
        dialog->btnCloseCallBack(dialog->closeButton, eng::ui::TOUCH_EVENT_ENDED);
        driver.advance(1.0);
    }
}

} // namespace
