/*
 * Hand-written record strings go through the fromRecord parsers, and the tests check which column
 * lands in which field and when a record is refused. The later tests build records directly and
 * check the values they derive: totals, names, sort orders, limits and distances. Some of those
 * values depend on shared state, namely the client parameters in UserInfo, the maps in
 * DataCacheManager and the table globalString, so a test fills what it needs before it asks. The
 * fixture resets the core state around each test, so no test relies on what another left behind.
 */
#include <gtest/gtest.h>

#include <climits>

#include "CoreTestSupport.h"
#include "platform/base/Log.h"

namespace {

class Records : public ::testing::Test {
protected:
    // Tests here write to singletons and a global table, which outlive the fixture object.
    // Resetting on both sides protects a test from earlier suites and later suites from this one.
    void SetUp() override { resetCoreState(); }
    void TearDown() override { resetCoreState(); }
};

TEST_F(Records, PropertyUsedReadsEveryField) {
    // Five fields parted by dollar signs, each with a value of its own, so a parser that swaps two
    // of them fails.
    auto p = PropertyUsed::fromRecord("11$22$130$44$1700000000");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->first_value, 11);
    EXPECT_EQ(p->second_value, 22);
    EXPECT_EQ(p->prop_id, 130);
    EXPECT_EQ(p->fourth_value, 44);
    EXPECT_EQ(p->end_time, 1700000000);
}

TEST_F(Records, UserPropReadsEveryField) {
    auto p = UserPro::fromRecord("901,7,55,3");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->record_id, 901);
    EXPECT_EQ(p->kind, 7);
    EXPECT_EQ(p->prop_id, 55);
    EXPECT_EQ(p->count, 3);
}

TEST_F(Records, ManorOfNineAndTenFields) {
    // Nine fields are enough. The empty seventh one means no prop, and the absent tenth leaves
    // auto_build_end at 0.
    auto m = Manor::fromRecord("5,20039,Xy,3,6,1,,120,2");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, 5);
    EXPECT_EQ(m->city_id, 20039);
    EXPECT_EQ(m->name, "Xy");
    EXPECT_EQ(m->recruit, 3);
    EXPECT_EQ(m->fifth_value, 6);
    EXPECT_EQ(m->type, 1);
    EXPECT_FALSE(m->prop);
    EXPECT_EQ(m->troops, 120);
    EXPECT_EQ(m->queue, 2);
    EXPECT_EQ(m->auto_build_end, 0);

    // The seventh field is itself a record. It is parted by dollar signs, so splitting the manor
    // on commas leaves it in one piece for the inner parser.
    auto t = Manor::fromRecord("5,20039,Xy,3,6,1,7$8$30$9$1234,120,2,1699999999");
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->prop);
    EXPECT_EQ(t->prop->prop_id, 30);
    EXPECT_EQ(t->prop->end_time, 1234);
    EXPECT_EQ(t->auto_build_end, 1699999999);
}

TEST_F(Records, EquipmentProductReadsAllTwentyTwoFieldsInOrder) {
    // Distinct values, so two swapped columns fail (note horse before engineer here).
    auto p = EquipmentProduct::fromRecord("1$2$3$4$5$6$7$8$9$10$11$12$13$1$15$16$17$18$19$20$21$22");
    ASSERT_TRUE(p);
    // Listed in column order, so index i should hold i + 1: horse_trend at index 8 must be 9 and
    // engineer_trend at index 9 must be 10. The literal 0 only keeps the later indexes aligned,
    // because column 13 is read as a yes or no and is checked separately.
    const int got[] = {p->id, p->equipment_id, p->quality, p->leadership, p->kungfu, p->tough, p->intell,
                       p->infantry_trend, p->horse_trend, p->engineer_trend, p->politic_trend,
                       p->strengthen_level, p->bind_state, 0, p->leadership2, p->kungfu2, p->tough2,
                       p->intell2, p->infantry_trend2, p->horse_trend2, p->engineer_trend2, p->politic_trend2};
    for (int i = 0; i < 22; ++i)
        if (i != 13) {
            EXPECT_EQ(got[i], i + 1) << "field " << i;
        }
    EXPECT_TRUE(p->identified);
    auto q = EquipmentProduct::fromRecord("1$2$3$4$5$6$7$8$9$10$11$12$13$0$15$16$17$18$19$20$21$22");
    ASSERT_TRUE(q);
    EXPECT_FALSE(q->identified);
}

TEST_F(Records, CityStatusReadsFourIntegers) {
    CityStatus st;
    // Unlike the parsers that return a pointer, this one fills the caller's struct and reports
    // success as its result.
    ASSERT_TRUE(CityStatus::fromRecord("20039,3,1,9800", &st));
    EXPECT_EQ(st.city_id, 20039);
    EXPECT_EQ(st.owner_country, 3);
    EXPECT_EQ(st.war_flag, 1);
    EXPECT_EQ(st.traffic, 9800);
}

TEST_F(Records, ShortRecordsAreRefusedWithALogLine) {
    eng::LogCapture log;
    CityStatus st;
    // Each record up to the CityStatus one is a single field short: 4 of 5, 3 of 4, 8 of 9, 21 of
    // 22 and 3 of 4. The empty string is the extreme case. The capture has to exist before these
    // calls, or their log lines would be missed.
    EXPECT_FALSE(PropertyUsed::fromRecord("1$2$3$4"));
    EXPECT_FALSE(UserPro::fromRecord("1,2,3"));
    EXPECT_FALSE(Manor::fromRecord("5,20039,Xy,3,0,1,,120"));
    EXPECT_FALSE(EquipmentProduct::fromRecord("1$2$3$4$5$6$7$8$9$10$11$12$13$1$15$16$17$18$19$20$21"));
    EXPECT_FALSE(CityStatus::fromRecord("1,2,3", &st));
    EXPECT_FALSE(UserPro::fromRecord(""));
    EXPECT_TRUE(log.contains("UserPropRecord refused"));
    EXPECT_TRUE(log.contains("ManorRecord refused"));
}

TEST_F(Records, NonNumbersReadAsZeroAndExtraFieldsAreIgnored) {
    auto p = UserPro::fromRecord("x,7,abc,3,extra,more");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->record_id, 0);
    EXPECT_EQ(p->prop_id, 0);
    EXPECT_EQ(p->count, 3);
    // A manor whose prop sub-record is short gets no prop but keeps the rest.
    eng::LogCapture log;
    // The inner record has two of its five fields. Its refusal must not spread to the manor, nor
    // shift the columns behind it.
    auto m = Manor::fromRecord("5,20039,Xy,3,0,1,7$8,120,2");
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->prop);
    EXPECT_EQ(m->troops, 120);
}

TEST_F(Records, BuildingQueueLimit) {
    // Item 7 of the comma list, counted from 0, gives three limits parted by bars: without a prop,
    // with a prop other than 30, and with prop 30. So 4|6|9 gives 4, 6 and 9. With two parts, four
    // parts or no item 7, the limits are 5, 7 and 13.
    struct Case {
        const char* clientParams;
        int noProp, otherProp, prop30;
    } cases[] = {
        {"", 5, 7, 13},
        {"0,0,0,0,0,0,0,4|6|9", 4, 6, 9},
        {"0,0,0,0,0,0,0,4|6", 5, 7, 13},
        {"0,0,0,0,0,0,0,4|6|9|11", 5, 7, 13},
        {"0,0,0,0,0,0,0", 5, 7, 13},  // seven items: no item 7
        {"0,0,0,0,0,0,0,4|6|9,1,2,3", 4, 6, 9},
    };
    for (const auto& c : cases) {
        UserInfo::getInstance()->client_params = c.clientParams;
        Manor m;
        EXPECT_EQ(m.getMaxBulidNum(), c.noProp) << c.clientParams;
        // One manor passes through all three states, so the limit has to follow the current prop
        // and not the one from the first call.
        m.prop = std::make_shared<PropertyUsed>();
        m.prop->prop_id = 31;
        EXPECT_EQ(m.getMaxBulidNum(), c.otherProp) << c.clientParams;
        m.prop->prop_id = 30;
        EXPECT_EQ(m.getMaxBulidNum(), c.prop30) << c.clientParams;
    }
}

TEST_F(Records, EquipmentPieceTotalsNameAndBindText) {
    globalString = {{"can_not_bind", Variant("CNB")}, {"already_bind", Variant("AB")}, {"not_bind", Variant("NB")}};
    auto kind = std::make_shared<Equipment>();
    kind->id = 300;
    kind->name = "Blade";
    kind->dark_name = "Dark Blade";
    DataCacheManager::getInstance()->equipmentMap[300] = kind;

    // The piece stores only the kind's id, 300. Its name comes from the catalogue entry put in the
    // cache above, and quality 40 switches that to the dark name.
    EquipmentProduct p(9, 300);
    p.leadership = 12;
    p.leadership2 = 3;
    p.horse_trend = 1;
    p.horse_trend2 = 2;
    EXPECT_EQ(p.getLeadershipTotal(), 15);
    EXPECT_EQ(p.getHorseTrendTotal(), 3);
    EXPECT_EQ(p.getEngineerTrendTotal(), 0);
    EXPECT_EQ(p.getName(), "Blade");
    p.quality = 40;
    EXPECT_EQ(p.getName(), "Dark Blade");
    struct Case {
        int bind;
        const char* want;
    } cases[] = {{-1, "CNB"}, {1, "AB"}, {7, "AB"}, {0, "NB"}};
    // The sign decides: below zero, zero and above zero each have a text. The 7 shows that any
    // positive state counts as bound, not just 1.
    for (const auto& c : cases) {
        p.bind_state = c.bind;
        EXPECT_EQ(p.getBindStr(), c.want) << c.bind;
    }
    // Kind 999 is not in the catalogue, so the piece must answer with an empty name and a null
    // kind.
    EquipmentProduct unknown(10, 999);
    EXPECT_EQ(unknown.getName(), "");
    EXPECT_FALSE(unknown.getEquipment());
}

// The sort order of a piece: (100 - type) * 10000 + level * 100 + quality, taken wide.
TEST_F(Records, EquipmentPieceOrderIsTakenWide) {
    // The first case is 90 * 10000 + 12 * 100 + 30 = 901230. The extreme types give 2147483748 *
    // 10000 and -2147483547 * 10000, far outside int, so the arithmetic must be widened before the
    // subtraction and not just when the result is stored.
    struct Case {
        int type, level, quality;
        long long order;
    } cases[] = {{10, 12, 30, 901230}, {INT_MIN, 0, 0, 21474837480000LL}, {INT_MAX, INT_MAX, INT_MAX, -21257939621653LL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Equipment kind;
        kind.type = c.type;
        kind.level_demand = c.level;
        EquipmentProduct p(1, 300);
        p.quality = c.quality;
        EXPECT_EQ(p.getOrderValue(&kind), c.order);
    }
}

TEST_F(Records, NewCityDefaults) {
    City c;
    EXPECT_EQ(c.created, 50);
    EXPECT_EQ(c.see_auth, 50);
    EXPECT_EQ(c.create_auth, 20);
    EXPECT_EQ(c.owner_country, 0);
    EXPECT_EQ(c.belong, 0);
}

TEST_F(Records, EquipmentKindNamesAndOrder) {
    globalString = {{"weapon_str", Variant("W")}, {"amrour_str", Variant("A")}, {"book_str", Variant("B")},
                    {"horse_str", Variant("H")}};
    struct Case {
        int type;
        const char* name;
        int order;
    } cases[] = {{10, "W", 90}, {15, "A", 85}, {20, "B", 80}, {30, "H", 70}, {0, "H", 100}, {25, "H", 75}};
    // Types 0 and 25 have no name of their own and fall to the horse text. The order is 100 - type
    // for them too, so 25 gives 75.
    for (const auto& c : cases) {
        Equipment e;
        e.type = c.type;
        EXPECT_EQ(e.getTypeName(), c.name) << c.type;
        EXPECT_EQ(e.getCounterTypeOrder(), c.order) << c.type;
    }
}

TEST_F(Records, RoadLengthIsManhattanAndUndirected) {
    auto* cache = DataCacheManager::getInstance();
    auto a = std::make_shared<City>();
    a->id = 3010;
    a->x = 3;
    a->y = 10;
    auto b = std::make_shared<City>();
    b->id = 7004;
    b->x = 7;
    b->y = 4;
    cache->cityMap[a->id] = a;
    cache->cityMap[b->id] = b;
    // The length is |3 - 7| + |10 - 4| = 10 from either end. A road holds only city ids, so both
    // cities must be in the cache's map before the distance is asked.
    Road r{1, 3010, 7004};
    Road back{2, 7004, 3010};
    EXPECT_EQ(r.getDistance(), 10);
    EXPECT_EQ(back.getDistance(), 10);
    EXPECT_EQ(r.getCity1(), a);
    EXPECT_EQ(r.getCity2(), b);
    Road dangling{3, 3010, 99999};
    EXPECT_FALSE(dangling.getCity2());
    EXPECT_EQ(dangling.getDistance(), 0);  // no road weight for a city the map lacks
}

}  // namespace
