// Every picture the world map and the main menu can ask for is shipped: the map built from the
// shipped catalogues with every kind of city, owner, ring button, fire and glow, walked node by
// node, plus the frames the loading scene turns into the map's and the menu's animations.
#include "WorldMapTestSupport.h"

#include <set>

#include "core/CatalogueLoader.h"
#include "platform/engine/Menu.h"

using namespace worldmap_test;

namespace {

// Loads the real city and road catalogues into the cache, builds the map scene from them and
// gathers the picture names found in its node tree. Names that the built state does not show are
// added by hand or from the menu's button tables, and then each one must be a readable image. The
// glow sheet and the road steps are checked directly, without a scene. The search path has to
// point at the shipped resources before anything is loaded.
class ShippedPicturesTest : public ::testing::Test {
protected:
    // The caches are purged right after the path changes, so that nothing found under an earlier
    // path can answer for a shipped file.
    void SetUp() override {
        eng::FileUtils::getInstance()->setSearchPaths({testsupport::repoResources() + "/"});
        eng::FileUtils::getInstance()->purgeCache();
        eng::ui::purgePictureCache();
        testsupport::resetPlayerState();
        auto* cache = DataCacheManager::getInstance();
        ASSERT_TRUE(CatalogueLoader::loadCities("new/plist/city.xml", cache->cityMap));
        ASSERT_TRUE(CatalogueLoader::loadRoads("new/plist/road.xml", cache->roadList));
        // This global outlives a single test, so the six ring places are filled in only when
        // nothing has set them yet.
        if (g_circleButtonPositon.empty())
            g_circleButtonPositon = {Vec2(105, 5), Vec2(15, 60), Vec2(190, 60), Vec2(190, 170), Vec2(15, 170),
                                     Vec2(105, 220)};
    }
    // Puts the search path and the picture cache back, so that later tests do not find the shipped
    // files by accident.
    void TearDown() override {
        testsupport::resetPlayerState();
        eng::FileUtils::getInstance()->setSearchPaths({});
        eng::ui::purgePictureCache();
    }

    // The picture files a subtree shows.
    static void collect(eng::Node* node, std::set<std::string>& out) {
        if (auto* s = dynamic_cast<eng::Sprite*>(node); s && !s->getFileName().empty()) out.insert(s->getFileName());
        // Both pictures are read from the button itself, since the pressed one shows only during a
        // touch.
        if (auto* b = dynamic_cast<eng::ui::Button*>(node)) {
            for (const eng::ui::Picture* p : {&b->getNormalPicture(), &b->getPressedPicture()})
                if (!p->empty()) out.insert(p->name);
        }
        for (eng::Node* child : node->getChildren()) collect(child, out);
    }
    // The checks run in order and stop at the first failure: the file exists, its size can be
    // read, and neither side is 0. A damaged or empty image therefore counts as missing.
    static bool shipped(const std::string& file) {
        int w = 0, h = 0;
        return eng::FileUtils::getInstance()->isFileExist(file) &&
               eng::Texture2D::readImageSize(eng::FileUtils::getInstance()->getDataFromFile(file), &w, &h) && w > 0 &&
               h > 0;
    }

    eng::ui::UiTestDriver driver;
};

TEST_F(ShippedPicturesTest, EverythingTheMapAndTheMenuShowIsShipped) {
    auto* cache = DataCacheManager::getInstance();
    UserInfo* u = UserInfo::getInstance();
    u->country_id = 6;
    u->army_group_id = 1;
    u->image = "male3";
    // Every city type in both forms, an owner of every country, a fire.
    std::set<int> typesSeen;
    int owner = 0;
    const int countries[] = {1, 3, 5, 6, 7, 8};
    for (auto& entry : cache->cityMap) {
        City& c = *entry.second;
        // Deals the six countries out in turn, so the seventh city gets country 1 again. The 6
        // must match the length of the array.
        c.owner_country = countries[owner++ % 6];
        // insert reports true only for the first city of a type, so that one gets a manor and
        // later cities of the same type do not.
        if (typesSeen.insert(c.type).second) cache->createManor(c.id, c.id);
    }
    ASSERT_GE(typesSeen.size(), 9u);
    CityPtr home = cache->getCaptailCityByCountryId(6);
    ASSERT_NE(home, nullptr);
    home->owner_country = 6;
    // Set before the scene is created, so that the map is built with a city at war.
    home->war_flag = 1;
    cache->createManor(99, home->id);

    driver.runScene(WorldMap2::createScene(0));
    WorldMap2* map = dynamic_cast<WorldMap2*>(driver.scene()->getChildByTag(kWorldMapTag));
    TopMenu* menu = dynamic_cast<TopMenu*>(driver.scene()->getChildByTag(kTopMenuTag));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(menu, nullptr);
    // The war ends before the tap, which has to open the ring that the assertion below asks for.
    home->war_flag = 0;
    home->status_loaded = true;
    map->setContentOffsetByCity(home.get());
    // Centring on the city first brings it into the window. Its place on the map is 80 times its
    // grid cell, which is then converted to window coordinates for the tap.
    driver.tapAt(map->getMapGroup()->convertToWorldSpace(Vec2(80.f * home->x, 80.f * home->y)));
    ASSERT_NE(map->getRing(), nullptr);
    menu->addAnimate2Button(TopMenu::kInviteButtonTag);
    // Calls the button's handler directly. The walk is expected to meet hide2.png, while hide1.png
    // is listed by hand below.
    menu->uiBtnCallBack(menu->headBar->getChildByTag(TopMenu::kHideButtonTag), eng::ui::TOUCH_EVENT_ENDED);

    std::set<std::string> files;
    collect(map, files);
    collect(menu, files);
    // Asks both switches for their selected image, so the result does not depend on the walk
    // reaching a picture that is not on display.
    for (eng::Node* n : {static_cast<eng::Node*>(menu->expandSwitch), static_cast<eng::Node*>(menu->collapseSwitch)})
        if (auto* item = dynamic_cast<eng::MenuItemSprite*>(n)) collect(item->getSelectedImage(), files);
    // What only other states show.
    for (const char* f : {"new/menu/hide1.png", "new/map/maps_arrow0.png", "new/map/maps_arrow1.png",
                          "new/map/bg_map/smallmap.png", "new/public/close.png",
                          "new/pic/hero_head/small/default.png"})
        files.insert(f);
    // The static tables also cover buttons that this player's state leaves out of the menu.
    for (const TopMenu::BarButton& b : TopMenu::barButtons()) files.insert({b.normal, b.pressed});
    for (const TopMenu::HeadButton& b : TopMenu::headButtons()) files.insert({b.normal, b.pressed});
    for (int i = 1; i <= 6; ++i) files.insert("new/map/fire" + std::to_string(i) + ".png");
    for (int c : countries) files.insert("new/battle/country" + std::to_string(c) + ".png");

    std::vector<std::string> missing;
    // Collects all the missing names before failing, so one run reports the full list.
    for (const std::string& f : files)
        if (!shipped(f)) missing.push_back(f);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    // The walk did reach the conditional pictures.
    for (const char* f : {"new/map/city/10_1.png", "new/map/city/flag8.png", "new/map/fengdi.png",
                          "new/map/armyhouse.png", "new/menu/hide2.png", "new/menu/tongzhi.png",
                          "new/pic/hero_head/small/male3.png", "new/map/road/10.png"})
        EXPECT_EQ(files.count(f), 1u) << f;
    // A walk that found next to nothing would have nothing missing and would pass, so the number
    // of files is checked as well.
    EXPECT_GT(files.size(), 100u);
}

TEST_F(ShippedPicturesTest, TheGlowSheetHoldsItsSevenFrames) {
    auto* frames = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("new/menu/effect/roundlight.plist"));
    for (int i = 1; i <= 7; ++i) {
        eng::SpriteFrame* f = frames->getSpriteFrameByName("roundlight" + std::to_string(i) + ".png");
        ASSERT_NE(f, nullptr) << i;
        EXPECT_GT(f->getRect().size.width, 0) << i;
        // A frame entry alone is not enough: the sheet's image must have loaded too.
        EXPECT_NE(f->getTexture(), nullptr) << i;
    }
    // The frame cache is shared, so the sheet is taken out again for the tests that follow.
    frames->removeSpriteFramesFromFile("new/menu/effect/roundlight.plist");
}

TEST_F(ShippedPicturesTest, EveryRoadStepOfTheCatalogueHasItsPicture) {
    auto* cache = DataCacheManager::getInstance();
    // With no roads the loop below would pass without checking anything.
    ASSERT_FALSE(cache->roadList.empty());
    for (const RoadPtr& road : cache->roadList) {
        CityPtr a = road->getCity1(), b = road->getCity2();
        // Stops here if either end is not a known city, because the next line reads both.
        ASSERT_TRUE(a && b) << road->id;
        // Direction matters: a step named 01 from the first city would be 0-1 if the ends were
        // swapped.
        EXPECT_TRUE(shipped(g_roadPicture(a->x, a->y, b->x, b->y))) << road->id;
    }
}

} // namespace
