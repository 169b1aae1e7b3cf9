/*
 * Gives the bag suites a common fixture, with test data on one side and widget lookups on the
 * other. SetUp() fills the catalogue in the DataCacheManager singleton, and stack() and piece()
 * then add what the player owns, which tests do before opening the bag. The open helpers attach a
 * PackageTab2 to the current main menu and return the page it shows. The lookups find cells and
 * icons by type and position among a page's children. The menu and bag members carry the current
 * screen from one helper to the next.
 */
#pragma once
// The bag as a player meets it: a main scene with its main menu, the bag window opened on it as the
// bag button does, a small prop and equipment catalogue and the player's stacks and pieces written
// into the cache, and (on demand) the loopback game server answering the bag's requests.
#include "tests/dialogs/DialogTestSupport.h"

#include <string>
#include <vector>

#include "core/DataCacheManager.h"
#include "equipment/PackageEquip.h"
#include "equipment/PackageProp.h"
#include "equipment/PackageTab2.h"
#include "equipment/RadioProp.h"
#include "manor/ManorLayer2.h"
#include "platform/ui/ImageView.h"
#include "ui/InputNumber.h"

namespace bag_test {

using namespace dialogs_test;

// Subclasses that override SetUp() call this one first and then add their own data. The menu and
// bag members are plain pointers that hold nothing, so a test that looks at a closed bag has to
// keep its own reference.
class BagTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Each entry is a file name with its width and height.
        const std::pair<const char*, std::pair<int, int>> pictures[] = {
            {"new/package/propBox1.png", {110, 150}}, {"new/package/propBox2.png", {110, 150}},
            {"new/public/button19.png", {100, 44}},   {"new/public/button20.png", {100, 44}},
            {"new/public/btn_helper.png", {60, 60}},  {"new/public/ep_bind.png", {30, 30}},
            {"new/public/send_word.png", {30, 30}},   {"new/public/smallFrame20.png", {100, 100}},
            {"new/menu/title/baoguo.png", {200, 50}},
        };
        for (const auto& p : pictures) picture(p.first, p.second.first, p.second.second);
        // Prop icons 100 wide, skill icons 64 wide, equipment icons 90 square.
        for (int id : {1, 10, 30, 40, 50, 93, 300, 310, 320, 420, 510, 900})
            picture("new/pic/prop/" + std::to_string(id) + ".png", 100, 100);
        // Prop 701 has its picture in the skill folder. Props 20, 97, 110 and 430 are in the
        // catalogue below but get no picture registered here.
        picture("new/pic/skill/701.png", 64, 64);
        for (int id : {1, 2, 3, 7}) picture("new/pic/equipment/" + std::to_string(id) + ".png", 90, 90);

        // name, type
        const std::tuple<int, const char*, int> props[] = {
            {1, "新手礼包", 50},   {10, "工匠令", 10},   {20, "高级工匠令", 10}, {30, "鲁班令", 10},
            {40, "自动建造令", 10}, {50, "伐木令", 15},  {93, "虎符", 10},     {97, "兵符", 10},
            {110, "战意符", 20},   {300, "招贤令", 90},  {310, "粮草包", 40},  {320, "银两袋", 55},
            {420, "天赋丹", 60},   {430, "玄铁", 90},    {510, "千里传音", 80}, {701, "破阵", 25},
            {900, "奇物", 70},
        };
        for (const auto& [id, name, type] : props) {
            auto p = std::make_shared<Property>();
            p->id = id;
            p->name = name;
            p->type = type;
            // The description is built from the name, so prop 1 reads "新手礼包的说明", which the guide
            // test compares with the detail text.
            p->info = std::string(name) + "的说明";
            // This is the catalogue alone: the player owns none of these props until stack() is
            // called.
            cache()->propertyMap[id] = p;
        }
        // id, type, level demand
        const std::tuple<int, int, int> kinds[] = {{1, 10, 10}, {2, 15, 20}, {3, 20, 30}, {7, 30, 40}};
        for (const auto& [id, type, level] : kinds) {
            auto e = std::make_shared<Equipment>();
            e->id = id;
            e->type = type;
            e->level_demand = level;
            e->name = "装备" + std::to_string(id);
            e->dark_name = "暗" + e->name;
            cache()->equipmentMap[id] = e;
        }
    }

    static DataCacheManager* cache() { return DataCacheManager::getInstance(); }

    // Goes through the cache's own buying method instead of writing the player's list directly.
    static void stack(int propId, int count) { cache()->buyProperty(propId, count); }
    // n stacks of one catalogued prop each, ids from 1000.
    static void stacks(int n) {
        // Each prop gets its own catalogue entry first and then a stack of one, so n calls fill n
        // separate cells.
        for (int i = 0; i < n; ++i) {
            auto p = std::make_shared<Property>();
            p->id = 1000 + i;
            p->name = "物品" + std::to_string(i);
            p->type = 90;
            p->info = p->name + "的说明";
            cache()->propertyMap[p->id] = p;
            stack(p->id, 1);
        }
    }
    // The defaults give an identified, unbound piece of equipment 1 with quality 20. It is
    // appended without sorting, and the returned pointer shares the cached object, so later
    // changes through it show in the cache.
    static EquipmentProductPtr piece(int id, int equipmentId = 1, int quality = 20, int level = 0, int bind = 0) {
        auto p = std::make_shared<EquipmentProduct>(id, equipmentId);
        p->quality = quality;
        p->strengthen_level = level;
        p->bind_state = bind;
        p->identified = true;
        cache()->equipmentProductList.push_back(p);
        return p;
    }
    static void pieces(int n) {
        for (int i = 0; i < n; ++i) piece(5000 + i);
    }

    // The bag as the main menu's bag button opens it.
    PackageTab2* openBag() {
        // A menu set earlier, for example by runManorScene(), is kept, so the bag opens on that
        // scene. A main scene is started only when there is none.
        if (!menu) menu = runMainScene();
        // This local hides the member of the same name. The member is set by openPropPage() and
        // openEquipPage(), so a test calling openBag() directly must use the returned pointer.
        PackageTab2* bag = PackageTab2::create();
        menu->addChild(bag, PackageTab2::kMainMenuZOrder);
        driver.frame();
        return bag;
    }
    // Looks at the first child of the content layer and casts it. The result is nullptr when the
    // layer is empty or shows a page of another type.
    template <class Page>
    static Page* pageOf(PackageTab2* bag) {
        const auto& children = bag->contentLayer->getChildren();
        return children.empty() ? nullptr : dynamic_cast<Page*>(children.front());
    }
    PackageProp* openPropPage() {
        bag = openBag();
        return pageOf<PackageProp>(bag);
    }
    PackageEquip* openEquipPage() {
        bag = openBag();
        // The bag does not open on the equipment page, so its tab is tapped first. If another page
        // is still shown, the cast in pageOf() gives nullptr.
        EXPECT_TRUE(driver.tapWidget(bag->getTabButton(2)));
        return pageOf<PackageEquip>(bag);
    }

    // The manor scene (manor 501 shown), with its main menu, as the running scene.
    ManorLayer2* runManorScene(int manorId = 501) {
        // Replaces menu with the one from this scene, so a bag opened afterwards belongs to the
        // manor screen.
        eng::Scene* s = ManorLayer2::scene(manorId, false);
        driver.runScene(s);
        menu = s->getChildByTag<TopMenu>(kTopMenuTag);
        return s->getChildByTag<ManorLayer2>(kManorTag);
    }

    // Counts only the buttons among the page's children, from 0, so j = 1 is the second button
    // whatever other widgets lie between. Gives nullptr for a missing page or too few buttons.
    static eng::ui::Button* cell(const ItemGrid& grid, int page, int j) {
        eng::ui::Widget* p = grid.pageView->getPage(page);
        if (!p) return nullptr;
        int seen = 0;
        for (eng::Node* child : p->getChildren())
            if (auto* b = dynamic_cast<eng::ui::Button*>(child))
                if (seen++ == j) return b;
        return nullptr;
    }
    // All buttons of one page in child order, or an empty list if the page does not exist.
    static std::vector<eng::ui::Button*> cells(const ItemGrid& grid, int page) {
        std::vector<eng::ui::Button*> out;
        if (eng::ui::Widget* p = grid.pageView->getPage(page))
            for (eng::Node* child : p->getChildren())
                if (auto* b = dynamic_cast<eng::ui::Button*>(child)) out.push_back(b);
        return out;
    }
    // The icon drawn over a cell (the page's image views in cell order).
    static eng::ui::ImageView* icon(const ItemGrid& grid, int page, int j) {
        eng::ui::Widget* p = grid.pageView->getPage(page);
        int seen = 0;
        for (eng::Node* child : p->getChildren())
            if (auto* v = dynamic_cast<eng::ui::ImageView*>(child))
                if (seen++ == j) return v;
        return nullptr;
    }
    // The "?" stands for a missing label, so a comparison fails with a readable value instead of
    // following a null pointer.
    static std::string pageLabel(const ItemGrid& grid) { return grid.pageLabel() ? grid.pageLabel()->getString() : "?"; }
    static std::string text(eng::Node* n) {
        auto* t = dynamic_cast<eng::ui::Text*>(n);
        return t ? t->getString() : "?";
    }
    // Waits half a second so the page has settled before the caller looks at it, and returns
    // whether the driver could turn it.
    bool turnTo(const ItemGrid& grid, int direction) {
        const bool ok = driver.turnPage(grid.pageView, direction);
        driver.advance(0.5);
        return ok;
    }
    bool selectCell(const ItemGrid& grid, int page, int j) { return driver.tapWidget(cell(grid, page, j)); }

    // The player's touch that closes the message pop-up.
    void closePopup() {
        // The frame runs even without a pop-up, so the call is harmless when nothing is open.
        if (popup()) driver.tap(popup());
        driver.frame();
    }
    std::string textOf(const std::string& key) const { return g_getText(key); }
    // Here n counts from 0 among the requests of this command. The odd value -99999 marks a
    // missing request, so it is not mistaken for a real number.
    int requestInt(const std::string& cmd, const std::string& key, size_t n = 0) const {
        auto all = requests(cmd);
        return n < all.size() && all[n] ? all[n]->getInt(key) : -99999;
    }
    bool requestHas(const std::string& cmd, const std::string& key, size_t n = 0) const {
        auto all = requests(cmd);
        return n < all.size() && all[n] && all[n]->containsKey(key);
    }

    TopMenu* menu = nullptr;
    PackageTab2* bag = nullptr;
};

}  // namespace bag_test
