// The hero information window against the loopback game server: its three modes, the error
// replies, what it frees, the hero switch on each tab, its guide overlays, and a hero leaving the
// player (captured, fired) while pages and pop-ups are open.
#include "HeroTestSupport.h"
#include "tests/support/common/GuideHole.h"

using namespace hero_test;

namespace {

// Opens the hero window through the fixture's open() with a hero id, an opponent id and a first
// tab, and checks which page, picker and requests result. A cached hero opens with no reply
// awaited, while an uncached hero or an opponent id sends a request whose reply fills the window.
// Replies are registered with answer() before the window opens, and roundTrip() must finish before
// fetched heroes are read. Windows that close themselves are held in a RefPtr, so their fields can
// still be read once they have left the stage. The looping tests take each window down before
// opening the next.
class HeroWindowTest : public HeroTest {
protected:
    // Tab numbers start at 1 here, while the tabButtons array used by the guide test starts at 0,
    // so tab 3 is tabButtons[2].
    static bool tabShown(HeroInfoTab* w, int tab) { return w->tabButton(tab)->isVisible(); }
};

TEST_F(HeroWindowTest, OwnHeroPicksAmongAllHeroesOnEveryTab) {
    addHero(1);
    addHero(2);
    addHero(3);
    struct Case {
        int hero, firstTab;
        const char* pageType;
    } cases[] = {{2, 1, "HeroInfo1"}, {3, 3, "HeroInfo3"}, {1, 2, "HeroInfo2"}, {1, 4, "HeroInfo4"}};
    // Hero and tab change together, so a window that ignored either argument and fell back to a
    // default would fail at least one case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageType);
        HeroInfoTab* w = open(c.hero, 0, c.firstTab);
        ASSERT_NE(w->picker(), nullptr);
        // The picker keeps the order of the cache whichever hero is opened; the opened hero shows
        // only in selectedHeroId.
        EXPECT_EQ(w->picker()->heroes, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(w->picker()->selectedHeroId, c.hero);
        EXPECT_EQ(w->picker()->getLocalZOrder(), 1000);
        for (int t = 1; t <= 4; ++t) EXPECT_TRUE(tabShown(w, t));
        ASSERT_NE(w->currentPage(), nullptr);
        EXPECT_EQ(w->currentPage()->getTypeName(), c.pageType);
        EXPECT_EQ(w->currentPage()->getParent(), w->pagePanel);
        // The page hangs in pagePanel, so of() has to find the window from further up than the
        // page's direct parent.
        EXPECT_EQ(HeroInfoTab::of(w->currentPage()), w);
        EXPECT_TRUE(w->tabButton(c.firstTab)->isSelected());
        EXPECT_EQ(w->getCurrTab(), c.firstTab);
        w->removeFromParent();
    }
}

TEST_F(HeroWindowTest, ForeignAndOpponentHeroesAreFetchedAndShownInViewMode) {
    connect();
    addHero(1);
    answer("user_swordman.base_info", [](sfs::SFSObjectPtr& p) { p->putUtfString("heroStr", record(900)); });
    answer("compete.opp_details", [](sfs::SFSObjectPtr& p) {
        sfs::SFSArrayPtr list = sfs::SFSArray::newInstance();
        // The order of the rows matters: it becomes the order of the picker, and the first row is
        // shown when no hero is asked for.
        for (int id : {801, 802}) {
            auto row = sfs::SFSObject::newInstance();
            row->putUtfString("heroStr", record(id));
            list->addSFSObject(row);
        }
        p->putSFSArray("cs_array", list);
    });
    // Without an opponent the hero id is sent and the picker holds that one hero. With an opponent
    // the opponent's id is sent, and the hero id only chooses among the rows of the reply: 0 shows
    // the first, 801, and 802 shows the second.
    struct Case {
        int hero, opponent, firstTab;
        const char* cmd;
        int idSent;
        std::vector<int> picker;
        int shown;
    } cases[] = {
        {900, 0, 3, "user_swordman.base_info", 900, {900}, 900},
        {0, 55, 1, "compete.opp_details", 55, {801, 802}, 801},
        {802, 56, 1, "compete.opp_details", 56, {801, 802}, 802},
    };
    size_t sent[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idSent);
        HeroInfoTab* w = open(c.hero, c.opponent, c.firstTab);
        // The first case asks for tab 3 and still gets tab 1, because view mode offers only that
        // page. This is checked before the reply arrives, so the tabs do not depend on it.
        EXPECT_EQ(w->getCurrTab(), 1);
        EXPECT_TRUE(tabShown(w, 1));
        for (int t = 2; t <= 4; ++t) EXPECT_FALSE(tabShown(w, t));
        // Requests pile up over the cases, so each command has its own count. The third case is
        // the second opponent request: n is 2, and its id is read at index 1.
        const size_t n = ++sent[c.opponent ? 1 : 0];
        ASSERT_TRUE(roundTrip(c.cmd, n));
        EXPECT_EQ(requestInt(c.cmd, "id", n - 1), c.idSent);
        ASSERT_NE(w->picker(), nullptr);
        EXPECT_EQ(w->picker()->heroes, c.picker);
        // A button need not have a status icon; one that is there must be hidden for heroes that
        // are not the player's.
        for (eng::ui::Button* b : w->picker()->heroButtons)
            if (eng::Node* icon = b->getChildByTag(HeroListView::kStatusIconTag)) {
                EXPECT_FALSE(icon->isVisible());
            }
        auto* attributes = page<HeroInfo1>(w);
        ASSERT_NE(attributes, nullptr);
        EXPECT_TRUE(attributes->viewMode);
        EXPECT_EQ(attributes->heroId, c.shown);
        ASSERT_TRUE(w->viewedHero);
        EXPECT_EQ(w->viewedHero->id, c.shown);
        EXPECT_FALSE(cache()->getHeroById(c.shown));  // nothing fetched enters the cache
        // The page class is the same one that own heroes get, so view mode has to hide the
        // controls that would change the hero.
        EXPECT_FALSE(attributes->fireButton->isVisible());
        EXPECT_FALSE(attributes->addButtons[0]->isVisible());
        EXPECT_FALSE(attributes->bindButton->isVisible());
        w->removeFromParent();
    }
}

TEST_F(HeroWindowTest, ErrorRepliesCloseTheWindowAndAddNothing) {
    connect();
    // Both commands get a reply with a message and neither heroStr nor cs_array, and the window
    // must treat that as an error.
    for (const char* cmd : {"user_swordman.base_info", "compete.opp_details"})
        answer(cmd, [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no such hero"); });
    struct Case {
        int hero, opponent;
        const char* cmd;
    } cases[] = {{900, 0, "user_swordman.base_info"}, {0, 77, "compete.opp_details"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        HeroInfoTab* w = open(c.hero, c.opponent);
        // The window removes itself on an error, so this reference keeps it readable for the
        // checks below.
        eng::RefPtr<HeroInfoTab> keep(w);
        ASSERT_TRUE(roundTrip(c.cmd));
        EXPECT_EQ(popupText(), "no such hero");
        driver.advance(0.5);
        EXPECT_FALSE(onStage(w));
        EXPECT_TRUE(w->opponentHeroes.empty());
        EXPECT_FALSE(w->viewedHero);
        EXPECT_TRUE(cache()->heroList.empty());
        // Both cases expect the same text, so a pop-up left open by the first could satisfy the
        // check of the second.
        closePopup();
    }
}

TEST_F(HeroWindowTest, ClosingAnOpponentWindowFreesEveryFetchedHeroOnce) {
    connect();
    answer("compete.opp_details", [](sfs::SFSObjectPtr& p) {
        sfs::SFSArrayPtr list = sfs::SFSArray::newInstance();
        for (int id : {801, 802, 803}) {
            auto row = sfs::SFSObject::newInstance();
            row->putUtfString("heroStr", record(id));
            list->addSFSObject(row);
        }
        // A row without a record is skipped.
        list->addSFSObject(sfs::SFSObject::newInstance());
        p->putSFSArray("cs_array", list);
    });
    HeroInfoTab* w = open(802, 9);
    ASSERT_TRUE(roundTrip("compete.opp_details"));
    ASSERT_EQ(w->opponentHeroes.size(), 3u);
    // Weak pointers watch the heroes without owning them, so they expire exactly when the last
    // real owner lets go.
    std::vector<std::weak_ptr<Hero>> fetched(w->opponentHeroes.begin(), w->opponentHeroes.end());
    // 802 is the second row, so the hero is found by its id and is not simply the first one.
    EXPECT_EQ(w->viewedHero->id, 802);
    // No RefPtr holds the window in this test: a window kept alive could keep its heroes alive
    // too, and the expiry check would then say nothing about closing.
    driver.tapWidget(w->closeButton);
    driver.advance(1.0);
    for (const auto& h : fetched) EXPECT_TRUE(h.expired());
}

TEST_F(HeroWindowTest, HeroSwitchRebuildsPagesOneAndTwoAndHandsTheHeroToThreeAndFour) {
    addHero(1);
    addHero(2);
    ownPieces(3);
    for (int tab = 1; tab <= 4; ++tab) {
        SCOPED_TRACE(tab);
        HeroInfoTab* w = open(1, 0, tab);
        eng::Node* before = w->currentPage();
        // Holding the old page stops a new one from being allocated at the same address, which
        // would make a rebuilt page look like a kept one.
        eng::RefPtr<eng::Node> keep(before);
        // Buttons follow the order of the picker, so index 1 is hero 2.
        ASSERT_TRUE(driver.tapWidget(w->picker()->heroButtons[1]));
        EXPECT_EQ(w->heroId, 2);
        eng::Node* after = w->currentPage();
        // A rebuilt page must replace the old one, not be laid over it.
        EXPECT_EQ(w->pagePanel->getChildrenCount(), 1u);
        // Tabs 1 and 2 get a new page object, while tabs 3 and 4 keep theirs and only receive the
        // new hero id.
        if (tab <= 2) {
            EXPECT_NE(after, before);
        } else {
            EXPECT_EQ(after, before);
        }
        // Just one of the four casts succeeds for a given tab, so each pass checks the hero id on
        // the page type that is showing.
        if (auto* p1 = dynamic_cast<HeroInfo1*>(after)) {
            EXPECT_EQ(p1->heroId, 2);
        }
        if (auto* p2 = dynamic_cast<HeroInfo2*>(after)) {
            EXPECT_EQ(p2->heroId, 2);
        }
        if (auto* p3 = dynamic_cast<HeroInfo3*>(after)) {
            EXPECT_EQ(p3->heroId, 2);
            EXPECT_EQ(p3->grid.pageView->getPage(0)->getChildrenCount(), 6u);  // boxes kept
        }
        if (auto* p4 = dynamic_cast<HeroInfo4*>(after)) {
            EXPECT_EQ(p4->heroId, 2);
        }
        w->removeFromParent();
    }
}

TEST_F(HeroWindowTest, GuideOverlaysAndTheirCallbacks) {
    HeroPtr first = addHero(1);
    // Steps 2 and 3 are also the numbers of the tabs the hole lies on, while 5001 marks the help
    // button. The hole test further down relies on this when it takes tabButtons[step - 1].
    struct Case {
        const char* code;
        bool wearsWeapon;
        int step;  // 0: no overlay
        Vec2 hole;
        const char* textKey;
        const char* pageAfterTap;
    } cases[] = {
        {"ZBJD", false, 3, Vec2(375, 735), "guide_to_zbjd6", "HeroInfo3"},
        {"ZBJD", true, 0, Vec2(), "", ""},
        {"CKBZ", false, 5001, Vec2(570, 940), "guide_to_ckbz1", "HeroInfo1"},
        {"BDWT", false, 2, Vec2(265, 735), "guide_to_bdwt1", "HeroInfo2"},
        {"", false, 0, Vec2(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.wearsWeapon ? " wearing" : ""));
        // The code and the weapon must be set before open(), because the window chooses its
        // overlay while opening. ZBJD shows how they combine: step 3 appears for a hero without a
        // weapon, and nothing appears once one is worn.
        UserInfo::getInstance()->fresh_code = c.code;
        first->weapon = c.wearsWeapon ? makePiece(70) : nullptr;
        HeroInfoTab* w = open(1);
        ClippingGuide* g = guide(w, HeroInfoTab::kGuideTag);
        if (!c.step) {
            EXPECT_EQ(g, nullptr);
            w->removeFromParent();
            continue;
        }
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->step, c.step);
        EXPECT_EQ(g->guidePoint, c.hole);
        EXPECT_EQ(g->getLocalZOrder(), 500);
        // The hole lies on what it names: the help button, or the tab it opens.
        EXPECT_TRUE(testsupport::holeOn(g, c.step == 5001 ? w->helpButton : w->tabButtons[c.step - 1]));
        // The tap runs the callback of the step: steps 2 and 3 switch to their tab, while 5001
        // leaves the first page in place.
        tapHole(g);
        EXPECT_EQ(guide(w, HeroInfoTab::kGuideTag), nullptr);
        ASSERT_NE(w->currentPage(), nullptr);
        EXPECT_EQ(w->currentPage()->getTypeName(), c.pageAfterTap);
        w->removeFromParent();
    }
    UserInfo::getInstance()->fresh_code = "";
    HeroInfoTab* w = open(1);
    eng::RefPtr<HeroInfoTab> keep(w);
    // This overlay goes under the same tag as the opening guides, so the same lookup finds it, but
    // a tap on its hole closes the window instead of changing the page.
    w->guideToClose();
    ClippingGuide* g = guide(w, HeroInfoTab::kGuideTag);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, 502);
    EXPECT_EQ(g->guidePoint, Vec2(580, 145));
    EXPECT_TRUE(testsupport::holeOn(g, w->closeButton));
    tapHole(g);
    driver.advance(0.5);
    EXPECT_FALSE(onStage(w));
}

// The close step 502 refreshes the guide of the inner city the window lies over, else the world map's.
TEST_F(HeroWindowTest, TheCloseStepRefreshesTheInnerCityElseTheWorldMap) {
    addHero(1);
    for (const GuideRefreshCase& c : kGuideRefreshCases) {
        SCOPED_TRACE(c.what);
        HeroInfoTab* w = open(1);
        eng::RefPtr<HeroInfoTab> keep(w);
        const MainLayers layers = addMainLayers(c.city, c.map);
        // The counts are taken before the tap, so that expectRefreshed can compare against them
        // and see which layer the close step refreshed.
        const int city = layers.cityRefreshes(), map = layers.mapRefreshes();
        w->guideToClose();
        ClippingGuide* g = guide(w, HeroInfoTab::kGuideTag);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->step, 502);
        tapHole(g);
        driver.advance(0.5);
        EXPECT_FALSE(onStage(w));
        expectRefreshed(c, layers, city, map);
        // Layers left behind would still be there in the next case and could take the refresh
        // meant for another layer.
        removeMainLayers(layers);
    }
}

// A hero leaving the player while the window, its page and a pop-up show it.
TEST_F(HeroWindowTest, CapturedOrFiredHeroLeavesNothingDangling) {
    connect();
    HeroPtr h1 = addHero(1);
    addHero(2);
    h1->weapon = makePiece(70);
    HeroInfoTab* shown = open(1);          // from the hero list (child 107)
    // Child 9 of the page's content opens the HeroEpInfo pop-up, so the window, its page and the
    // pop-up all show hero 1 when the notice comes.
    ASSERT_TRUE(driver.tapWidget(dynamic_cast<eng::ui::Widget*>(page<HeroInfo1>(shown)->content->getChildByTag(9))));
    ASSERT_NE(popupOn<HeroEpInfo>(shown), nullptr);
    HeroInfoTab* other = HeroInfoTab::create(1, 0, 3);  // opened elsewhere on the scene
    scene()->addChild(other, 1000);
    // This window shows hero 2 and must survive, which proves that the notice closes windows by
    // hero and not all of them.
    HeroInfoTab* otherHero = HeroInfoTab::create(2, 0, 1);
    scene()->addChild(otherHero, 1000);
    driver.frame();
    eng::RefPtr<HeroInfoTab> k1(shown), k2(other), k3(otherHero);
    // The test gives up its own reference here. The windows stay alive through k1 and k2, so the
    // hero can expire only if closing makes them drop it, not just because they are destroyed.
    std::weak_ptr<Hero> gone = h1;
    h1.reset();

    sfs::SFSObjectPtr notice = sfs::SFSObject::newInstance();
    notice->putUtfString("info", "hero_info");
    notice->putUtfString("item", "captured");
    notice->putInt("hero_id", 1);
    push("system.info", notice);
    driver.advance(0.5);
    EXPECT_FALSE(onStage(shown));
    EXPECT_FALSE(onStage(other));
    EXPECT_TRUE(onStage(otherHero));
    EXPECT_TRUE(gone.expired());

    // Fired elsewhere: the next lookup finds nothing and closes the window; a picker tap on the
    // gone hero builds no page.
    otherHero->removeFromParent();
    // Hero 2 is the only hero left after the capture, so it is the one behind button 0 further
    // down.
    HeroInfoTab* w = open(2, 0, 1);
    eng::RefPtr<HeroInfoTab> keep(w);
    // The hero leaves the cache while the window stays open; the picker was built earlier and
    // still has his button.
    cache()->fireHero(2);
    eng::Node* before = w->currentPage();
    eng::RefPtr<eng::Node> keepPage(before);  // a rebuilt page cannot take the old one's address
    w->headBtnEndTouchEvent(w->picker()->heroButtons[0], eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(w->currentPage(), before);
    // The add button needs the hero, finds him gone and closes the window before a request is
    // sent, hence the empty request list at the end.
    ASSERT_TRUE(driver.tapWidget(page<HeroInfo1>(w)->addButtons[0]));
    driver.advance(0.5);
    EXPECT_FALSE(onStage(w));
    EXPECT_TRUE(requests("user_swordman.add_point").empty());
}

}  // namespace
