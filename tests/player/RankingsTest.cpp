// The rankings window as a player uses it: the tab it opens on, the six lists' requests, paging
// with the arrows and the page box, the arena top list without paging, and replies that are not
// the list's.
#include "RankTestSupport.h"

namespace player_test {
namespace {

// Drives the window through its tabs, arrows and page box, and checks what the server was asked
// against what the list then shows. A step that should ask is followed by settle with the expected
// total of that command; a step that should not is checked with countAfterPause. Tests that open
// several windows through openOn keep the totals in asked, the others count by hand. Replies that
// must be rejected are also handed straight to the list's callbacks.
class RankingsTest : public RankTest {};

TEST_F(RankingsTest, TheWindowReopensOnTheTabItWasClosedOn) {
    ranks = openRanks();
    settle("country.country_ranking_list", 1);
    ASSERT_NE(listOf(ranks), nullptr);
    EXPECT_EQ(listOf(ranks)->kind, RankList::kCountries) << "the first opening shows the countries";
    EXPECT_EQ(ranks->tabCount, 6);
    ASSERT_NE(ranks->tabList, nullptr) << "six tabs make a scrolling row";
    EXPECT_EQ(ranks->tabList->getItemsCount(), 6);
    EXPECT_EQ(ranks->getTabButton(4)->getTitleText(), g_getText("hero_rank"));

    ranks->tabEndTouchEvent(ranks->getTabButton(4), eng::ui::TOUCH_EVENT_ENDED);
    settle("country.swordman_ranking_list", 1);
    EXPECT_TRUE(ranks->getTabButton(4)->isSelected());
    EXPECT_FALSE(ranks->getTabButton(1)->isSelected());
    ASSERT_TRUE(driver.tap(ranks->closeButton));
    // Gives the closing a second to finish before the stored tab is read and a new window is
    // opened.
    driver.advance(1.0);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(RankTab::kTabKey), 4);
    ranks = openRanks();
    settle("country.swordman_ranking_list", 2);
    EXPECT_EQ(listOf(ranks)->kind, RankList::kHeroes);

    // A stored number of no tab opens the countries.
    size_t countries = 1;
    // 0 and 7 lie just outside the tabs 1 to 6. The first opening already asked for the countries
    // once, so these rounds expect totals of 2 and 3.
    for (int stored : {0, 7}) {
        ranks->removeFromParent();
        driver.frame();
        eng::UserDefault::getInstance()->setIntegerForKey(RankTab::kTabKey, stored);
        ranks = openRanks();
        settle("country.country_ranking_list", ++countries);
        EXPECT_EQ(listOf(ranks)->kind, RankList::kCountries) << stored;
        EXPECT_EQ(ranks->currentTab, 1);
    }
}

TEST_F(RankingsTest, EachTabAsksForItsListAndARetapAsksNothing) {
    struct Case {
        int kind;
        const char* orderBy;  // nullptr: no order and no range
    };
    ranks = openRanks();
    settle("country.country_ranking_list", 1);
    // Starts at 1 because opening the window has already asked for the countries.
    std::map<std::string, size_t> n{{"country.country_ranking_list", 1}};
    // The window opens on tab 1, so that tab comes last: tapped first, it would be a retap and ask
    // nothing. Tabs 2 and 3 share a command, whose total therefore goes to 2.
    for (const Case& c : {Case{2, "level"}, Case{3, "reputa"}, Case{4, nullptr}, Case{5, nullptr}, Case{6, nullptr},
                          Case{1, nullptr}}) {
        SCOPED_TRACE(c.kind);
        const char* cmd = commandOf(c.kind);
        ranks->tabEndTouchEvent(ranks->getTabButton(c.kind), eng::ui::TOUCH_EVENT_ENDED);
        settle(cmd, ++n[cmd]);
        ASSERT_EQ(listOf(ranks)->kind, c.kind);
        EXPECT_EQ(ranks->contentLayer->getChildrenCount(), 1u);
        const sfs::SFSObjectPtr p = requests(cmd).back();
        if (c.kind == RankList::kArena) {
            EXPECT_EQ(p->size(), 0u) << "the top list sends an empty object";
            continue;
        }
        EXPECT_EQ(p->getInt("page_no"), 1);
        EXPECT_EQ(p->containsKey("order_by"), c.orderBy != nullptr);
        if (c.orderBy) {
            EXPECT_EQ(p->getUtfString("order_by"), c.orderBy);
            EXPECT_EQ(p->getInt("range"), 9);
        }
    }
    RankList* shown = listOf(ranks);
    // Two touches that must not switch: ENDED on the tab already shown, and BEGAN on another one.
    // The same list pointer afterwards shows that the page was not rebuilt either.
    ranks->tabEndTouchEvent(ranks->getTabButton(1), eng::ui::TOUCH_EVENT_ENDED);
    ranks->tabEndTouchEvent(ranks->getTabButton(2), eng::ui::TOUCH_EVENT_BEGAN);
    EXPECT_EQ(listOf(ranks), shown);
    EXPECT_EQ(countAfterPause("country.country_ranking_list"), n["country.country_ranking_list"]);
    EXPECT_EQ(countAfterPause("country.game_user"), n["country.game_user"]);
}

TEST_F(RankingsTest, PagingAsksOnlyForPagesThatExist) {
    enum Act { LEFT, RIGHT, GO };
    struct Case {
        int total, current;
        Act act;
        const char* box;
        int want;  // 0: nothing asked
    };
    // An arrow stops at page 1 and at the last page, and with a total of 0 nothing is asked at
    // all. The box is read by its leading number: "3xy" gives 3 and " 2" gives 2, while "abc", an
    // empty box, 0 and 4 of 3 ask nothing. Going to the page already shown does ask again.
    const Case cases[] = {
        {3, 1, LEFT, "1", 0},  {3, 2, LEFT, "1", 1},   {3, 3, RIGHT, "1", 0}, {3, 2, RIGHT, "1", 3},
        {0, 1, LEFT, "1", 0},  {0, 1, RIGHT, "1", 0},  {0, 1, GO, "1", 0},    {3, 1, GO, "0", 0},
        {3, 1, GO, "", 0},     {3, 1, GO, "abc", 0},   {3, 1, GO, "4", 0},    {3, 1, GO, "3xy", 3},
        {3, 2, GO, "2", 2},    {3, 1, GO, " 2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "total " << c.total << " page " << c.current << " act " << c.act << " box \""
                                        << c.box << "\"");
        // Set before openOn, because the first reply carries it to the list.
        totalPages = c.total;
        RankList* list = openOn(RankList::kLevels);
        if (c.current != 1) {
            list->getRankList(c.current);
            settle("country.game_user", ++asked["country.game_user"]);
        }
        ASSERT_EQ(list->currentPage(), c.current);
        list->pageBox->setText(c.box);
        eng::ui::Button* button = c.act == LEFT ? list->btnLeft : c.act == RIGHT ? list->btnRight : list->btnGo;
        ASSERT_TRUE(driver.tap(button));
        if (c.want) {
            settle("country.game_user", ++asked["country.game_user"]);
            EXPECT_EQ(requests("country.game_user").back()->getInt("page_no"), c.want);
            EXPECT_EQ(list->txtPage->getString(), g_formatString("%d/%d", {c.want, c.total}));
        } else {
            EXPECT_EQ(countAfterPause("country.game_user"), asked["country.game_user"]);
            EXPECT_EQ(list->currentPage(), c.current);
        }
        EXPECT_EQ(list->pageBox->getText(), c.box) << "paging keeps the box's text";
        ranks->removeFromParent();
        driver.frame();
    }
}

TEST_F(RankingsTest, AnEmptyPageEmptiesTheListAndStillShowsThePage) {
    RankList* list = openOn(RankList::kArmies);
    EXPECT_EQ(shownRows(list).size(), 10u);
    // Takes effect with the next reply, so page 1 keeps its ten rows and page 2 arrives empty. The
    // total stays 3, which lets the right arrow go on to page 3.
    rowsPerPage = 0;
    ASSERT_TRUE(driver.tap(list->btnRight));
    settle("country.army_group", 2);
    EXPECT_TRUE(shownRows(list).empty());
    EXPECT_EQ(list->txtPage->getString(), "2/3");
    rowsPerPage = 4;
    ASSERT_TRUE(driver.tap(list->btnRight));
    settle("country.army_group", 3);
    EXPECT_EQ(shownRows(list).size(), 4u) << "a later page fills the list again";
    EXPECT_EQ(list->txtPage->getString(), "3/3");
}

TEST_F(RankingsTest, AMessageOrAnotherCommandsReplyChangesNothing) {
    RankList* list = openOn(RankList::kCountries);
    ASSERT_EQ(shownRows(list).size(), 10u);
    // Kept to compare by pointer: a row built again would have a new made part even if its texts
    // were the same.
    const eng::Node* firstRow = made(shownRows(list)[0]);
    // The 9 is a trap: a reply with a message must not have its total_page taken over, so the text
    // stays at "1/3".
    answerWith("country.country_ranking_list", {{"message", Variant("排行榜维护中")}, {"total_page", Variant(9)}});
    ASSERT_TRUE(driver.tap(list->btnRight));
    settle("country.country_ranking_list", 2);
    EXPECT_EQ(popupText(), "排行榜维护中");
    EXPECT_EQ(list->txtPage->getString(), "1/3");
    EXPECT_EQ(list->totalPages(), 3);
    EXPECT_EQ(list->currentPage(), 2) << "the requested page stays current";
    EXPECT_EQ(made(shownRows(list)[0]), firstRow);

    for (int kind = 1; kind <= 6; ++kind) {
        // The contents would fit the arena list, with rows and a total of 8, so the command name
        // is what has to turn the reply away.
        VariantMap reply{{"cmd", Variant("country.people")},
                         {"params", Variant(VariantMap{{"total_page", Variant(8)}, {"user_list", rowsOf(rows(1, 2))}})}};
        EXPECT_FALSE(list->countryRankListCallBack(&reply));
        EXPECT_FALSE(list->userRankListCallBack(&reply));
        EXPECT_FALSE(list->heroRankListCallBack(&reply));
        EXPECT_FALSE(list->armyRankListCallBack(&reply));
        EXPECT_FALSE(list->competeRankListCallBack(&reply));
    }
    EXPECT_TRUE(list->btnLeft->isVisible());
    EXPECT_EQ(list->totalPages(), 3);
    EXPECT_EQ(shownRows(list).size(), 10u);
    EXPECT_EQ(made(shownRows(list)[0]), firstRow);
}

TEST_F(RankingsTest, TheTopListHidesThePagingAndGrowsIntoItsPlace) {
    // Opened by hand and not through openOn, which would wait for the reply: the place and size
    // before it are needed for comparison.
    eng::UserDefault::getInstance()->setIntegerForKey(RankTab::kTabKey, RankList::kArena);
    ranks = openRanks();
    RankList* list = listOf(ranks);
    ASSERT_NE(list, nullptr);
    const Vec2 at = list->listView1->getPosition();
    const eng::Size size = list->listView1->getContentSize();
    EXPECT_TRUE(list->btnLeft->isVisible()) << "the controls stay until the reply";
    settle("compete.top_list", 1);
    for (eng::Node* n : {static_cast<eng::Node*>(list->btnLeft), static_cast<eng::Node*>(list->btnRight),
                         static_cast<eng::Node*>(list->btnGo), static_cast<eng::Node*>(list->txtPage),
                         static_cast<eng::Node*>(list->pageBox)})
        EXPECT_FALSE(n->isVisible()) << n->getName();
    // Moving down by 100 while growing by 100 leaves y plus height as it was, so the list takes
    // the room at its lower end.
    EXPECT_EQ(list->listView1->getPosition(), Vec2(at.x, at.y - 100));
    EXPECT_EQ(list->listView1->getContentSize(), eng::Size(size.width, size.height + 100));
    EXPECT_EQ(shownRows(list).size(), 10u);

    // A second reply, given straight to the callback. Its command matches, so it is accepted and
    // empties the rows; growing again would put the list at at.y - 200.
    VariantMap none{{"cmd", Variant("compete.top_list")}, {"params", Variant(VariantMap{})}};
    EXPECT_TRUE(list->competeRankListCallBack(&none));
    EXPECT_TRUE(shownRows(list).empty()) << "without \"user_list\" there are no rows";
    EXPECT_EQ(list->listView1->getPosition(), Vec2(at.x, at.y - 100)) << "it grows once";
}

} // namespace
} // namespace player_test
