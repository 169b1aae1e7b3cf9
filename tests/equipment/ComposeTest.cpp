// The compose screen against the loopback game server: putting pieces into the slot and the order
// of its checks, the result quality and the stones shown, emptying the slot, buying stones, and
// the three kinds of compose reply.
#include "WorkshopTestSupport.h"

#include "core/SafeFormat.h"
#include "ui/MallBuy.h"

using namespace workshop_test;

namespace {

// Adds the compose stone, prop 410, to the workshop fixture, together with helpers that fill the
// slot and read the grid. Tests put their pieces and stones into the cache before they open the
// screen.
class ComposeTest : public WorkshopTest {
protected:
    void SetUp() override {
        WorkshopTest::SetUp();
        picture("new/public/goldnull.png", 40, 40);
        picture("new/public/silvernull.png", 40, 40);
        auto stone = std::make_shared<Property>();
        stone->id = 410;
        stone->name = "强化石";
        stone->type = 90;
        cache()->propertyMap[410] = stone;
        picture("new/pic/prop/410.png", 100, 100);
    }
    // Taps the piece in the grid, then the put-in button.
    bool putIn(EQCompose* screen, int id) {
        // Id 0 skips the grid, so the button is pressed with nothing chosen. The result is false
        // if the piece or the button could not be tapped, and it does not tell whether the slot
        // accepted the piece.
        if (id && !tapPiece(screen->frame, id)) return false;
        const bool ok = driver.tapWidget(screen->putInButton);
        driver.frame();
        return ok;
    }
    int stones() const {
        // The cache has no entry once a stack is used up, so a missing entry counts as 0 stones.
        UserProPtr s = cache()->getUserPropertyByProId(410);
        return s ? s->count : 0;
    }
    // Collects the ids over all pages in display order. Each cell's button carries the piece id as
    // its tag.
    std::vector<int> gridIds(EQCompose* screen) {
        std::vector<int> ids;
        for (int p = 0; p < screen->frame.pageView->getPageCount(); ++p)
            for (auto* b : buttons(screen->frame, p)) ids.push_back(b->getTag());
        return ids;
    }
    // Four pieces of level 10 (ids 1 to 4) in the slot, confirmed.
    EQCompose* fullSlotConfirmed() {
        // Four pieces of quality 20 give a result of quality 30 at 17 stones. Piece 1 goes in
        // first, which matters because a success keeps the first piece. Server answers, stones and
        // further pieces have to be set up by the caller beforehand.
        for (int id = 1; id <= 4; ++id) piece(id, 1, 20);
        EQCompose* screen = open<EQCompose>();
        for (int id : {1, 2, 3, 4}) EXPECT_TRUE(putIn(screen, id));
        EXPECT_TRUE(driver.tapWidget(screen->composeButton));
        driver.frame();
        EXPECT_NE(warnBox(), nullptr);
        // ASSERT cannot be used in a function that returns a value, so the box is checked again
        // before its button is touched.
        if (warnBox()) {
            EXPECT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        }
        return screen;
    }
};

// Piece 2 is out because its quality is 40 and piece 3 because it is not identified. Piece 4 is
// bound and still listed: bound pieces are refused later, when they are put in.
TEST_F(ComposeTest, CandidatesAreIdentifiedPiecesBelowQuality40) {
    piece(1, 1, 20);
    piece(2, 1, 40);
    hidden(3);
    piece(4, 2, 10, 0, 1);
    EQCompose* screen = open<EQCompose>();
    EXPECT_EQ(gridIds(screen), (std::vector<int>{1, 4}));
    EXPECT_FALSE(screen->resultLabel->isVisible());
}

// The lowest piece decides: 10, 20, 20, 30 gives 20 and not something near the average. At level
// 10 the stones rise by 5 with each quality step, 12, 17 and 22 for results 20, 30 and 40. The
// level counts too, as result 30 costs 17 stones at level 10 but 25 at level 40.
TEST_F(ComposeTest, TheResultIsShownOneStepAboveTheLowestPieceWithItsStones) {
    struct Case {
        const char* name;
        int equipment;  // kind 1 level 10, kind 7 level 40
        std::vector<int> qualities;
        int result;
        eng::Color3B colour;
        int need;
    };
    const Case cases[] = {
        {"10, 20, 20, 30", 1, {10, 20, 20, 30}, 20, eng::Color3B(0, 0, 255), 12},
        {"four of 30", 1, {30, 30, 30, 30}, 40, eng::Color3B(255, 127, 0), 22},
        {"quality 30 at level 40", 7, {20, 20}, 30, eng::Color3B(163, 73, 164), 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache()->equipmentProductList.clear();
        cache()->userPropertyList.clear();
        // The seven stones cover none of the cases. The label still shows need and stock, such as
        // "12/7", so a shortage does not hinder the preview.
        stack(410, 7);
        for (size_t i = 0; i < c.qualities.size(); ++i) piece(10 + static_cast<int>(i), c.equipment, c.qualities[i]);
        EQCompose* screen = open<EQCompose>();
        // The preview already works with two pieces, as the third case shows. The full four are
        // needed only for composing.
        for (size_t i = 0; i < c.qualities.size(); ++i) ASSERT_TRUE(putIn(screen, 10 + static_cast<int>(i)));
        EXPECT_EQ(screen->resultQuality(), c.result);
        EXPECT_TRUE(screen->resultLabel->isVisible());
        EXPECT_EQ(screen->resultLabel->getString(), textOf("equip_color" + std::to_string(c.result)));
        EXPECT_EQ(screen->resultLabel->getColor(), c.colour);
        EXPECT_EQ(screen->selectedLabel->getString(), std::to_string(c.qualities.size()));
        EXPECT_EQ(screen->stonesNeeded, c.need);
        EXPECT_EQ(screen->stonesLabel->getString(), std::to_string(c.need) + "/7");
        EXPECT_EQ(screen->slotNameLabel->getString(), "装备" + std::to_string(c.equipment));
        EXPECT_EQ(screen->slotLevel(), cache()->getEquipment(c.equipment)->level_demand);
        // Pieces in the slot leave the grid, and here all of them are in the slot.
        EXPECT_TRUE(gridIds(screen).empty());
        // The slot shows the first piece's picture in the result's frame, the preview is empty.
        ASSERT_EQ(screen->slotImage->getChildren().size(), 1u);
        eng::Node* icon = screen->slotImage->getChildren().front();
        // The picture is scaled to the slot, so its drawn width is its own width times the scale.
        EXPECT_FLOAT_EQ(icon->getContentSize().width * icon->getScale(), 90.f);
        EXPECT_EQ(icon->getChildren().size(), 1u);
        EXPECT_TRUE(screen->frame.imgEquip->getChildren().empty());
        EXPECT_EQ(screen->frame.nameLabel->getString(), "");
        // Takes this screen off the stage before the next case opens another.
        screen->removeFromParent();
    }
}

// The cases with two faults fix the order of the checks: something chosen, then bound, then slot
// full, then level. Piece 7 on a full slot reports the binding, and piece 6 on a full slot reports
// that it is full. Piece 6 reports its level only when the slot still has room.
TEST_F(ComposeTest, PuttingInChecksInItsOrder) {
    struct Case {
        const char* name;
        std::vector<int> before;  // put in first
        int tap;                  // 0: nothing tapped
        const char* popup;
        int countAfter;
    };
    // Pieces 1-5 level 10, 6 level 20, 7 bound level 20.
    const Case cases[] = {
        {"nothing tapped", {}, 0, "select_compose_equip", 0},
        {"a bound piece before the full slot", {1, 2, 3, 4}, 7, "not_compose_bind_equip", 4},
        {"a fifth piece before the other level", {1, 2, 3, 4}, 6, "select_equip_full", 4},
        {"a fifth piece", {1, 2, 3, 4}, 5, "select_equip_full", 4},
        {"another level", {1}, 6, "select_same_equip", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache()->equipmentProductList.clear();
        for (int id = 1; id <= 5; ++id) piece(id, 1, 20);
        piece(6, 2, 20);
        piece(7, 2, 20, 0, 1);
        EQCompose* screen = open<EQCompose>();
        for (int id : c.before) ASSERT_TRUE(putIn(screen, id));
        // Need and label are noted before the refused piece, so the checks below show that a
        // refusal leaves both as they were.
        const int need = screen->stonesNeeded;
        const std::string gold = screen->stonesLabel->getString();
        // Closes any pop-up left from filling the slot, so the text read next belongs to the
        // refused piece.
        closePopup();
        ASSERT_TRUE(putIn(screen, c.tap));
        EXPECT_EQ(popupText(), textOf(c.popup));
        EXPECT_EQ(screen->slotCount, c.countAfter);
        EXPECT_EQ(screen->stonesNeeded, need);
        EXPECT_EQ(screen->stonesLabel->getString(), gold);
        // A refused piece must still have its cell in the grid. With id 0 there is no piece to
        // look for.
        if (c.tap) {
            EXPECT_NE(screen->frame.cellOf(c.tap), nullptr);
        }
        closePopup();
        screen->removeFromParent();
    }
}

TEST_F(ComposeTest, ResetReturnsTheSlotsPiecesToTheGrid) {
    for (int id = 1; id <= 3; ++id) piece(id, 1, 20);
    EQCompose* screen = open<EQCompose>();
    ASSERT_TRUE(putIn(screen, 1));
    ASSERT_TRUE(putIn(screen, 3));
    EXPECT_EQ(gridIds(screen), std::vector<int>{2});
    ASSERT_TRUE(driver.tapWidget(screen->resetButton));
    driver.frame();
    // The pieces return to their old places, 1, 2, 3, and are not added behind piece 2, which had
    // stayed in the grid.
    EXPECT_EQ(gridIds(screen), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(screen->slotCount, 0);
    EXPECT_EQ(screen->stonesNeeded, 0);
    EXPECT_EQ(screen->selectedLabel->getString(), "0");
    EXPECT_EQ(screen->slotNameLabel->getString(), "");
    EXPECT_TRUE(screen->slotImage->getChildren().empty());
    EXPECT_FALSE(screen->resultLabel->isVisible());
    // The slot fills afresh.
    ASSERT_TRUE(putIn(screen, 2));
    // A count of 1 with piece 2 in place 0 shows that nothing of the earlier filling is left
    // behind.
    EXPECT_EQ(screen->slotCount, 1);
    EXPECT_EQ(screen->slotIds[0], 2);
}

TEST_F(ComposeTest, FewerThanFourPiecesSendNothing) {
    // The server is connected although no request is expected, so that one sent by mistake could
    // show up in the list.
    connect();
    piece(1, 1, 20);
    EQCompose* screen = open<EQCompose>();
    ASSERT_TRUE(putIn(screen, 1));
    closePopup();
    ASSERT_TRUE(driver.tapWidget(screen->composeButton));
    driver.frame();
    EXPECT_EQ(popupText(), textOf("not_enough_equip"));
    // The number of pieces is checked before the question to the player, so there is a message but
    // no box to confirm.
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_TRUE(requests("user_pro.compose").empty());
}

TEST_F(ComposeTest, BoughtStonesCountAtOnce) {
    connect();
    stack(410, 3);
    answerStoneOffer();
    piece(1, 1, 20);
    EQCompose* screen = open<EQCompose>();
    ASSERT_TRUE(putIn(screen, 1));
    // One piece of quality 20 and level 10 already sets the price: result 30 needs 17 stones, and
    // 3 are in the bag.
    EXPECT_EQ(screen->stonesLabel->getString(), "17/3");
    ASSERT_TRUE(driver.tapWidget(screen->buyButton));
    ASSERT_TRUE(roundTrip("mall.signle"));
    EXPECT_EQ(requests("mall.signle")[0]->getInt("goodsId"), 410);
    MallBuy* dialog = mallBuyOf(screen);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(driver.typeInto(dialog->quantityEdit, "5"));
    ASSERT_TRUE(driver.tapWidget(dialog->buyButton));
    ASSERT_TRUE(roundTrip("mall.buy"));
    // The 5 stones bought join the 3 in stock. The label changes on the open screen, without
    // putting the piece in again.
    EXPECT_EQ(screen->stonesLabel->getString(), "17/8");
    EXPECT_EQ(stones(), 8);
}

TEST_F(ComposeTest, TheOrderSendsTheSlotIdsInTheirOrder) {
    connect();
    answer("user_pro.compose", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "稍后再试"); });
    for (int id : {7, 8, 9, 12}) piece(id, 1, 20);
    EQCompose* screen = open<EQCompose>();
    // This order is neither that of the ids nor that of the grid, so the test would notice if the
    // ids were sorted before sending.
    for (int id : {9, 7, 12, 8}) ASSERT_TRUE(putIn(screen, id));
    EXPECT_EQ(screen->slotIdsText(), "9,7,12,8");
    ASSERT_TRUE(driver.tapWidget(screen->composeButton));
    driver.frame();
    ASSERT_NE(warnBox(), nullptr);
    // The question names the result's quality, taken from the same label the screen shows.
    EXPECT_EQ(warnBox()->label->getString(),
              g_formatString(textOf("sure_compose"), {screen->resultLabel->getString()}));
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("user_pro.compose"));
    EXPECT_EQ(requests("user_pro.compose")[0]->getUtfString("ep_ids"), "9,7,12,8");
    // A refusal keeps the slot.
    EXPECT_EQ(popupText(), "稍后再试");
    EXPECT_EQ(screen->slotCount, 4);
    // All four pieces are still in the cache after the refusal, so the player can try again with
    // the same slot.
    for (int id : {7, 8, 9, 12}) EXPECT_NE(cache()->getEquipmentPById(id), nullptr) << id;
}

TEST_F(ComposeTest, AFailedCompositionLosesAllFourPiecesAndTheStones) {
    connect();
    answer("user_pro.compose", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", ""); });
    // Piece 5 stays out of the slot. It must survive the loss and be the one piece left in the
    // grid.
    piece(5, 1, 20);
    stack(410, 20);
    EQCompose* screen = fullSlotConfirmed();
    ASSERT_TRUE(roundTrip("user_pro.compose"));
    EXPECT_EQ(popupText(), textOf("compose_fail"));
    // Even the first piece is lost here, unlike after a success, where it is kept with new values.
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(cache()->getEquipmentPById(id), nullptr) << id;
    EXPECT_EQ(stones(), 3);  // result 30 at level 10: 15 + 2 stones
    EXPECT_EQ(screen->stonesLabel->getString(), "17/3");
    EXPECT_EQ(screen->slotCount, 0);
    EXPECT_EQ(gridIds(screen), std::vector<int>{5});
}

TEST_F(ComposeTest, ASuccessKeepsTheFirstPieceWithTheNewValues) {
    connect();
    // The reply uses short names that land in longer fields: eq_id becomes equipment_id, "it"
    // infantry_trend, "et2" engineer_trend2 and stren_level strengthen_level.
    answer("user_pro.compose", [](sfs::SFSObjectPtr& p) {
        p->putInt("bind", -1);
        p->putInt("eq_id", 7);
        p->putInt("quality", 40);
        p->putInt("kungfu", 21);
        p->putInt("tough", 22);
        p->putInt("intell", 23);
        p->putInt("leadership", 24);
        p->putInt("it", 5);
        p->putInt("horse_trend", 6);
        p->putInt("et2", 3);
        p->putInt("kungfu2", 2);
        p->putInt("stren_level", 2);
    });
    // Exactly the 17 stones needed, so the charge empties the stack.
    stack(410, 17);
    EQCompose* screen = fullSlotConfirmed();
    ASSERT_TRUE(roundTrip("user_pro.compose"));
    EXPECT_EQ(popupText(), textOf("compose_success"));
    // The result takes over the id of the first piece put in, while the other three leave the
    // cache.
    EquipmentProductPtr made = cache()->getEquipmentPById(1);
    ASSERT_NE(made, nullptr);
    for (int id = 2; id <= 4; ++id) EXPECT_EQ(cache()->getEquipmentPById(id), nullptr) << id;
    EXPECT_TRUE(made->identified);
    EXPECT_EQ(made->bind_state, -1);
    // Even the kind of equipment comes from the reply: the pieces were of equipment 1 and the
    // result is 7.
    EXPECT_EQ(made->equipment_id, 7);
    EXPECT_EQ(made->quality, 40);
    EXPECT_EQ((std::array<int, 4>{made->kungfu, made->tough, made->intell, made->leadership}),
              (std::array<int, 4>{21, 22, 23, 24}));
    EXPECT_EQ(made->infantry_trend, 5);
    EXPECT_EQ(made->horse_trend, 6);
    EXPECT_EQ(made->engineer_trend2, 3);
    EXPECT_EQ(made->kungfu2, 2);
    // The reply has no tough2, and the field reads 0.
    EXPECT_EQ(made->tough2, 0);
    EXPECT_EQ(made->strengthen_level, 2);
    // The last stones are spent: the stack leaves the bag.
    EXPECT_EQ(cache()->getUserPropertyByProId(410), nullptr);
    // The stock drops to 0 while the need of 17 stays on the label, although the slot is already
    // empty. A reset, in contrast, sets the need to 0.
    EXPECT_EQ(screen->stonesLabel->getString(), "17/0");
    // Quality 40 is no candidate any more.
    EXPECT_EQ(screen->slotCount, 0);
    EXPECT_TRUE(gridIds(screen).empty());
}

TEST_F(ComposeTest, TheNewPieceTakesItsSortedPlaceInTheBag) {
    connect();
    answer("user_pro.compose", [](sfs::SFSObjectPtr& p) {
        p->putInt("bind", 0);
        p->putInt("eq_id", 1);
        p->putInt("quality", 25);
    });
    // The bag runs from the highest order down: same kind, so by quality.
    piece(5, 1, 30);
    // The bag is filled in the order 5, 6, 1, 2, 3, 4. The kept piece comes out with quality 25,
    // so it has to move between 30 and 10, ahead of piece 6.
    piece(6, 1, 10);
    fullSlotConfirmed();
    ASSERT_TRUE(roundTrip("user_pro.compose"));
    std::vector<int> order;
    for (const EquipmentProductPtr& p : cache()->equipmentProductList) order.push_back(p->id);
    EXPECT_EQ(order, (std::vector<int>{5, 1, 6}));
}

// The bag holds no stones here, yet the order goes out and the server's success is applied. The
// charge must not create a stack or push the count below 0.
TEST_F(ComposeTest, ACompositionWithoutStonesChargesNothing) {
    connect();
    answer("user_pro.compose", [](sfs::SFSObjectPtr& p) { p->putInt("quality", 30); });
    EQCompose* screen = fullSlotConfirmed();
    ASSERT_TRUE(roundTrip("user_pro.compose"));
    EXPECT_EQ(cache()->getUserPropertyByProId(410), nullptr);
    EXPECT_EQ(screen->stonesLabel->getString(), "17/0");
    // The result has quality 30, still below 40, so piece 1 returns to the grid as a candidate.
    EXPECT_EQ(gridIds(screen), std::vector<int>{1});
}

}  // namespace
