// The world map scene as a player meets it: what it draws, where it opens, how touches and drags
// select cities, the entry modes, the map icon and the back key.
#include "WorldMapTestSupport.h"

#include "platform/engine/Label.h"
#include "ui/PopBox.h"
#include "worldmap/SmallMapLayer.h"

using namespace worldmap_test;

namespace {

class WorldMapSceneTest : public WorldMapTest {
protected:
    // Searches the direct children of the running scene by type and gives nullptr while no minimap
    // is open, so tests use it both to find the minimap and to prove its absence.
    SmallMapLayer* miniMap() const {
        for (eng::Node* n : scene()->getChildren())
            if (auto* m = dynamic_cast<SmallMapLayer*>(n)) return m;
        return nullptr;
    }
};

TEST_F(WorldMapSceneTest, SceneHoldsTheMapTheMenuAndTheTopOverlay) {
    WorldMap2* m = openMap();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getLocalZOrder(), 0);
    EXPECT_NE(mainMenu(), nullptr);
    // The menu and the top overlay each use one constant as both tag and draw order, so changing
    // its value also moves the layer in front of or behind others.
    EXPECT_EQ(mainMenu()->getLocalZOrder(), kTopMenuTag);
    ASSERT_NE(scene()->getChildByTag(kTopLayerTag), nullptr);
    EXPECT_EQ(scene()->getChildByTag(kTopLayerTag)->getLocalZOrder(), kTopLayerTag);

    eng::ext::ScrollView* view = m->getScrollView();
    EXPECT_EQ(m->getChildByTag(WorldMap2::kScrollViewTag), view);
    EXPECT_EQ(view->getLocalZOrder(), 10);
    EXPECT_EQ(view->getViewSize(), eng::Size(640, 1136));
    EXPECT_EQ(view->getContentSize(), eng::Size(3200, 3200));
    EXPECT_FALSE(view->isClippingToBounds());
    EXPECT_FALSE(view->isSwallowTouches());
    EXPECT_EQ(view->getZoomScale(), 1.f);
    EXPECT_EQ(view->getDelegate(), m);
    EXPECT_EQ(m->getMapGroup()->getParent(), view->getContainer());
    EXPECT_EQ(m->getRoadsLayer()->getLocalZOrder(), 12);
    EXPECT_EQ(m->getCitiesLayer()->getLocalZOrder(), 13);

    auto* icon = dynamic_cast<eng::ui::Button*>(m->getChildByTag(WorldMap2::kMapIconTag));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getAnchorPoint(), Vec2(1, 1));
    // With its anchor in the top right corner, the icon touches the right edge of the window and
    // its top lies at 1136 - 438 = 698.
    EXPECT_EQ(icon->getPosition(), Vec2(640, 1136 - 438));
}

TEST_F(WorldMapSceneTest, TilesComeFromTheTextureCacheAndLoadOnlyWhenAbsent) {
    auto* cache = eng::TextureCache::getInstance();
    // One picture is loaded before the map exists. The first tile must then hold this same
    // texture, which shows that a picture already in the cache is used again.
    eng::Texture2D* first = cache->addImage(g_mapTilePicture(0));
    ASSERT_NE(first, nullptr);
    WorldMap2* m = openMap();
    // The road and city layers have the same parent as the tiles, so they are left out by pointer
    // before the tiles are counted.
    std::vector<eng::Sprite*> tiles;
    for (eng::Node* n : m->getMapGroup()->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(n); s && n != m->getRoadsLayer() && n != m->getCitiesLayer())
            tiles.push_back(s);
    ASSERT_EQ(tiles.size(), 16u);
    EXPECT_EQ(tiles[0]->getTexture(), first);
    // The order of the tiles among the children is their index, so picture and place can be
    // checked with the same number.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(cache->getTextureForKey(g_mapTilePicture(i)), tiles[i]->getTexture()) << i;
        EXPECT_EQ(tiles[i]->getPosition(), g_mapTileCentre(i)) << i;
    }
    // A second map takes the same textures.
    WorldMap2* again = openMap();
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(again->getMapGroup()->getChildren()[0])->getTexture(), first);
}

TEST_F(WorldMapSceneTest, RoadsCitiesLabelsAndFlagsAreDrawnFromTheCache) {
    // The manor and the suffix are set before the map opens, because the city pictures and labels
    // are made then. The manor is what gives 21020 the picture 40_1.png.
    DataCacheManager::getInstance()->createManor(900, 21020);
    UserInfo::getInstance()->citysuf = "-S1";
    WorldMap2* m = openMap();
    std::vector<std::pair<std::string, Vec2>> roads;
    for (eng::Node* n : m->getRoadsLayer()->getChildren())
        roads.emplace_back(dynamic_cast<eng::Sprite*>(n)->getFileName(), n->getPosition());
    const std::vector<std::pair<std::string, Vec2>> wantRoads = {
        {"new/map/road/10.png", Vec2(1640, 1600)},
        {"new/map/road/0-19.png", Vec2(1600, 840)},
        {"new/map/road/21.png", Vec2(1680, 120)},
        {"new/map/road/1-18.png", Vec2(1720, 880)},
    };
    // Comparing the whole lists pins the order in which the roads are added as well as their files
    // and places.
    EXPECT_EQ(roads, wantRoads);

    struct Case {
        int id;
        const char* file;
        // A city id is column * 1000 + row, and a grid step is 80 pixels: 13026 gives x = 13 * 80
        // = 1040 and y = 26 * 80 = 2080. Some pictures sit 10 or 20 further left, which the rows
        // show as a written subtraction.
        Vec2 centre;
        bool flag;
    } cases[] = {
        {20020, "new/map/city/10.png", Vec2(1600, 1600), true},
        {21020, "new/map/city/40_1.png", Vec2(1680, 1600), false},  // own manor, unowned
        {13026, "new/map/city/50.png", Vec2(1040 - 20, 2080), false},
        {16019, "new/map/city/60.png", Vec2(1280 - 10, 1520), false},
        {37025, "new/map/city/80.png", Vec2(2960 - 20, 2000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        eng::Sprite* picture = m->getCitySprite(c.id);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getFileName(), c.file);
        EXPECT_EQ(picture->getPosition(), c.centre);
        const eng::Size size = picture->getContentSize();
        auto* label = dynamic_cast<eng::Label*>(picture->getChildByTag(WorldMap2::kLabelTag));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), city(c.id)->name + "-S1");
        EXPECT_EQ(label->getPosition(), g_cityLabelPlace(c.id, size.width, size.height).label);
        eng::Node* flag = picture->getChildByName("flag");
        // Presence is compared both ways, so a flag on a city that should have none fails just as
        // a missing flag does.
        EXPECT_EQ(flag != nullptr, c.flag);
        if (flag) {
            EXPECT_EQ(dynamic_cast<eng::Sprite*>(flag)->getFileName(),
                      "new/map/city/flag" + std::to_string(city(c.id)->owner_country) + ".png");
            EXPECT_EQ(flag->getPosition(), Vec2(10, size.height - 10));
            EXPECT_FLOAT_EQ(flag->getScale(), 0.9f);
        }
    }
    // Cities are added in id order.
    std::vector<int> ids;
    // Each picture carries its city's id as its tag. The order is checked first, and the count
    // then has to match the number of cities in the cache.
    for (eng::Node* n : m->getCitiesLayer()->getChildren()) ids.push_back(n->getTag());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(ids.size(), DataCacheManager::getInstance()->cityMap.size());
}

TEST_F(WorldMapSceneTest, FirstEntryCentresTheCapitalAndTheNextOpensWhereTheLastWasLeft) {
    WorldMap2* m = openMap();
    // Country 7's capital 20001 lies at (20, 1): its row is clamped to 7.1.
    EXPECT_EQ(m->getScrollView()->getContentOffset(), g_mapCentringOffset(20, 1, eng::Size(640, 1136)));
    EXPECT_EQ(g_mapLastOffset, m->getScrollView()->getContentOffset());
    driver.drag(Vec2(320, 600), Vec2(220, 500), 10);
    const Vec2 left = m->getScrollView()->getContentOffset();
    // The remembered offset already follows the drag while this map is open, which is what lets
    // the next map start from it.
    EXPECT_EQ(g_mapLastOffset, left);
    m = openMap();
    EXPECT_EQ(m->getScrollView()->getContentOffset(), left);
}

TEST_F(WorldMapSceneTest, ADragOfSmallStepsStillOpensTheRingAndAFastOneSelectsOnly) {
    connect();
    answer("city.status", nullptr);
    WorldMap2* m = openMap();
    centreOn(20020);
    const Vec2 at = onScreen(20020);
    // Twenty steps of 4 pixels: the map follows the finger 80 pixels, still under it.
    driver.drag(at, at + Vec2(80, 0), 20);
    EXPECT_FALSE(m->isDragging());
    EXPECT_EQ(onScreen(20020), at + Vec2(80, 0));
    ASSERT_NE(m->getRing(), nullptr);
    EXPECT_TRUE(g_currentSelectedCity.is(20020));
    ASSERT_TRUE(roundTrip("city.status"));

    // Cleared so that the selection checked below must come from the second drag.
    g_currentSelectedCity.reset();
    centreOn(21020);
    const Vec2 next = onScreen(21020);
    // Three steps of 20 pixels count as a drag where steps of 4 did not, although the whole way of
    // 60 is shorter than the 80 before. The length of the steps decides, not the total.
    driver.drag(next, next + Vec2(60, 0), 3);
    EXPECT_TRUE(m->isDragging());
    EXPECT_EQ(m->getRing(), nullptr);
    EXPECT_TRUE(g_currentSelectedCity.is(21020)) << "a drag still selects the city it began on";
    EXPECT_EQ(m->getCitySprite(21020)->getScale(), 1.f);
}

TEST_F(WorldMapSceneTest, ACityScalesUpWhileTouchedAndBackWhenTheTouchEnds) {
    connect();
    answer("city.status", nullptr);
    WorldMap2* m = openMap();
    centreOn(20020);
    driver.touchDown(onScreen(20020));
    EXPECT_FLOAT_EQ(m->getCitySprite(20020)->getScale(), 1.15f);
    EXPECT_EQ(m->getTouchedPoint(), 20020);
    driver.touchUp(onScreen(20020));
    EXPECT_FLOAT_EQ(m->getCitySprite(20020)->getScale(), 1.f);
}

TEST_F(WorldMapSceneTest, EntryModesActAfterTheEntryTimer) {
    connect();
    answer("city.status", nullptr);
    // Mode 404 opens the ring of 20020, 405 the ring of the city at war or a message when there is
    // none, and 501 the minimap. Mode 0 and the unknown 77 do nothing.
    struct Case {
        int mode;
        int warCity;     // 0: none at war
        int ringCity;    // 0: no ring
        bool popup;
        bool minimap;
    } cases[] = {
        {0, 0, 0, false, false},   {404, 0, 20020, false, false}, {405, 21020, 21020, false, false},
        {405, 0, 0, true, false},  {501, 0, 0, false, true},      {77, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The cases share one city map, so a war flag left by an earlier case would give the
        // second 405 a city to open instead of the message.
        for (auto& entry : DataCacheManager::getInstance()->cityMap) entry.second->war_flag = 0;
        if (c.warCity) city(c.warCity)->war_flag = 1;
        g_currentSelectedCity.reset();
        // The scene is started directly and not through openMap(), so that the state before the
        // timer can be checked.
        driver.runScene(WorldMap2::createScene(c.mode));
        EXPECT_EQ(map()->getRing(), nullptr) << "nothing before the timer";
        driver.advance(0.2);
        eng::Node* ring = map()->getRing();
        EXPECT_EQ(ring != nullptr, c.ringCity != 0);
        if (c.ringCity) {
            EXPECT_TRUE(g_currentSelectedCity.is(c.ringCity));
            EXPECT_EQ(ring->getPosition(), map()->getCitySprite(c.ringCity)->getPosition());
            // The ring's city is also centred. Its id splits into column and row: 21020 / 1000 =
            // 21 and 21020 % 1000 = 20.
            EXPECT_EQ(map()->getScrollView()->getContentOffset(),
                      g_mapCentringOffset(c.ringCity / 1000, c.ringCity % 1000, eng::Size(640, 1136)));
        }
        EXPECT_EQ(popupText() == g_getText("guid_world_war"), c.popup);
        EXPECT_EQ(miniMap() != nullptr, c.minimap);
        if (c.minimap) {
            EXPECT_FALSE(mainMenu()->headBar->isVisible());
        }
        // This loop does not wait for an answer to city.status, so the waiting layer is removed
        // before the next mode starts.
        MyListener::getInstance()->removeWaitingLayer();
    }
}

TEST_F(WorldMapSceneTest, MapIconOpensTheMinimapUnlessAMarchTargetIsBeingPicked) {
    WorldMap2* m = openMap();
    gIsToBattleSelecting = true;
    ASSERT_TRUE(driver.tap("mapIcon"));
    EXPECT_EQ(miniMap(), nullptr);
    EXPECT_EQ(popupText(), g_getText("mandate_select_city_pls"));
    EXPECT_TRUE(mainMenu()->headBar->isVisible());
    // Calling the handler directly, without a sender, shows that the refusal lies in the handler
    // itself and not in how the tap reaches it.
    m->callMapIcon(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(miniMap(), nullptr);

    gIsToBattleSelecting = false;
    driver.advance(2.5);  // the warning closes itself
    m->callMapIcon(nullptr, eng::ui::TOUCH_EVENT_BEGAN);
    EXPECT_EQ(miniMap(), nullptr) << "only a touch that ends";
    ASSERT_TRUE(driver.tap("mapIcon"));
    SmallMapLayer* mini = miniMap();
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->getLocalZOrder(), WorldMap2::kMiniMapZ);
    // The minimap starts at a tenth of its size and grows; 0.6 seconds are enough for it to reach
    // full size.
    EXPECT_FLOAT_EQ(mini->getScale(), 0.1f);
    driver.advance(0.6);
    EXPECT_FLOAT_EQ(mini->getScale(), 1.f);
    EXPECT_FALSE(mainMenu()->headBar->isVisible());

    // Mode 501 while picking only warns.
    gIsToBattleSelecting = true;
    // The map is opened afresh in a new scene, so the minimap opened above does not count in the
    // check that follows.
    openMap(501);
    EXPECT_EQ(miniMap(), nullptr);
    EXPECT_EQ(popupText(), g_getText("mandate_select_city_pls"));
}

TEST_F(WorldMapSceneTest, BackKeyAsksToQuit) {
    openMap();
    driver.pressBack();
    WarnBox* box = warnBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->label->getString(), g_getText("quit_game_ask"));
}

} // namespace
