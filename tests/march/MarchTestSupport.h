#pragma once
// The march dialog as a player meets it: the world map over the small land of the map tests with
// one more road (Nan to the foreign Bei), soldier types and skill props in the catalogues, the
// player's heroes in several cities, and the loopback game server answering the dialog.
#include "tests/worldmap/WorldMapTestSupport.h"

#include <memory>
#include <string>

#include "core/Hero.h"
#include "hero/HeroInfoTab.h"
#include "march/HeroToBattleTab.h"
#include "march/MarchRules.h"
#include "platform/ui/ListView.h"
#include "ui/ChooseBox.h"
#include "ui/ClippingGuide.h"

namespace march_test {

using namespace worldmap_test;

// 2027-01-31 10:00:00 in UTC+8.
constexpr int kNow = 1801353600 - march::kUtc8Seconds + 10 * 3600;
constexpr int kJian = 20001, kLuo = 20020, kYe = 21020, kNan = 22002, kBei = 2040;

class MarchTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        auto* c = cache();
        auto road = std::make_shared<Road>();
        road->id = 5;
        road->city1 = kNan;
        road->city2 = kBei;
        c->roadList.push_back(road);
        // Type 1 speed 10, type 2 speed 1, type 3 speed 0; types 4 to 9 only for the picker.
        const int speeds[] = {10, 1, 0, 10, 10, 10, 10, 10, 10};
        for (int id = 1; id <= 9; ++id) {
            auto s = std::make_shared<Soilder>();
            s->id = id;
            s->name = "兵种" + std::to_string(id);
            s->speed = speeds[id - 1];
            s->attack = 100;
            s->consume = 1;
            c->soilderMap[id] = s;
        }
        // The skill props 701 to 760; 761 to 763 are missing.
        for (int id = 701; id <= 760; ++id) {
            auto p = std::make_shared<Property>();
            p->id = id;
            p->name = "技能" + std::to_string(id);
            p->type = 25;
            c->propertyMap[id] = p;
        }
        picture("new/public/button21_normal.png", 80, 40);
        picture("new/public/check_bg.png", 40, 40);
        picture("new/public/check_mark.png", 40, 40);
        picture("new/public/list_row.png", 540, 100);
        UserInfo* u = UserInfo::getInstance();
        u->client_params = "100,0,60";
        u->silver = 1000;
        connect();
        g_serverTime_sec = kNow;
        u->server_open_date = kNow - 4 * 86400;
        settings()->deleteValueForKey("herotobattle_filter_ascordesc");
        settings()->deleteValueForKey("herotobattle_filter_cbxskill");
        settings()->deleteValueForKey("herotobattle_filter_strskill");
        settings()->deleteValueForKey("herotobattle_filter_cbxsolider");
        settings()->deleteValueForKey("herotobattle_filter_strsolider");
    }

    static DataCacheManager* cache() { return DataCacheManager::getInstance(); }
    static eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }

    static HeroPtr addHero(int id, const std::string& name, int cityId, int soldiers, int type = 1, int food = 1000,
                           int stamina = 500, int status = HERO_WAITING) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->name = name;
        h->image = "h1";
        h->city_id = cityId;
        h->soilder_num = soldiers;
        h->soilder_type = soldiers > 0 ? type : 0;
        h->food = food;
        h->physical = stamina;
        h->status = status;
        cache()->heroList.push_back(h);
        return h;
    }
    // A waits in Jian, B in Luo, C in Nan, D in Jian without soldiers; E marches, F waits in Bei.
    void addUsualHeroes() {
        addHero(1, "A", kJian, 100, 1, 1000, 50);
        addHero(2, "B", kLuo, 200);
        addHero(3, "C", kNan, 300, 1, 5);
        addHero(4, "D", kJian, 0);
        addHero(5, "E", kJian, 100, 1, 1000, 500, HERO_MARCHING);
        addHero(6, "F", kBei, 100);
    }

    // The dialog opened as its openers do, on the world map, after the next frame.
    HeroToBattleTab* open(int heroId, int targetCity, bool mandated) {
        if (!scene() || !map()) openMap();
        if (targetCity) g_currentSelectedCity.set(city(targetCity));
        auto* tab = HeroToBattleTab::create(heroId, targetCity, mandated);
        EXPECT_NE(tab, nullptr);
        scene()->addChild(tab, kHeroToBattleTag, kHeroToBattleTag);
        driver.frame();
        return tab;
    }
    HeroToBattleTab* dialog() const { return dynamic_cast<HeroToBattleTab*>(scene()->getChildByTag(kHeroToBattleTag)); }

    static eng::ui::Widget* row(HeroToBattleTab* tab, size_t i) { return tab->listView1->getItem(static_cast<ssize_t>(i)); }
    static eng::ui::Text* rowText(HeroToBattleTab* tab, size_t i, const char* name) {
        return eng::ui::seekWidgetByName<eng::ui::Text>(row(tab, i), name);
    }
    static eng::ui::CheckBox* rowBox(HeroToBattleTab* tab, size_t i) {
        return eng::ui::seekWidgetByName<eng::ui::CheckBox>(row(tab, i), "checkBox1");
    }
    static std::vector<std::string> names(HeroToBattleTab* tab) {
        std::vector<std::string> out;
        for (size_t i = 0; i < tab->heroes.size(); ++i) out.push_back(rowText(tab, i, "txtName")->getString());
        return out;
    }
    static ChooseBox* findPicker(HeroToBattleTab* tab) {
        for (eng::Node* n : tab->getChildren())
            if (auto* box = dynamic_cast<ChooseBox*>(n)) return box;
        return nullptr;
    }
    // Taps the picker's row with that key and confirms.
    void choose(HeroToBattleTab* tab, int key) {
        ChooseBox* box = findPicker(tab);
        ASSERT_NE(box, nullptr);
        for (eng::ui::Widget* item : box->itemList->getItems())
            if (item->getTag() == key) box->btnItemCallBack(item, eng::ui::TOUCH_EVENT_ENDED);
        ASSERT_EQ(box->selectedKey, key);
        ASSERT_TRUE(driver.tapWidget(box->confirmButton));
        driver.frame();
    }
    // The send button refuses while the target is the source; the pop-up then closes itself.
    void expectTargetAsked(HeroToBattleTab* tab) {
        ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
        EXPECT_EQ(popupText(), g_getText("select_target_city"));
        driver.advance(2.1);
    }
    // The target button, then a tap on the city on the uncovered map.
    void pickTarget(HeroToBattleTab* tab, int cityId) {
        ASSERT_TRUE(driver.tapWidget(tab->btnSelect));
        driver.advance(0.3);
        tapCity(cityId);
        driver.advance(0.3);
    }
    // Ticks a row's box as a player does, scrolling the list first when the row is out of its view.
    void tick(HeroToBattleTab* tab, size_t i) {
        showRow(tab, i);
        ASSERT_TRUE(driver.tapWidget(rowBox(tab, i)));
    }
    // Drags the list until the whole row is inside it.
    void showRow(HeroToBattleTab* tab, size_t i) {
        auto bottomTop = [](eng::Node* n) {
            const eng::Vec2 a = n->convertToWorldSpace(eng::Vec2::ZERO);
            return std::make_pair(a.y, a.y + n->getContentSize().height);
        };
        const auto list = bottomTop(tab->listView1);
        const auto r = bottomTop(row(tab, i));
        float dy = 0;
        if (r.first < list.first) dy = list.first - r.first + 10;
        else if (r.second > list.second) dy = list.second - r.second - 10;
        if (dy == 0) return;
        const eng::Vec2 from = tab->listView1->convertToWorldSpace(
            eng::Vec2(tab->listView1->getContentSize().width / 2, tab->listView1->getContentSize().height / 2));
        driver.drag(from, from + eng::Vec2(0, dy), 20);
        driver.advance(1.0);
    }
    void confirmWarnBox() {
        ASSERT_NE(warnBox(), nullptr);
        driver.advance(0.5);
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    }
    ClippingGuide* guide(HeroToBattleTab* tab) const {
        return dynamic_cast<ClippingGuide*>(tab->getChildByTag(HeroToBattleTab::kGuideTag));
    }
};

}  // namespace march_test
