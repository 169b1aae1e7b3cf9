// The minimap as a player meets it over the world map: where the selector starts and how far a
// drag may take it, the dots of the cities, a drag that scrolls the map behind it, and the search.
#include "WorldMapTestSupport.h"

#include "worldmap/SmallMapLayer.h"

using namespace worldmap_test;

namespace {

// The same sizes as the pictures the fixture lays out below, so the limits worked out here hold
// for the real minimap too.
const eng::Size kSelector(106, 189);
const eng::Size kFrame(533, 533);

// The map is drawn at a sixth of its size, and the selector's centre is the negated offset divided
// by 6 plus half the selector. For (-600, -1200) that is 100 + 53 = 153 and 200 + 94.5 = 294.5.
// The result is then held between the limits: an offset of 600 would give -47 and -5.5, and ends
// at 53 and 94.
TEST(MiniMapGeometry, SelectorStartsFromTheMapOffsetWithinItsLimits) {
    struct Case {
        Vec2 offset;
        eng::Size selector;
        Vec2 want;
    } cases[] = {
        {Vec2(0, 0), kSelector, Vec2(53, 94.5f)},
        {Vec2(-3000, -3000), kSelector, Vec2(480, 440)},      // 553 and 594.5 lie above the limits
        {Vec2(-600, -1200), kSelector, Vec2(153, 294.5f)},
        {Vec2(600, 600), kSelector, Vec2(53, 94)},            // an offset beyond the map's origin
        {Vec2(0, 0), eng::Size(130, 200), Vec2(65, 100)},      // max(53, sw / 2)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << " " << c.selector.width);
        EXPECT_EQ(g_miniMapSelectorPlace(c.offset, c.selector), c.want);
    }
}

// The limits while dragging are tighter than the ones at the start: 470 and 437.5 at most, against
// 480 and 440. Each axis is held on its own, so a point outside in both directions lands in a
// corner.
TEST(MiniMapGeometry, ADragKeepsTheSelectorInsideTheFrameAndGivesTheMapItsOffset) {
    struct Case {
        Vec2 point;
        Vec2 want;
    } cases[] = {
        {Vec2(200, 300), Vec2(200, 300)},
        {Vec2(10, 300), Vec2(63, 300)},          // sw / 2 + 10
        {Vec2(530, 300), Vec2(470, 300)},        // fw - sw / 2 - 10
        {Vec2(200, 20), Vec2(200, 94.5f)},       // sh / 2
        {Vec2(200, 520), Vec2(200, 437.5f)},     // fh - sh / 2 - 1
        {Vec2(-50, 900), Vec2(63, 437.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(g_miniMapDragPlace(c.point, kSelector, kFrame), c.want);
    }
    // The way back to a map offset: subtract half the selector and multiply by -6. For x = 200
    // that is (200 - 53) * -6 = -882, for y = 300 it is (300 - 94.5) * -6 = -1233.
    EXPECT_EQ(g_miniMapOffsetFor(Vec2(63, 94.5f), kSelector), Vec2(-60, 0));
    EXPECT_EQ(g_miniMapOffsetFor(Vec2(200, 300), kSelector), Vec2(-882, -1233));
}

// The picture is chosen in a fixed order: war, then an own manor, then the number of the owning
// country, where 0 has a picture too. Reordering these tests would change the dot of a manor at
// war.
TEST(MiniMapGeometry, DotsByWarManorOwnerAndType) {
    struct Case {
        int war;
        bool manor;
        int owner;
        const char* picture;
    } pictures[] = {
        {1, true, 7, "new/map/ccolor10.png"},   // war first, even over an own manor
        {1, false, 3, "new/map/ccolor10.png"},
        {0, true, 7, "new/map/ccolor11.png"},
        {0, false, 3, "new/map/ccolor3.png"},
        {0, false, 0, "new/map/ccolor0.png"},
    };
    for (const Case& c : pictures) {
        City city;
        city.war_flag = c.war;
        city.owner_country = c.owner;
        EXPECT_EQ(g_miniMapDotPicture(city, c.manor), c.picture) << c.war << c.manor << c.owner;
    }
    // The scale does not simply grow with the type: 45 gets 1.3 but 50 only 1.2. A chain of "at
    // least" comparisons would get this pair wrong.
    const std::pair<int, float> scales[] = {{80, 1.5f}, {70, 1.4f}, {60, 1.4f}, {45, 1.3f},
                                            {50, 1.2f}, {40, 1.f},  {10, 1.f},  {0, 1.f}};
    for (const auto& s : scales) EXPECT_FLOAT_EQ(g_miniMapDotScale(s.first), s.second) << s.first;

    City city;
    city.x = 37;
    city.y = 25;
    // A map cell counts 80 units, the minimap divides by 6 and drops the fraction: 37 * 80 / 6 =
    // 493.3 becomes 493, and 25 * 80 / 6 = 333.3 becomes 333.
    EXPECT_EQ(g_miniMapDotPlace(city), Vec2(493, 333));  // 2960 div 6, 2000 div 6
}

class SmallMapLayerTest : public WorldMapTest {
protected:
    // The sizes matter, not the images: the frame of 533 and the selector of 106 by 189 decide
    // where a drag stops.
    void SetUp() override {
        WorldMapTest::SetUp();
        picture("new/map/bg_map/smallmap.png", 533, 533);
        picture("new/map/bg_map/smallmap1.png", 553, 553);
        picture("new/map/bg_map/selector.png", 106, 189);
        picture("new/map/sousuo.png", 50, 50);
        for (int c : {0, 1, 3, 5, 6, 7, 8, 10, 11}) picture("new/map/ccolor" + std::to_string(c) + ".png", 8, 8);
    }

    // The world map with the minimap opened from its icon and grown to full size.
    SmallMapLayer* openMiniMap() {
        openMap();
        // A failed tap gives null, so callers assert on the result.
        if (!driver.tap("mapIcon")) return nullptr;
        // The points used later are converted through the frame, so the growing has to be over
        // before any of them is worked out.
        driver.advance(0.6);
        return miniMap();
    }
    // Looks among the scene's direct children. Null means that the minimap is closed, and the
    // closing tests use it that way.
    SmallMapLayer* miniMap() const {
        for (eng::Node* n : scene()->getChildren())
            if (auto* m = dynamic_cast<SmallMapLayer*>(n)) return m;
        return nullptr;
    }
    // Drags are given in window coordinates, while the limits and the selector's position are in
    // the frame's own.
    Vec2 onWindow(SmallMapLayer* mini, const Vec2& framePoint) const {
        return mini->frame->convertToWorldSpace(framePoint);
    }
};

TEST_F(SmallMapLayerTest, OpensWithADotPerCityAndTheSelectorAtTheMapOffset) {
    DataCacheManager::getInstance()->createManor(900, 21020);
    // City 20001 is at war and an own manor at once, so its dot must be the war picture; 21020 is
    // only a manor.
    city(20001)->war_flag = 1;
    DataCacheManager::getInstance()->createManor(901, 20001);
    SmallMapLayer* mini = openMiniMap();
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->frame->getLocalZOrder(), SmallMapLayer::kFrameZ);
    EXPECT_EQ(mini->overlay->getLocalZOrder(), SmallMapLayer::kOverlayZ);
    EXPECT_EQ(mini->selector->getParent(), mini->frame);
    EXPECT_FALSE(mini->maskPanel->isVisible()) << "the world map shows around the frame";
    EXPECT_FALSE(mainMenu()->headBar->isVisible());

    int dots = 0;
    for (const auto& entry : DataCacheManager::getInstance()->cityMap) {
        const City& c = *entry.second;
        // Each dot carries its city's id as its tag, which is how the test reaches it.
        auto* dot = dynamic_cast<eng::Sprite*>(mini->frame->getChildByTag(c.id));
        ASSERT_NE(dot, nullptr) << c.id;
        ++dots;
        EXPECT_EQ(dot->getPosition(), g_miniMapDotPlace(c)) << c.id;
        EXPECT_FLOAT_EQ(dot->getScale(), g_miniMapDotScale(c.type)) << c.id;
    }
    // Fixes the number of cities, so the loop can't pass on an empty map.
    EXPECT_EQ(dots, 10);
    auto dotOf = [&](int id) { return dynamic_cast<eng::Sprite*>(mini->frame->getChildByTag(id))->getFileName(); };
    EXPECT_EQ(dotOf(20001), "new/map/ccolor10.png");
    EXPECT_EQ(dotOf(21020), "new/map/ccolor11.png");
    EXPECT_EQ(dotOf(37025), "new/map/ccolor8.png");
    EXPECT_EQ(dotOf(13026), "new/map/ccolor0.png");

    // A second minimap opened at the far corner of the map.
    mini->removeFromParent();
    // The selector is placed while the layer is created, so the offset has to be set before the
    // call. These layers are only inspected and never added to the scene.
    g_mapLastOffset = Vec2(-3000, -3000);
    SmallMapLayer* far = SmallMapLayer::create();
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->selector->getPosition(), Vec2(480, 440));
    g_mapLastOffset = Vec2::ZERO;
    SmallMapLayer* origin = SmallMapLayer::create();
    EXPECT_EQ(origin->selector->getPosition(), Vec2(53, 94.5f));
}

TEST_F(SmallMapLayerTest, DraggingTheSelectorScrollsTheMapBehindAndADragBesideItMovesNothing) {
    SmallMapLayer* mini = openMiniMap();
    ASSERT_NE(mini, nullptr);
    WorldMap2* m = map();
    const Vec2 mapBefore = m->getScrollView()->getContentOffset();
    const Vec2 start = mini->selector->getPosition();

    // Beside the selector: nothing moves, and the map behind takes no drag either.
    driver.drag(onWindow(mini, start + Vec2(150, 0)), onWindow(mini, start + Vec2(250, 100)), 5);
    driver.frame();
    EXPECT_EQ(mini->selector->getPosition(), start);
    EXPECT_EQ(m->getScrollView()->getContentOffset(), mapBefore);
    EXPECT_FALSE(mini->isDragging);

    // On the selector: it follows the finger one event behind (the touch's previous location).
    const Vec2 to = start + Vec2(150, 200);
    driver.drag(onWindow(mini, start), onWindow(mini, to), 5);
    // Five steps over (150, 200) are (30, 40) each, so the location before the last one is start +
    // (120, 160).
    const Vec2 lastButOne = start + Vec2(120, 160);
    const Vec2 centre = mini->selector->getPosition();
    EXPECT_NEAR(centre.x, lastButOne.x, 0.01f);
    EXPECT_NEAR(centre.y, lastButOne.y, 0.01f);
    // Worked out from the selector's actual centre, because the map must follow the selector and
    // not the finger.
    const Vec2 want = g_miniMapOffsetFor(centre, mini->selector->getContentSize());
    EXPECT_EQ(g_mapLastOffset, want);
    EXPECT_EQ(m->getScrollView()->getContentOffset(), want);

    // Far past the frame's corner the selector stops at the frame's edge.
    driver.drag(onWindow(mini, centre), onWindow(mini, Vec2(900, 900)), 3);
    EXPECT_EQ(mini->selector->getPosition(), Vec2(470, 437.5f));
    ASSERT_NE(miniMap(), nullptr) << "a drag never closes the minimap";
}

// The search compares the typed text with the bare name. Each failure shows its message and leaves
// the minimap open; a hit centres the map and closes it.
TEST_F(SmallMapLayerTest, SearchCentresTheMapOnTheNamedCityOrTellsWhatIsWrong) {
    UserInfo::getInstance()->citysuf = "-S1";
    struct Case {
        const char* typed;
        const char* popup;  // nullptr: found
    } cases[] = {
        {"", "city_name_err"},
        {"Nowhere", "city_name_err2"},
        {"Yuan-S1", "city_name_err2"},  // the name suffix is not part of the name
        {"Yuan", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SmallMapLayer* mini = openMiniMap();
        ASSERT_NE(mini, nullptr);
        // For the empty case the box is left untouched.
        if (*c.typed) {
            ASSERT_TRUE(driver.typeInto(mini->searchBox, c.typed));
        }
        ASSERT_TRUE(driver.tapWidget(mini->searchButton));
        if (c.popup) {
            EXPECT_EQ(popupText(), g_getText(c.popup));
            // Longer than the 0.6 a successful search gets to close, so a minimap that was closing
            // would be gone by now.
            driver.advance(1.0);
            EXPECT_EQ(miniMap(), mini) << "the minimap stays open";
            continue;
        }
        // Checked before any time passes: the map jumps and the bars return at once, while the
        // minimap itself needs the wait below to disappear.
        EXPECT_EQ(map()->getScrollView()->getContentOffset(), g_mapCentringOffset(37, 25, eng::Size(640, 1136)));
        EXPECT_EQ(g_mapLastOffset, g_mapCentringOffset(37, 25, eng::Size(640, 1136)));
        EXPECT_TRUE(mainMenu()->headBar->isVisible());
        EXPECT_TRUE(mainMenu()->switchMenu->isVisible());
        driver.advance(0.6);
        EXPECT_EQ(miniMap(), nullptr);
    }
}

TEST_F(SmallMapLayerTest, TheCloseButtonBringsTheBarsBackAndShrinksTheMinimapAway) {
    SmallMapLayer* mini = openMiniMap();
    ASSERT_NE(mini, nullptr);
    // Position and scale are read after the minimap has left the scene, so a reference keeps it
    // alive.
    eng::RefPtr<eng::Node> keep(mini);
    ASSERT_TRUE(driver.tapWidget(mini->closeButton));
    EXPECT_TRUE(mainMenu()->headBar->isVisible());
    EXPECT_TRUE(mainMenu()->switchMenu->isVisible());
    // Partway through the shrinking: still on the scene but already smaller than full size.
    // Together with the next wait 0.6 seconds have passed.
    driver.advance(0.25);
    EXPECT_NE(miniMap(), nullptr);
    EXPECT_LT(mini->getScale(), 1.f);
    driver.advance(0.35);
    EXPECT_EQ(miniMap(), nullptr);
    // It shrinks towards a point 50 from the right and 330 from the top of the 640 by 1136 window,
    // which is (590, 806).
    EXPECT_EQ(mini->getPosition(), Vec2(640 - 50, 1136 - 330));
    EXPECT_FLOAT_EQ(mini->getScale(), 0.1f);
}

} // namespace
