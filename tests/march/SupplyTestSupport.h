#pragma once
// The dialogs the ground menu outside a city opens, on a main scene of the world map's small land
// with the loopback game server: waiting heroes of known load spaces and a soldier catalogue.
#include "tests/worldmap/WorldMapTestSupport.h"

#include "core/Hero.h"

namespace supply_test {

using namespace worldmap_test;

constexpr int kCity = 21020;

class SupplyTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        auto* cache = DataCacheManager::getInstance();
        for (auto [type, loadage] : {std::pair<int, int>{1, 2}, {2, 3}}) {
            auto s = std::make_shared<Soilder>();
            s->id = type;
            s->loadage = loadage;
            s->consume = 1;
            cache->soilderMap[type] = s;
        }
        for (const char* p : {"slider_bar", "slider_fill", "slider_ball"})
            picture(std::string("new/manor/") + p + ".png", 40, 30);
        picture("new/city_out/juntuanyingdi.png", 200, 50);
        connect();
        g_currentSelectedCity.setId(kCity);
        runMainScene();
    }
    // A hero waiting in the city; its load space is soldiers x the type's loadage.
    HeroPtr hero(int id, int type, int soldiers, int food, int cityId = kCity) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->name = "H" + std::to_string(id);
        h->status = 20;
        h->city_id = cityId;
        h->soilder_type = type;
        h->soilder_num = soldiers;
        h->food = food;
        DataCacheManager::getInstance()->heroList.push_back(h);
        return h;
    }
    // Touches the bar where it sets that percent, as a player's finger does.
    void slide(eng::ui::Slider* s, int pct) {
        touchSlider(s, pct);
        ASSERT_EQ(s->getPercent(), pct);
    }
    void touchSlider(eng::ui::Slider* s, int pct) {
        const eng::Size cs = s->getContentSize();
        const Vec2 at =
            s->convertToWorldSpace(Vec2(std::min(cs.width, (pct + 0.5f) / 100.f * cs.width), cs.height / 2));
        driver.touchDown(at);
        driver.touchUp(at);
    }
    static eng::Node* stepButton(int step) {
        auto* b = eng::Node::create();
        b->setTag(step);
        return b;
    }
    void dropPopup() {
        if (popup()) popup()->removeFromParent();
    }
};

}  // namespace supply_test
