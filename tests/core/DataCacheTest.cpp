/*
 * Exercises the shared DataCacheManager, which keeps a player's cities, heroes, manors, prop
 * stacks and equipment pieces. Server strings go in through the write calls, where ! parts the
 * records, commas part the fields and $ parts the fields of a piece; the tests then read the lists
 * or change them through game actions. Catalogue data must be there first, so the fixture fills
 * the kind and prop maps and puts a city file on disk, read when the city map is empty. Actions
 * also reach UserInfo, and end times count from g_serverTime_sec.
 */
#include <gtest/gtest.h>

#include <climits>

#include "CoreTestSupport.h"
#include "platform/base/Log.h"

namespace {

// Each id is x * 1000 + y, as 4029 is for 4 and 29. Id 4029 comes twice, so the five records give
// a map of four cities.
const char* kCities = R"(<?xml version="1.0" encoding="UTF-8"?>
<cities>
  <city><id>4029</id><name>Ye</name><x>4</x><y>29</y><type>10</type></city>
  <city><id>20039</id><name>Luo</name><x>20</x><y>39</y><type>10</type></city>
  <city><id>36029</id><name>Jian</name><x>36</x><y>29</y><type>20</type></city>
  <city><id>5030</id><name>Wan</name><x>5</x><y>30</y><type>30</type></city>
  <city><id>4029</id><name>Duplicate</name></city>
</cities>)";

// Builds the 22 fields of a piece, with strengthen at index 11 and identified at index 13. They
// are joined by $, so a whole piece can sit in one comma field of a hero record.
std::string pieceRecord(int id, int kind, int quality, int identified = 1, int strengthen = 0) {
    int f[22] = {id, kind, quality, 0, 0, 0, 0, 0, 0, 0, 0, strengthen, 0, identified, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string s;
    for (int i = 0; i < 22; ++i) s += (i ? "$" : "") + std::to_string(f[i]);
    return s;
}

// Builds the 40 comma fields of a hero. Index 0 is the id, 5 the status, 6 the city, 30 the food,
// 34 the weapon and 36 the book, the last two as piece records. Indexes 22 to 26, 35 and 37 stay
// empty, and the rest are 1.
std::string heroRecord(int id, int status, int cityId, const std::string& weapon = "", const std::string& book = "") {
    std::string s;
    for (int i = 0; i < 40; ++i) {
        if (i) s += ',';
        if (i == 0) s += std::to_string(id);
        else if (i == 5) s += std::to_string(status);
        else if (i == 6) s += std::to_string(cityId);
        else if (i == 30) s += "250";  // food
        else if (i == 34) s += weapon;
        else if (i == 36) s += book;
        else if ((i >= 22 && i <= 26) || (i >= 34 && i <= 37)) s += "";
        else s += "1";
    }
    return s;
}

std::string heroRecordPrefix() { return "1,2,n,h,1,20,4029"; }

// The reset comes first in SetUp because it would wipe the maps and texts filled after it. Log
// lines go to quiet_, where a test can look for the message about a refused record.
class Cache : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreState();
        quiet_ = std::make_unique<eng::LogCapture>();
        dir.write("new/plist/city.xml", kCities);
        globalString = {{"manor", Variant(" Manor")}};
        auto* c = cache();
        addKind(1, 10, 10);   // weapon, level 10
        addKind(2, 30, 60);   // horse, level 60
        addKind(3, 15, 20);   // armour
        addKind(4, 20, 5);    // book
        // Types 20 and 25 count as hero props; 5 and 60 are of type 1 and 130 is of type 30, so
        // that tests have props the hero list must pass over.
        addProp(5, 1);
        addProp(20, 20);
        addProp(40, 25);
        addProp(60, 1);
        addProp(110, 20);
        addProp(111, 20);
        addProp(130, 30);
        (void)c;
    }
    void TearDown() override { resetCoreState(); }
    static DataCacheManager* cache() { return DataCacheManager::getInstance(); }
    static void addKind(int id, int type, int level) {
        auto e = std::make_shared<Equipment>();
        e->id = id;
        e->type = type;
        e->level_demand = level;
        cache()->equipmentMap[id] = e;
    }
    static void addProp(int id, int type) {
        auto p = std::make_shared<Property>();
        p->id = id;
        p->type = type;
        cache()->propertyMap[id] = p;
    }
    static std::vector<int> pieceIds() {
        std::vector<int> out;
        for (const auto& p : cache()->equipmentProductList) out.push_back(p->id);
        return out;
    }
    static std::vector<int> stackProps() {
        std::vector<int> out;
        for (const auto& s : cache()->userPropertyList) out.push_back(s->prop_id);
        return out;
    }
    ResourceDir dir;
    std::unique_ptr<eng::LogCapture> quiet_;
};

TEST_F(Cache, CitiesFromCatalogueThenStatus) {
    // The first call finds the city map empty and reads the catalogue, then applies the records.
    // City 99999 is not in it and 1,2 has too few fields; each is logged and skipped, and the
    // others still count.
    cache()->writeCityStatu2Cache("4029,3,1,500!5030,7,0,20!99999,1,1,1!1,2");
    ASSERT_EQ(cache()->cityMap.size(), 4u);
    auto ye = cache()->getCityByPoint(4029);
    ASSERT_TRUE(ye);
    EXPECT_EQ(ye->name, "Ye");  // the first record of an id stays
    EXPECT_EQ(ye->owner_country, 3);
    EXPECT_EQ(ye->war_flag, 1);
    EXPECT_EQ(ye->traffic, 500);
    EXPECT_EQ(cache()->getCityByPoint(5030)->owner_country, 7);
    EXPECT_FALSE(cache()->getCityByPoint(99999));
    EXPECT_TRUE(quiet_->contains("unknown city 99999"));
    EXPECT_TRUE(quiet_->contains("CityStatusRecord refused"));
}

TEST_F(Cache, ReviewRoleReadsTheReviewCities) {
    dir.write("new/plist/city4apple.xml", "<c><city><id>1001</id><name>Review</name></city></c>");
    BuildSettings::getInstance()->review_role_name = "checker";
    UserInfo::getInstance()->name = "checker";
    cache()->writeCityStatu2Cache("");
    ASSERT_EQ(cache()->cityMap.size(), 1u);
    EXPECT_EQ(cache()->getCityByPoint(1001)->name, "Review");
}

TEST_F(Cache, EmptyListsAddNothing) {
    cache()->writeUserPropertys2Cache("");
    cache()->writeEquipmentProduct2Cache("");
    cache()->writeHeros2Cache("");
    cache()->writeManors2Cache("");
    EXPECT_TRUE(cache()->userPropertyList.empty());
    EXPECT_TRUE(cache()->equipmentProductList.empty());
    EXPECT_TRUE(cache()->heroList.empty());
    EXPECT_TRUE(cache()->manorList.empty());
}

TEST_F(Cache, WritersSkipRefusedRecords) {
    // The middle record is dropped, and the stacks come out by prop id, 5 before 40, not in the
    // order sent.
    cache()->writeUserPropertys2Cache("1,10,40,2!bad!2,10,5,1");
    EXPECT_EQ(stackProps(), (std::vector<int>{5, 40}));
    cache()->writeHeros2Cache(heroRecord(7, 10, 0) + "!1,2,3!" + heroRecord(8, 20, 4029));
    ASSERT_EQ(cache()->heroList.size(), 2u);
    EXPECT_EQ(cache()->heroList[1]->id, 8);
    // Nine fields make a manor, and a tenth gives auto_build_end; the record with a single field
    // is refused.
    cache()->writeManors2Cache("5,4029,A,0,0,1,,10,0!short!6,5030,B,0,0,1,,20,1,99");
    ASSERT_EQ(cache()->manorList.size(), 2u);
    EXPECT_EQ(cache()->manorList[1]->auto_build_end, 99);
    cache()->writeEquipmentProduct2Cache(pieceRecord(1, 1, 2) + "!1$2");
    EXPECT_EQ(pieceIds(), (std::vector<int>{1}));
}

TEST_F(Cache, GarbageListsNeverReadOutOfRange) {
    // Lone separators, bytes that are not text, numbers past the range of int, and rows far too
    // long. The row of 39 numbers is one field short of what heroRecord builds.
    const std::string garbage[] = {
        "!", "!!!", ",", "$$$$", "\xff\xfe,\x01", std::string(5000, ','), std::string(300, '$'),
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39",
        heroRecordPrefix() + std::string(60, ','), "-2147483649,99999999999,x,y", "4029,,,!,,,,",
    };
    for (const auto& g : garbage) {
        cache()->writeCityStatu2Cache(g);
        cache()->writeUserPropertys2Cache(g);
        cache()->writeEquipmentProduct2Cache(g);
        cache()->writeHeros2Cache(g);
        cache()->writeManors2Cache(g);
        cache()->createNewPropertyUsedByStr(g);
        cache()->createNewEquipmentProductByStr(g);
        cache()->buyEquipment(1, g);
    }
    // Records that were accepted may hold odd values, so the calculations on them are run too; the
    // test passes if no call crashes.
    for (const auto& h : cache()->heroList) {
        h->getMaxSolidersNum();
        h->getConsmue();
        h->getLoadSpace();
        h->gainExperence(100000);
    }
    for (const auto& m : cache()->manorList) m->getMaxBulidNum();
    SUCCEED();
}

TEST_F(Cache, EquipmentOrder) {
    // weapon level 10 quality 2, horse level 60 quality 4, weapon level 10 quality 3
    cache()->writeEquipmentProduct2Cache(pieceRecord(11, 1, 2) + "!" + pieceRecord(12, 2, 4) + "!" + pieceRecord(13, 1, 3));
    // 13 and 11 are the same kind, and the higher quality, 3 over 2, goes first. Piece 12 has
    // quality 4 but is of another kind and comes after both.
    EXPECT_EQ(pieceIds(), (std::vector<int>{13, 11, 12}));
    // Equal order value goes after the one already held; an unknown kind sorts last.
    cache()->addToEquipmentProducts(std::make_shared<EquipmentProduct>(14, 1));
    cache()->addToEquipmentProducts(std::make_shared<EquipmentProduct>(99, 777));
    // With kind 1 and quality 2 it ties with piece 11 and lands just behind it, ahead of 14, whose
    // quality the test never sets.
    auto same = std::make_shared<EquipmentProduct>(15, 1);
    same->quality = 2;
    cache()->addToEquipmentProducts(same);
    EXPECT_EQ(pieceIds(), (std::vector<int>{13, 11, 15, 14, 12, 99}));
}

TEST_F(Cache, PropStacks) {
    cache()->writeUserPropertys2Cache("1,10,5,2!2,10,40,1");
    // Prop 20 is not held yet, so a new stack is made with record_id 0 and put in its place
    // between 5 and 40. Prop 40 is held, so buying it later only raises the count, 1 + 4 = 5.
    cache()->buyProperty(20, 3);
    EXPECT_EQ(stackProps(), (std::vector<int>{5, 20, 40}));
    auto bought = cache()->getUserPropertyByProId(20);
    EXPECT_EQ(bought->record_id, 0);
    EXPECT_EQ(bought->kind, 10);
    EXPECT_EQ(bought->count, 3);
    cache()->buyProperty(40, 4);
    EXPECT_EQ(stackProps(), (std::vector<int>{5, 20, 40}));
    EXPECT_EQ(cache()->getUserPropertyByProId(40)->count, 5);
    // Equal prop ids keep arrival order.
    auto second5 = std::make_shared<UserPro>();
    second5->prop_id = 5;
    second5->record_id = 77;
    cache()->addToUserPropertys(second5);
    EXPECT_EQ(cache()->userPropertyList[1]->record_id, 77);
    // Prop 5 is held twice but has type 1, so only 20 and 40 are listed.
    auto heroProps = cache()->getHeroPropertys();
    ASSERT_EQ(heroProps.size(), 2u);
    EXPECT_EQ(heroProps[0]->prop_id, 20);
    EXPECT_EQ(heroProps[1]->prop_id, 40);
    // Removes the first stack of that id alone, so the later one with record_id 77 moves to the
    // front.
    cache()->removeFromUserPropertys(5);
    EXPECT_EQ(cache()->userPropertyList[0]->record_id, 77);
    cache()->removeFromUserPropertys(12345);
    EXPECT_EQ(cache()->userPropertyList.size(), 3u);
}

TEST_F(Cache, CountsAndEndsFromTheServerStopAtTheEndsOfInt) {
    // Server counts and times near the limits: a purchase or a prop never wraps them round.
    g_serverTime_sec = 2147483000;
    cache()->writeUserPropertys2Cache("1,10,5,2147483647!2,10,110,-2147483648");
    cache()->buyProperty(5, 10);
    EXPECT_EQ(cache()->getUserPropertyByProId(5)->count, 2147483647);
    cache()->writeHeros2Cache(heroRecord(7, 10, 0));
    // Only 647 seconds lie between the server time and 2147483647, and prop 110 lasts 43200, so
    // the end time stops at the largest int instead of turning negative.
    cache()->useHeroProperty(7, 110, true);
    EXPECT_EQ(cache()->getHeroById(7)->prop_slot3->end_time, 2147483647);
    cache()->useHeroProperty(7, 110, false);
    EXPECT_EQ(cache()->getHeroById(7)->prop_slot3->end_time, 2147483647);
    EXPECT_FALSE(cache()->getUserPropertyByProId(110));  // the count only falls, and the stack goes
    cache()->useUserProperty(60, 30, false);
    EXPECT_EQ(UserInfo::getInstance()->xzfn->end_time, 2147483647);
}

TEST_F(Cache, PlayerBoosts) {
    auto* u = UserInfo::getInstance();
    g_serverTime_sec = 100000;
    u->foodOP = 1000;
    // Two days are 2 * 86400 = 172800 seconds from the server time. A boost that was not running
    // also multiplies its output by 1.3, here 1000 to 1300.
    cache()->useUserProperty(60, 2, false);
    EXPECT_EQ(u->foodOP, 1300);
    ASSERT_TRUE(u->xzfn);
    EXPECT_EQ(u->xzfn->prop_id, 60);
    EXPECT_EQ(u->xzfn->end_time, 100000 + 172800);
    // The boost is still running, so one day is added to its end and the output is not multiplied
    // a second time.
    cache()->useUserProperty(60, 1, false);
    EXPECT_EQ(u->foodOP, 1300);
    EXPECT_EQ(u->xzfn->end_time, 100000 + 172800 + 86400);
    // Any other prop goes to "zbmm" and changes no output.
    cache()->useUserProperty(90, 1, false);
    ASSERT_TRUE(u->zbmm);
    EXPECT_EQ(u->zbmm->prop_id, 90);
    // An output past the range's end over 1.3 stops at the ends.
    const struct {
        int before, after;
    } edges[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {-1000, -1300}};
    for (const auto& e : edges) {
        SCOPED_TRACE(e.before);
        // Without this the boost of the first case would still be held, and the later cases would
        // only extend it and leave woodOP unchanged.
        u->kmzs.reset();
        u->woodOP = e.before;
        cache()->useUserProperty(50, 1, false);
        EXPECT_EQ(u->woodOP, e.after);
    }
}

TEST_F(Cache, BoostConsumesDaysFromTheStack) {
    cache()->writeUserPropertys2Cache("1,10,60,2");
    // Three days are asked of a stack of two, which uses it up, and the stack is removed; of a
    // stack of five, two are left.
    cache()->useUserProperty(60, 3, true);
    EXPECT_FALSE(cache()->getUserPropertyByProId(60));
    cache()->writeUserPropertys2Cache("1,10,60,5");
    cache()->useUserProperty(60, 3, true);
    EXPECT_EQ(cache()->getUserPropertyByProId(60)->count, 2);
    cache()->useUserProperty(50, 1, true);  // no stack: nothing taken
}

TEST_F(Cache, HeroProps) {
    g_serverTime_sec = 5000;
    cache()->writeHeros2Cache(heroRecord(7, 10, 0));
    auto hero = cache()->getHeroById(7);
    cache()->useHeroProperty(7, 111, false);
    ASSERT_TRUE(hero->prop_slot3);
    EXPECT_EQ(hero->prop_slot3->end_time, 5000 + 86400);
    // An end still ahead of server time 5000 is extended by the same prop, so the new day counts
    // from 9000.
    hero->prop_slot3->end_time = 9000;
    cache()->useHeroProperty(7, 111, false);
    EXPECT_EQ(hero->prop_slot3->end_time, 9000 + 86400);
    // A different prop in the slot is replaced, not extended: the new end counts from the server
    // time, and what was left of the old one is lost.
    hero->prop_slot3->prop_id = 110;
    cache()->useHeroProperty(7, 111, false);
    EXPECT_EQ(hero->prop_slot3->prop_id, 111);
    EXPECT_EQ(hero->prop_slot3->end_time, 5000 + 86400);
    // Prop 130 has catalogue type 30: nothing changes, nothing is consumed.
    cache()->writeUserPropertys2Cache("1,10,130,1!2,10,110,1");
    cache()->useHeroProperty(7, 130, true);
    EXPECT_FALSE(hero->prop_slot2);
    EXPECT_EQ(cache()->getUserPropertyByProId(130)->count, 1);
    cache()->useHeroProperty(7, 110, true);
    EXPECT_EQ(hero->prop_slot3->end_time, 5000 + 43200);
    EXPECT_FALSE(cache()->getUserPropertyByProId(110));
    cache()->useHeroProperty(404, 110, true);  // unknown hero
    cache()->useHeroProperty(7, 4040, true);   // prop outside the catalogue
}

TEST_F(Cache, WarEnd) {
    cache()->writeCityStatu2Cache("5030,3,1,800");
    auto wan = cache()->getCityByPoint(5030);
    wan->safe = 40;
    wan->defence = 50;
    cache()->writeManors2Cache("5,5030,A,0,0,1,,10,0!6,5030,B,0,0,1,,10,0");
    // Country 3 already owns the city, so nothing changes hands: the war flag falls, while the
    // city's values and both manors stay.
    EXPECT_FALSE(cache()->warEndMaintain(5030, 3));
    EXPECT_EQ(wan->war_flag, 0);
    EXPECT_EQ(wan->safe, 40);
    EXPECT_EQ(wan->traffic, 800);
    EXPECT_EQ(cache()->manorList.size(), 2u);
    wan->war_flag = 1;
    // Country 7 is a new owner, so the call returns true, clears safe, defence, traffic and the
    // flag, and takes manor 5, the first one in the city, out of the list.
    EXPECT_TRUE(cache()->warEndMaintain(5030, 7));
    EXPECT_EQ(wan->owner_country, 7);
    EXPECT_EQ(wan->safe + wan->defence + wan->traffic + wan->war_flag, 0);
    ASSERT_EQ(cache()->manorList.size(), 1u);
    EXPECT_EQ(cache()->manorList[0]->id, 6);
    EXPECT_FALSE(cache()->warEndMaintain(424242, 7));
}

TEST_F(Cache, ChangeOfCountry) {
    auto* u = UserInfo::getInstance();
    cache()->writeCityStatu2Cache("");
    cache()->writeManors2Cache("5,5030,A,0,0,1,,10,0");
    cache()->writeHeros2Cache(heroRecord(1, 20, 5030) + "!" + heroRecord(2, 30, 4029));
    u->army_group_id = 9;
    u->army_group_name = "Tigers";
    u->army_job = 1;
    u->rank = 50;
    u->food = 1000;
    // A second argument of 0 leaves the player with no manor, while 77 further down makes one with
    // that id in city 36029. Hero 1, waiting in a city, is freed, and its food of 250 is added to
    // the player's 1000.
    cache()->betrayCountry(5, 0);
    EXPECT_EQ(u->country_id, 5);
    EXPECT_TRUE(cache()->manorList.empty());
    auto waiting = cache()->getHeroById(1);
    EXPECT_EQ(waiting->status, 10);
    EXPECT_EQ(waiting->city_id, 0);
    EXPECT_EQ(waiting->soilder_num, 0);
    EXPECT_EQ(waiting->food, 0);
    EXPECT_FALSE(waiting->mandated);
    EXPECT_EQ(u->food, 1250);
    EXPECT_EQ(cache()->getHeroById(2)->status, 30);  // marching heroes are left alone
    EXPECT_EQ(u->army_group_id, 0);
    EXPECT_EQ(u->army_group_name, "");
    EXPECT_EQ(u->army_job, -1);
    EXPECT_EQ(u->rank, 20);
    cache()->betrayCountry(5, 77);
    ASSERT_EQ(cache()->manorList.size(), 1u);
    EXPECT_EQ(cache()->manorList[0]->id, 77);
    EXPECT_EQ(cache()->manorList[0]->city_id, 36029);
    EXPECT_EQ(cache()->manorList[0]->name, "Jian Manor");
}

TEST_F(Cache, CapitalsAndTheFirstCity) {
    cache()->writeCityStatu2Cache("4029,3,0,0!20039,3,0,0!36029,3,0,0");
    EXPECT_FALSE(cache()->getCaptailCityByCountryId(2));
    EXPECT_EQ(cache()->getCaptailCityByCountryId(3)->id, 20039);
    EXPECT_FALSE(cache()->getCaptailCityByCountryId(6));  // 3011 is not in this catalogue
    UserInfo::getInstance()->country_id = 3;
    // Cities 4029 and 20039 are both of type 10 and belong to country 3; the one with the lower id
    // is returned.
    EXPECT_EQ(cache()->getOneLevelCity()->id, 4029);
    UserInfo::getInstance()->country_id = 4;
    EXPECT_FALSE(cache()->getOneLevelCity());
}

TEST_F(Cache, HeroListsAndLookups) {
    cache()->writeHeros2Cache(heroRecord(1, 10, 0) + "!" + heroRecord(2, 20, 4029) + "!" + heroRecord(3, 20, 5030) +
                              "!" + heroRecord(4, 30, 5030) + "!" + heroRecord(5, 50, 4029));
    auto ids = [](const std::vector<HeroPtr>& v) {
        std::vector<int> out;
        for (const auto& h : v) out.push_back(h->id);
        return out;
    };
    // Hero 1 has status 10 and is offered although it is in no city. Status 20 counts only in the
    // city asked for, so hero 3 in 5030 is left out, as is hero 5 with status 50.
    EXPECT_EQ(ids(cache()->getHerosCanBeOrgan(4029)), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(cache()->getWaitingHerosByCity(5030)), (std::vector<int>{3}));
    EXPECT_EQ(ids(cache()->getHerosCanBeMandated()), (std::vector<int>{2, 3, 4}));
    EXPECT_FALSE(cache()->getHeroById(9));
}

TEST_F(Cache, FiredHeroStaysValidForWhoeverHoldsIt) {
    cache()->writeHeros2Cache(heroRecord(1, 10, 0) + "!" + heroRecord(2, 10, 0));
    HeroPtr held = cache()->getHeroById(1);
    cache()->fireHero(1);
    EXPECT_FALSE(cache()->getHeroById(1));
    EXPECT_EQ(held->id, 1);  // an open screen's hero is still readable
    cache()->fireHero(1);    // not there: nothing
    EXPECT_EQ(cache()->heroList.size(), 1u);
}

TEST_F(Cache, CapturedHeroGivesBackItsPieces) {
    cache()->writeHeros2Cache(heroRecord(1, 20, 4029, pieceRecord(31, 1, 1), pieceRecord(32, 4, 1)));
    EXPECT_EQ(cache()->getEPFromHero(32)->id, 32);
    EXPECT_FALSE(cache()->getEquipmentPById(32));  // worn pieces are not in the owned list
    // A weak_ptr does not keep the hero alive, so expired() below shows that the cache holds no
    // other reference to it.
    std::weak_ptr<Hero> gone = cache()->getHeroById(1);
    cache()->heroCaptured(1);
    EXPECT_TRUE(cache()->heroList.empty());
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(pieceIds(), (std::vector<int>{31, 32}));
    EXPECT_FALSE(cache()->getEPFromHero(31));
    cache()->heroCaptured(1);
}

TEST_F(Cache, EquipmentPieces) {
    cache()->buyEquipment(3, "201,202,,203");
    EXPECT_EQ(pieceIds(), (std::vector<int>{201, 202, 203}));
    EXPECT_EQ(cache()->getEquipmentPById(202)->equipment_id, 3);
    auto taken = cache()->removeFromEquipmentProducts(202, false);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, 202);
    EXPECT_FALSE(cache()->removeFromEquipmentProducts(202));
    // Piece 1 is not identified; 2 and 3 are, strengthened to 3 and 12. The bought pieces 201 and
    // 203 count as not identified, and at 12 a piece is no longer listed by
    // getCanStrengthEquipmentProducts.
    cache()->writeEquipmentProduct2Cache(pieceRecord(1, 1, 1, 0, 0) + "!" + pieceRecord(2, 1, 1, 1, 3) + "!" +
                                         pieceRecord(3, 1, 1, 1, 12));
    auto ids = [](const std::vector<EquipmentProductPtr>& v) {
        std::vector<int> out;
        for (const auto& p : v) out.push_back(p->id);
        return out;
    };
    EXPECT_EQ(ids(cache()->getNotIdentifiedEquipmentProducts()), (std::vector<int>{1, 201, 203}));
    EXPECT_EQ(ids(cache()->getIdentifiedEquipmentProducts()), (std::vector<int>{2, 3}));
    EXPECT_EQ(ids(cache()->getStrengthEquipmentProducts()), (std::vector<int>{2, 3}));
    EXPECT_EQ(ids(cache()->getCanStrengthEquipmentProducts()), (std::vector<int>{2}));
}

TEST_F(Cache, Manors) {
    // Fills the city map first, because createManor takes the first part of the name from the
    // city.
    cache()->writeCityStatu2Cache("");
    auto m = cache()->createManor(12, 5030);
    EXPECT_EQ(m->name, "Wan Manor");
    EXPECT_FALSE(m->prop);
    EXPECT_EQ(cache()->getManorByCityId(5030), m);
    EXPECT_EQ(cache()->getManorById(12), m);
    cache()->destoryManor(12);
    EXPECT_FALSE(cache()->getManorById(12));
    cache()->destoryManor(12);
}

TEST_F(Cache, HeroNameColours) {
    auto add = [](int id, int grade) {
        auto t = std::make_shared<Swordman>();
        t->id = id;
        t->level = grade;
        t->skill = id * 10;
        cache()->swordmanMap[id] = t;
    };
    add(1, 10);
    add(2, 15);
    add(3, 20);
    add(4, 30);
    // Ids 0 and -1 have colours of their own with no entry in swordmanMap. Grade 30 and the
    // unknown id 5 give an empty result.
    EXPECT_EQ(cache()->getHeroColor(0), (HeroColor{0, 255, 0}));
    EXPECT_EQ(cache()->getHeroColor(-1), (HeroColor{255, 255, 255}));
    EXPECT_EQ(cache()->getHeroColor(1), (HeroColor{0, 255, 0}));
    EXPECT_EQ(cache()->getHeroColor(2), (HeroColor{88, 159, 255}));
    EXPECT_EQ(cache()->getHeroColor(3), (HeroColor{220, 70, 255}));
    EXPECT_FALSE(cache()->getHeroColor(4));
    EXPECT_FALSE(cache()->getHeroColor(5));
    EXPECT_EQ(cache()->getSwordmanBySkillId(30)->id, 3);
    EXPECT_FALSE(cache()->getSwordmanBySkillId(31));
}

TEST_F(Cache, ClearAllKeepsCataloguesAndResetsTheSelectedCity) {
    auto* u = UserInfo::getInstance();
    auto road = std::make_shared<Road>();
    cache()->roadList.push_back(road);
    cache()->soilderMap[1] = std::make_shared<Soilder>();
    cache()->swordmanMap[1] = std::make_shared<Swordman>();
    cache()->writeCityStatu2Cache("4029,3,1,1");
    cache()->writeUserPropertys2Cache("1,10,5,2");
    cache()->writeEquipmentProduct2Cache(pieceRecord(1, 1, 1));
    cache()->writeHeros2Cache(heroRecord(1, 20, 4029, pieceRecord(2, 1, 1)));
    cache()->writeManors2Cache("5,4029,A,0,0,1,1$1$30$1$1,10,0");
    // Starts player boosts, 50 in kmzs, 60 in xzfn and 90 in zbmm among them, so that clearing has
    // something to remove.
    cache()->useUserProperty(50, 1, false);
    cache()->useUserProperty(60, 1, false);
    cache()->useUserProperty(70, 1, false);
    cache()->useUserProperty(80, 1, false);
    cache()->useUserProperty(90, 1, false);
    g_currentSelectedCity.set(cache()->getCityByPoint(4029));
    ASSERT_TRUE(g_currentSelectedCity);
    CityPtr heldCity = g_currentSelectedCity.get();
    int hookCalls = 0;
    cache()->addClearHook([&] { ++hookCalls; });
    // The catalogue sizes are taken before clearing, as these maps must come through unchanged,
    // unlike the city map, which also holds status from the server.
    const size_t props = cache()->propertyMap.size(), kinds = cache()->equipmentMap.size();

    cache()->clearAllCache();

    EXPECT_TRUE(cache()->cityMap.empty());
    EXPECT_TRUE(cache()->heroList.empty());
    EXPECT_TRUE(cache()->manorList.empty());
    EXPECT_TRUE(cache()->userPropertyList.empty());
    EXPECT_TRUE(cache()->equipmentProductList.empty());
    EXPECT_FALSE(u->kmzs || u->xzfn || u->cygj || u->tjtz || u->zbmm);
    EXPECT_FALSE(g_currentSelectedCity.isSet());
    EXPECT_FALSE(g_currentSelectedCity.get());
    EXPECT_EQ(heldCity->id, 4029);  // a holder's copy stays readable
    EXPECT_EQ(hookCalls, 1);
    ASSERT_EQ(cache()->roadList.size(), 1u);
    EXPECT_EQ(cache()->roadList[0], road);
    EXPECT_EQ(cache()->propertyMap.size(), props);
    EXPECT_EQ(cache()->equipmentMap.size(), kinds);
    EXPECT_EQ(cache()->soilderMap.size(), 1u);
    EXPECT_EQ(cache()->swordmanMap.size(), 1u);
    // The next login reads the cities again.
    cache()->writeCityStatu2Cache("");
    EXPECT_EQ(cache()->cityMap.size(), 4u);
}

TEST_F(Cache, SelectedCityFollowsTheCityMap) {
    cache()->writeCityStatu2Cache("");
    EXPECT_FALSE(g_currentSelectedCity);
    // The selection keeps an id, and get() looks it up in the city map. So id 1 counts as set and
    // still gives no city, and callers must check the result of get().
    g_currentSelectedCity.setId(5030);
    EXPECT_TRUE(g_currentSelectedCity.is(5030));
    EXPECT_EQ(g_currentSelectedCity.get()->name, "Wan");
    g_currentSelectedCity.setId(1);  // not a city of the map
    EXPECT_TRUE(g_currentSelectedCity.isSet());
    EXPECT_FALSE(g_currentSelectedCity.get());
    g_currentSelectedCity.set(nullptr);
    EXPECT_FALSE(g_currentSelectedCity.isSet());
}

}  // namespace
