/*
 * Checks how XML catalogue files become maps and lists of records. The loading tests write a small
 * file into the fixture's folder, which is on the resource search path, load it by its relative
 * name and compare the fields. Maps keep the first record of an id, while the road list keeps
 * every record in file order. Other tests cover refused files, the rereading of changed city
 * files, road lengths, the speed list for soldiers and the choice of catalogue by role name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>

#include "CoreTestSupport.h"
#include "core/CatalogueLoader.h"
#include "core/StartupData.h"
#include "platform/base/Log.h"

namespace {

// The folder member is built before SetUp and destroyed after TearDown, so both resets run while
// its search path is in place. Resetting on both sides means a test neither starts from another's
// shared state nor leaves its own behind.
class Catalogues : public ::testing::Test {
protected:
    void SetUp() override { resetCoreState(); }
    void TearDown() override { resetCoreState(); }
    ResourceDir dir;
};

TEST_F(Catalogues, PropsFirstOfAnIdStaysExtraElementsAreSkipped) {
    dir.write("new/plist/bm_property.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <item><id>20</id><name>Pill</name><type>25</type><image>p20</image><info>heals</info></item>
  <item><id>20</id><name>Second</name><type>1</type></item>
  <anything><comment>no info here</comment><id>5</id><name>Banner</name><type>x9</type></anything>
  <item kind="attr-ignored"><id>7</id><type>3</type><type>4</type><name/></item>
</root>)");
    eng::LogCapture log;
    // Takes no file names or maps: it reads fixed paths such as new/plist/bm_property.xml through
    // the search path and fills the shared cache, so the results are looked up there.
    g_loadLaunchCatalogues();
    auto& m = DataCacheManager::getInstance()->propertyMap;
    // Four elements give three entries, since the second id 20 is dropped. The element's own tag
    // name does not matter: anything is read just like item.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m.at(20)->name, "Pill");
    EXPECT_EQ(m.at(20)->type, 25);
    EXPECT_EQ(m.at(20)->image, "p20");
    EXPECT_EQ(m.at(20)->info, "heals");
    EXPECT_EQ(m.at(5)->info, "");    // extra "comment", no "info"
    EXPECT_EQ(m.at(5)->type, 0);     // not a number
    EXPECT_EQ(m.at(7)->type, 4);     // a field given twice: the later wins
    EXPECT_EQ(m.at(7)->name, "");
    EXPECT_TRUE(log.contains("id 20 again"));
    // The equipment file is missing: that catalogue stays empty, launch goes on.
    EXPECT_TRUE(DataCacheManager::getInstance()->equipmentMap.empty());
    EXPECT_TRUE(log.contains("equipment.xml: not found"));
}

TEST_F(Catalogues, EquipmentEveryFieldDistinct) {
    dir.write("e.xml", R"(<list><e><id>101</id><name>N</name><dark_name>D</dark_name><image>I</image>
<type>15</type><level_demand>6</level_demand><leadership>7</leadership><kungfu>8</kungfu>
<intell>9</intell><tough>10</tough></e></list>)");
    std::map<int, EquipmentPtr> m;
    ASSERT_TRUE(CatalogueLoader::loadEquipments("e.xml", m));
    ASSERT_EQ(m.size(), 1u);
    const Equipment& e = *m.at(101);
    EXPECT_EQ(e.name, "N");
    EXPECT_EQ(e.dark_name, "D");
    EXPECT_EQ(e.image, "I");
    EXPECT_EQ(e.type, 15);
    EXPECT_EQ(e.level_demand, 6);
    EXPECT_EQ(e.leadership, 7);
    EXPECT_EQ(e.kungfu, 8);
    EXPECT_EQ(e.intell, 9);
    EXPECT_EQ(e.tough, 10);
}

TEST_F(Catalogues, RoadsKeepFileOrderAndDuplicates) {
    dir.write("r.xml", "<roads><r><id>1</id><city1>4029</city1><city2>5030</city2></r>"
                       "<r><id>1</id><city1>6001</city1><city2>7002</city2></r><r><id>3</id></r></roads>");
    std::vector<RoadPtr> roads;
    ASSERT_TRUE(CatalogueLoader::loadRoads("r.xml", roads));
    // A vector has no key to clash on, so both roads with id 1 stay. The third has only an id, and
    // its cities read as 0.
    ASSERT_EQ(roads.size(), 3u);
    EXPECT_EQ(roads[0]->city1, 4029);
    EXPECT_EQ(roads[0]->city2, 5030);
    EXPECT_EQ(roads[1]->city1, 6001);
    EXPECT_EQ(roads[2]->id, 3);
    EXPECT_EQ(roads[2]->city1, 0);
}

// A road's length between its cities' places, taken wide for places at the ends of the int range.
TEST_F(Catalogues, RoadLengthsAreTakenWide) {
    // The first length is |13 - 10| + |16 - 20| = 3 + 4 = 7. In the second the difference is
    // 4294967295, beyond int, and the length stops at INT_MAX; the third differs by 2147483653 and
    // stops there too.
    struct Case {
        int x1, y1, x2, y2, length;
    } cases[] = {{10, 20, 13, 16, 7}, {INT_MIN, 0, INT_MAX, 0, INT_MAX}, {0, INT_MIN, 0, 5, INT_MAX}};
    auto* cache = DataCacheManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x1);
        auto a = std::make_shared<City>();
        a->id = 9001;
        a->x = c.x1;
        a->y = c.y1;
        auto b = std::make_shared<City>();
        b->id = 9002;
        b->x = c.x2;
        b->y = c.y2;
        // getDistance finds the cities by id in the shared map, so both must be there before it is
        // called; the next case replaces them under the same ids.
        cache->cityMap[9001] = a;
        cache->cityMap[9002] = b;
        Road r;
        r.city1 = 9001;
        r.city2 = 9002;
        EXPECT_EQ(r.getDistance(), c.length);
    }
}

TEST_F(Catalogues, SoldiersEveryFieldDistinct) {
    // The numbers 4 to 16 each stand in one field of the first record, so two fields read in each
    // other's place cannot go unnoticed.
    dir.write("s.xml", R"(<s><x><id>3</id><name>Pike</name><type>4</type><attack>5</attack><defence>6</defence>
<life>7</life><speed>8</speed><loadage>9</loadage><consume>10</consume><attack_range>11</attack_range>
<move_range>12</move_range><need_wood>13</need_wood><need_food>14</need_food><need_iron>15</need_iron>
<need_recuri>16</need_recuri><comment>C</comment></x><x><id>3</id><name>Again</name></x></s>)");
    std::map<int, SoilderPtr> m;
    eng::LogCapture log;
    ASSERT_TRUE(CatalogueLoader::loadSoilders("s.xml", m));
    ASSERT_EQ(m.size(), 1u);
    const Soilder& s = *m.at(3);
    EXPECT_EQ(s.name, "Pike");
    const int got[] = {s.type, s.attack, s.defence, s.life, s.speed, s.loadage, s.consume, s.attack_range,
                       s.move_range, s.need_wood, s.need_food, s.need_iron, s.need_recuri};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], i + 4) << "field " << i;
    EXPECT_EQ(s.comment, "C");
}

TEST_F(Catalogues, SwordmenEveryFieldDistinctAndEmptyTrend) {
    dir.write("w.xml", R"(<w><t><id>2</id><name>Guan</name><image>g2</image><level>15</level><characters>40</characters>
<trend>5</trend><skill>6</skill><kungfu>7</kungfu><tough>8</tough><intell>9</intell><leadership>10</leadership>
<infantry_trend>11</infantry_trend><engineer_trend>12</engineer_trend><horse_trend>13</horse_trend>
<politic_trend>14</politic_trend><comment>c</comment></t><t><id>4</id><trend></trend></t></w>)");
    std::map<int, SwordmanPtr> m;
    ASSERT_TRUE(CatalogueLoader::loadSwordmen("w.xml", m));
    const Swordman& t = *m.at(2);
    EXPECT_EQ(t.name, "Guan");
    EXPECT_EQ(t.image, "g2");
    const int got[] = {t.trend, t.skill, t.kungfu, t.tough, t.intell, t.leadership, t.infantry_trend,
                       t.engineer_trend, t.horse_trend, t.politic_trend};
    // Index 0 is trend 5 and index 9 is politic_trend 14; level and characters have numbers
    // outside that run and are checked on their own.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], i + 5) << "field " << i;
    EXPECT_EQ(t.level, 15);
    EXPECT_EQ(t.characters, 40);
    EXPECT_EQ(t.comment, "c");
    EXPECT_EQ(m.at(4)->trend, 0);
    EXPECT_EQ(m.at(4)->comment, "");
}

TEST_F(Catalogues, CitiesEveryFieldDistinctAndEmptyBelong) {
    dir.write("c.xml", R"(<cities><city><id>4029</id><name>Ye</name><x>4</x><y>29</y><type>10</type><belong>1</belong>
<resource_addition>5</resource_addition><copper_addition>6</copper_addition><recru_addition>7</recru_addition>
<limit_no>8</limit_no><fighting_addition>9</fighting_addition><owner_country>3</owner_country></city>
<city><id>5030</id><belong/></city></cities>)");
    std::map<int, CityPtr> m;
    ASSERT_TRUE(CatalogueLoader::loadCities("c.xml", m));
    const City& c = *m.at(4029);
    EXPECT_EQ(c.name, "Ye");
    EXPECT_EQ(c.x, 4);
    EXPECT_EQ(c.y, 29);
    EXPECT_EQ(c.type, 10);
    EXPECT_EQ(c.belong, 1);
    EXPECT_EQ(c.resource_addition, 5);
    EXPECT_EQ(c.copper_addition, 6);
    EXPECT_EQ(c.recru_addition, 7);
    EXPECT_EQ(c.limit_no, 8);
    EXPECT_EQ(c.fighting_addition, 9);
    EXPECT_EQ(c.owner_country, 0);  // status is not a catalogue field
    EXPECT_EQ(m.at(5030)->belong, 0);
}

TEST_F(Catalogues, CitiesAreReadAgainOnlyWhenTheFilesSizeOrTimeChanged) {
    const std::string file = dir.str() + "/c.xml";
    // Ye and Wu have the same number of letters, so the files built from them differ in content
    // but not in size.
    auto city = [](const char* name) {
        return std::string("<cities><city><id>7</id><name>") + name + "</name></city></cities>";
    };
    // Loads into a new map on each call, so the name returned is what loadCities gives this time
    // and not a first record kept from an earlier call.
    auto nameNow = [] {
        std::map<int, CityPtr> m;
        EXPECT_TRUE(CatalogueLoader::loadCities("c.xml", m));
        return m.count(7) ? m.at(7)->name : std::string("(none)");
    };
    dir.write("c.xml", city("Ye"));
    EXPECT_EQ(nameNow(), "Ye");
    // Same size and time: taken as the same file, not read again.
    auto stamp = std::filesystem::last_write_time(file);
    dir.write("c.xml", city("Wu"));
    // Writing changed the file's time; putting the old one back makes size and time match what was
    // last read.
    std::filesystem::last_write_time(file, stamp);
    EXPECT_EQ(nameNow(), "Ye");
    // Same size, a later time: read again.
    std::filesystem::last_write_time(file, stamp + std::chrono::seconds(2));
    EXPECT_EQ(nameNow(), "Wu");
    // Another size at the same time: read again.
    stamp = std::filesystem::last_write_time(file);
    dir.write("c.xml", city("Luoyang"));
    std::filesystem::last_write_time(file, stamp);
    EXPECT_EQ(nameNow(), "Luoyang");
    // A file gone: nothing kept is handed out as if it were read.
    std::filesystem::remove(file);
    // The file was removed directly, without dir.write and its purge, so the cache of FileUtils
    // has to be emptied by hand.
    eng::FileUtils::getInstance()->purgeCache();
    std::map<int, CityPtr> none;
    EXPECT_FALSE(CatalogueLoader::loadCities("c.xml", none));
    EXPECT_TRUE(none.empty());
}

TEST_F(Catalogues, MalformedAndMissingFilesAddNothing) {
    // An unclosed item, no data at all, stray bytes and an unclosed root. The last one holds a
    // complete item, yet nothing of it is added, so a file is taken whole or not at all.
    struct Case {
        const char* name;
        const char* data;
    } cases[] = {
        {"bad1.xml", "<root><item><id>1</id></root>"},
        {"bad2.xml", ""},
        {"bad3.xml", "\x01\x02 garbage"},
        {"bad4.xml", "<root><item><id>1</id></item>"},
    };
    for (const auto& c : cases) {
        dir.write(c.name, c.data);
        std::map<int, PropertyPtr> m;
        eng::LogCapture log;
        EXPECT_FALSE(CatalogueLoader::loadProperties(c.name, m)) << c.name;
        EXPECT_TRUE(m.empty()) << c.name;
        EXPECT_TRUE(log.contains("not well-formed")) << c.name;
    }
    std::map<int, PropertyPtr> m;
    eng::LogCapture log;
    EXPECT_FALSE(CatalogueLoader::loadProperties("nowhere.xml", m));
    EXPECT_TRUE(log.contains("not found"));
}

TEST_F(Catalogues, SoldierSpeedList) {
    // The seventh comma-separated field holds the list, ten values split by |. Type 1 takes the
    // first and type 10 the last, so type 3 gets 13. With nine or eleven values, or fewer than
    // seven fields, the call returns false and no speed changes.
    struct Case {
        const char* clientParams;
        bool applied;
        int speedOf3;
    } cases[] = {
        {"0,0,0,0,0,0,11|12|13|14|15|16|17|18|19|20", true, 13},
        {"0,0,0,0,0,0,11|12|13|14|15|16|17|18|19", false, 99},
        {"0,0,0,0,0,0,11|12|13|14|15|16|17|18|19|20|21", false, 99},
        {"0,0,0,0,0", false, 99},
        {"", false, 99},
    };
    for (const auto& c : cases) {
        std::map<int, SoilderPtr> m;
        for (int id : {1, 3, 10, 12}) {
            auto s = std::make_shared<Soilder>();
            s->id = id;
            s->speed = 99;
            m[id] = s;
        }
        EXPECT_EQ(CatalogueLoader::applySoldierSpeedList(c.clientParams, m), c.applied) << c.clientParams;
        EXPECT_EQ(m[3]->speed, c.speedOf3) << c.clientParams;
        EXPECT_EQ(m[12]->speed, 99) << "type 12 is outside the list";
        if (c.applied) {
            EXPECT_EQ(m[1]->speed, 11);
            EXPECT_EQ(m[10]->speed, 20);
        }
    }
}

TEST_F(Catalogues, ReviewRoleChoosesTheReviewFiles) {
    auto* s = BuildSettings::getInstance();
    EXPECT_EQ(CatalogueLoader::cityCatalogueFile(""), "new/plist/city.xml");  // no review name set
    // Set only after the first check, which covers the state with no name set. From here the
    // argument decides: reviewer gets the 4apple files, and another name such as player gets the
    // ordinary ones.
    s->review_role_name = "reviewer";
    EXPECT_EQ(CatalogueLoader::cityCatalogueFile("reviewer"), "new/plist/city4apple.xml");
    EXPECT_EQ(CatalogueLoader::roadCatalogueFile("reviewer"), "new/plist/road4apple.xml");
    EXPECT_EQ(CatalogueLoader::cityCatalogueFile("player"), "new/plist/city.xml");
    EXPECT_EQ(CatalogueLoader::roadCatalogueFile("player"), "new/plist/road.xml");
}

}  // namespace
