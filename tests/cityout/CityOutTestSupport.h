/*
 * Sets up a city-outside map test in a fixed order: SetUp registers the pictures and the player's
 * identity, open() connects if needed, cans the unit list reply and runs the scene, and the
 * helpers then act on the layer found through out(). Touch helpers start from map or cell
 * coordinates and convert them to window points at the moment of the call, so they follow the
 * current scroll. Server pushes and heroes added to the cache give a test its other inputs.
 */
#pragma once
// The map outside a city over the world map's small land, opened against the loopback game server
// with a canned unit list, and the touches a player makes on it.
#include "tests/worldmap/WorldMapTestSupport.h"

#include "battle/CityOutLayer.h"
#include "core/Hero.h"
#include "login/LoginLayer2.h"

namespace cityout_test {

using namespace worldmap_test;

constexpr int kForeign = 21020;  // Ye
constexpr int kHome = 20001;     // Jian

// id,name,country,-,owner,cell,type,count,priority
inline std::string rec(int id, const std::string& owner, int cell, int country = 3, int prio = 100) {
    // For example, rec(5, "Me", 12) gives "5,H5,3,0,Me,12,1,500,100".
    return std::to_string(id) + ",H" + std::to_string(id) + "," + std::to_string(country) + ",0," + owner + "," +
           std::to_string(cell) + ",1,500," + std::to_string(prio);
}

// The grid is 25 by 25 cells, and the map width equals 25 tiles of 120.
inline TagBattleField cityOutField() {
    TagBattleField f;
    f.cols = f.rows = 25;
    f.offsetY = f.auxOffset = 46;
    f.mapWidth = 3000;
    f.mapHeight = 1800;
    f.auxValue = 39;
    f.tileHeight = 68;
    f.tileWidth = 120;
    return f;
}

class CityOutTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        for (int i = 1; i <= 6; ++i) picture("new/city_out/map/chengwai_" + std::to_string(i) + ".png", 1000, 900);
        for (int i = 1; i <= 9; ++i) picture("new/city_in/soilder" + std::to_string(i) + ".png", 112, 120);
        for (int c : {0, 1, 3, 5, 6, 7, 8}) picture("new/city_out/info" + std::to_string(c) + ".png", 30, 30);
        picture("new/city_out/myself.png", 30, 30);
        picture("new/city_out/gate1.png", 120, 100);
        for (const char* p : {"to_city", "to_city2", "to_world", "to_world2"})
            picture(std::string("new/city_in/") + p + ".png", 100, 100);
        // Country 7 differs from the default country 3 in rec(), so a unit is of the player's
        // country only when a test passes 7.
        UserInfo::getInstance()->name = "Me";
        UserInfo::getInstance()->country_id = 7;
    }

    void TearDown() override {
        // The music switch is a global that outlives the fixture, so it is set back on for
        // whichever test runs next.
        gIsMusicOn = true;
        WorldMapTest::TearDown();
    }

    // Opens the city outside of cityId (owned by owner) with the given unit list reply.
    void open(int cityId, int owner, const std::vector<std::string>& lists) {
        // Connecting only once lets a test call open() again for another city or list. The city
        // must already exist, since the next line writes through city(cityId).
        if (!server) connect();
        city(cityId)->owner_country = owner;
        g_currentSelectedCity.setId(cityId);
        // The reply holds the count under "lines" and the records under "list0", "list1" and so
        // on. The lists are captured by value because the callback runs later, on the server's
        // answer.
        answer("city.sw_list_out", [lists](sfs::SFSObjectPtr& p) {
            p->putInt("lines", static_cast<int>(lists.size()));
            for (size_t i = 0; i < lists.size(); ++i) p->putUtfString("list" + std::to_string(i), lists[i]);
        });
        // Counted before the scene runs, so that a second open() waits for its own request and not
        // for an earlier one.
        const size_t before = requests("city.sw_list_out").size();
        driver.runScene(CityOutLayer::createScene());
        driver.frame();
        ASSERT_TRUE(roundTrip("city.sw_list_out", before + 1));
        ASSERT_NE(out(), nullptr);
    }

    CityOutLayer* out() const { return dynamic_cast<CityOutLayer*>(scene()->getChildByTag(kCityOutTag)); }
    // The window point of a map point at the current scroll.
    Vec2 onMap(const Vec2& p) const { return out()->mapNode->convertToWorldSpace(p); }
    Vec2 cellPoint(int cell) const {
        return onMap(CityBaseLayer::getPointByPos(out()->battleField, cell) + Vec2(2, 2));
    }
    void tapMap(const Vec2& mapPoint) { driver.tapAt(onMap(mapPoint)); }
    // A touch at p moving by step `steps` times, then released.
    void moveTouch(const Vec2& p, const Vec2& step, int steps) {
        // From (100,100) with step (10,0) and 3 steps, the moves go to x 110, 120 and 130 and the
        // release is at 130. With 0 steps it is a plain tap at p.
        driver.touchDown(p);
        Vec2 at = p;
        for (int i = 0; i < steps; ++i) driver.touchMove(at += step);
        driver.touchUp(at);
    }
    // A unit's own button centre in the window.
    Vec2 unitCentre(Unit* u) const {
        const eng::Size s = u->node->getContentSize();
        return u->node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    void pushAction(const std::string& type, const std::string& value, const std::string& action = "") {
        auto p = sfs::SFSObject::newInstance();
        p->putUtfString("type", type);
        p->putUtfString("value", value);
        // An empty action leaves the key out of the push altogether, which is not the same as
        // sending an empty text.
        if (!action.empty()) p->putUtfString("action", action);
        push("city.action", p);
    }
    std::vector<int> idsOn(int cell) {
        std::vector<int> ids;
        // A cell without a stack gives an empty list. Otherwise the ids keep the order of the
        // stack.
        if (auto* stack = out()->stackAt(cell))
            for (auto& u : *stack) ids.push_back(u->id);
        return ids;
    }
    // The hero returned is the same object the cache holds, so a test can change him after the
    // call. He is placed in kForeign whichever city is open.
    HeroPtr ownHero(int id) {
        auto hero = std::make_shared<Hero>();
        hero->id = id;
        hero->soilder_type = 2;
        hero->soilder_num = 300;
        hero->status = 3;
        hero->city_id = kForeign;
        hero->mandated = true;
        DataCacheManager::getInstance()->heroList.push_back(hero);
        return hero;
    }
};

}  // namespace cityout_test
