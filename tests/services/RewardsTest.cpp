// Resources with the main menu's labels, reward lists, experience and the player's level-up.
#include "tests/services/ServicesFixture.h"

#include <climits>

#include "core/CatalogueRecords.h"
#include "core/PlayerRecords.h"
#include "platform/engine/Sprite.h"
#include "worldmap/TopMenu.h"

namespace svctest {
namespace {

// Checks how resource changes, reward lists, experience and level-ups reach the player's totals,
// the caches and the main menu's labels. SetUp() fills the shared cache with a small catalogue and
// the animation frames, because rewards take their names from there by id. Tests build records
// with item() and piece(), pass them to getGiftByArray(), and compare the summary text with what
// UserInfo and DataCacheManager then hold. The menu is added only by tests that read its labels,
// so the same calls also run without one.
class RewardsTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        DataCacheManager* cache = DataCacheManager::getInstance();
        for (auto [id, name] : std::vector<std::pair<int, std::string>>{
                 {5, "Jade Seal"}, {905, "Supply"}, {910, "Food"}, {920, "Wood"}, {950, "Silver"}, {960, "Gold"},
                 {975, "Soul"}}) {
            auto p = std::make_shared<Property>();
            p->id = id;
            p->name = name;
            cache->propertyMap[id] = p;
        }
        auto e = std::make_shared<Equipment>();
        e->id = 300;
        e->name = "Iron Sword";
        cache->equipmentMap[300] = e;

        // The level-up animation's frames, as the loading scene's sheets provide them.
        for (const char* name : {"shengji_1.png", "shengji_2.png", "shengji_3.png", "shengji_4.png", "shengji_5.png",
                                 "shengji_6.png", "shengji_7.png", "shengji_zhugong.png"}) {
            eng::SpriteFrameCache::getInstance()->addSpriteFrame(
                eng::SpriteFrame::create("new/effect/shengji.png", eng::Rect(0, 0, 64, 64)), name);
        }
    }

    TopMenu* addMainMenu() {
        TopMenu* menu = TopMenu::create();
        scene()->addChild(menu, kTopMenuTag, kTopMenuTag);
        return menu;
    }

    static VariantMap item(int id, int quantity, int type, int epId = 0) {
        VariantMap m{{"id", Variant(static_cast<double>(id))},
                     {"quantity", Variant(static_cast<double>(quantity))},
                     {"type", Variant(static_cast<double>(type))}};
        // epId is the id of the piece the player receives, apart from the catalogue id: id 300
        // with epId 9901 gives piece 9901 whose equipment_id is 300. Zero leaves the key out.
        if (epId) m["epId"] = Variant(static_cast<double>(epId));
        return m;
    }

    // An equipment piece with every value distinct, so that a swapped field shows.
    static VariantMap piece(int pieceId, bool withEqId = true) {
        VariantMap m;
        const char* keys[] = {"quality", "leadership", "kungfu",  "intell",  "tough",  "it",  "ht",
                              "et",      "pt",         "leadership2", "kungfu2", "intell2", "tough2", "it2",
                              "ht2",     "et2",        "pt2",     "stren_level"};
        double v = 1;
        // Values count up in the order of the key list: quality gets 1, leadership 2, and so on to
        // 18 for stren_level. The expectations in the piece test rely on this order, so a key
        // moved or inserted here shifts them.
        for (const char* k : keys) m[k] = Variant(v++);
        m["id"] = Variant(static_cast<double>(pieceId));
        // The catalogue id may arrive under either key, and both must lead to entry 300.
        m[withEqId ? "eq_id" : "eqid"] = Variant(300.0);
        // The spelling is the one the reward reader looks up; changed here alone, the piece would
        // no longer come out as identified.
        m["recognzied"] = Variant(1.0);
        return m;
    }

    std::vector<sdk::QuickSDKStandIn::Call> roleCalls() { return QuickSDKStandIn::calls("updateRoleInfoWith"); }
};

TEST_F(RewardsTest, ResourceChangesFollowOnTheMainMenu) {
    struct Case {
        int type;
        int UserInfoFields::*field;
    } cases[] = {{910, &UserInfoFields::food},   {920, &UserInfoFields::wood},   {930, &UserInfoFields::iron},
                 {940, &UserInfoFields::copper}, {950, &UserInfoFields::silver}, {960, &UserInfoFields::gold}};
    TopMenu* menu = addMainMenu();
    UserInfo* u = UserInfo::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        u->*c.field = 1000;
        // 1000 less 50 is 950, which the label shows in full. Adding 123456 gives 124406, which is
        // long enough to be shortened.
        u->resGetOrConsume(c.type, -50);
        EXPECT_EQ(950, u->*c.field);
        EXPECT_EQ("950", menu->getResourceLabel(c.type));
        u->resGetOrConsume(c.type, 123456);
        EXPECT_EQ(124406, u->*c.field);
        EXPECT_EQ(g_simplifyDigital(124406), menu->getResourceLabel(c.type));
        EXPECT_NE("124406", menu->getResourceLabel(c.type));  // the short form
    }
    // Only its own label moved.
    u->resGetOrConsume(960, 1);
    // Silver's label still shows its total from the loop, although gold changed after it.
    EXPECT_EQ(g_simplifyDigital(124406), menu->getResourceLabel(950));
}

TEST_F(RewardsTest, ZeroUnknownAndOutOfRangeChanges) {
    TopMenu* menu = addMainMenu();
    UserInfo* u = UserInfo::getInstance();
    u->gold = 70;
    // A text that no update would write, so a change of zero that refreshed the label anyway would
    // show.
    menu->setResourceLabel(960, "as built");
    u->resGetOrConsume(960, 0);
    EXPECT_EQ(70, u->gold);
    EXPECT_EQ("as built", menu->getResourceLabel(960));

    u->resGetOrConsume(970, 5);
    // 905 is supply in a reward list, yet this call leaves it alone: supply grows through
    // getGiftByArray() and not here.
    u->resGetOrConsume(905, 5);
    EXPECT_EQ(0, u->supply);
    EXPECT_EQ("", menu->getResourceLabel(970));

    // No bound of its own: below zero is kept until the next sync; the int range still holds.
    u->resGetOrConsume(960, -100);
    EXPECT_EQ(-30, u->gold);
    // One below the top, so adding 10 would overflow an int; the total has to stop at INT_MAX
    // instead.
    u->gold = INT_MAX - 1;
    u->resGetOrConsume(960, 10);
    EXPECT_EQ(INT_MAX, u->gold);
    // A price a reply names is negated wide: the smallest gives back up to the end.
    u->gold = 70;
    u->pay(960, INT_MIN);
    // Negating INT_MIN gives 2147483648, which does not fit an int. Added to 70 it passes the
    // range, so the total stops at INT_MAX, and paying INT_MAX next brings it to exactly 0.
    EXPECT_EQ(INT_MAX, u->gold);
    u->pay(960, INT_MAX);
    EXPECT_EQ(0, u->gold);
}

TEST_F(RewardsTest, WithoutMainMenuOnlyTheTotalsChange) {
    UserInfo* u = UserInfo::getInstance();
    u->food = 10;
    u->resGetOrConsume(910, 5);
    EXPECT_EQ(15, u->food);
    // A battle-like scene with other children at the menu's tag is left alone.
    auto* other = eng::Layer::create();
    // A lookup by tag finds this layer, so its type must be checked as well before it is used as
    // the menu.
    scene()->addChild(other, kTopMenuTag, kTopMenuTag);
    u->resGetOrConsume(910, 5);
    EXPECT_EQ(20, u->food);
    EXPECT_TRUE(other->getChildren().empty());
}

TEST_F(RewardsTest, PropThenGold) {
    TopMenu* menu = addMainMenu();
    UserInfo::getInstance()->gold = 10;
    VariantList rewards{Variant(item(5, 2, 10)), Variant(item(960, 100, 30))};
    // Each reward adds its name, a star and the quantity, joined by a semicolon and a space in
    // list order. The prop lands in a stack found by its catalogue id, while gold goes to the
    // total, 10 plus 100.
    EXPECT_EQ("Jade Seal*2; Gold*100", UserInfo::getInstance()->getGiftByArray(&rewards));
    UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(5);
    ASSERT_NE(nullptr, stack);
    EXPECT_EQ(2, stack->count);
    EXPECT_EQ(110, UserInfo::getInstance()->gold);
    EXPECT_EQ("110", menu->getResourceLabel(960));
}

TEST_F(RewardsTest, EquipmentPieceReplacesTheSummaryAndLaterOnesAppend) {
    VariantList rewards{Variant(item(5, 1, 10)), Variant(piece(8801)), Variant(item(910, 40, 0))};
    // The text starts as "Jade Seal*1", the piece then replaces all of it with the success text,
    // and the food reward appends to that.
    EXPECT_EQ(g_getText("get_success") + "; Food*40", UserInfo::getInstance()->getGiftByArray(&rewards));
    EquipmentProductPtr p = DataCacheManager::getInstance()->getEquipmentPById(8801);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(300, p->equipment_id);
    EXPECT_EQ(1, p->quality);
    EXPECT_EQ(2, p->leadership);
    EXPECT_EQ(3, p->kungfu);
    EXPECT_EQ(4, p->intell);
    EXPECT_EQ(5, p->tough);
    EXPECT_EQ(6, p->infantry_trend);
    EXPECT_EQ(7, p->horse_trend);
    EXPECT_EQ(8, p->engineer_trend);
    EXPECT_EQ(9, p->politic_trend);
    EXPECT_EQ(10, p->leadership2);
    EXPECT_EQ(11, p->kungfu2);
    EXPECT_EQ(12, p->intell2);
    EXPECT_EQ(13, p->tough2);
    EXPECT_EQ(14, p->infantry_trend2);
    EXPECT_EQ(15, p->horse_trend2);
    EXPECT_EQ(16, p->engineer_trend2);
    EXPECT_EQ(17, p->politic_trend2);
    EXPECT_EQ(18, p->strengthen_level);
    EXPECT_TRUE(p->identified);
    // The record has no "bind" key, and a missing one reads as 0.
    EXPECT_EQ(0, p->bind_state);
    EXPECT_EQ(40, UserInfo::getInstance()->food);
}

TEST_F(RewardsTest, PieceWithOldKeyNameAndBindState) {
    // Uses the "eqid" spelling, and then sets the two flags opposite to the previous test, so
    // neither can pass on a fixed value.
    VariantMap m = piece(8802, false);
    m["bind"] = Variant(1.0);
    m["recognzied"] = Variant(0.0);
    VariantList rewards{Variant(m)};
    EXPECT_EQ(g_getText("get_success"), UserInfo::getInstance()->getGiftByArray(&rewards));
    EquipmentProductPtr p = DataCacheManager::getInstance()->getEquipmentPById(8802);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(300, p->equipment_id);
    EXPECT_EQ(1, p->bind_state);
    EXPECT_FALSE(p->identified);
}

TEST_F(RewardsTest, EquipmentByCatalogueIdSupplySoulAndSilver) {
    UserInfo* u = UserInfo::getInstance();
    // The three totals start at different values above zero, so a reward that set a total instead
    // of adding to it would show: 1 and 50 make 51, 2 and 6 make 8, 3 and 7 make 10.
    u->supply = 1;
    u->soul = 2;
    u->silver = 3;
    VariantList rewards{Variant(item(300, 1, 20, 9901)), Variant(item(905, 50, 0)), Variant(item(975, 6, 0)),
                        Variant(item(950, 7, 0))};
    EXPECT_EQ("Iron Sword*1; Supply*50; Soul*6; Silver*7", u->getGiftByArray(&rewards));
    EquipmentProductPtr p = DataCacheManager::getInstance()->getEquipmentPById(9901);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(300, p->equipment_id);
    EXPECT_EQ(51, u->supply);
    EXPECT_EQ(8, u->soul);
    EXPECT_EQ(10, u->silver);
}

TEST_F(RewardsTest, EmptyOddAndUnknownRewards) {
    VariantList empty;
    EXPECT_EQ("", UserInfo::getInstance()->getGiftByArray(&empty));
    EXPECT_EQ("", UserInfo::getInstance()->getGiftByArray(nullptr));
    // A stray element is skipped; an id the catalogue lacks is named by its number.
    VariantList odd{Variant("garbage"), Variant(VariantList{}), Variant(item(4444, 3, 10))};
    // The skipped elements leave no trace in the text, not even a separator before the first real
    // entry.
    EXPECT_EQ("4444*3", UserInfo::getInstance()->getGiftByArray(&odd));
}

TEST_F(RewardsTest, GainExperience) {
    UserInfo* u = UserInfo::getInstance();
    // With a maximum of zero or less, the cases built around it below would no longer test the
    // limit.
    ASSERT_GT(u->max_experience, 0);
    struct Case {
        int start, gain, result;
    } cases[] = {
        {100, 50, 150},
        {100, 0, 100},
        {100, -5, 100},
        {u->max_experience, 10, u->max_experience},
        {u->max_experience - 1, 10, u->max_experience + 9},  // equality only
        {INT_MAX - 1, 10, INT_MAX},
    };
    // A gain of zero or less is ignored. The maximum stops further gains only when the total
    // equals it exactly: from the maximum, 10 more changes nothing, but from one below it the
    // result is the maximum plus 9. The int range still holds, so INT_MAX - 1 plus 10 ends at
    // INT_MAX.
    for (const Case& c : cases) {
        u->experience = c.start;
        u->gainExperience(c.gain);
        EXPECT_EQ(c.result, u->experience) << c.start << " + " << c.gain;
    }
    u->experience = 0;
    EXPECT_EQ(g_getUserLevel(0), u->getLevel());
}

TEST_F(RewardsTest, TwoLevelUpsDuringOneEffect) {
    QuickSDKStandIn::setChannelType(24);
    UserInfo* u = UserInfo::getInstance();
    u->id = 77;
    u->name = "Liu";
    u->gold = 4096;
    int exp1 = g_getTotalUserUpgrdeNeed(5);
    int exp2 = g_getTotalUserUpgrdeNeed(6);
    u->upgrade(exp1);
    eng::Node* effect = scene()->getChildByTag(kUpgradeEffectTag);
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(kUpgradeEffectTag, effect->getLocalZOrder());
    EXPECT_EQ(1u, effect->getChildren().size());
    EXPECT_EQ(eng::Size(10, 10), effect->getContentSize());
    // Short enough that the first animation is still playing when the second level-up comes.
    driver->advance(0.2);
    u->upgrade(exp2);
    EXPECT_EQ(exp2, u->experience);
    EXPECT_EQ(effect, scene()->getChildByTag(kUpgradeEffectTag));
    // Counts by tag, because getChildByTag() returns a single match and would hide a second
    // effect.
    int effects = 0;
    for (auto* c : scene()->getChildren()) effects += c->getTag() == kUpgradeEffectTag;
    EXPECT_EQ(1, effects);

    // Two reports, each as three role updates; level of the new experience.
    auto calls = roleCalls();
    // Each report takes three entries, so index 0 begins the first level-up's report and index 3
    // the second's.
    ASSERT_EQ(6u, calls.size());
    EXPECT_FALSE(calls[0].flag);
    EXPECT_EQ(std::to_string(g_getUserLevel(exp1)), calls[0].role.roleLevel);
    EXPECT_EQ(std::to_string(g_getUserLevel(exp2)), calls[3].role.roleLevel);
    EXPECT_EQ("77", calls[3].role.roleId);
    EXPECT_EQ("4096", calls[3].role.balance);

    // The animation's end removes the effect; the next level-up plays again.
    driver->advance(2.0);
    EXPECT_EQ(nullptr, scene()->getChildByTag(kUpgradeEffectTag));
    u->upgrade(exp2 + 1);
    EXPECT_NE(nullptr, scene()->getChildByTag(kUpgradeEffectTag));
}

TEST_F(RewardsTest, NoRoleReportOnChannel500035) {
    // Type 51 maps to channel id 500035. Just the report is left out there; the effect and the new
    // experience are as elsewhere.
    QuickSDKStandIn::setChannelType(51);
    UserInfo::getInstance()->upgrade(500);
    EXPECT_TRUE(roleCalls().empty());
    EXPECT_NE(nullptr, scene()->getChildByTag(kUpgradeEffectTag));
    EXPECT_EQ(500, UserInfo::getInstance()->experience);
}

TEST_F(RewardsTest, RemoveEffectOfAMissingTagDoesNothing) {
    // No effect is on the scene yet, so this call must cope with finding nothing under the tag.
    UserInfo::getInstance()->removeEffect(kUpgradeEffectTag);
    UserInfo::getInstance()->upgrade(10);
    UserInfo::getInstance()->removeEffect(kUpgradeEffectTag);
    EXPECT_EQ(nullptr, scene()->getChildByTag(kUpgradeEffectTag));
    driver->advance(2.0);  // the removed effect's end does not run
}

} // namespace
} // namespace svctest
