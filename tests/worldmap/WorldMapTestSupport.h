/*
 * Puts the surroundings of the map into one known state before each test and clears the shared
 * caches after it. SetUp registers pictures, prepares animations, empties the texture cache,
 * resets globals and saved settings, and then adds cities and roads to the shared data cache. A
 * test next calls openMap, which runs the scene; the helpers after it look layers up by tag in the
 * running scene. City ids carry the grid cell as 1000 * x + y, and the city table, the roads and
 * the tap helpers all rely on that.
 */
#pragma once
// The world map and the main menu over a small land: ten cities, four roads, pictures of known
// sizes for everything the map and the menu show, the ring positions and the two animations the
// loading scene prepares, and (on demand) the loopback game server of the dialogs' fixture.
#include "tests/dialogs/DialogTestSupport.h"

#include <string>
#include <vector>

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "login/LoadingScene.h"
#include "march/HeroToBattleTab.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Texture.h"
#include "worldmap/MapGeometry.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

namespace worldmap_test {

using namespace dialogs_test;

// One row of the table in addCities. The fields belong and owner are set apart from each other:
// Luo has belong 0 and owner 7, Ye has belong 3 and owner 0.
struct CityDef {
    int x, y, type, belong, owner;
};

class WorldMapTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (int i = 0; i < kMapTiles; ++i) picture(g_mapTilePicture(i), 800, 800);
        // These nine types are the ones addCities uses, so each city there has both its plain and
        // its "_1" picture. A city of a new type needs its number here too.
        for (int type : {10, 20, 30, 40, 45, 50, 60, 70, 80}) {
            picture("new/map/city/" + std::to_string(type) + ".png", 100, 80);
            picture("new/map/city/" + std::to_string(type) + "_1.png", 110, 90);
        }
        // The countries other than 0 that appear as belong or owner in addCities; 0 has no flag
        // picture here.
        for (int country : {1, 3, 5, 6, 7, 8}) {
            picture("new/map/city/flag" + std::to_string(country) + ".png", 30, 30);
            picture("new/battle/country" + std::to_string(country) + ".png", 50, 50);
        }
        for (const char* road : {"10", "0-19", "21", "1-18"}) picture(std::string("new/map/road/") + road + ".png", 60, 20);
        picture("new/map/promt.png", 220, 220);
        for (const char* p : {"jincheng", "jincheng2", "fengdi", "fengdi2", "armyhouse", "armyhouse2", "chuzheng",
                              "chuzheng2", "maps_arrow0", "maps_arrow1"})
            picture(std::string("new/map/") + p + ".png", 60, 60);
        picture("new/menu/map_icon.png", 80, 80);
        picture("new/menu/map_icon2.png", 80, 80);
        picture("new/menu/person.png", 450, 130);
        picture("new/menu/top/menu_bar1.png", 540, 100);
        picture("new/menu/top/menu_bar3.png", 280, 100);
        picture("new/menu/top/menu_bar2.png", 100, 480);
        picture("new/menu/top/menu_bar4.png", 100, 200);
        picture("new/menu/top/rightdown.png", 120, 120);
        for (int i = 1; i <= 4; ++i) picture("new/menu/top/menuSwitch" + std::to_string(i) + ".png", 90, 90);
        for (const TopMenu::BarButton& b : TopMenu::barButtons()) {
            picture(b.normal, 80, 80);
            picture(b.pressed, 80, 80);
        }
        for (const TopMenu::HeadButton& b : TopMenu::headButtons()) {
            picture(b.normal, 60, 60);
            picture(b.pressed, 60, 60);
        }
        picture("new/menu/paynor.png", 60, 40);
        picture("new/menu/daohang/daohang1.png", 100, 120);
        picture("new/menu/daohang/daohang2.png", 100, 120);
        picture("new/pic/hero_head/small/h1.png", 150, 150);
        picture("new/pic/hero_head/small/default.png", 150, 150);
        picture("new/public/frame_big.png", 600, 900);

        // TearDown leaves this list alone, so it is filled by the first test that finds it empty
        // and kept for the later ones.
        if (g_circleButtonPositon.empty())
            g_circleButtonPositon = {Vec2(105, 5), Vec2(15, 60), Vec2(190, 60), Vec2(190, 170), Vec2(15, 170),
                                     Vec2(105, 220)};
        g_fillCodeMaps();
        auto* anims = eng::AnimationCache::getInstance();
        // Both names get the same six frames at a sixth of a second, so one pass lasts a second.
        // TearDown empties the animation cache, which is why they are built again for each test.
        for (const char* name : {"cityfire", "roundlight"}) {
            auto* a = eng::Animation::create();
            for (int i = 1; i <= 6; ++i) a->addSpriteFrameWithFile("new/map/fire" + std::to_string(i) + ".png");
            a->setDelayPerUnit(1.f / 6);
            anims->addAnimation(a, name);
        }
        // Empties the cache after the preparation above, so that a test looking at loaded textures
        // does not see what the set-up brought in.
        eng::TextureCache::getInstance()->removeAllTextures();

        UserInfo* u = UserInfo::getInstance();
        u->country_id = 7;
        u->image = "h1";
        // These globals outlive a scene; without the reset a test would start from the scroll
        // position or city selection of the one before.
        g_mapLastOffset = Vec2::ZERO;
        gIsToBattleSelecting = false;
        gSelectedCityId = 0;
        eng::UserDefault::getInstance()->deleteValueForKey("open_guide");
        eng::UserDefault::getInstance()->deleteValueForKey("account_strs");
        addCities();
    }

    void TearDown() override {
        g_mapLastOffset = Vec2::ZERO;
        gIsToBattleSelecting = false;
        eng::AnimationCache::getInstance()->removeAll();
        eng::TextureCache::getInstance()->removeAllTextures();
        DialogTest::TearDown();
    }

    // Ten cities; 20001 is the capital of country 7, the player's.
    void addCities() {
        const std::pair<const char*, CityDef> defs[] = {
            {"Luo", {20, 20, 10, 0, 7}},  {"Jian", {20, 1, 10, 7, 7}},   {"Ye", {21, 20, 40, 3, 0}},
            {"Bei", {2, 40, 30, 3, 3}},   {"Nan", {22, 2, 20, 7, 7}},    {"Xi", {13, 26, 50, 1, 0}},
            {"Dong", {16, 19, 60, 1, 0}}, {"Zhong", {26, 14, 70, 5, 5}}, {"Yuan", {37, 25, 80, 8, 8}},
            {"Jin", {23, 23, 45, 6, 6}},
        };
        auto* cache = DataCacheManager::getInstance();
        for (const auto& d : defs) {
            auto city = std::make_shared<City>();
            city->name = d.first;
            city->x = d.second.x;
            city->y = d.second.y;
            // Jian at (20, 1) gets 1000 * 20 + 1 = 20001. The y part must stay below 1000, or
            // onScreen would split the id into another cell.
            city->id = 1000 * city->x + city->y;
            city->type = d.second.type;
            city->belong = d.second.belong;
            city->owner_country = d.second.owner;
            cache->cityMap[city->id] = city;
        }
        // Both ends must be ids from the table above. The four roads form a ring, Luo to Ye to Nan
        // to Jian and back to Luo; the other six cities have no road.
        const std::pair<int, int> roads[] = {{20020, 21020}, {20020, 20001}, {20001, 22002}, {21020, 22002}};
        int id = 1;
        for (const auto& r : roads) {
            auto road = std::make_shared<Road>();
            road->id = id++;
            road->city1 = r.first;
            road->city2 = r.second;
            cache->roadList.push_back(road);
        }
    }
    CityPtr city(int id) const { return DataCacheManager::getInstance()->getCityByPoint(id); }

    // The world map scene, running; the entry timer has run.
    WorldMap2* openMap(int mode = 0) {
        driver.runScene(WorldMap2::createScene(mode));
        driver.advance(0.2);
        return map();
    }
    // The cast gives null when the tagged child is absent or of another type. The helpers onScreen
    // and centreOn use the result unchecked, so openMap has to come first.
    WorldMap2* map() const { return dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag)); }
    TopMenu* mainMenu() const { return dynamic_cast<TopMenu*>(scene()->getChildByTag(kTopMenuTag)); }
    // Where grid cell (x, y) is in the window now.
    Vec2 onScreen(int cityId) const {
        // A cell is 80 units wide and high in the map group: 20001 splits into (20, 1) and gives
        // the point (1600, 80) before the group's own offset is applied.
        return map()->getMapGroup()->convertToWorldSpace(Vec2(80.f * (cityId / 1000), 80.f * (cityId % 1000)));
    }
    void centreOn(int cityId) { map()->setContentOffsetByCity(city(cityId).get()); }
    // A tap on the city after centring the map on it (the middle of the window is free of bars).
    void tapCity(int cityId) {
        // The map has to move first, because onScreen reads the group's position at the moment of
        // the call.
        centreOn(cityId);
        driver.tapAt(onScreen(cityId));
    }
    // The base screens and layers of a parent, by type name, in child order.
    static std::vector<std::string> typesUnder(eng::Node* parent) {
        std::vector<std::string> names;
        for (eng::Node* n : parent->getChildren()) names.push_back(n->getTypeName());
        return names;
    }
};

} // namespace worldmap_test
