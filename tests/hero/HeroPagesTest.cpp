// The pages of the hero information window and the equipment detail pop-up, driven as a player
// would against the loopback game server: the equipment page's boxes and counter, the detail
// pop-up's comparison, put-on, take-off and binding, and the attributes page's orders.
#include "HeroTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include <climits>

#include "core/ClientParams.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"

using namespace hero_test;

namespace {

// Adds to the hero fixture the helpers these tests share: reading the equipment grid, opening the
// detail pop-up without a tap, and listing what is owned. The tests go through the shared cache
// and UserInfo, so a loop that reuses an id empties the list it fills before the next case.
class HeroPagesTest : public HeroTest {
protected:
    // Collects the buttons that are direct children of one page, in child order; other children
    // are skipped. The tests index the result, so box 0 has to be the first one added. A page that
    // does not exist gives an empty vector, which is why sizes are asserted before indexing where
    // the count is in question.
    static std::vector<eng::ui::Button*> boxes(HeroInfo3* p, int page) {
        std::vector<eng::ui::Button*> out;
        if (eng::ui::Widget* w = p->grid.pageView->getPage(page))
            for (eng::Node* child : w->getChildren())
                if (auto* b = dynamic_cast<eng::ui::Button*>(child)) out.push_back(b);
        return out;
    }
    // The counter is found by its tag, 1, among the children of the content layer, and reads as
    // "current/total".
    static std::string counter(HeroInfo3* p) { return text(p->grid.contentLayer->getChildByTag(1)); }
    // Puts the pop-up on the window directly, so a test can show a piece that has no box to tap on
    // the open tab. One frame is run before returning. The pointer is not retained here: a caller
    // that needs it after the pop-up closes must hold its own reference.
    HeroEpInfo* openDetail(HeroInfoTab* w, int pieceId, int heroId) {
        HeroEpInfo* d = HeroEpInfo::create(pieceId, heroId);
        w->addPopup(d);
        driver.frame();
        return d;
    }
    // Keeps the order of the cache's list, so comparing two results checks the sorting as well as
    // the contents.
    static std::vector<int> ownedIds() {
        std::vector<int> ids;
        for (const auto& p : cache()->equipmentProductList) ids.push_back(p->id);
        return ids;
    }
};

// ---- equipment page ----

TEST_F(HeroPagesTest, EquipmentPageBoxesPagesAndCounter) {
    addHero(1);
    // A page holds 12 boxes: 12 pieces fill exactly one page, and the 13th opens a second page
    // with a single box. With nothing to show there is no page at all, and the counter says "0/0"
    // instead of "1/1".
    struct Case {
        int pieces;
        int pages;
        int onLast;
        const char* counter;
    } cases[] = {{0, 0, 0, "0/0"}, {12, 1, 12, "1/1"}, {13, 2, 1, "1/2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        // The list outlives the window, so each case starts it empty or the pieces would add up.
        cache()->equipmentProductList.clear();
        ownPieces(c.pieces);
        // An unidentified piece never shows.
        auto hidden = ownPiece(9999);
        // The piece stays in the owned list but must not be counted: with 12 others the list holds
        // 13, yet one page is expected.
        hidden->identified = false;
        HeroInfoTab* w = open(1, 0, 3);
        HeroInfo3* p = page<HeroInfo3>(w);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->grid.pageView->getPages().size(), static_cast<size_t>(c.pages));
        EXPECT_EQ(counter(p), c.counter);
        if (c.pages) {
            std::vector<eng::ui::Button*> last = boxes(p, c.pages - 1);
            ASSERT_EQ(last.size(), static_cast<size_t>(c.onLast));
            EXPECT_EQ(last[0]->getPosition(), Vec2(4, 310));  // top left
            // The tag carries the product id. For 13 pieces the index is 12 x (2 - 1) = 12, the
            // thirteenth identified piece, so the hidden one may not shift the order.
            EXPECT_EQ(last[0]->getTag(), cache()->getIdentifiedEquipmentProducts()[12 * (c.pages - 1)]->id);
        }
        if (c.pages == 2) {
            // Box 11 is the last on a full page: column 3, row 2, at (334, 0). This fixes the grid
            // at four columns 110 apart and three rows 155 apart, filled row by row from the top
            // left.
            EXPECT_EQ(boxes(p, 0)[11]->getPosition(), Vec2(3 * 110 + 4, 310 - 2 * 155));
            ASSERT_TRUE(driver.turnPage(p->grid.pageView, 1));
            // Gives the page turn time to finish, as the counter is expected to show the new page
            // only then.
            driver.advance(0.5);
            EXPECT_EQ(counter(p), "2/2");
        }
        // Each case opens a window of its own; the old one is taken away so that taps and lookups
        // meet only the new one.
        w->removeFromParent();
    }
}

TEST_F(HeroPagesTest, PiecePictureMarks) {
    // Levels 1 to 9 would need one digit, so from 10 on a letter keeps the mark to one character:
    // 10 is "+A", 11 is "+B", 12 is "+C". Level 0 and level 13, just past the last letter, show no
    // mark. Quality 0 has no frame, and bind state 0 has no bind picture, while 1 and -1 both have
    // one.
    struct Case {
        int level;
        int quality;
        int bind;
        const char* mark;  // strengthen text, "" for none
        bool frame;
        const char* bindPicture;
    } cases[] = {
        {9, 20, 0, "+9", true, nullptr},     {10, 20, 1, "+A", true, "new/public/ep_bind.png"},
        {11, 0, -1, "+B", false, "new/public/send_word.png"}, {12, 20, 0, "+C", true, nullptr},
        {0, 20, 0, "", true, nullptr},       {13, 20, 0, "", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        auto piece = makePiece(1, 1, c.quality);
        piece->strengthen_level = c.level;
        piece->bind_state = c.bind;
        // The picture is not put under a parent here, so this reference keeps it alive for the
        // checks.
        eng::RefPtr<eng::ui::Widget> pic(HeroInfo3::getPicWithTwoLine(piece.get(), 20, 346));
        EXPECT_EQ(pic->getPosition(), Vec2(20, 346));
        // The expected scale is 8/9, compared with a tolerance because it is a float.
        EXPECT_NEAR(pic->getScale(), 0.8888889f, 1e-6);
        auto* level = dynamic_cast<eng::ui::Text*>(pic->getChildByName("strengthenLevel"));
        // A missing text node counts as an empty mark, so the cases with "" accept either no node
        // or one without text.
        EXPECT_EQ(level ? level->getString() : std::string(), c.mark);
        EXPECT_EQ(pic->getChildByName("qualityFrame") != nullptr, c.frame);
        auto* bind = dynamic_cast<eng::Sprite*>(pic->getChildByName("bindMark"));
        EXPECT_EQ(bind != nullptr, c.bindPicture != nullptr);
    }
}

// The thirteenth piece is alone on page 2. Once it is worn that page is gone, so the view must
// fall back to index 0 instead of staying on an index that no longer exists.
TEST_F(HeroPagesTest, PutOnFromTheLastPageShowsThePageBeforeIt) {
    connect();
    // No function is given to fill the reply, so the change to the hero and the list has to come
    // from what the client already knows.
    answer("user_swordman.put_on", nullptr);
    addHero(1);
    ownPieces(13);
    HeroInfoTab* w = open(1, 0, 3);
    HeroInfo3* p = page<HeroInfo3>(w);
    ASSERT_TRUE(driver.turnPage(p->grid.pageView, 1));
    driver.advance(0.5);
    ASSERT_TRUE(driver.tapWidget(boxes(p, 1)[0]));
    HeroEpInfo* d = popupOn<HeroEpInfo>(w);
    ASSERT_NE(d, nullptr);
    // The pop-up opened by tapping a box is marked as nested and lies above the page at order
    // 1000.
    EXPECT_TRUE(d->isNested);
    EXPECT_EQ(d->getLocalZOrder(), 1000);
    ASSERT_TRUE(driver.tapWidget(d->equipButton));
    ASSERT_TRUE(roundTrip("user_swordman.put_on"));
    // The same page object is expected after the reply: putting on refreshes the grid in place and
    // does not rebuild the tab.
    EXPECT_EQ(page<HeroInfo3>(w), p);
    EXPECT_EQ(p->grid.pageView->getPages().size(), 1u);
    EXPECT_EQ(p->grid.pageView->getCurPageIndex(), 0);
    EXPECT_EQ(boxes(p, 0).size(), 12u);
    EXPECT_EQ(counter(p), "1/1");
}

// ---- equipment detail ----

TEST_F(HeroPagesTest, DetailDifferencesAgainstTheWornPieceOfTheKind) {
    HeroPtr hero = addHero(1);
    // Each difference is the candidate's value minus the worn one's: force 8 against 5 gives "3"
    // in yellow, tough 2 against 4 gives "-2" in green. A difference of 0 leaves the text empty.
    // In the last case INT_MAX - INT_MIN does not fit an int, so the result is held at 2147483647,
    // and the reverse at -2147483648.
    struct Case {
        const char* name;
        std::array<int, 8> worn;       // force, brains, captain, tough, foot, rider, archer, internal
        std::array<int, 8> candidate;
        // When false the weapon place stays empty and the whole candidate value counts as the
        // difference, so force 6 shows "6".
        bool wearsKind;
        std::array<const char*, 8> texts;
        std::array<int, 8> colour;     // 1 yellow, -1 green, 0 any
    } cases[] = {
        {"equal", {5, 4, 3, 2, 1, 1, 1, 1}, {5, 4, 3, 2, 1, 1, 1, 1}, true,
         {"", "", "", "", "", "", "", ""}, {}},
        {"better force, worse tough", {5, 0, 0, 4, 0, 0, 0, 0}, {8, 0, 0, 2, 0, 0, 0, 0}, true,
         {"3", "", "", "-2", "", "", "", ""}, {1, 0, 0, -1, 0, 0, 0, 0}},
        {"no worn piece of the kind", {}, {6, 0, 2, 0, 0, 1, 0, 0}, false,
         {"6", "", "2", "", "", "1", "", ""}, {1, 0, 1, 0, 0, 1, 0, 0}},
        {"differences past the ends of the range stop there", {INT_MIN, INT_MAX, 0, 0, 0, 0, 0, 0},
         {INT_MAX, INT_MIN, 0, 0, 0, 0, 0, 0}, true, {"2147483647", "-2147483648", "", "", "", "", "", ""},
         {1, -1, 0, 0, 0, 0, 0, 0}},
    };
    // Maps the table's order to the fields. The same index is used for diffTexts and valueTexts
    // below, so this order has to match the order of the pop-up's rows.
    auto fill = [](EquipmentProduct& p, const std::array<int, 8>& v) {
        p.kungfu = v[0]; p.intell = v[1]; p.leadership = v[2]; p.tough = v[3];
        p.infantry_trend = v[4]; p.horse_trend = v[5]; p.engineer_trend = v[6]; p.politic_trend = v[7];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache()->equipmentProductList.clear();
        // The hero is shared by all cases, so the weapon of the case before must go, or the case
        // without a worn piece would compare against it.
        hero->weapon = nullptr;
        if (c.wearsKind) {
            hero->weapon = makePiece(70);
            fill(*hero->weapon, c.worn);
        }
        auto candidate = ownPiece(71);
        // Half of each value as the second value: the totals count.
        fill(*candidate, c.candidate);
        HeroInfoTab* w = open(1, 0, 3);
        HeroEpInfo* d = openDetail(w, 71, 1);
        // Piece 71 is only in the owned list, not on the hero, so the pop-up must treat it as one
        // to put on.
        EXPECT_FALSE(d->worn);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(d->diffTexts[i]->getString(), c.texts[i]);
            // Colour is checked only where a difference is shown; 0 in the table means the text is
            // empty and its colour does not matter.
            if (c.colour[i] == 1) {
                EXPECT_EQ(d->diffTexts[i]->getColor(), eng::Color3B(255, 255, 0));
            }
            if (c.colour[i] == -1) {
                EXPECT_EQ(d->diffTexts[i]->getColor(), eng::Color3B(0, 255, 0));
            }
            // A base value of 0 keeps the layout's text.
            EXPECT_EQ(d->valueTexts[i]->getString(), std::to_string(c.candidate[i]));
        }
        w->removeFromParent();
    }
}

TEST_F(HeroPagesTest, DetailLevelDemandNameAndBindStates) {
    HeroPtr hero = addHero(1, 0);
    // The demands are built from the hero's own level, so the cases hold whatever level the
    // fixture's hero has at 0 experience.
    const int level = hero->getLevel();
    // The demand is red only when it is above the hero's level: equal is enough to wear the piece.
    // Bind state 0 keeps the layout's title, 1 turns it into "unbundling", and -1 hides the
    // button.
    struct Case {
        int equipmentId;
        int demandOverride;
        int quality;
        int bind;
        bool red;
        bool bindShown;
        const char* bindTitle;  // nullptr: the layout's
        const char* name;
    } cases[] = {
        {1, level, 20, 0, false, true, nullptr, "装备1"},
        {1, level + 1, 20, 1, true, true, "unbundling", "装备1"},
        {2, level, 40, -1, false, false, nullptr, "暗装备2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache()->equipmentProductList.clear();
        // Changes the shared catalogue entry, not the piece, and must come before the pop-up
        // opens. The first two cases overwrite the same entry, so each sets its own demand.
        cache()->equipmentMap[c.equipmentId]->level_demand = c.demandOverride;
        auto piece = ownPiece(80, c.equipmentId, c.quality);
        piece->bind_state = c.bind;
        HeroInfoTab* w = open(1, 0, 3);
        HeroEpInfo* d = openDetail(w, 80, 1);
        EXPECT_EQ(d->nameText->getString(), c.name);
        EXPECT_EQ(d->gradeText->getString(), std::to_string(c.demandOverride));
        // Compared as a yes or no, so that a met demand may have any colour but red.
        EXPECT_EQ(d->gradeText->getColor() == eng::Color3B(255, 0, 0), c.red);
        EXPECT_EQ(d->bindButton->isVisible(), c.bindShown);
        if (c.bindTitle) {
            EXPECT_EQ(d->bindButton->getTitleText(), textOf(c.bindTitle));
        }
        EXPECT_EQ(d->bindText->getString(), piece->getBindStr());
        w->removeFromParent();
    }
}

TEST_F(HeroPagesTest, PutOnKeepsTheOwnedListSortedAndTakeOffEndsOnTabOne) {
    connect();
    answer("user_swordman.put_on", nullptr);
    answer("user_swordman.take_off", nullptr);
    HeroPtr hero = addHero(1);
    ownPiece(81, 2);  // armour
    ownPiece(82, 4);  // horse
    ownPiece(83, 1, 20);
    // Taken while 83 is still owned. Later 83 is worn and then replaced by 84, so the list must
    // come back to exactly these ids in this order.
    const std::vector<int> sorted = ownedIds();

    // Into an empty place: only leaves the owned list.
    HeroInfoTab* w = open(1, 0, 3);
    openDetail(w, 83, 1);
    ASSERT_TRUE(driver.tapWidget(popupOn<HeroEpInfo>(w)->equipButton));
    ASSERT_TRUE(roundTrip("user_swordman.put_on"));
    EXPECT_EQ(requestInt("user_swordman.put_on", "sw_id"), 1);
    EXPECT_EQ(requestInt("user_swordman.put_on", "ep_id"), 83);
    // Asserted before the id is read, since a place that stayed empty would be a null pointer.
    ASSERT_TRUE(hero->weapon);
    EXPECT_EQ(hero->weapon->id, 83);
    EXPECT_EQ(ownedIds(), (std::vector<int>{81, 82}));
    // The pop-up needs a moment to leave after the reply; the next one is looked up by type, so
    // the old one must be gone first.
    driver.advance(0.5);
    EXPECT_EQ(popupOn<HeroEpInfo>(w), nullptr);

    // Over a worn weapon: the old one goes back in its sorted place.
    ownPiece(84, 1, 40);
    openDetail(w, 84, 1);
    ASSERT_TRUE(driver.tapWidget(popupOn<HeroEpInfo>(w)->equipButton));
    // The second argument is the number of requests of this command so far in the test, not since
    // the last check: this is the second put-on, and the next one is the third.
    ASSERT_TRUE(roundTrip("user_swordman.put_on", 2));
    EXPECT_EQ(hero->weapon->id, 84);
    EXPECT_EQ(ownedIds(), sorted);
    driver.advance(0.5);

    // A piece of a kind the catalogue lacks has no place on the hero: it stays owned.
    ownPiece(85, 999);
    openDetail(w, 85, 1);
    ASSERT_TRUE(driver.tapWidget(popupOn<HeroEpInfo>(w)->equipButton));
    // The server accepts the request, so it is the client's handling of the reply that must cope:
    // with no place to fill, the piece may not vanish from the owned list, and the worn weapon
    // stays.
    ASSERT_TRUE(roundTrip("user_swordman.put_on", 3));
    EXPECT_NE(cache()->getEquipmentPById(85), nullptr);
    EXPECT_EQ(hero->weapon->id, 84);
    driver.advance(0.5);

    // Take off from the equipment tab: a worn piece says "put_off", shows no comparison, and the
    // window ends on tab 1.
    HeroEpInfo* d = openDetail(w, 84, 1);
    EXPECT_TRUE(d->worn);
    EXPECT_EQ(d->equipButton->getTitleText(), textOf("put_off"));
    EXPECT_EQ(d->diffTexts[0]->getString(), "");
    ASSERT_TRUE(driver.tapWidget(d->equipButton));
    ASSERT_TRUE(roundTrip("user_swordman.take_off"));
    EXPECT_EQ(requestInt("user_swordman.take_off", "type"), 10);
    EXPECT_FALSE(hero->weapon);
    EXPECT_NE(cache()->getEquipmentPById(84), nullptr);
    EXPECT_EQ(w->getCurrTab(), 1);
    EXPECT_NE(page<HeroInfo1>(w), nullptr);
}

TEST_F(HeroPagesTest, BindAndUnbindInTheCacheAndTheRebuiltTab) {
    connect();
    answer("equipment_product.bind", nullptr);
    answer("equipment_product.unbind", nullptr);
    HeroPtr hero = addHero(1);
    hero->armour = makePiece(90, 2);
    ownPiece(91, 1);
    // The two commands name the piece by different keys, "ep_id" to bind and "original_ep_id" to
    // unbind. The cases cover a worn piece and an owned one, and tab 2 as the one that is not
    // rebuilt after the reply.
    struct Case {
        int tab;
        int piece;
        int before;
        const char* cmd;
        const char* idKey;
        int after;
        const char* success;
    } cases[] = {
        {1, 90, 0, "equipment_product.bind", "ep_id", 1, "bind_success"},
        {3, 91, 0, "equipment_product.bind", "ep_id", 1, "bind_success"},
        {1, 90, 1, "equipment_product.unbind", "original_ep_id", 0, "unbind_success"},
        {2, 91, 1, "equipment_product.unbind", "original_ep_id", 0, "unbind_success"},
    };
    // Requests are counted per command, so binding and unbinding each need a counter of their own.
    size_t bound = 0, unbound = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " on tab " + std::to_string(c.tab));
        EquipmentProductPtr piece = c.piece == 90 ? hero->armour : cache()->getEquipmentPById(91);
        // Sets the state directly, so a case does not depend on what the case before left behind.
        piece->bind_state = c.before;
        HeroInfoTab* w = open(1, 0, c.tab);
        // Holding the old page keeps its memory in use. Without that a rebuilt page could land at
        // the same address and the comparison below would see no change.
        eng::RefPtr<eng::Node> oldPage(w->currentPage());
        HeroEpInfo* d = openDetail(w, c.piece, 1);
        ASSERT_TRUE(driver.tapWidget(d->bindButton));
        ASSERT_TRUE(warnBox());
        EXPECT_EQ(warnBox()->label->getString(),
                  g_formatString(textOf(c.before ? "sure_cancel_bind" : "sure_cycle"), {piece->getName()}));
        // A failed ASSERT inside a helper returns only from that helper; this wrapper stops the
        // test itself, before it waits for a reply to a request that was not sent.
        ASSERT_NO_FATAL_FAILURE(confirmWarnBox());
        // The count is raised first, so n is the 1-based number of this request, while requestInt
        // takes the 0-based index n - 1. The second bind gives n = 2 and index 1.
        const size_t n = c.after ? ++bound : ++unbound;
        ASSERT_TRUE(roundTrip(c.cmd, n));
        EXPECT_EQ(requestInt(c.cmd, c.idKey, n - 1), c.piece);
        EXPECT_EQ(popupText(), textOf(c.success));
        // The piece was fetched before the request, so this checks that the reply changed that
        // same object and not a copy.
        EXPECT_EQ(piece->bind_state, c.after);
        // Tabs 1 and 3 get a new page after the reply; tab 2 keeps the one it had.
        EXPECT_EQ(w->currentPage() != oldPage.get(), c.tab != 2);
        closePopup();
        w->removeFromParent();
    }
}

TEST_F(HeroPagesTest, DetailOfAPieceFoundNowhereShowsTheErrorAndCloses) {
    addHero(1);
    HeroInfoTab* w = open(1, 0, 3);
    HeroEpInfo* d = HeroEpInfo::create(12345, 1);
    // The pop-up closes by itself, so it is held before it is added; otherwise the last check
    // could read a freed object.
    eng::RefPtr<HeroEpInfo> keep(d);
    w->addPopup(d);
    driver.frame();
    EXPECT_EQ(popupText(), textOf("hero_ep_err"));
    driver.advance(0.5);
    EXPECT_FALSE(onStage(d));
}

// ---- attributes page ----

TEST_F(HeroPagesTest, FireQuestionCountAndRefusalWhileWearing) {
    // The counts fit 7 for each 100000 experience, rounded down: 14285 gives 0.99995, so 0; 14286
    // gives 1.00002, so 1; 100000 gives exactly 7.
    struct Case {
        int experience;
        bool wearing;  // refused whatever the count
        int count;
    } cases[] = {{14285, false, 0}, {14286, false, 1}, {100000, false, 7}, {14286, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.experience);
        // Checked for the wearing hero too: the count ignores what is worn, and the refusal comes
        // from the button.
        EXPECT_EQ(HeroInfo1::fireCount(c.experience), c.count);
        cache()->heroList.clear();
        HeroPtr h = addHero(1, c.experience);
        // One worn piece, here a book, is enough to refuse.
        if (c.wearing) h->book = makePiece(60, 3);
        HeroInfoTab* w = open(1);
        ASSERT_TRUE(driver.tapWidget(page<HeroInfo1>(w)->fireButton));
        if (c.wearing) {
            EXPECT_EQ(popupText(), textOf("hero_fire_err1"));
            EXPECT_FALSE(warnBox());
            closePopup();
        } else {
            ASSERT_TRUE(warnBox());
            EXPECT_EQ(warnBox()->label->getString(), g_formatString(textOf("hero_fire_ask"), {h->name, c.count}));
            // The question is cancelled, as this test is not connected and only its text matters.
            driver.tapWidget(warnBox()->cancelButton);
            driver.frame();
        }
        w->removeFromParent();
    }
}

TEST_F(HeroPagesTest, FireRepliesAddTheRightPropsAndCloseTheWindow) {
    connect();
    // The order matters: the property list is not emptied between the rounds, so running 3 before
    // 0 would leave three props to be counted in the round that expects none.
    for (int jys : {0, 3}) {
        SCOPED_TRACE(jys);
        // The count is captured by value, because the function runs later, when the request
        // arrives.
        answer("user_swordman.fire", [jys](sfs::SFSObjectPtr& p) {
            p->putUtfString("addition_info", "gone home");
            p->putInt("numOfJys", jys);
        });
        cache()->heroList.clear();
        addHero(1);
        HeroInfoTab* w = open(1);
        // The window closes itself after the reply; the reference lets onStage look at it
        // afterwards.
        eng::RefPtr<HeroInfoTab> keep(w);
        ASSERT_TRUE(driver.tapWidget(page<HeroInfo1>(w)->fireButton));
        ASSERT_NO_FATAL_FAILURE(confirmWarnBox());
        ASSERT_TRUE(roundTrip("user_swordman.fire", jys ? 2 : 1));
        EXPECT_FALSE(cache()->getHeroById(1));
        EXPECT_EQ(popupText(), "gone home");
        // Adds up the entries with this prop id, so it does not matter whether the props come as
        // one stack or several.
        int owned = 0;
        for (const auto& s : cache()->userPropertyList)
            if (s->prop_id == 250) owned += s->count;
        EXPECT_EQ(owned, jys);
        driver.advance(0.5);
        EXPECT_FALSE(onStage(w));
        closePopup();
    }
}

TEST_F(HeroPagesTest, ReviveChargesGoldOrSilver) {
    connect();
    answer("user_swordman.relive_hero_inquiry", [](sfs::SFSObjectPtr& p) { p->putUtfString("hint", "pay?"); });
    UserInfo* u = UserInfo::getInstance();
    // The balances carry over from case to case: 1000 and 1000, then 900 gold, then 900 silver. In
    // the last case 900 - INT_MIN would be 2147484548, 901 past the int range, so gold stops at
    // INT_MAX.
    struct Case {
        const char* needName;
        int price;
        int gold, silver;
    } cases[] = {{"goldCoin", 100, 900, 1000}, {"silver", 100, 900, 900},
                 {"goldCoin", INT_MIN, INT_MAX, 900}};  // a price past the range gives back up to the end
    u->gold = 1000;
    u->silver = 1000;
    // Each round sends both commands once, so one counter serves the inquiry and the revival.
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needName);
        std::string name = c.needName;
        const int price = c.price;
        answer("user_swordman.revive", [name, price](sfs::SFSObjectPtr& p) {
            p->putUtfString("need_name", name);
            p->putInt("need_num", price);
        });
        cache()->heroList.clear();
        HeroPtr h = addHero(1);
        // Status and time start away from their expected values, so the checks for 10 and 0 below
        // prove that the reply set them.
        h->status = 50;
        h->status_time = 999;
        HeroInfoTab* w = open(1);
        ASSERT_TRUE(driver.tapWidget(page<HeroInfo1>(w)->reliveButton));
        ++n;
        // Reviving takes two round trips: the inquiry brings the hint shown as the question, and
        // only confirming it sends the request that charges.
        ASSERT_TRUE(roundTrip("user_swordman.relive_hero_inquiry", n));
        ASSERT_TRUE(warnBox());
        EXPECT_EQ(warnBox()->label->getString(), "pay?");
        ASSERT_NO_FATAL_FAILURE(confirmWarnBox());
        ASSERT_TRUE(roundTrip("user_swordman.revive", n));
        EXPECT_EQ(h->status, 10);
        EXPECT_EQ(h->status_time, 0);
        EXPECT_EQ(u->gold, c.gold);
        EXPECT_EQ(u->silver, c.silver);
        EXPECT_EQ(popupText(), textOf("hero_fuhuo_success"));
        closePopup();
        w->removeFromParent();
    }
}

TEST_F(HeroPagesTest, BindButtonVisibility) {
    // Only the first row meets all the conditions: a sixth parameter of 1, a template id above 0
    // and kind 30. Each other row breaks one of them. A parameter string with only five items
    // counts as switched off.
    struct Case {
        const char* params;
        int templateId, kind;
        bool shown;
    } cases[] = {
        {"0,0,0,0,0,1", 1, 30, true},   {"0,0,0,0,0", 1, 30, false},    {"0,0,0,0,0,0", 1, 30, false},
        {"0,0,0,0,0,1", 0, 30, false},  {"0,0,0,0,0,1", -1, 30, false}, {"0,0,0,0,0,1", 1, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " " + std::to_string(c.templateId) + " " + std::to_string(c.kind));
        // Set before the window opens, so that the page is built with the parameters of this case.
        UserInfo::getInstance()->client_params = c.params;
        cache()->heroList.clear();
        HeroPtr h = addHero(1);
        h->swordman_id = c.templateId;
        h->kind = c.kind;
        HeroInfoTab* w = open(1);
        EXPECT_EQ(page<HeroInfo1>(w)->bindButton->isVisible(), c.shown);
        w->removeFromParent();
    }
}

TEST_F(HeroPagesTest, BindHeroChargesByUnitAndShowsOnceMore) {
    connect();
    UserInfo* u = UserInfo::getInstance();
    u->client_params = "0,0,0,0,0,1";
    u->gold = 500;
    u->silver = 500;
    answer("equipment_product.get_isPrice", [](sfs::SFSObjectPtr& p) {
        p->putBool("isVaild", true);
        p->putUtfString("message", "costs 10");
    });
    answer("equipment_product.unbindSwordman", nullptr);
    // Unit 1 takes the price from gold and unit 2 from silver, while unit 3 takes nothing. The
    // balances carry over, from 500 each to 490 each. In the last case 490 - INT_MIN does not fit
    // an int, so gold stops at INT_MAX.
    struct Case {
        int unit, price;
        int gold, silver;
    } cases[] = {{1, 10, 490, 500}, {2, 10, 490, 490}, {3, 10, 490, 490},
                 {1, INT_MIN, INT_MAX, 490}};  // a price past the range gives back up to the end
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(c.price));
        // Copies the whole case, since the reply is filled only after the question is confirmed.
        answer("equipment_product.bindswordman", [c](sfs::SFSObjectPtr& p) {
            p->putInt("price", c.price);
            p->putInt("unit", c.unit);
        });
        cache()->heroList.clear();
        HeroPtr h = addHero(1);
        // Kind 30, together with the sixth parameter set above, is what makes the bind button
        // visible and so tappable.
        h->kind = 30;
        // Lives and a weapon are given so that the page draws a lives mark and a worn piece, which
        // the count of drawn parts below relies on.
        h->lives = 2;
        h->weapon = makePiece(70);
        HeroInfoTab* w = open(1);
        HeroInfo1* p = page<HeroInfo1>(w);
        EXPECT_EQ(p->bindButton->getTitleText(), textOf("equip_bind"));
        ASSERT_TRUE(driver.tapWidget(p->bindButton));
        ++n;
        ASSERT_TRUE(roundTrip("equipment_product.get_isPrice", n));
        ASSERT_TRUE(warnBox());
        EXPECT_EQ(warnBox()->label->getString(), "costs 10");
        ASSERT_NO_FATAL_FAILURE(confirmWarnBox());
        ASSERT_TRUE(roundTrip("equipment_product.bindswordman", n));
        EXPECT_EQ(requestInt("equipment_product.get_isPrice", "cs_id", n - 1), 1);
        EXPECT_EQ(h->bound, 1);
        // Read through the page pointer taken before binding: the page is redrawn in place, not
        // replaced.
        EXPECT_EQ(p->bindButton->getTitleText(), textOf("unbundling"));
        EXPECT_EQ(popupText(), g_formatString(textOf("success_cycle_hero"), {h->name}));
        EXPECT_EQ(u->gold, c.gold);
        EXPECT_EQ(u->silver, c.silver);
        // Shown twice: one of each drawn part.
        int heads = 0, lives = 0, weapons = 0, skills = 0;
        for (eng::Node* child : p->content->getChildren()) {
            // Each comparison adds 1 or 0. Had the second showing left the first one's parts in
            // place, a count would be 2.
            heads += child->getTag() == HeroInfo1::kHeadTag;
            lives += child->getName() == "livesMark";
            weapons += child->getTag() == 9;
            skills += child->getTag() == HeroInfo1::kSkillTag;
        }
        EXPECT_EQ(heads, 1);
        EXPECT_EQ(lives, 1);
        EXPECT_EQ(weapons, 1);
        EXPECT_EQ(skills, 1);
        closePopup();
        w->removeFromParent();
    }
    // Unbinding goes through its question.
    HeroInfoTab* w = open(1);
    HeroInfo1* p = page<HeroInfo1>(w);
    ASSERT_TRUE(driver.tapWidget(p->bindButton));
    ASSERT_TRUE(warnBox());
    EXPECT_EQ(warnBox()->label->getString(), textOf("sure_unbind_hero"));
    confirmWarnBox();
    ASSERT_TRUE(roundTrip("equipment_product.unbindSwordman"));
    EXPECT_EQ(requestInt("equipment_product.unbindSwordman", "original_cs_id"), 1);
    EXPECT_EQ(cache()->getHeroById(1)->bound, 0);
    EXPECT_EQ(p->bindButton->getTitleText(), textOf("equip_bind"));
}

TEST_F(HeroPagesTest, AddPointRaisesTheTappedAttribute) {
    connect();
    answer("user_swordman.add_point", nullptr);
    HeroPtr h = addHero(1);
    HeroInfoTab* w = open(1);
    HeroInfo1* p = page<HeroInfo1>(w);
    // The order of the buttons on this page: tough comes second here, but fourth in the equipment
    // detail. The pointers lead into the cached hero, so the reply has to change that object
    // itself.
    const int* values[4] = {&h->kungfu, &h->tough, &h->intell, &h->leadership};
    // Items are numbered from 1 on the wire, while the page's arrays start at 0. One request is
    // sent per round, so the item is also the number of requests so far.
    for (int item = 1; item <= 4; ++item) {
        SCOPED_TRACE(item);
        const int before = *values[item - 1];
        const int points = h->attribute_points;
        ASSERT_TRUE(driver.tapWidget(p->addButtons[item - 1]));
        ASSERT_TRUE(roundTrip("user_swordman.add_point", static_cast<size_t>(item)));
        EXPECT_EQ(requestInt("user_swordman.add_point", "item", static_cast<size_t>(item - 1)), item);
        // The point is added by the client itself, as the reply carries no new value.
        EXPECT_EQ(*values[item - 1], before + 1);
        EXPECT_EQ(p->valueTexts[item - 1]->getString(), std::to_string(before + 1));
        EXPECT_EQ(h->attribute_points, points - 1);  // no client check: it may go below 0
        EXPECT_EQ(p->growText->getString(), std::to_string(points - 1));
    }
}

// An attribute and the points at the ends of the int range stay there after a point is added.
TEST_F(HeroPagesTest, AddPointAtTheEdgeOfTheRangeStaysInRange) {
    connect();
    answer("user_swordman.add_point", nullptr);
    HeroPtr h = addHero(1);
    // One more point would overflow here, and one fewer would overflow the points below, which for
    // a signed int is undefined behaviour; both have to stop at their ends.
    h->kungfu = INT_MAX;
    h->attribute_points = INT_MIN;
    HeroInfo1* p = page<HeroInfo1>(open(1));
    ASSERT_TRUE(driver.tapWidget(p->addButtons[0]));
    ASSERT_TRUE(roundTrip("user_swordman.add_point"));
    EXPECT_EQ(h->kungfu, INT_MAX);
    EXPECT_EQ(p->valueTexts[0]->getString(), "2147483647");
    EXPECT_EQ(h->attribute_points, INT_MIN);
    EXPECT_EQ(p->growText->getString(), "-2147483648");
}

// Experience far into a long level: the share is taken wide.
TEST_F(HeroPagesTest, TheExperienceShareOfALongLevelIsTakenWide) {
    // In the first case 1073741823 x 100 is far past the int range, so the percentage must be
    // worked out in a wider type. In the second, the level runs from 100 to 300, so 250 experience
    // is 150 of 200, or 75 %.
    const struct {
        const char* params;  // item 10 adds to every level's need
        int experience;
        const char* shown;
        int percent;
    } cases[] = {
        {"0,0,0,0,0,0,0,0,0,0,1073741824", INT_MAX, "1073741823/1073741823", 100},  // the next total stops at the end
        {"0,0,0,0,0,0,0,0,0,0,100", 250, "150/200", 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        UserInfo::getInstance()->client_params = c.params;
        cache()->heroList.clear();
        addHero(1, c.experience);
        HeroInfoTab* w = open(1);
        HeroInfo1* p = page<HeroInfo1>(w);
        driver.frame();
        EXPECT_EQ(p->expText->getString(), c.shown);
        EXPECT_EQ(static_cast<int>(p->expBar->getPercent()), c.percent);
        w->removeFromParent();
    }
}

TEST_F(HeroPagesTest, AttributesShownWithBonusesSkillAndWornPieces) {
    HeroPtr h = addHero(1, 5000);
    h->weapon = makePiece(70);
    // The bonus shown is the sum of the piece's two values, 4 + 1, hence "+5" beside the
    // attribute.
    h->weapon->kungfu = 4;
    h->weapon->kungfu2 = 1;
    // With no lives left the page draws no lives mark, so its pointer stays null.
    h->lives = 0;
    HeroInfoTab* w = open(1);
    HeroInfo1* p = page<HeroInfo1>(w);
    driver.frame();
    EXPECT_EQ(p->valueTexts[0]->getString(), "30");
    EXPECT_EQ(p->bonusTexts[0]->getString(), "+5");
    EXPECT_EQ(p->bonusTexts[1]->getString(), "");  // kept as the layout has it
    // 5000 experience is level 5, which starts at 3000; level 6 starts at 3000 + 25 x 100.
    EXPECT_EQ(p->expText->getString(), "2000/2500");
    // 2000 of 2500 is 80 %.
    EXPECT_EQ(static_cast<int>(p->expBar->getPercent()), 80);
    EXPECT_EQ(p->livesMark.get(), nullptr);
    auto* skill = dynamic_cast<eng::ui::Button*>(p->content->getChildByTag(HeroInfo1::kSkillTag));
    ASSERT_NE(skill, nullptr);
    // The drawn width is the content width times the scale: the picture is fitted to 70 whatever
    // its own size.
    EXPECT_NEAR(skill->getContentSize().width * skill->getScale(), 70, 1e-3);
    ASSERT_TRUE(driver.tapWidget(skill));
    ASSERT_NE(popupOn<HeroInfoSkill>(w), nullptr);
    EXPECT_TRUE(popupOn<HeroInfoSkill>(w)->isNested);
    // Removed so that the next tap reaches the page and not the pop-up above it.
    popupOn<HeroInfoSkill>(w)->removeFromParent();
    // Tag 9 is the worn weapon's picture; tapping it must open the detail of that very piece, as
    // one already worn.
    ASSERT_TRUE(driver.tapWidget(dynamic_cast<eng::ui::Widget*>(p->content->getChildByTag(9))));
    HeroEpInfo* d = popupOn<HeroEpInfo>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->productId, 70);
    EXPECT_TRUE(d->worn);
}

// The fire and revive buttons as drawn: where the page puts them, on the window frame's lower edge
// in a row with the window's close button, and clear of it and of each other.
TEST_F(HeroPagesTest, FireAndReviveStandInTheCloseButtonsRow) {
    addHero(1, 5000);
    HeroInfoTab* w = open(1);
    HeroInfo1* p = page<HeroInfo1>(w);
    driver.frame();
    // Compared as boxes in window coordinates, since the buttons belong to the page and the close
    // button to the window, so their own positions cannot be set side by side.
    const eng::Rect fire = testsupport::windowBox(*p->fireButton), relive = testsupport::windowBox(*p->reliveButton);
    const eng::Rect close = testsupport::windowBox(*w->closeButton);
    EXPECT_EQ(eng::Vec2(fire.getMidX(), fire.getMidY()), eng::Vec2(170, 150));
    EXPECT_EQ(eng::Vec2(relive.getMidX(), relive.getMidY()), eng::Vec2(320, 150));
    EXPECT_FALSE(fire.intersectsRect(relive));
    EXPECT_FALSE(relive.intersectsRect(close));
    // The close button straddles the same edge: the three share a row.
    EXPECT_LT(close.getMinY(), 150);
    EXPECT_GT(close.getMaxY(), 150);
}

// The experience line and bar where the client parameters' addend (item 10) or the experience sit at
// the edge: the level's span and the experience past it stay in range.
TEST_F(HeroPagesTest, ExperienceLineAndBarAtTheEdgeOfTheAddendAndTheExperience) {
    // The line shows the experience past the level's start and the level's span. The first case
    // gives a span larger than an int can hold, the second an end that has to be cut off.
    struct Case {
        const char* params;
        int experience;
        const char* line;
        int percent;
    };
    // Addend -2147483648: level 8027 runs from -1022222396 to 2147483647 (the end where 3273566856 is
    // kept), a span of 3169706043 worked out wide; 1022222397 of it is 32 %.
    // Addend 1073741824: level 1 runs from 1073741824 to 2147483748, kept at 2147483647.
    for (const Case& c : {Case{"0,0,0,0,0,0,0,0,0,0,-2147483648", 1, "1022222397/3169706043", 32},
                          Case{"0,0,0,0,0,0,0,0,0,0,1073741824", INT_MAX, "1073741823/1073741823", 100}}) {
        SCOPED_TRACE(c.params);
        UserInfo::getInstance()->client_params = c.params;
        addHero(1, c.experience);
        HeroInfoTab* w = open(1);
        HeroInfo1* p = page<HeroInfo1>(w);
        driver.frame();
        EXPECT_EQ(p->expText->getString(), c.line);
        EXPECT_EQ(static_cast<int>(p->expBar->getPercent()), c.percent);
        w->removeFromParent();
        // Emptied so that the next case does not add a second hero with id 1.
        cache()->heroList.clear();
    }
    // UserInfo is a single shared object, so the extreme addend is cleared once the cases are
    // done.
    UserInfo::getInstance()->client_params.clear();
}

TEST_F(HeroPagesTest, GuideHoleOverTheFirstHerosFirstWornPiece) {
    // Shows which piece wins when several are worn: with a book and a weapon the hole is at the
    // book's place (495, 650), not at the weapon's (155, 650), and armour comes before the horse.
    // A hero wearing nothing gets no hole.
    struct Case {
        std::vector<const char*> worn;
        bool hole;
        Vec2 at;  // from ox
    } cases[] = {
        {{"horse"}, true, Vec2(495, 550)},           {{"weapon"}, true, Vec2(155, 650)},
        {{"book", "weapon"}, true, Vec2(495, 650)},  {{"armour", "horse"}, true, Vec2(155, 550)},
        {{}, false, Vec2()},
    };
    for (const Case& c : cases) {
        // A plain local hero is enough, because guideHole works from the hero and width it is
        // given and needs no open window.
        Hero h;
        for (const char* s : c.worn) {
            if (!strcmp(s, "weapon")) h.weapon = makePiece(1);
            if (!strcmp(s, "armour")) h.armour = makePiece(2, 2);
            if (!strcmp(s, "book")) h.book = makePiece(3, 3);
            if (!strcmp(s, "horse")) h.horse = makePiece(4, 4);
        }
        Vec2 at;
        EXPECT_EQ(HeroInfo1::guideHole(h, 740, &at), c.hole);
        if (c.hole) {
            // The width passed is 740, and the page is 640 wide and centred, so it starts at (740
            // - 640) / 2 = 50.
            EXPECT_EQ(at, c.at + Vec2(50, 0));
        }
    }
}

// The close step 19 also refreshes the guide of the inner city the window lies over, else the
// world map's.
TEST_F(HeroPagesTest, GuideStepZbjdOnTheAttributesPageReportsAndPointsAtTheClose) {
    connect();
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "JRJT"); });
    HeroPtr first = addHero(1);
    // The horse is the only worn piece, so the first guide must point at its place, (495, 550)
    // from the page's left edge.
    first->horse = makePiece(60, 4);
    size_t reports = 0;
    for (const GuideRefreshCase& c : kGuideRefreshCases) {
        SCOPED_TRACE(c.what);
        // Set again in each round, as the reply hands out the next code and the guide would no
        // longer start at this step.
        UserInfo::getInstance()->fresh_code = "ZBJD";
        HeroInfoTab* w = open(1);
        // The last tap closes the window, and onStage still has to look at it after that.
        eng::RefPtr<HeroInfoTab> keep(w);
        ClippingGuide* g = guide(w, HeroInfo1::kGuideTag);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->step, 15);
        const float ox = (eng::Director::getInstance()->getWinSize().width - 640) / 2;
        EXPECT_EQ(g->guidePoint, Vec2(ox + 495, 550));
        tapHole(g);
        // The first guide goes at once on the tap; the next one is looked for only after the
        // server has answered the report.
        EXPECT_EQ(guide(w, HeroInfo1::kGuideTag), nullptr);
        driver.frame();
        ASSERT_TRUE(roundTrip("game_user.submit_fresh_code", ++reports));
        EXPECT_EQ(requests("game_user.submit_fresh_code").back()->getUtfString("fresh_code"), "ZBJD");
        g = guide(w, HeroInfo1::kGuideTag);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->step, 19);
        // The second guide points at the window's close button, so tapping its hole closes the
        // window.
        EXPECT_EQ(g->guidePoint, Vec2(ox + 575, 150));
        // The layers are added only now, and their refresh counts are read just before the tap, so
        // that expectRefreshed sees what the closing alone caused.
        const MainLayers layers = addMainLayers(c.city, c.map);
        const int city = layers.cityRefreshes(), map = layers.mapRefreshes();
        tapHole(g);
        driver.advance(0.5);
        EXPECT_FALSE(onStage(w));
        expectRefreshed(c, layers, city, map);
        // Taken away so that the next case has only its own layers on the stage.
        removeMainLayers(layers);
    }
}

}  // namespace
