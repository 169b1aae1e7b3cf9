/*
 * Checks how a Hero is parsed from a comma-separated record and how its derived values and state
 * changes are computed. Records are built by heroRecord and piece, while other tests fill a Hero
 * directly. Soldier figures come from the soilderMap catalogue, looked up by the hero's
 * soilder_type, so addSoldier must run before a test expects non-zero food, load or power. Totals
 * combine the hero's own fields with those of the four worn pieces, and settings such as
 * client_params and transportS come from the UserInfo singleton.
 */
#include <gtest/gtest.h>

#include <climits>

#include "CoreTestSupport.h"
#include "platform/base/Log.h"

namespace {

// A HeroRecord whose every plain field holds a distinct value (field index + 100), with optional
// sub-records and a chosen number of fields.
std::string heroRecord(size_t fields, std::map<size_t, std::string> over = {}) {
    std::string s;
    for (size_t i = 0; i < fields; ++i) {
        if (i) s += ',';
        auto it = over.find(i);
        if (it != over.end()) s += it->second;
        else if ((i >= 22 && i <= 26) || (i >= 34 && i <= 37)) s += "";
        else if (i == 2) s += "Zhao";
        else if (i == 3) s += "head7";
        else if (i == 31) s += "1";
        else s += std::to_string(i + 100);
    }
    return s;
}

// Builds the "$"-separated text of one worn piece. Leadership sits at index 3 and its second value
// at 14; politics sits at 10 and 21. A total adds both values of a pair.
std::string piece(int id, int kind, int leadership, int leadership2, int politic = 0, int politic2 = 0) {
    // 22 "$" fields: id, kind, quality, leadership..politic_trend, strengthen, bind, identified, second values.
    int f[22] = {id, kind, 1, leadership, 0, 0, 0, 0, 0, 0, politic, 0, 0, 1, leadership2, 0, 0, 0, 0, 0, 0, politic2};
    std::string s;
    for (int i = 0; i < 22; ++i) s += (i ? "$" : "") + std::to_string(f[i]);
    return s;
}

class Heroes : public ::testing::Test {
protected:
    void SetUp() override {
        // The capture starts after the reset, so each test has a fresh one.
        resetCoreState();
        log_ = std::make_unique<eng::LogCapture>();
    }
    void TearDown() override { resetCoreState(); }
    // Enters a soldier type in the shared catalogue under its id; heroes refer to it by number,
    // not by pointer.
    SoilderPtr addSoldier(int id, int attack, int consume, int loadage) {
        auto s = std::make_shared<Soilder>();
        s->id = id;
        s->attack = attack;
        s->consume = consume;
        s->loadage = loadage;
        DataCacheManager::getInstance()->soilderMap[id] = s;
        return s;
    }
    std::unique_ptr<eng::LogCapture> log_;
};

// Forty fields are the shortest accepted record. Column n must come out as n + 100, empty
// sub-records must leave null pointers, and the two missing trailing fields must read as 0.
TEST_F(Heroes, RecordFieldsLandInTheirColumns) {
    auto h = Hero::fromRecord(heroRecord(40));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name, "Zhao");
    EXPECT_EQ(h->image, "head7");
    const std::pair<int, int> plain[] = {
        {0, h->id}, {1, h->swordman_id}, {4, h->kind}, {5, h->status}, {6, h->city_id}, {7, h->target_city},
        {8, h->status_time}, {9, h->physical}, {10, h->experience}, {11, h->leadership}, {12, h->kungfu},
        {13, h->tough}, {14, h->intell}, {15, h->character}, {16, h->skill}, {17, h->morale},
        {18, h->infantry_trend}, {19, h->engineer_trend}, {20, h->horse_trend}, {21, h->politic_trend},
        {27, h->soilder_type}, {28, h->soilder_num}, {29, h->strategy}, {30, h->food}, {32, h->mandate_end},
        {33, h->attribute_points}, {38, h->lives}, {39, h->bound}};
    for (const auto& p : plain) EXPECT_EQ(p.second, p.first + 100) << "field " << p.first;
    EXPECT_TRUE(h->mandated);
    EXPECT_EQ(h->loyalty, 0);
    EXPECT_EQ(h->recogn, 0);
    EXPECT_FALSE(h->prop_slot1 || h->prop_slot2 || h->prop_slot3 || h->prop_slot4 || h->prop_slot5);
    EXPECT_FALSE(h->weapon || h->armour || h->book || h->horse);
}

// Columns 40 and 41 are optional and independent: 41 fields bring loyalty alone, 42 bring
// recognition as well.
TEST_F(Heroes, OptionalLoyaltyAndRecognition) {
    auto h41 = Hero::fromRecord(heroRecord(41));
    auto h42 = Hero::fromRecord(heroRecord(42));
    ASSERT_TRUE(h41 && h42);
    EXPECT_EQ(h41->loyalty, 140);
    EXPECT_EQ(h41->recogn, 0);
    EXPECT_EQ(h42->loyalty, 140);
    EXPECT_EQ(h42->recogn, 141);
}

// The third number of each prop, 100, 130, 110, 120 and 140, is an id that slotForProp maps to
// slots 1 to 5, so column and id agree. The four pieces share kind 1 yet land in different slots,
// so their column decides.
TEST_F(Heroes, SubRecordsFillTheirSlots) {
    auto h = Hero::fromRecord(heroRecord(40, {{22, "1$2$100$4$501"}, {23, "1$2$130$4$502"}, {24, "1$2$110$4$503"},
                                              {25, "1$2$120$4$504"}, {26, "1$2$140$4$505"},
                                              {34, piece(61, 1, 1, 0)}, {35, piece(62, 1, 2, 0)},
                                              {36, piece(63, 1, 3, 0)}, {37, piece(64, 1, 4, 0)}}));
    ASSERT_TRUE(h);
    const PropertyUsedPtr slots[] = {h->prop_slot1, h->prop_slot2, h->prop_slot3, h->prop_slot4, h->prop_slot5};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(slots[i]) << "slot " << i + 1;
        EXPECT_EQ(slots[i]->end_time, 501 + i);
    }
    ASSERT_TRUE(h->weapon && h->armour && h->book && h->horse);
    EXPECT_EQ(h->weapon->id, 61);
    EXPECT_EQ(h->armour->id, 62);
    EXPECT_EQ(h->book->id, 63);
    EXPECT_EQ(h->horse->id, 64);
    // The pieces give 1 + 2 + 3 + 4 = 10; the hero's own leadership is column 11, hence 111.
    EXPECT_EQ(h->getEPLeadershipTotal(), 10);
    EXPECT_EQ(h->getLeadershipTotal(), 111 + 10);
}

// Too few fields refuse the whole record with a null result and a log entry. A bad sub-record
// costs only its own slot, and a number that cannot be read becomes 0.
TEST_F(Heroes, ShortOrMalformedRecords) {
    EXPECT_FALSE(Hero::fromRecord(heroRecord(39)));
    EXPECT_FALSE(Hero::fromRecord(""));
    EXPECT_TRUE(log_->contains("HeroRecord refused"));
    // A malformed worn piece leaves its slot empty; the hero stays.
    auto h = Hero::fromRecord(heroRecord(40, {{34, "1$2$3"}, {22, "x"}}));
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->weapon);
    EXPECT_FALSE(h->prop_slot1);
    auto junk = Hero::fromRecord(heroRecord(40, {{0, "abc"}, {10, "-"}}));
    ASSERT_TRUE(junk);
    EXPECT_EQ(junk->id, 0);
    EXPECT_EQ(junk->experience, 0);
}

// With leadership 50 and kungfu 30 the limit is 1000 when item 8 is 0. Item 8 set to 1 adds 300, 2
// adds 60 and 3 adds 90, so the extra does not rise steadily with the setting. A missing item
// counts as 1, not as 0; a list of eight items ends at index 7.
TEST_F(Heroes, TroopLimit) {
    struct Case {
        const char* clientParams;
        int want;
    } cases[] = {
        {"", 1300},                    // no item 8: P = 1
        {"0,0,0,0,0,0,0,0", 1300},     // eight items: still no item 8
        {"0,0,0,0,0,0,0,0,3", 1090},
        {"0,0,0,0,0,0,0,0,0", 1000},
        {"0,0,0,0,0,0,0,0,1", 1300},
        {"0,0,0,0,0,0,0,0,2", 1060},
    };
    Hero h;
    h.leadership = 40;
    h.kungfu = 30;
    h.weapon = std::make_shared<EquipmentProduct>(1, 1);
    h.weapon->leadership = 6;
    h.weapon->leadership2 = 4;  // leadership total 50
    for (const auto& c : cases) {
        UserInfo::getInstance()->client_params = c.clientParams;
        EXPECT_EQ(h.getMaxSolidersNum(), c.want) << c.clientParams;
    }
}

// Food is soldiers times consume, less 5 percent for each politics point: 1000 * 2 * (1 - 4 *
// 0.05) = 1600. The number of fights is the whole part of food over that: 3500 / 1600 gives 2.
TEST_F(Heroes, FoodPerFightAndFights) {
    addSoldier(1, 10, 2, 5);
    addSoldier(2, 10, 1, 5);
    Hero h;
    h.soilder_type = 1;
    h.soilder_num = 1000;
    h.politic_trend = 3;
    h.book = std::make_shared<EquipmentProduct>(1, 1);
    h.book->politic_trend2 = 1;  // politics total 4
    EXPECT_EQ(h.getConsmue(), 1600);
    h.food = 3500;
    EXPECT_EQ(h.getHitTimes(), 2);

    Hero one;
    one.soilder_type = 2;
    one.soilder_num = 1;
    one.politic_trend = 7;
    EXPECT_EQ(one.getConsmue(), 1);  // 0.65 truncates to 0, shown as 1

    // With no soldiers the need is 0, and the number of fights is 0 too instead of a division by
    // zero.
    Hero none;
    EXPECT_EQ(none.getConsmue(), 0);
    EXPECT_EQ(none.getHitTimes(), 0);

    // A listed hero returns its stored hit_times and power. It has no soldiers here, so calculated
    // values would be 0.
    Hero listed;
    listed.listed = true;
    listed.hit_times = 9;
    listed.power = 1234;
    EXPECT_EQ(listed.getHitTimes(), 9);
    EXPECT_EQ(listed.getKungfuPower(), 1234.0);
}

// A trend total adds the hero's value and both values of the piece, then stops at 7: 5 + 2 + 2 = 9
// becomes 7, while 2 + 2 + 2 = 6 stays. An empty slot adds nothing.
TEST_F(Heroes, TrendsStopAtSeven) {
    Hero h;
    h.horse_trend = 5;
    h.horse = std::make_shared<EquipmentProduct>(1, 1);
    h.horse->horse_trend = 2;
    h.horse->horse_trend2 = 2;
    EXPECT_EQ(h.getHorseTrendTotal(), 7);
    h.horse_trend = 2;
    EXPECT_EQ(h.getHorseTrendTotal(), 6);
    h.infantry_trend = 3;
    EXPECT_EQ(h.getInfantryTrendTotal(), 3);
}

// Every part of a total at the edge of the int range, as a hostile player state sends them: the
// totals and the load stop at the ends of the range.
TEST_F(Heroes, TotalsOfPartsAtTheEdgeStayInRange) {
    addSoldier(4, 20, 1, 8);
    Hero h;
    h.leadership = h.infantry_trend = INT_MAX;
    for (auto* p : {&h.weapon, &h.armour, &h.book, &h.horse}) {
        *p = std::make_shared<EquipmentProduct>(1, 1);
        (*p)->leadership = (*p)->leadership2 = INT_MAX;
        (*p)->infantry_trend = (*p)->infantry_trend2 = INT_MAX;
    }
    EXPECT_EQ(h.weapon->getLeadershipTotal(), INT_MAX);
    EXPECT_EQ(h.getEPLeadershipTotal(), INT_MAX);
    EXPECT_EQ(h.getLeadershipTotal(), INT_MAX);
    // The trend limit of 7 still applies when the parts are huge.
    EXPECT_EQ(h.getInfantryTrendTotal(), 7);
    h.leadership = INT_MIN;
    h.weapon->leadership = h.weapon->leadership2 = INT_MIN;
    EXPECT_EQ(h.weapon->getLeadershipTotal(), INT_MIN);
    h.soilder_type = 4;
    h.soilder_num = INT_MAX;
    UserInfo::getInstance()->transportS = INT_MAX;
    // The load multiplies the count by 8 and a transport bonus, which is far above the range, so
    // it stops at INT_MAX.
    EXPECT_EQ(h.getLoadSpace(), INT_MAX);
    UserInfo::getInstance()->transportS = 0;
}

TEST_F(Heroes, CapacityAndPower) {
    addSoldier(4, 20, 1, 8);
    Hero h;
    h.soilder_type = 4;
    // A known type with no soldiers gives -1, whereas an unknown type with soldiers gives 0.
    EXPECT_EQ(h.getLoadSpace(), -1);
    h.soilder_num = 100;
    UserInfo::getInstance()->transportS = 2;
    EXPECT_EQ(h.getLoadSpace(), 880);  // 100 * 8 * 1.1
    h.kungfu = 40;
    h.intell = 40;
    h.tough = 80;
    // 2000 * (1 + 0.2 + 0.1 + 0.2) / 100
    EXPECT_DOUBLE_EQ(h.getKungfuPower(), 30.0);
    // This form takes a soldier type and count in place of the hero's own but keeps the hero's
    // attributes: 150 * 20 * 1.5 / 100 = 45. It returns a whole number, and type 0 gives 0.
    EXPECT_EQ(h.getKungfuPower(4, 150), 45);
    EXPECT_EQ(h.getKungfuPower(0, 150), 0);
    h.soilder_num = 0;
    EXPECT_EQ(h.getKungfuPower(), 0.0);
}

// A type that is not in the catalogue yields a null soldier, and each figure derived from it must
// fall back to 0 even though soldiers and food are present.
TEST_F(Heroes, SoldierTypeOutsideTheCatalogue) {
    Hero h;
    h.soilder_type = 77;
    h.soilder_num = 500;
    h.food = 1000;
    EXPECT_FALSE(h.getSolider());
    EXPECT_EQ(h.getKungfuPower(), 0.0);
    EXPECT_EQ(h.getConsmue(), 0);
    EXPECT_EQ(h.getHitTimes(), 0);
    EXPECT_EQ(h.getLoadSpace(), 0);
}

// Any prop in slot 1 gives 30 for experience, whatever its id. In slot 3 the id decides: 110, 111
// and 112 give 10, 20 and 30, and other ids tested give 0.
TEST_F(Heroes, PropBonuses) {
    Hero h;
    EXPECT_EQ(h.getExperenceAddition(), 0);
    EXPECT_EQ(h.getAttackAddition(), 0);
    h.prop_slot1 = std::make_shared<PropertyUsed>();
    EXPECT_EQ(h.getExperenceAddition(), 30);
    h.prop_slot3 = std::make_shared<PropertyUsed>();
    const std::pair<int, int> cases[] = {{110, 10}, {111, 20}, {112, 30}, {113, 0}, {0, 0}};
    for (const auto& c : cases) {
        h.prop_slot3->prop_id = c.first;
        EXPECT_EQ(h.getAttackAddition(), c.second) << c.first;
    }
}

// Each of the seven valid codes shares out 7 points per level, for example 1 + 1 + 3 + 2 for code
// 40. Codes between or beyond them, such as 15 and 80, give nothing.
TEST_F(Heroes, CharacterGains) {
    struct Case {
        int code, kungfu, tough, intell, leadership;
    } cases[] = {{10, 2, 2, 2, 1}, {20, 3, 2, 1, 1}, {30, 2, 1, 2, 2}, {40, 1, 1, 3, 2}, {50, 1, 2, 2, 2},
                 {60, 2, 3, 1, 1}, {70, 2, 1, 1, 3}, {0, 0, 0, 0, 0},  {15, 0, 0, 0, 0}, {80, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        HeroCharacter g(c.code);
        EXPECT_EQ(g.kungfu, c.kungfu) << c.code;
        EXPECT_EQ(g.tough, c.tough) << c.code;
        EXPECT_EQ(g.intell, c.intell) << c.code;
        EXPECT_EQ(g.leadership, c.leadership) << c.code;
    }
}

// Gains are applied once per level crossed, not once per call. Going from 50 to 1400 crosses three
// levels, so character 40 adds 3 * 1, 3 * 1, 3 * 3 and 3 * 2 to the starting 10s, plus one
// attribute point per level. Zero and negative gains leave the experience as it was.
TEST_F(Heroes, ExperienceWithSeveralLevelUps) {
    Hero h;
    h.character = 40;
    h.kungfu = h.tough = h.intell = h.leadership = 10;
    h.experience = 50;  // level 1
    h.gainExperence(1400 - 50);  // to level 4: three levels
    EXPECT_EQ(h.getLevel(), 4);
    EXPECT_EQ(h.kungfu, 13);
    EXPECT_EQ(h.tough, 13);
    EXPECT_EQ(h.intell, 19);
    EXPECT_EQ(h.leadership, 16);
    EXPECT_EQ(h.attribute_points, 3);
    h.gainExperence(10);  // no level
    EXPECT_EQ(h.attribute_points, 3);
    EXPECT_EQ(h.experience, 1410);
    h.gainExperence(0);
    h.gainExperence(-50);
    EXPECT_EQ(h.experience, 1410);
}

// Attributes and points at the end of the int range stay there through level-ups.
TEST_F(Heroes, LevelUpGainsStopAtTheEndOfTheRange) {
    Hero h;
    h.character = 40;
    h.kungfu = h.tough = h.intell = h.leadership = INT_MAX;
    // One point below the end, so the first of three levels reaches INT_MAX and the next two must
    // not wrap.
    h.attribute_points = INT_MAX - 1;
    h.experience = 50;
    h.gainExperence(1400 - 50);
    EXPECT_EQ(h.getLevel(), 4);
    EXPECT_EQ(h.kungfu, INT_MAX);
    EXPECT_EQ(h.tough, INT_MAX);
    EXPECT_EQ(h.intell, INT_MAX);
    EXPECT_EQ(h.leadership, INT_MAX);
    EXPECT_EQ(h.attribute_points, INT_MAX);
}

TEST_F(Heroes, ExperienceCapTestsEqualityOnly) {
    // The last experience value of level 60, as level 61 starts at the total for 61.
    const int cap = g_getTotalHeroUpgrdeNeed(61) - 1;
    Hero atCap;
    atCap.experience = cap;
    atCap.gainExperence(500);
    EXPECT_EQ(atCap.experience, cap);
    Hero below;
    below.experience = cap - 1;
    // The test against the cap comes before the addition and the sum is not trimmed, so cap - 1 +
    // 500 = cap + 499 is kept.
    below.gainExperence(500);
    EXPECT_EQ(below.experience, cap + 499);
}

// Death sets status 50 and an end time of the server clock plus the given seconds, 1000000 + 300.
// Position, troops, food, morale, mandate and props are cleared, while equipment, experience and
// lives stay.
TEST_F(Heroes, DeathClearsTroopsAndPropsKeepsEquipment) {
    g_serverTime_sec = 1000000;
    Hero h;
    h.status = 40;
    h.city_id = 4029;
    h.target_city = 5030;
    h.soilder_type = 2;
    h.soilder_num = 300;
    h.map_point = 77;
    h.food = 900;
    h.morale = 80;
    h.mandated = true;
    h.experience = 777;
    h.lives = 3;
    h.prop_slot2 = std::make_shared<PropertyUsed>();
    h.prop_slot5 = std::make_shared<PropertyUsed>();
    h.weapon = std::make_shared<EquipmentProduct>(5, 1);
    // A weak pointer shows that the prop is really freed: it expires only once no owner is left.
    std::weak_ptr<PropertyUsed> prop = h.prop_slot2;
    h.heroDie(300);
    EXPECT_EQ(h.status, 50);
    EXPECT_EQ(h.status_time, 1000300);
    EXPECT_EQ(h.city_id, 0);
    EXPECT_EQ(h.target_city, 0);
    EXPECT_EQ(h.soilder_num, 0);
    EXPECT_EQ(h.soilder_type, 0);
    EXPECT_EQ(h.map_point, 0);
    EXPECT_EQ(h.food, 0);
    EXPECT_EQ(h.morale, 0);
    EXPECT_FALSE(h.mandated);
    EXPECT_FALSE(h.prop_slot2 || h.prop_slot5);
    EXPECT_TRUE(prop.expired());
    ASSERT_TRUE(h.weapon);
    EXPECT_EQ(h.experience, 777);
    EXPECT_EQ(h.lives, 3);
}

// Ids 100 to 102 go to slot 1, 130 to 132 to slot 2, 110 to 112 to slot 3 and 120 to 122 to slot
// 4. Other ids tested, such as 103 just past a range, go to slot 5, so 0 gets a slot too.
TEST_F(Heroes, PropSlotsByPropId) {
    const std::pair<int, int> cases[] = {{100, 1}, {102, 1}, {103, 5}, {110, 3}, {112, 3}, {120, 4},
                                         {122, 4}, {130, 2}, {132, 2}, {140, 5}, {0, 5}};
    for (const auto& c : cases) EXPECT_EQ(Hero::slotForProp(c.first), c.second) << c.first;
}

}  // namespace
