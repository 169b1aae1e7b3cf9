/*
 * Builds the state a hero window needs and gives tests the means to drive and inspect it. SetUp()
 * prepares pictures and the equipment catalogue for each test; the test then puts heroes and
 * pieces into the shared DataCacheManager and calls open(), which starts the main scene on first
 * use and hangs the window on its menu. From there page(), popupOn() and guide() find what is
 * showing, returning nullptr if it is absent or of another type. The static builders touch just
 * the cache, while helpers that use the driver advance frames and so let the window react.
 */
#pragma once
// The hero information window as a player meets it: a main scene with its main menu, a small
// equipment catalogue, the player's heroes and owned pieces in the cache, and (on demand) the
// loopback game server answering the window's requests.
#include "tests/dialogs/DialogTestSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "hero/HeroEpInfo.h"
#include "hero/HeroInfo1.h"
#include "hero/HeroInfo2.h"
#include "hero/HeroInfo3.h"
#include "hero/HeroInfo4.h"
#include "hero/HeroInfoSkill.h"
#include "hero/HeroInfoTab.h"
#include "ui/ClippingGuide.h"
#include "ui/HeroListView.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

namespace hero_test {

using namespace dialogs_test;

class HeroTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* p : {"new/package/propBox1.png", "new/package/propBox2.png"}) picture(p, 110, 150);
        for (const char* p : {"new/public/smallFrame20.png", "new/public/smallFrame40.png", "new/public/lvl.png",
                              "new/public/life.png", "new/public/ep_bind.png", "new/public/send_word.png"})
            picture(p, 40, 40);
        // One picture for each equipment id in the table below; a new id there needs its picture
        // here.
        for (int id : {1, 2, 3, 4}) picture("new/pic/equipment/" + std::to_string(id) + ".png", 90, 90);
        picture("new/pic/skill/701.png", 140, 140);
        // The names match what addHero() sets: image "h1", status 10 and kind 10.
        for (const char* p : {"new/pic/hero_head/h1.png", "new/pic/hero_head/small/h1.png",
                              "new/public/hero_status_10.png", "new/public/hero_status_50.png",
                              "new/menu/hero/job10.png", "new/menu/hero/job30.png", "new/gui/loadingbar.png"})
            picture(p, 100, 100);
        // id, type, level demand
        const std::tuple<int, int, int> kinds[] = {{1, 10, 10}, {2, 15, 20}, {3, 20, 30}, {4, 30, 40}};
        for (const auto& [id, type, level] : kinds) {
            auto e = std::make_shared<Equipment>();
            e->id = id;
            e->type = type;
            e->level_demand = level;
            e->name = "装备" + std::to_string(id);
            // Built from name, which must be set before it: id 1 gives "装备1" and then "暗装备1".
            e->dark_name = "暗" + e->name;
            cache()->equipmentMap[id] = e;
        }
    }

    static DataCacheManager* cache() { return DataCacheManager::getInstance(); }

    // Appends without looking for a duplicate id, so each test picks distinct ones. The returned
    // pointer is the cached record itself: changes made through it are what the window reads.
    static HeroPtr addHero(int id, int experience = 0) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->swordman_id = 1;
        h->name = "hero" + std::to_string(id);
        h->image = "h1";
        h->kind = 10;
        h->status = 10;
        h->experience = experience;
        // Four different values, so that a mix-up between attributes shows up in a check.
        h->kungfu = 30;
        h->tough = 20;
        h->intell = 10;
        h->leadership = 40;
        h->attribute_points = 3;
        h->skill = 701;
        cache()->heroList.push_back(h);
        return h;
    }
    // Makes an identified piece without putting it in the cache; ownPiece() does that as well.
    static EquipmentProductPtr makePiece(int id, int equipmentId = 1, int quality = 20) {
        auto p = std::make_shared<EquipmentProduct>(id, equipmentId);
        p->quality = quality;
        p->identified = true;
        return p;
    }
    // An owned piece, put in its sorted place.
    static EquipmentProductPtr ownPiece(int id, int equipmentId = 1, int quality = 20) {
        auto p = makePiece(id, equipmentId, quality);
        cache()->addToEquipmentProducts(p);
        return p;
    }
    // Takes the ids from 5000 upwards, so 3 gives 5000 to 5002. A second call would repeat them.
    static void ownPieces(int n) {
        for (int i = 0; i < n; ++i) ownPiece(5000 + i);
    }
    // A hero record as the server sends it (40 fields).
    static std::string record(int id) {
        // Fields not set below stay "0", so a parser that needs a number finds one everywhere.
        std::vector<std::string> f(40, "0");
        f[0] = std::to_string(id);
        f[1] = "1";
        f[2] = "foe" + std::to_string(id);
        f[3] = "h1";
        f[4] = "10";
        f[5] = "10";
        f[16] = "701";
        std::string out;
        // The comma goes before every field but the first, so id 7 starts "7,1,foe7,h1,10,10,0"
        // and there is no trailing comma.
        for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
        return out;
    }

    // The main layers a closing guide step refreshes: the inner city and, beneath it, the world map.
    struct MainLayers {
        InnerCity2* city = nullptr;
        WorldMap2* map = nullptr;
        // An absent layer counts as 0 refreshes, so expectRefreshed() can compare all four cases
        // without null checks.
        int cityRefreshes() const { return city ? city->guideRefreshes : 0; }
        int mapRefreshes() const { return map ? map->guideRefreshes : 0; }
    };
    MainLayers addMainLayers(bool city, bool map) {
        MainLayers l;
        // Both layers share z-order 0, so the map is added first to lie beneath the city.
        if (map) {
            l.map = WorldMap2::create(0);
            scene()->addChild(l.map, 0, kWorldMapTag);
        }
        if (city) {
            l.city = InnerCity2::create(0);
            scene()->addChild(l.city, 0, kInnerCityTag);
        }
        driver.advance(0.2);  // past the layers' own first refresh
        return l;
    }
    // Clears the layers away between cases; the pointers in the struct are not to be used
    // afterwards.
    void removeMainLayers(const MainLayers& l) {
        if (l.city) l.city->removeFromParent();
        if (l.map) l.map->removeFromParent();
        driver.frame();
    }
    // Which layer refreshed its guide: the inner city whenever there is one, else the world map.
    struct GuideRefreshCase {
        const char* what;
        bool city, map;
    };
    static constexpr GuideRefreshCase kGuideRefreshCases[] = {
        {"inner city over the world map", true, true},
        {"inner city alone", true, false},
        {"world map alone", false, true},
        {"neither", false, false},
    };
    // The counters keep running, so the values before the step are needed. With both layers at 1
    // beforehand, the city must reach 2 and the map stay at 1.
    static void expectRefreshed(const GuideRefreshCase& c, const MainLayers& l, int cityBefore, int mapBefore) {
        EXPECT_EQ(l.cityRefreshes(), cityBefore + (c.city ? 1 : 0));
        EXPECT_EQ(l.mapRefreshes(), mapBefore + (!c.city && c.map ? 1 : 0));
    }

    HeroInfoTab* open(int heroId, int opponentId = 0, int firstTab = 1) {
        // The main scene is started once per test; further windows are added to the same menu, and
        // a test that opens several removes the earlier one itself.
        if (!menu) menu = runMainScene();
        HeroInfoTab* w = HeroInfoTab::create(heroId, opponentId, firstTab);
        menu->addChild(w, 1000, kHeroWindowTag);
        driver.frame();
        return w;
    }
    template <class Page>
    static Page* page(HeroInfoTab* w) {
        return dynamic_cast<Page*>(w->currentPage());
    }
    template <class Popup>
    static Popup* popupOn(HeroInfoTab* w) {
        for (eng::Node* n : w->getChildren())
            if (auto* p = dynamic_cast<Popup*>(n); p && p->getParent()) return p;
        return nullptr;
    }
    static ClippingGuide* guide(eng::Node* parent, int tag) {
        return parent ? dynamic_cast<ClippingGuide*>(parent->getChildByTag(tag)) : nullptr;
    }
    // Runs a guide overlay's callback as a tap in its hole does.
    static void tapHole(ClippingGuide* g) {
        // The callback may remove the overlay: read what it needs first.
        eng::Ref* target = g->target.get();
        const eng::ui::SEL_TouchEvent callback = g->touchCallback;
        auto* b = eng::ui::Button::create();
        b->setTag(g->step);
        eng::RefPtr<eng::ui::Button> keep(b);
        if (target && callback) (target->*callback)(b, eng::ui::TOUCH_EVENT_ENDED);
    }
    void confirmWarnBox() {
        ASSERT_TRUE(warnBox());
        driver.advance(0.3);  // past the box's entrance
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        driver.frame();
    }
    // "?" stands for a null node or one that is not a text, so a wrong node fails the comparison
    // instead of crashing.
    static std::string text(eng::Node* n) {
        auto* t = dynamic_cast<eng::ui::Text*>(n);
        return t ? t->getString() : "?";
    }
    std::string textOf(const std::string& key) const { return g_getText(key); }
    // n counts from 0. A request that never came gives -99999, which keeps it apart from a genuine
    // 0.
    int requestInt(const std::string& cmd, const std::string& key, size_t n = 0) const {
        auto all = requests(cmd);
        return n < all.size() && all[n] ? all[n]->getInt(key) : -99999;
    }
    // Does no harm without a popup: just the frame runs.
    void closePopup() {
        if (popup()) driver.tap(popup());
        driver.frame();
    }

    // Null until the first open(). GoogleTest makes a new fixture object for each test, so no menu
    // is carried over.
    TopMenu* menu = nullptr;
};

}  // namespace hero_test
