// The strengthen and advance screen: its price rules, the mode widgets by level, the bag against a
// hero's worn pieces, the stones bought, the replies of a step and an advance, and the quick run on
// the virtual clock against the loopback game server.
#include "WorkshopTestSupport.h"

#include <climits>

#include "core/SafeFormat.h"
#include "equipment/EQSthregthenLayer.h"
#include "ui/HeroListAndPackage.h"
#include "ui/MallBuy.h"

using namespace workshop_test;

namespace {

// Pins the price rules as plain functions, without a screen. The stone need is computed once per
// row and fed into the professional price, so a wrong need shows up in both checks. The advance
// price is likewise fed from the advance stone need, which grows with the level: 10 stones at
// level 9 and 14 at level 11.
TEST(StrengthenPrices, FollowTheWorkedExamples) {
    struct Case {
        const char* name;
        int quality, equipmentId, level;
        // A value of -1 means the column is not checked for that row. 0 is a real expectation: a
        // quick run from level 9 or 11 has no steps left and must cost nothing.
        int stones, professional, normal, advanceStones, advanceGold, quickSilver, quickStones;
    };
    // The professional figures fit need * 100 / (14 - level), rounded down: 400 / 14 gives 28 and
    // 400 / 9 gives 44. The advance figures fit need * 100 / (16 - level): 1000 / 7 gives 142 and
    // 1400 / 5 gives 280. A quick run sums the professional price of each step up to level 9, so
    // from level 5 it is 44 + 50 + 57 + 66 = 217 silver and 4 * 4 = 16 stones.
    const Case cases[] = {
        {"q20, id ..07, level 0", 20, 107, 0, 4, 28, 370, -1, -1, 384, 36},
        {"q20, id ..07, level 5", 20, 107, 5, 4, 44, 370, -1, -1, 217, 16},
        {"q20, id ..07, level 9", 20, 107, 9, 4, -1, 370, 10, 142, 0, 0},
        {"q20, id ..07, level 11", 20, 107, 11, 4, -1, 370, 14, 280, 0, 0},
        {"q40, id ..07", 40, 7, 0, 6, 42, 670, -1, -1, -1, -1},
        {"q30, id ..00", 30, 200, 0, 3, 21, 400, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int need = strengthen::stoneNeed(c.quality, c.equipmentId);
        EXPECT_EQ(need, c.stones);
        if (c.professional >= 0) EXPECT_EQ(strengthen::professionalPrice(need, c.level), c.professional);
        EXPECT_EQ(strengthen::normalPrice(c.quality, c.equipmentId), c.normal);
        if (c.advanceStones >= 0) {
            const int advanceNeed = strengthen::advanceStoneNeed(c.quality, c.equipmentId, c.level);
            EXPECT_EQ(advanceNeed, c.advanceStones);
            EXPECT_EQ(strengthen::advancePrice(advanceNeed, c.level), c.advanceGold);
        }
        if (c.quickSilver >= 0) {
            const strengthen::QuickTotals totals = strengthen::quickTotals(c.quality, c.equipmentId, c.level);
            EXPECT_EQ(totals.silver, c.quickSilver);
            EXPECT_EQ(totals.stones, c.quickStones);
        }
    }
    // Past the last level the divisor runs out: no price rather than a division by zero.
    EXPECT_EQ(strengthen::advancePrice(20, 16), 0);
    // The professional price reaches its zero divisor two levels earlier than the advance price,
    // at 14 instead of 16, so both ends are checked separately.
    EXPECT_EQ(strengthen::professionalPrice(4, 14), 0);
}

// A quality or level from the server at the end of its range: every price stays in the int range.
TEST(StrengthenPrices, AtTheEdgeOfTheRangeStopAtTheEnd) {
    // Multiplying or adding in plain int would overflow here, which is undefined behaviour in C++.
    // The expected result is the nearest end of the range, so a huge quality can't wrap round to a
    // small or negative price.
    EXPECT_EQ(strengthen::normalPrice(INT_MAX, 107), INT_MAX);
    EXPECT_EQ(strengthen::advanceStoneNeed(20, 107, INT_MAX), INT_MAX);
    // The need follows the level downwards too, so the lowest level must stop at INT_MIN and not
    // wrap to a large positive need.
    EXPECT_EQ(strengthen::advanceStoneNeed(20, 107, INT_MIN), INT_MIN);
    EXPECT_EQ(strengthen::professionalPrice(INT_MAX, 0), INT_MAX);
    EXPECT_EQ(strengthen::advancePrice(INT_MAX, 0), INT_MAX);
    // Both inputs are extreme at once: the price and need per step are at their largest, and the
    // number of steps from INT_MIN up to 9 doesn't itself fit in an int. Both sums must stop at
    // INT_MAX.
    const strengthen::QuickTotals totals = strengthen::quickTotals(INT_MAX, 107, INT_MIN);
    EXPECT_EQ(totals.silver, INT_MAX);
    EXPECT_EQ(totals.stones, INT_MAX);
}

// The text must hold exactly eight integers, in the order leadership, kungfu, tough, intell,
// infantry, horse, engineer, politic. Too few, too many, a non-number, trailing characters or
// empty fields make the parse return false and leave the piece as it was.
TEST(StrengthenLevelValues, EightIntegersOrNothing) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The last text has seven commas and so eight fields, all empty: counting the fields is not
    // enough, each one must also parse. In "1,2,x,4,5,6,7,8" two good values come before the bad
    // one, which catches code that writes while it is still reading.
    const Case cases[] = {{"1,2,3,4,5,6,7,8", true}, {"1,2,3,4,5,6,7", false}, {"1,2,3,4,5,6,7,8,9", false},
                          {"1,2,x,4,5,6,7,8", false}, {"1,2,3,4,5,6,7,8a", false}, {",,,,,,,", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EquipmentProduct piece;
        // A marker in the second field. If values were stored before the whole text was checked,
        // "1,2,x,..." would turn it into 2 and leadership2 into 1.
        piece.kungfu2 = 77;
        EXPECT_EQ(strengthen::applyLevelValues(c.text, &piece), c.ok);
        if (c.ok) {
            EXPECT_EQ((std::vector<int>{piece.leadership2, piece.kungfu2, piece.tough2, piece.intell2,
                                        piece.infantry_trend2, piece.horse_trend2, piece.engineer_trend2,
                                        piece.politic_trend2}),
                      (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        } else {
            EXPECT_EQ(piece.kungfu2, 77);
            EXPECT_EQ(piece.leadership2, 0);
        }
    }
}

// Shared set-up for the screen tests. Some tests go through the loopback server with connect() and
// answer(), others hand a reply map straight to the screen's callback, which makes many reply
// shapes cheap to try.
class StrengthenTest : public WorkshopTest {
protected:
    void SetUp() override {
        WorkshopTest::SetUp();
        // Sizes matter where a test reads a scale: the 411 picture is 200 wide, and the screen is
        // expected to show it at 0.5, that is at 100.
        const std::pair<const char*, std::pair<int, int>> pictures[] = {
            {"new/public/goldnull.png", {40, 40}},  {"new/public/silvernull.png", {40, 40}},
            {"new/public/coin.png", {40, 40}},      {"new/pic/prop/410.png", {50, 50}},
            {"new/pic/prop/411.png", {200, 200}},   {"new/menu/baoguo.png", {100, 100}},
            {"new/menu/baoguo2.png", {100, 100}},   {"new/public/check_bg.png", {40, 40}},
            {"new/public/check_mark.png", {40, 40}}, {"new/public/high_light100.png", {110, 110}},
        };
        for (const auto& p : pictures) picture(p.first, p.second.first, p.second.second);
        // The two stones the screen spends: 410 for steps up to level 8 and 411 for advances from
        // level 9. They are put into the property map before a test opens the screen.
        for (int id : {410, 411}) {
            auto stone = std::make_shared<Property>();
            stone->id = id;
            stone->name = id == 410 ? "强化石" : "进阶石";
            stone->type = 90;
            cache()->propertyMap[id] = stone;
        }
    }
    EQSthregthenLayer* openScreen() { return open<EQSthregthenLayer>(); }
    // Taps the piece's button in the grid and runs one frame, so that a caller can read the panel
    // straight afterwards. The result tells only whether the tap found its target, so callers
    // check it before they trust the panel.
    bool choose(EQSthregthenLayer* screen, int id) {
        const bool ok = tapPiece(screen->frame, id);
        driver.frame();
        return ok;
    }
    // Collects the ids over all pages in display order, reading each button's tag, which holds the
    // id of its piece. Comparing the whole list catches missing, extra and reordered pieces in one
    // check.
    std::vector<int> gridIds(EQSthregthenLayer* screen) {
        std::vector<int> ids;
        for (int p = 0; p < screen->frame.pageView->getPageCount(); ++p)
            for (auto* b : buttons(screen->frame, p)) ids.push_back(b->getTag());
        return ids;
    }
    // Puts a hero into the cache with worn pieces given in slot order: weapon, armour, book,
    // horse. Pass nullptr to leave a slot empty, and at most four entries, as the array of slots
    // has no fifth place. Call it before opening the screen, as the tests do, so that the hero is
    // there when the strip is built.
    HeroPtr hero(int id, std::initializer_list<EquipmentProductPtr> worn) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->name = "武将" + std::to_string(id);
        h->image = "1";
        EquipmentProductPtr* slots[] = {&h->weapon, &h->armour, &h->book, &h->horse};
        size_t i = 0;
        for (const EquipmentProductPtr& p : worn) *slots[i++] = p;
        cache()->heroList.push_back(h);
        return h;
    }
    // A worn piece: in no owned list.
    static EquipmentProductPtr wornPiece(int id, int equipmentId, int level) {
        auto p = std::make_shared<EquipmentProduct>(id, equipmentId);
        p->quality = 20;
        p->strengthen_level = level;
        p->identified = level > 0;
        return p;
    }
    // A missing stack counts as 0, so this can't tell an emptied stack from one that was removed.
    // A test that cares about the difference looks the stack up itself.
    int count(int prop) const {
        UserProPtr s = cache()->getUserPropertyByProId(prop);
        return s ? s->count : 0;
    }
    // Builds the map a callback receives, with the command under "cmd" and the fields under
    // "params", so that a test can deliver a reply without any server.
    static VariantMap reply(const std::string& cmd, const VariantMap& params) {
        VariantMap r;
        r["cmd"] = cmd;
        r["params"] = params;
        return r;
    }
    void money(int copper, int silver, int gold) {
        UserInfo::getInstance()->copper = copper;
        UserInfo::getInstance()->silver = silver;
        UserInfo::getInstance()->gold = gold;
    }
};

// A new screen starts on the bag with the professional box ticked and silver as its currency, but
// with no piece and no price. Of the pieces added, levels 3 and 11 are listed, while level 12 and
// the hidden one are not: the bag's grid ends at level 11.
TEST_F(StrengthenTest, OpensProfessionalOnTheBag) {
    piece(1, 7, 20, 3);
    piece(2, 7, 20, 11);
    piece(3, 7, 20, 12);
    hidden(4);
    EQSthregthenLayer* screen = openScreen();
    EXPECT_TRUE(screen->choiceBox->isSelected());
    EXPECT_TRUE(screen->silverPicture->isVisible());
    EXPECT_FALSE(screen->goldPicture->isVisible());
    EXPECT_FALSE(screen->copperPicture->isVisible());
    EXPECT_EQ(screen->priceLabel->getString(), "");
    EXPECT_EQ(screen->chosen, nullptr);
    EXPECT_EQ(screen->chosenHeroId, 0);
    EXPECT_EQ(gridIds(screen), (std::vector<int>{1, 2}));
    ASSERT_NE(screen->heroStrip, nullptr);
    EXPECT_TRUE(screen->heroStrip->leaveFirstPlaceFree);
}

// Level 9 is the border between the two modes. Piece 1 at level 9 gets the advance widgets, with
// gold and stone 411; piece 2 at level 8 still gets the strengthen widgets, with silver or copper
// and stone 410. Choosing them in this order checks that the widgets hidden for an advance come
// back.
TEST_F(StrengthenTest, ModeWidgetsFollowTheLevel) {
    stack(410, 3);
    stack(411, 2);
    piece(1, 7, 20, 9);
    piece(2, 7, 20, 8);
    EQSthregthenLayer* screen = openScreen();
    ASSERT_TRUE(choose(screen, 1));
    // The box is hidden for an advance but keeps its tick, so the professional choice is still
    // there when a piece below level 9 is chosen next.
    EXPECT_TRUE(screen->choiceBox->isSelected());
    EXPECT_FALSE(screen->choiceBox->isVisible());
    EXPECT_FALSE(screen->choiceLabel->isVisible());
    EXPECT_TRUE(screen->goldPicture->isVisible());
    EXPECT_FALSE(screen->silverPicture->isVisible());
    EXPECT_EQ(screen->enhanceButton->getTitleText(), textOf("btn_jinjie"));
    EXPECT_EQ(screen->priceLabel->getString(), "142");
    // The counter reads need/owned: an advance at level 9 needs 10 stones and the bag holds 2. For
    // the second piece it reads 4/3.
    EXPECT_EQ(screen->stoneCounter->getString(), "10/2");
    ASSERT_NE(screen->stonePicture.get(), nullptr);
    EXPECT_EQ(screen->stonePicture->getFileName(), "new/pic/prop/411.png");
    EXPECT_FLOAT_EQ(screen->stonePicture->getScale(), 0.5f);
    ASSERT_NE(screen->frame.imageBg->getChildByTag(EQSthregthenLayer::kLargeIconTag), nullptr);

    ASSERT_TRUE(choose(screen, 2));
    EXPECT_TRUE(screen->choiceBox->isVisible());
    EXPECT_TRUE(screen->choiceLabel->isVisible());
    EXPECT_TRUE(screen->choiceBox->isSelected());
    EXPECT_TRUE(screen->silverPicture->isVisible());
    EXPECT_FALSE(screen->goldPicture->isVisible());
    EXPECT_EQ(screen->enhanceButton->getTitleText(), textOf("btn_sthrengthen"));
    // The professional price at level 8 with a need of 4 stones: 400 / 6, rounded down to 66.
    EXPECT_EQ(screen->priceLabel->getString(), "66");
    EXPECT_EQ(screen->stoneCounter->getString(), "4/3");
    EXPECT_EQ(screen->stonePicture->getFileName(), "new/pic/prop/410.png");
    // One stone picture at a time.
    int stonePictures = 0;
    for (eng::Node* child : screen->frame.imageBg->getChildren())
        if (child->getName() == "stonePicture") ++stonePictures;
    EXPECT_EQ(stonePictures, 1);

    // Clearing the box: normal price in copper.
    ASSERT_TRUE(driver.tapWidget(screen->choiceBox));
    EXPECT_FALSE(screen->choiceBox->isSelected());
    EXPECT_TRUE(screen->copperPicture->isVisible());
    EXPECT_FALSE(screen->silverPicture->isVisible());
    EXPECT_EQ(screen->priceLabel->getString(), "370");
}

// Tapping a hero swaps the grid from the bag to that hero's worn pieces, skipping empty slots, and
// tapping the bag button swaps it back. chosenHeroId is 0 for the bag. The choice of piece is
// separate from the source of the grid, so it survives both switches.
TEST_F(StrengthenTest, TheBagAgainstAHerosWornPieces) {
    piece(1, 7, 20, 2);
    EquipmentProductPtr weapon = wornPiece(11, 1, 4);
    EquipmentProductPtr horse = wornPiece(14, 7, 0);  // unidentified and at level 0, still shown
    hero(501, {weapon, nullptr, nullptr, horse});
    EQSthregthenLayer* screen = openScreen();
    EXPECT_EQ(gridIds(screen), std::vector<int>{1});
    ASSERT_TRUE(choose(screen, 1));

    eng::ui::Button* head = screen->heroStrip->getChildByTag<eng::ui::Button>(501);
    ASSERT_NE(head, nullptr);
    ASSERT_TRUE(driver.tapWidget(head));
    EXPECT_EQ(screen->chosenHeroId, 501);
    EXPECT_EQ(gridIds(screen), (std::vector<int>{11, 14}));
    // The chosen piece stays until another is tapped.
    EXPECT_EQ(screen->chosen->id, 1);
    ASSERT_TRUE(choose(screen, 14));
    EXPECT_EQ(screen->chosen, horse);
    EXPECT_EQ(screen->frame.nameLabel->getString(), horse->getName());

    ASSERT_TRUE(driver.tapWidget(screen->bagButton));
    EXPECT_EQ(screen->chosenHeroId, 0);
    EXPECT_EQ(gridIds(screen), std::vector<int>{1});
    // The horse is not in the bag's grid, yet it stays chosen: a step sent now would still be for
    // the worn piece.
    EXPECT_EQ(screen->chosen, horse);
    EXPECT_EQ(screen->heroStrip->highlight->getPosition(), screen->bagButton->getPosition());
}

// Checks the order of events in a purchase: the screen is told the bought amount while the cache
// still holds the old count, and so must add the two itself.
TEST_F(StrengthenTest, BoughtStonesCountBeforeTheCacheChanges) {
    connect();
    stack(410, 3);
    answerStoneOffer();
    piece(1, 7, 20, 0);
    EQSthregthenLayer* screen = openScreen();
    ASSERT_TRUE(choose(screen, 1));
    EXPECT_EQ(screen->stoneCounter->getString(), "4/3");
    ASSERT_TRUE(driver.tapWidget(screen->buyButton));
    ASSERT_TRUE(roundTrip("mall.signle"));
    EXPECT_EQ(requests("mall.signle")[0]->getInt("goodsId"), 410);
    MallBuy* dialog = mallBuyOf(screen);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(driver.typeInto(dialog->quantityEdit, "5"));
    // The callback comes before the dialog adds the stones: the counter reads the sum itself.
    eng::Node* quantity = eng::Node::create();
    quantity->setLocalZOrder(5);
    screen->mallBuyPopCallBack(quantity);
    EXPECT_EQ(screen->stoneCounter->getString(), "4/8");
    EXPECT_EQ(count(410), 3);
    ASSERT_TRUE(driver.tapWidget(dialog->buyButton));
    ASSERT_TRUE(roundTrip("mall.buy"));
    // Still 8 and not 13: the sum starts from the cached count each time, so the earlier direct
    // callback leaves nothing behind that the real purchase could add to.
    EXPECT_EQ(screen->stoneCounter->getString(), "4/8");
    EXPECT_EQ(count(410), 8);
}

// Both action buttons stop with a popup before any request when no piece is chosen. Quick
// strengthen also stops for a piece at level 9, without even asking for confirmation.
TEST_F(StrengthenTest, ButtonsWithoutAChosenPieceSendNothing) {
    connect();
    piece(1, 7, 20, 0);
    EQSthregthenLayer* screen = openScreen();
    for (eng::ui::Button* button : {screen->enhanceButton, screen->quickButton}) {
        // Clears the popup of the previous round, so that the text read below can only come from
        // this tap.
        closePopup();
        ASSERT_TRUE(driver.tapWidget(button));
        EXPECT_EQ(popupText(), textOf("public_pls_select_eq"));
    }
    // Quick strengthen at level 9 has nothing to run.
    piece(2, 7, 20, 9);
    // Piece 2 was added after the screen had been built, so the grid must be rebuilt before its
    // button can be tapped.
    screen->refreshPageView(screen->gridSource());
    closePopup();
    ASSERT_TRUE(choose(screen, 2));
    closePopup();
    ASSERT_TRUE(driver.tapWidget(screen->quickButton));
    EXPECT_EQ(popupText(), textOf("cannot_quickly_strengthen"));
    EXPECT_EQ(warnBox(), nullptr);
    // The condition is never true, so this pumps for the full 0.2 seconds and gives a stray
    // request time to arrive. Without the wait the check for an empty list could pass too early.
    pumpUntil([] { return false; }, 0.2);
    EXPECT_TRUE(requests("equipment_product.strengthen_n").empty());
}

// The box is cleared before the step, so the request must carry if_professional as false together
// with the id of the piece. A reply with a message shows that text as it is and leaves the level
// alone.
TEST_F(StrengthenTest, AStepSendsTheBoxsState) {
    connect();
    answer("equipment_product.strengthen_n", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "铜币不足"); });
    piece(1, 7, 20, 0);
    EQSthregthenLayer* screen = openScreen();
    ASSERT_TRUE(choose(screen, 1));
    ASSERT_TRUE(driver.tapWidget(screen->choiceBox));
    ASSERT_TRUE(driver.tapWidget(screen->enhanceButton));
    ASSERT_TRUE(roundTrip("equipment_product.strengthen_n"));
    auto sent = requests("equipment_product.strengthen_n");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->getInt("ep_id"), 1);
    EXPECT_FALSE(sent[0]->getBool("if_professional"));
    EXPECT_EQ(popupText(), "铜币不足");
    EXPECT_EQ(cache()->getEquipmentPById(1)->strengthen_level, 0);
}

// Feeds one reply per case to the callback and compares everything it may touch: return value,
// popup, level, the three currencies, stones and second values. The price is taken when the reply
// arrives, also for a failed attempt, but not when the reply carries a message.
TEST_F(StrengthenTest, RepliesOfAStepOrAnAdvance) {
    struct Case {
        const char* name;
        int level;
        bool professional;
        std::string cmd;
        VariantMap params;
        // What the callback returns. In this table it is false only for the failed step, whose
        // reply lacks "add"; the failed advance returns true.
        bool returned;
        const char* popupKey;  // "" none; a text formatted with the new level for "enhance_fail"
        int levelAfter;
        // copper, silver, gold, stones of the mode after (start 1000, 1000, 1000; 410 x 10, 411 x 12)
        int copper, silver, gold, stones;
        std::vector<int> seconds;  // leadership2, kungfu2, tough2, intell2, infantry, horse, engineer, politic
    };
    auto params = [](std::initializer_list<std::pair<const char*, Variant>> kv) {
        VariantMap m;
        for (const auto& [k, v] : kv) m[k] = v;
        return m;
    };
    const std::string step = "equipment_product.strengthen_n";
    const std::string advance = "equipment_product.enhance";
    const std::vector<int> none(8, 0);
    // Worked cases: a professional step from level 3 costs 400 / 11 = 36 silver and 4 of 10
    // stones. A non-empty lvl_str keeps the level and shows no popup; if it doesn't parse, as
    // "1,2", the "add" and "trend" fields are applied instead, giving intell 3 and engineer 1. An
    // unknown name raises nothing, but the level still goes up. A failed advance from level 10
    // costs 200 gold and 12 stones and takes its new level, 7, from strengh_lvl.
    const Case cases[] = {
        {"a message", 3, true, step, params({{"message", "稍后"}}), true, "", 3, 1000, 1000, 1000, 10, none},
        {"professional step", 3, true, step, params({{"add", "kungfu"}, {"addValue", 5}, {"trend", "horse"}, {"lvl_str", ""}}),
         true, "sthrengthen_ep_succ", 4, 1000, 1000 - 36, 1000, 6, {0, 5, 0, 0, 0, 1, 0, 0}},
        {"normal step", 3, false, step, params({{"add", "tough"}, {"addValue", 2}, {"trend", "politic"}, {"lvl_str", ""}}),
         true, "sthrengthen_ep_succ", 4, 1000 - 370, 1000, 1000, 6, {0, 0, 2, 0, 0, 0, 0, 1}},
        {"a failed step", 3, true, step, params({{"addValue", 5}}), false, "sthrengthen_ep_fail", 3, 1000, 1000 - 36,
         1000, 6, none},
        {"second values", 5, true, step, params({{"add", ""}, {"addValue", 0}, {"trend", ""}, {"lvl_str", "1,2,3,4,5,6,7,8"}}),
         true, "", 5, 1000, 1000 - 44, 1000, 6, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a bad lvl_str", 5, true, step, params({{"add", "intell"}, {"addValue", 3}, {"trend", "engineer"}, {"lvl_str", "1,2"}}),
         true, "", 5, 1000, 1000 - 44, 1000, 6, {0, 0, 0, 3, 0, 0, 1, 0}},
        {"unknown names", 3, true, step, params({{"add", "charm"}, {"addValue", 9}, {"trend", "navy"}, {"lvl_str", ""}}),
         true, "sthrengthen_ep_succ", 4, 1000, 1000 - 36, 1000, 6, none},
        {"leadership and infantry", 3, true, step,
         params({{"add", "leadership"}, {"addValue", 4}, {"trend", "infantry"}, {"lvl_str", ""}}), true,
         "sthrengthen_ep_succ", 4, 1000, 1000 - 36, 1000, 6, {4, 0, 0, 0, 1, 0, 0, 0}},
        {"advance to 10", 9, true, advance, params({{"add", ""}, {"addValue", 0}, {"trend", ""}, {"lvl_str", ""}}), true,
         "enhance_ep_succ", 10, 1000, 1000, 1000 - 142, 2, none},
        {"advance to 9", 8, true, step, params({{"add", ""}, {"addValue", 0}, {"trend", ""}, {"lvl_str", ""}}), true,
         "sthrengthen_ep_succ", 9, 1000, 1000 - 66, 1000, 6, none},
        {"a failed advance", 10, true, advance, params({{"strengh_lvl", 7}}), true, "enhance_fail", 7, 1000, 1000,
         1000 - 200, 0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty lists and a new screen, as the previous one has spent stones
        // and changed piece 1. The lists must be filled before the screen opens, because it builds
        // its grid from them.
        cache()->equipmentProductList.clear();
        cache()->userPropertyList.clear();
        stack(410, 10);
        stack(411, 12);
        money(1000, 1000, 1000);
        piece(1, 7, 20, c.level);
        EQSthregthenLayer* screen = openScreen();
        ASSERT_TRUE(choose(screen, 1));
        // The screen opens with the box ticked, so a tap is needed only for the normal price.
        if (!c.professional) ASSERT_TRUE(driver.tapWidget(screen->choiceBox));
        closePopup();
        VariantMap r = reply(c.cmd, c.params);
        EXPECT_EQ(screen->EQSthregthenLayerCallback(&r), c.returned);
        driver.frame();
        std::string expected = c.popupKey[0] ? textOf(c.popupKey) : "";
        if (std::string(c.popupKey) == "enhance_fail") expected = g_formatString(expected, {c.levelAfter});
        // A message from the server takes precedence over the text of the key, which is empty in
        // that case.
        if (eng::vfind(c.params, "message")) expected = eng::vString(c.params, "message");
        EXPECT_EQ(popupText(), expected);
        const EquipmentProduct& p = *screen->chosen;
        EXPECT_EQ(p.strengthen_level, c.levelAfter);
        EXPECT_EQ(UserInfo::getInstance()->copper, c.copper);
        EXPECT_EQ(UserInfo::getInstance()->silver, c.silver);
        EXPECT_EQ(UserInfo::getInstance()->gold, c.gold);
        // The stack is picked by the level before the reply, since that level decides which stone
        // was spent. The step from 8 to 9 therefore still counts stone 410.
        EXPECT_EQ(count(c.level > 8 ? 411 : 410), c.stones);
        EXPECT_EQ((std::vector<int>{p.leadership2, p.kungfu2, p.tough2, p.intell2, p.infantry_trend2, p.horse_trend2,
                                    p.engineer_trend2, p.politic_trend2}),
                  c.seconds);
        // After any outcome the screen must be usable again: the button is shown and closing is
        // not locked.
        EXPECT_TRUE(screen->enhanceButton->isVisible());
        EXPECT_FALSE(screen->isCloseLocked);
        closePopup();
        screen->removeFromParent();
    }
}

// Label 0 belongs to kungfu and label 1 to intell. A raise of 2 on 6 rewrites the intell label to
// "+8", while kungfu is 0 and its label is not written at all. The planted text proves that: an
// empty or "+0" label would mean it had been touched.
TEST_F(StrengthenTest, ARaisedValueIsWrittenAndAZeroLabelKeepsItsText) {
    stack(410, 10);
    money(1000, 1000, 1000);
    EquipmentProductPtr p = piece(1, 7, 20, 3);
    p->intell2 = 6;
    EQSthregthenLayer* screen = openScreen();
    ASSERT_TRUE(choose(screen, 1));
    eng::ui::Text* kungfu = screen->frame.secondLabels[0];
    eng::ui::Text* intell = screen->frame.secondLabels[1];
    EXPECT_EQ(intell->getString(), "+6");
    kungfu->setString("旧");
    VariantMap r = reply("equipment_product.strengthen_n",
                         {{"add", Variant("intell")}, {"addValue", Variant(2)}, {"trend", Variant("")}, {"lvl_str", Variant("")}});
    EXPECT_TRUE(screen->EQSthregthenLayerCallback(&r));
    EXPECT_EQ(intell->getString(), "+8");
    EXPECT_EQ(kungfu->getString(), "旧");
}

// A raise or a trend step on values at the ends of the int range stops at the end.
TEST_F(StrengthenTest, AStepOnValuesAtTheEdgeOfTheRangeStopsAtTheEnd) {
    struct Case {
        const char* what;
        int start;  // intell2 and horse_trend2 before
        const char* add;
        int addValue;
        const char* trend;
        int intell, horse;
    };
    const Case cases[] = {
        {"a raise past the end", 6, "intell", INT_MAX, "", INT_MAX, 6},
        {"a raise past the start", -6, "intell", INT_MIN, "", INT_MIN, -6},
        {"a trend step at the end", INT_MAX, "", 0, "horse", INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache()->equipmentProductList.clear();
        stack(410, 10);
        money(1000, 1000, 1000);
        EquipmentProductPtr p = piece(1, 7, 20, 3);
        // Both fields get the same start value, so each case also shows that the field not named
        // in the reply keeps it.
        p->intell2 = p->horse_trend2 = c.start;
        EQSthregthenLayer* screen = openScreen();
        ASSERT_TRUE(choose(screen, 1));
        VariantMap r = reply("equipment_product.strengthen_n", {{"add", Variant(c.add)},
                                                               {"addValue", Variant(c.addValue)},
                                                               {"trend", Variant(c.trend)},
                                                               {"lvl_str", Variant("")}});
        EXPECT_TRUE(screen->EQSthregthenLayerCallback(&r));
        EXPECT_EQ(screen->chosen->intell2, c.intell);
        EXPECT_EQ(screen->chosen->horse_trend2, c.horse);
        // The label is checked only for positive values, where the text is a plus sign and the
        // number.
        if (c.intell > 0) EXPECT_EQ(screen->frame.secondLabels[1]->getString(), "+" + std::to_string(c.intell));
        closePopup();
        screen->removeFromParent();
    }
}

// A worn piece is shown whatever its level: levels at the ends of the range are priced, and a step
// on them applied, without overflow.
TEST_F(StrengthenTest, WornPiecesAtTheEdgeOfTheLevelRangeArePricedAndStepped) {
    stack(410, 10);
    stack(411, 10);
    money(1000, 1000, 1000);
    hero(501, {wornPiece(11, 7, INT_MAX), wornPiece(12, 7, INT_MIN)});
    EQSthregthenLayer* screen = openScreen();
    eng::ui::Button* head = screen->heroStrip->getChildByTag<eng::ui::Button>(501);
    ASSERT_NE(head, nullptr);
    ASSERT_TRUE(driver.tapWidget(head));
    const struct {
        int id;
        const char* cmd;
        int levelAfter;
    } cases[] = {{11, "equipment_product.enhance", INT_MAX}, {12, "equipment_product.strengthen_n", INT_MIN + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(choose(screen, c.id));
        ASSERT_EQ(screen->chosen->id, c.id);
        EXPECT_EQ(screen->priceLabel->getString(), "0") << "the price's divisor runs out at either end";
        VariantMap r = reply(c.cmd, {{"add", Variant("")}, {"addValue", Variant(0)}, {"trend", Variant("")},
                                     {"lvl_str", Variant("")}});
        EXPECT_TRUE(screen->EQSthregthenLayerCallback(&r));
        EXPECT_EQ(screen->chosen->strengthen_level, c.levelAfter);
        closePopup();
    }
}

// The screen applies a successful reply even if its own figures say the player couldn't pay. The
// advance costs 142 gold and 10 stones against 50 and 3 owned, so both end at nothing and not
// below zero, and the level still rises to 10.
TEST_F(StrengthenTest, CostsBelowThePriceComeOffClampedAndTheReplyIsApplied) {
    stack(411, 3);
    money(0, 0, 50);
    piece(1, 7, 20, 9);
    EQSthregthenLayer* screen = openScreen();
    ASSERT_TRUE(choose(screen, 1));
    VariantMap r = reply("equipment_product.enhance",
                         {{"add", Variant("")}, {"addValue", Variant(0)}, {"trend", Variant("")}, {"lvl_str", Variant("")}});
    EXPECT_TRUE(screen->EQSthregthenLayerCallback(&r));
    EXPECT_EQ(screen->chosen->strengthen_level, 10);
    EXPECT_EQ(UserInfo::getInstance()->gold, 0);
    // The stack of three could not pay ten: it is emptied and leaves the bag.
    EXPECT_EQ(cache()->getUserPropertyByProId(411), nullptr);

    // An inquiry reply that lacks either price offers no advance (never one for 0).
    const int priceBefore = screen->advancePrice, stonesBefore = screen->advanceStoneNeed;
    // No prices, only the gold, only the stones. The callback claims each reply by returning true,
    // but shows no box and keeps its earlier figures, so a half reply can't mix a new price with
    // an old one.
    const VariantMap partial[] = {{}, {{"need_gold", Variant(142)}}, {{"need_metal", Variant(10)}}};
    for (const VariantMap& p : partial) {
        SCOPED_TRACE(p.size());
        VariantMap inquiry = reply("equipment_product.enhance_inquiry", p);
        EXPECT_TRUE(screen->enhanceInquiryCallback(&inquiry));
        EXPECT_EQ(warnBox(), nullptr);
        EXPECT_EQ(screen->advancePrice, priceBefore);
        EXPECT_EQ(screen->advanceStoneNeed, stonesBefore);
    }
    // A reply to some other command is refused by both callbacks with false.
    VariantMap other = reply("equipment_product.recognize", {});
    EXPECT_FALSE(screen->EQSthregthenLayerCallback(&other));
    EXPECT_FALSE(screen->enhanceInquiryCallback(&other));
}

// An advance takes two round trips: the inquiry fetches the price, the player confirms it in the
// box, and only then is the advance itself sent.
TEST_F(StrengthenTest, AnAdvanceAsksThePriceFirst) {
    connect();
    // The server's price differs on purpose from the local rule, which gives 280 gold and 14
    // stones at level 11. The box and the later deduction must both use the 142 and 10 quoted
    // here.
    answer("equipment_product.enhance_inquiry", [](sfs::SFSObjectPtr& p) {
        p->putInt("need_gold", 142);
        p->putInt("need_metal", 10);
    });
    answer("equipment_product.enhance", [](sfs::SFSObjectPtr& p) {
        p->putUtfString("add", "");
        p->putInt("addValue", 0);
        p->putUtfString("trend", "");
        p->putUtfString("lvl_str", "");
    });
    money(0, 0, 500);
    stack(411, 20);
    piece(1, 7, 20, 11);
    piece(2, 7, 20, 3);
    EQSthregthenLayer* screen = openScreen();
    ASSERT_TRUE(choose(screen, 1));
    ASSERT_TRUE(driver.tapWidget(screen->enhanceButton));
    ASSERT_TRUE(roundTrip("equipment_product.enhance_inquiry"));
    driver.frame();
    EXPECT_EQ(requests("equipment_product.enhance_inquiry")[0]->getInt("ep_id"), 1);
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(textOf("sure_enhance"), {142, 10, cache()->getEquipmentPById(1)->getName()}));
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("equipment_product.enhance"));
    EXPECT_EQ(requests("equipment_product.enhance")[0]->getInt("ep_id"), 1);
    // Level 12 leaves the bag's grid; the panel keeps the piece.
    EXPECT_EQ(screen->chosen->strengthen_level, 12);
    // The grid was rebuilt after the advance: piece 1 went past the bag's limit of level 11, so
    // piece 2 alone is left.
    EXPECT_EQ(gridIds(screen), std::vector<int>{2});
    EXPECT_EQ(screen->chosen->id, 1);
    EXPECT_EQ(screen->frame.nameLabel->getString(), screen->chosen->getName());
    EXPECT_EQ(UserInfo::getInstance()->gold, 500 - 142);
    EXPECT_EQ(count(411), 10);
    EXPECT_EQ(popupText(), textOf("enhance_ep_succ"));
}

// Tests of the quick run, which sends professional steps one after another until level 9. Each
// reply leads to the next request after a pause on the virtual clock, so a test alternates
// roundTrip() for the network with driver.advance() for the pause.
class QuickRunTest : public StrengthenTest {
protected:
    // Has the server answer every step with success and one point of kungfu, so that kungfu2
    // counts the steps applied.
    void succeed() {
        answer("equipment_product.strengthen_n", [](sfs::SFSObjectPtr& p) {
            p->putUtfString("add", "kungfu");
            p->putInt("addValue", 1);
            p->putUtfString("trend", "");
            p->putUtfString("lvl_str", "");
        });
    }
    // The quick run confirmed and its first step sent.
    EQSthregthenLayer* confirmedRun(int level) {
        stack(410, 100);
        money(0, 5000, 0);
        piece(1, 7, 20, level);
        EQSthregthenLayer* screen = openScreen();
        EXPECT_TRUE(choose(screen, 1));
        EXPECT_TRUE(driver.tapWidget(screen->choiceBox));  // cleared; the run selects it again
        EXPECT_TRUE(driver.tapWidget(screen->quickButton));
        driver.frame();
        EXPECT_TRUE(screen->choiceBox->isSelected());
        // Without a box the lines below would dereference a null pointer, so the failure is
        // recorded and the screen returned as it is.
        if (!warnBox()) {
            ADD_FAILURE() << "no confirmation";
            return screen;
        }
        const strengthen::QuickTotals totals = strengthen::quickTotals(20, 7, level);
        EXPECT_EQ(warnBox()->label->getString(),
                  g_formatString(textOf("sure_quickly_strengthen"), {totals.silver, totals.stones, screen->chosen->getName()}));
        EXPECT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        driver.frame();
        return screen;
    }
};

// Walks through a whole run of two steps, 7 to 8 and 8 to 9. During it the action buttons are
// hidden and closing is locked; reaching level 9 ends it and undoes both.
TEST_F(QuickRunTest, FromLevelSevenTwoStepsThenTheButtonsComeBack) {
    connect();
    succeed();
    EQSthregthenLayer* screen = confirmedRun(7);
    EXPECT_TRUE(screen->quickRun);
    EXPECT_FALSE(screen->enhanceButton->isVisible());
    EXPECT_FALSE(screen->quickButton->isVisible());
    EXPECT_TRUE(screen->isCloseLocked);
    ASSERT_TRUE(roundTrip("equipment_product.strengthen_n"));
    EXPECT_EQ(screen->chosen->strengthen_level, 8);
    // The next step waits half a second.
    pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(requests("equipment_product.strengthen_n").size(), 1u);
    // The close button is locked meanwhile.
    ASSERT_TRUE(driver.tapWidget(screen->closeButton));
    // Completes the pause and releases the second step. The screen still being on stage shows that
    // the tap on the close button had no effect.
    driver.advance(0.5);
    EXPECT_TRUE(onStage(screen));
    ASSERT_TRUE(roundTrip("equipment_product.strengthen_n", 2));
    for (const auto& sent : requests("equipment_product.strengthen_n")) EXPECT_TRUE(sent->getBool("if_professional"));
    EXPECT_EQ(screen->chosen->strengthen_level, 9);
    EXPECT_TRUE(screen->enhanceButton->isVisible());
    EXPECT_TRUE(screen->quickButton->isVisible());
    EXPECT_FALSE(screen->isCloseLocked);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(screen->chosen->kungfu2, 2);
    // The two steps are charged one by one at the price of their level: 400 / 7 = 57 and 400 / 6 =
    // 66, leaving 4877.
    EXPECT_EQ(UserInfo::getInstance()->silver, 5000 - 57 - 66);
    // Moves well past another pause, so that a step still scheduled after the end would be sent
    // and counted.
    driver.advance(1.0);
    pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(requests("equipment_product.strengthen_n").size(), 2u);
}

// The first step succeeds and takes the piece from level 2 to 3; the second gets one of three
// replies that must stop the run there. In each case the buttons return, closing is unlocked and
// no third request follows.
TEST_F(QuickRunTest, AMessageOrAFailedStepEndsIt) {
    struct Case {
        const char* name;
        std::function<void(sfs::SFSObjectPtr&)> second;
        // nullptr means no popup, "-" means the text of the message sent above, and anything else
        // is a text key.
        const char* popup;
    };
    const Case cases[] = {
        {"a message", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "银两不足"); }, "-"},
        {"a failed step", [](sfs::SFSObjectPtr& p) { p->putInt("addValue", 0); }, "sthrengthen_ep_fail"},
        // New second values keep the level: going on would spend past the confirmed steps.
        {"second values",
         [](sfs::SFSObjectPtr& p) {
             p->putUtfString("add", "");
             p->putInt("addValue", 0);
             p->putUtfString("trend", "");
             p->putUtfString("lvl_str", "1,2,3,4,5,6,7,8");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect();
        // The handler captures this counter by reference, so the server has to be reset at the end
        // of the loop body, before the counter goes out of scope. The reply function is captured
        // by copy.
        int calls = 0;
        auto second = c.second;
        server->onExtension("equipment_product.strengthen_n", [&calls, second](const ts::ExtensionCall&) {
            auto p = sfs::SFSObject::newInstance();
            if (calls++ == 0) {
                p->putUtfString("add", "");
                p->putInt("addValue", 0);
                p->putUtfString("trend", "");
                p->putUtfString("lvl_str", "");
            } else {
                second(p);
            }
            return p;
        });
        cache()->equipmentProductList.clear();
        EQSthregthenLayer* screen = confirmedRun(2);
        ASSERT_TRUE(roundTrip("equipment_product.strengthen_n"));
        driver.advance(0.5);
        ASSERT_TRUE(roundTrip("equipment_product.strengthen_n", 2));
        if (!c.popup) EXPECT_EQ(popup(), nullptr);
        else EXPECT_EQ(popupText(), std::string(c.popup) == "-" ? "银两不足" : textOf(c.popup));
        EXPECT_EQ(screen->chosen->strengthen_level, 3);
        EXPECT_TRUE(screen->enhanceButton->isVisible());
        EXPECT_TRUE(screen->quickButton->isVisible());
        EXPECT_FALSE(screen->isCloseLocked);
        driver.advance(1.0);
        pumpUntil([] { return false; }, 0.2);
        EXPECT_EQ(requests("equipment_product.strengthen_n").size(), 2u);
        closePopup();
        screen->removeFromParent();
        // Resets the listener and drops the server, so that the next case connects afresh and its
        // count of requests starts from zero.
        MyListener::getInstance()->resetForTests();
        server.reset();
    }
}

// The screen goes away after the first reply, while the second step is still waiting for its
// pause. Moving the clock 2 seconds, well past the half second, must send nothing: the pending
// step has to end with the screen.
TEST_F(QuickRunTest, AScreenRemovedDuringTheWaitSendsNothingMore) {
    connect();
    succeed();
    EQSthregthenLayer* screen = confirmedRun(3);
    ASSERT_TRUE(roundTrip("equipment_product.strengthen_n"));
    screen->removeFromParent();
    driver.advance(2.0);
    pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(requests("equipment_product.strengthen_n").size(), 1u);
}

}  // namespace
