// The recast screen against the loopback game server: the price checks, what a recast clears, the
// page the refreshed grid comes back to, and the screen refreshing in place.
#include "WorkshopTestSupport.h"

using namespace workshop_test;

namespace {

class RecastTest : public WorkshopTest {
protected:
    void SetUp() override {
        WorkshopTest::SetUp();
        connect();
        setCopper(1000);
        // An empty message means success; the refusal test replaces this answer with its own.
        answer("equipment_product.re_create", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", ""); });
    }
    // Returns false at once if the tap hits nothing. The number n counts recast requests since the
    // start of the test, not since the last call, so loops pass the earlier count plus one.
    bool recast(EQRebuildLayer* screen, size_t n = 1) {
        return driver.tapWidget(screen->recastButton) && roundTrip("equipment_product.re_create", n);
    }
    // Counts the node itself and everything below it, so a duplicate nested at any depth is found.
    static size_t named(const eng::Node* n, const std::string& name) {
        size_t total = n->getName() == name;
        for (const eng::Node* c : n->getChildren()) total += named(c, name);
        return total;
    }
    // n strengthened pieces of one kind and quality, ids from 100, in the owned list's order.
    static void strengthened(int n) {
        // The level runs from 1 to 12 and starts over, so it is never 0 and every piece made here
        // is listed.
        for (int i = 0; i < n; ++i) piece(100 + i, 1, 20, 1 + i % 12);
    }
};

TEST_F(RecastTest, OnlyStrengthenedPiecesAreListed) {
    piece(1, 1, 20, 0);
    piece(2, 1, 20, 3);
    hidden(3);
    EQRebuildLayer* screen = open<EQRebuildLayer>();
    std::vector<int> tags;
    for (auto* b : buttons(screen->frame, 0)) tags.push_back(b->getTag());
    // Piece 1 has level 0 and is left out; piece 2, at level 3, is the only one with a button.
    EXPECT_EQ(tags, std::vector<int>{2});
    EXPECT_EQ(screen->priceLabel->getString(), "500");
    EXPECT_EQ(screen->copperLabel->getString(), "1000");
}

// The price is 500 and the limit is inclusive: 499 is refused, 500 passes and leaves 0. The case
// without a choice has plenty of copper, so its pop-up can only be about the choice.
TEST_F(RecastTest, ThePriceAndTheChoiceAreCheckedBeforeSending) {
    struct Case {
        const char* name;
        bool choose;
        int copper;
        const char* popup;
    };
    const Case cases[] = {
        {"nothing chosen", false, 1000, "public_pls_select_eq"},
        {"499 copper", true, 499, "copper_need_tip"},
        {"500 copper", true, 500, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache()->equipmentProductList.clear();
        piece(11, 1, 20, 2);
        setCopper(c.copper);
        EQRebuildLayer* screen = open<EQRebuildLayer>();
        if (c.choose) {
            ASSERT_TRUE(tapPiece(screen->frame, 11));
        }
        // The log runs on through the cases, so both branches compare with the count before the
        // tap.
        const size_t before = requests("equipment_product.re_create").size();
        ASSERT_TRUE(driver.tapWidget(screen->recastButton));
        if (c.popup) {
            driver.frame();
            EXPECT_EQ(popupText(), textOf(c.popup));
            EXPECT_EQ(requests("equipment_product.re_create").size(), before);
        } else {
            ASSERT_TRUE(roundTrip("equipment_product.re_create", before + 1));
            EXPECT_EQ(requests("equipment_product.re_create").back()->getInt("ep_id"), 11);
            EXPECT_EQ(copper(), 0);
            EXPECT_EQ(screen->copperLabel->getString(), "0");
        }
        closePopup();
        // Every case opens its own screen, so the old one is removed before the next comes up.
        screen->removeFromParent();
    }
}

TEST_F(RecastTest, ARecastClearsOnlyTheStrengthenLevelAndTheSecondValues) {
    EquipmentProductPtr p = piece(21, 2, 30, 7, 1);
    // The first values all differ, from 9 down to 2, so a recast that swapped or cleared one of
    // them would be noticed.
    p->kungfu = 9;
    p->intell = 8;
    p->leadership = 7;
    p->tough = 6;
    p->infantry_trend = 5;
    p->horse_trend = 4;
    p->engineer_trend = 3;
    p->politic_trend = 2;
    p->kungfu2 = p->intell2 = p->leadership2 = p->tough2 = 1;
    p->infantry_trend2 = p->horse_trend2 = p->engineer_trend2 = p->politic_trend2 = 1;
    // A copy, not another pointer: the recast changes the very object p points to.
    const EquipmentProduct before = *p;
    EQRebuildLayer* screen = open<EQRebuildLayer>();
    ASSERT_TRUE(tapPiece(screen->frame, 21));
    ASSERT_TRUE(recast(screen));
    EXPECT_EQ(popupText(), textOf("rebuild_ep_succ"));
    EXPECT_EQ(p->strengthen_level, 0);
    // An array initialised with empty braces holds zeros, so all eight second values must be gone.
    EXPECT_EQ((std::array<int, 8>{p->kungfu2, p->intell2, p->leadership2, p->tough2, p->infantry_trend2,
                                  p->horse_trend2, p->engineer_trend2, p->politic_trend2}),
              (std::array<int, 8>{}));
    EXPECT_EQ((std::array<int, 11>{p->id, p->equipment_id, p->quality, p->kungfu, p->intell, p->leadership, p->tough,
                                   p->infantry_trend, p->horse_trend, p->engineer_trend, p->politic_trend}),
              (std::array<int, 11>{before.id, before.equipment_id, before.quality, before.kungfu, before.intell,
                                   before.leadership, before.tough, before.infantry_trend, before.horse_trend,
                                   before.engineer_trend, before.politic_trend}));
    EXPECT_EQ(p->bind_state, 1);
    EXPECT_EQ(copper(), 500);
    for (auto* l : screen->frame.secondLabels) EXPECT_EQ(l->getString(), "");
    // The piece is no longer strengthened, so the grid no longer lists it; nothing is chosen.
    EXPECT_EQ(screen->frame.pageView->getPageCount(), 0);
    // The selection is dropped with the piece, so the second tap below asks for a choice although
    // 500 copper would still pay for it.
    EXPECT_EQ(screen->selectedId, 0);
    closePopup();
    ASSERT_TRUE(driver.tapWidget(screen->recastButton));
    driver.frame();
    EXPECT_EQ(popupText(), textOf("public_pls_select_eq"));
}

// A page holds eight pieces. Nine become eight, page index 1 no longer exists and the grid shows
// 0. From 17 to 16 two pages remain and index 1 stays; from 24 to 23 there are still three and
// index 2 stays.
TEST_F(RecastTest, TheRefreshedGridComesBackToThePageThatWasShown) {
    struct Case {
        const char* name;
        int pieces;
        int page;    // shown when recasting
        int pick;    // place in the list of the piece recast
        int after;   // page shown after the rebuild
        int pages;
    };
    const Case cases[] = {
        {"the ninth of nine", 9, 1, 8, 0, 1},
        {"page 2 of 3", 17, 1, 9, 1, 2},
        {"the last page of 3 keeps its place", 24, 2, 19, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache()->equipmentProductList.clear();
        strengthened(c.pieces);
        // Exactly one recast's price, set again for each case because the last one spent it.
        setCopper(500);
        EQRebuildLayer* screen = open<EQRebuildLayer>();
        for (int i = 0; i < c.page; ++i) {
            ASSERT_TRUE(driver.turnPage(screen->frame.pageView, 1));
            driver.advance(0.5);
        }
        ASSERT_EQ(screen->frame.pageView->getCurPageIndex(), c.page);
        // The screen has to follow page turns, as this index is what the rebuilt grid returns to.
        EXPECT_EQ(screen->pageIndex, c.page);
        // The place refers to the filtered list that the grid shows. Place 8 is the first on page
        // index 1 and place 19 lies on index 2, so each piece is on the page turned to.
        const int id = cache()->getStrengthEquipmentProducts()[static_cast<size_t>(c.pick)]->id;
        ASSERT_TRUE(tapPiece(screen->frame, id));
        const size_t before = requests("equipment_product.re_create").size();
        ASSERT_TRUE(recast(screen, before + 1));
        driver.frame();
        // The rebuilt page view needs time to settle before its page index is read.
        driver.advance(0.5);
        EXPECT_EQ(screen->frame.pageView->getPageCount(), c.pages);
        EXPECT_EQ(screen->frame.pageView->getCurPageIndex(), c.after);
        EXPECT_EQ(screen->frame.cellOf(id), nullptr);
        closePopup();
        screen->removeFromParent();
    }
}

TEST_F(RecastTest, TheScreenRefreshesInPlace) {
    strengthened(3);
    EQRebuildLayer* screen = open<EQRebuildLayer>();
    ASSERT_TRUE(tapPiece(screen->frame, 100));
    // Counted after the tap, so anything the selection adds is in both numbers and only the
    // refresh can make a difference.
    const size_t children = screen->getChildren().size();
    const size_t frameChildren = screen->frame.imageBg->getChildren().size();
    ASSERT_TRUE(recast(screen));
    driver.frame();
    // No second layout, mask, help or close button, nor page view over the first ones.
    EXPECT_EQ(screen->getChildren().size(), children);
    EXPECT_EQ(screen->frame.imageBg->getChildren().size(), frameChildren);
    for (const char* name : {"imageBg", "pageView", "pagetView1"}) EXPECT_EQ(named(screen, name), 1u) << name;
    // Three pieces were listed and the recast one has dropped to level 0, which shows that the
    // grid was really refreshed.
    EXPECT_EQ(buttons(screen->frame, 0).size(), 2u);
    EXPECT_EQ(screen->copperLabel->getString(), "500");
}

// With a message in the reply the piece keeps its level and second values, no copper is taken, and
// the choice and its "+4" label stay, so the player can try again without choosing anew.
TEST_F(RecastTest, ARefusalChangesNothing) {
    EquipmentProductPtr p = piece(31, 1, 20, 5);
    p->kungfu2 = 4;
    answer("equipment_product.re_create", [](sfs::SFSObjectPtr& q) { q->putUtfString("message", "铜币不足"); });
    EQRebuildLayer* screen = open<EQRebuildLayer>();
    ASSERT_TRUE(tapPiece(screen->frame, 31));
    ASSERT_TRUE(recast(screen));
    EXPECT_EQ(popupText(), "铜币不足");
    EXPECT_EQ(p->strengthen_level, 5);
    EXPECT_EQ(p->kungfu2, 4);
    EXPECT_EQ(copper(), 1000);
    EXPECT_EQ(screen->selectedId, 31);
    EXPECT_EQ(screen->frame.secondLabels[0]->getString(), "+4");
}

}  // namespace
