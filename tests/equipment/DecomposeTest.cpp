// The decomposition window against the loopback game server: which pieces it lists and in which
// order, ticking and un-ticking, select all, page turns, the two questions, and the reply that adds
// the metal and takes the pieces away.
#include "WorkshopTestSupport.h"

#include "core/SafeFormat.h"
#include "equipment/ResoveEquip.h"
#include "equipment/ResoveTab.h"

using namespace workshop_test;

namespace {

// Puts pieces into the cache, opens the decomposition window on them, taps cells and buttons
// through the driver, then compares the page, the cache and the sent requests with what was
// expected. The cache is filled before openPage() runs, and openPage() also leaves the window in a
// member so that a looping test can remove it before the next round. Tests that expect a request
// call connect() and register an answer first. After that the path is touch() on cells, a tap on
// the resolve button, confirm() on the question, and roundTrip() for the reply.
class DecomposeTest : public WorkshopTest {
protected:
    void SetUp() override {
        WorkshopTest::SetUp();
        picture("new/public/tick.png", 30, 30);
        picture("new/city_in/resove_equip.png", 200, 50);
    }
    // Returns null when the content layer is empty or its first child is some other page, so an
    // ASSERT_NE on the result also proves which page the window opened on.
    ResoveEquip* openPage() {
        window = open<ResoveTab>();
        const auto& children = window->contentLayer->getChildren();
        return children.empty() ? nullptr : dynamic_cast<ResoveEquip*>(children.front());
    }
    // Keeps the order of the page's own list, so comparing the result checks the sorting as well
    // as the membership.
    static std::vector<int> shownIds(const ResoveEquip* page) {
        std::vector<int> ids;
        for (const auto& p : page->shown) ids.push_back(p->id);
        return ids;
    }
    // The tick is a tagged child of the cell, so its presence is the state being read. A null cell
    // counts as not ticked.
    static bool ticked(eng::ui::Button* cell) { return cell && cell->getChildByTag(ResoveEquip::kTickTag); }
    // Walks all pages of the grid, not just the current one, so a tick left behind on a page that
    // was turned away from is counted too.
    static int tickCount(const ResoveEquip* page) {
        int n = 0;
        for (int p = 0; p < page->grid.pageView->getPageCount(); ++p)
            for (eng::ui::Button* c : cells(page->grid, p)) n += ticked(c) ? 1 : 0;
        return n;
    }
    bool touch(ResoveEquip* page, int pieceId) { return driver.tapWidget(page->cellOf(pieceId)); }
    // Runs one frame before looking for the box. Without a box it returns false and taps nothing.
    bool confirm() {
        driver.frame();
        return warnBox() && driver.tapWidget(warnBox()->confirmButton);
    }

    ResoveTab* window = nullptr;
};

// Pieces 5 and 6 drop out as bound, even though 6 has quality 40, while bind state -1 does not
// exclude 7. Of the two unidentified pieces just the one with quality 40 is listed. The quality 40
// pieces 2 and 4 lead in cache order, then 1 and 7 follow.
TEST_F(DecomposeTest, ListsQuality40FirstAndNeverABoundPiece) {
    piece(1, 1, 20);
    piece(2, 1, 40);
    hidden(3);
    EquipmentProductPtr unidentifiedGold = hidden(4);
    unidentifiedGold->quality = 40;
    piece(5, 2, 30, 0, 1);    // bound
    piece(6, 2, 40, 0, 1);    // bound, quality 40
    piece(7, 3, 10, 0, -1);   // cannot be bound
    ResoveEquip* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shownIds(page), (std::vector<int>{2, 4, 1, 7}));
    // The label counts the 4 listed pieces, not the 7 in the cache.
    EXPECT_EQ(page->grid.countLabel->getString(), "4/100");
    EXPECT_EQ(pageLabel(page->grid), "1/1");
    // A cell's tag is 200 plus the piece's id, so piece 4 has tag 204. Reading the tags in cell
    // order shows that the cells follow the same order as the list.
    std::vector<int> tags;
    for (eng::ui::Button* c : cells(page->grid, 0)) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{202, 204, 201, 207}));
    EXPECT_EQ(window->tabButton1->getTitleText(), textOf("resove_batch_equip"));
    EXPECT_FALSE(window->tabButton2->isVisible());
    EXPECT_EQ(page->selectAllButton->getTitleText(), textOf("select_all"));
}

// The single piece is bound, so nothing can be listed. Select all must cope with having no page,
// and the resolve button must answer with a message instead of the question.
TEST_F(DecomposeTest, AnEmptyGrid) {
    piece(1, 1, 20, 0, 1);
    ResoveEquip* page = openPage();
    EXPECT_EQ(page->grid.pageView->getPageCount(), 0u);
    EXPECT_EQ(page->grid.countLabel->getString(), "0/100");
    EXPECT_EQ(pageLabel(page->grid), "0/0");
    ASSERT_TRUE(driver.tapWidget(page->selectAllButton));
    EXPECT_EQ(page->selectionCount, 0);
    ASSERT_TRUE(driver.tapWidget(page->resolveButton));
    EXPECT_EQ(popupText(), textOf("public_pls_select_eq"));
    EXPECT_EQ(warnBox(), nullptr);
}

TEST_F(DecomposeTest, UntickingTheSecondSendsTheFirstAndThirdInOrder) {
    connect();
    // A reply that carries "message" is a refusal: the page shows that text and must keep its
    // state.
    answer("equipment_product.decompose_batch", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "稍后"); });
    for (int id : {11, 12, 13, 14}) piece(id, 1, 20);
    ResoveEquip* page = openPage();
    // Touches toggle: 13, 11 and 14 give three ticks, and the second touch on 11 takes its tick
    // away, which leaves "13,14".
    for (int id : {13, 11, 14}) ASSERT_TRUE(touch(page, id));
    EXPECT_EQ(page->selectionCount, 3);
    ASSERT_TRUE(touch(page, 11));
    EXPECT_FALSE(ticked(page->cellOf(11)));
    EXPECT_TRUE(ticked(page->cellOf(13)));
    EXPECT_EQ(page->selectedIdsText(), "13,14");
    // The tick sits 25 in from the cell's right edge, so the expected x is worked out from the
    // cell's width.
    eng::Node* tick = page->cellOf(14)->getChildByTag(ResoveEquip::kTickTag);
    EXPECT_FLOAT_EQ(tick->getGlobalZOrder(), 2000.f);
    EXPECT_EQ(tick->getPosition(), eng::Vec2(page->cellOf(14)->getContentSize().width - 25, 45));
    // The detail area shows the last piece touched, ticked or not.
    ASSERT_FALSE(page->detailArea->getChildren().empty());
    EXPECT_EQ(text(page->detailArea->getChildren().front()),
              PackageEquip::detailLines(*cache()->getEquipmentPById(11))[0]);

    ASSERT_TRUE(driver.tapWidget(page->resolveButton));
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(roundTrip("equipment_product.decompose_batch"));
    EXPECT_EQ(requests("equipment_product.decompose_batch")[0]->getUtfString("ep_ids"), "13,14");
    // A refusal changes nothing.
    EXPECT_EQ(popupText(), "稍后");
    EXPECT_EQ(page->selectionCount, 2);
    EXPECT_NE(cache()->getEquipmentPById(13), nullptr);
    EXPECT_EQ(shownIds(page).size(), 4u);
}

// The detail's first line names the kind of the piece touched last, ticked or unticked: a mount
// touched before a weapon leaves the weapon's kind.
TEST_F(DecomposeTest, TheDetailNamesTheKindOfThePieceTouchedLast) {
    piece(21, 1, 20);  // weapon, level demand 10
    piece(22, 2, 20);  // armour, 20
    piece(23, 3, 20);  // book, 30
    piece(24, 7, 20);  // mount, 40
    ResoveEquip* page = openPage();
    ASSERT_NE(page, nullptr);
    struct Case {
        int touched;
        const char* line;
    };
    // The touches add up on one page. Piece 24 is touched first and last, so its tick goes on and
    // off again, and the selection ends as 21, 22 and 23. The level demands 10, 20, 30 and 40
    // belong to kinds 1, 2, 3 and 7.
    const Case cases[] = {{24, "等级需求：40  类型：坐骑"}, {21, "等级需求：10  类型：武器"},
                          {22, "等级需求：20  类型：防具"}, {23, "等级需求：30  类型：兵书"},
                          {24, "等级需求：40  类型：坐骑"}};  // the mount again: its tick goes, its kind shows
    for (const Case& c : cases) {
        ASSERT_TRUE(touch(page, c.touched)) << c.touched;
        eng::Node* first = page->detailArea->getChildByName("detailLine1");
        ASSERT_NE(first, nullptr) << c.touched;
        EXPECT_EQ(text(first), c.line) << c.touched;
    }
    EXPECT_FALSE(ticked(page->cellOf(24)));
    EXPECT_EQ(page->selectedIdsText(), "21,22,23");
}

// One quality 40 piece among the ticked ones is enough to change the question: {2, 1} holds piece
// 1 with quality 40, while {2, 3} has qualities 20 and 30. Both texts are filled with the count 2.
TEST_F(DecomposeTest, TheQuestionNamesGoldWhenAQuality40PieceIsTicked) {
    struct Case {
        const char* name;
        std::vector<int> tick;
        const char* key;
    };
    const Case cases[] = {
        {"plain", {2, 3}, "sure_resove_equips"},
        {"with quality 40", {2, 1}, "sure_resove_equips_gold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds reuse ids 1 to 3, so the pieces of the round before have to go first.
        cache()->equipmentProductList.clear();
        piece(1, 1, 40);
        piece(2, 1, 20);
        piece(3, 1, 30);
        ResoveEquip* page = openPage();
        for (int id : c.tick) ASSERT_TRUE(touch(page, id));
        ASSERT_TRUE(driver.tapWidget(page->resolveButton));
        driver.frame();
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_formatString(textOf(c.key), {static_cast<int>(c.tick.size())}));
        // The box is cancelled and a frame passes before the window goes, so the next round's
        // warnBox() finds its own box and not this one.
        driver.tapWidget(warnBox()->cancelButton);
        driver.frame();
        window->removeFromParent();
    }
}

// With 12 cells to a page, pieces 100 to 111 fill the first page and 112 to 116 the second. A
// selection belongs to the page it was made on, so a turn in either direction clears it.
TEST_F(DecomposeTest, SelectAllOnALastPageAndAPageTurn) {
    for (int i = 0; i < 17; ++i) piece(100 + i, 1, 20);
    ResoveEquip* page = openPage();
    ASSERT_EQ(page->grid.pageView->getPageCount(), 2u);
    ASSERT_TRUE(touch(page, 100));
    ASSERT_TRUE(turnTo(page->grid, 1));
    EXPECT_EQ(page->selectionCount, 0);
    EXPECT_FALSE(ticked(page->cellOf(100)));
    EXPECT_EQ(pageLabel(page->grid), "2/2");

    // Piece 113 is ticked beforehand to show that select all neither unticks it nor counts it
    // twice. The ids come out in page order, not with 113 in front.
    ASSERT_TRUE(touch(page, 113));
    ASSERT_TRUE(driver.tapWidget(page->selectAllButton));
    EXPECT_EQ(page->selectionCount, 5);
    EXPECT_EQ(page->selectedIdsText(), "112,113,114,115,116");
    EXPECT_EQ(tickCount(page), 5);

    ASSERT_TRUE(turnTo(page->grid, -1));
    EXPECT_EQ(page->selectionCount, 0);
    EXPECT_EQ(tickCount(page), 0);
}

TEST_F(DecomposeTest, TheReplyAddsTheMetalAndReturnsToThePageBefore) {
    struct Case {
        const char* name;
        int stonesBefore;  // 0: no stack
    };
    const Case cases[] = {{"a stack grows", 7}, {"the stack is created", 0}};
    // The metal is property 410. A stack of 7 grows to 7 + 23 = 30; with no stack, one is created
    // holding 23.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect();
        answer("equipment_product.decompose_batch", [](sfs::SFSObjectPtr& p) { p->putInt("metal_sum", 23); });
        cache()->equipmentProductList.clear();
        cache()->userPropertyList.clear();
        if (c.stonesBefore) stack(410, c.stonesBefore);
        // Of the 14 pieces, 212 and 213 stand alone on the second page. Once they are gone that
        // page no longer exists, so the grid has to fall back to page index 0 with 12 pieces.
        for (int i = 0; i < 14; ++i) piece(200 + i, 1, 20);
        ResoveEquip* page = openPage();
        ASSERT_TRUE(turnTo(page->grid, 1));
        ASSERT_TRUE(driver.tapWidget(page->selectAllButton));
        ASSERT_EQ(page->selectionCount, 2);
        ASSERT_TRUE(driver.tapWidget(page->resolveButton));
        ASSERT_TRUE(confirm());
        ASSERT_TRUE(roundTrip("equipment_product.decompose_batch"));
        EXPECT_EQ(requests("equipment_product.decompose_batch")[0]->getUtfString("ep_ids"), "212,213");
        UserProPtr stones = cache()->getUserPropertyByProId(410);
        ASSERT_NE(stones, nullptr);
        EXPECT_EQ(stones->count, c.stonesBefore + 23);
        // The message names the 23 gained, not the new size of the stack.
        EXPECT_EQ(popupText(), g_formatString(textOf("decompose_success"), {23}));
        EXPECT_EQ(cache()->getEquipmentPById(212), nullptr);
        EXPECT_EQ(cache()->getEquipmentPById(213), nullptr);
        driver.advance(0.5);
        EXPECT_EQ(page->grid.pageView->getPageCount(), 1u);
        EXPECT_EQ(page->grid.pageView->getCurPageIndex(), 0);
        EXPECT_EQ(page->selectionCount, 0);
        EXPECT_EQ(page->grid.countLabel->getString(), "12/100");
        EXPECT_EQ(pageLabel(page->grid), "1/1");
        closePopup();
        window->removeFromParent();
        // Ends this round's connection. The next round calls connect() again and registers its
        // answer anew.
        MyListener::getInstance()->resetForTests();
        server.reset();
    }
}

}  // namespace
