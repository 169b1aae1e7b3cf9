// The world map's arithmetic: centring with its clamps, touch-to-grid rounding, tile, road and
// label places.
#include <gtest/gtest.h>

#include "worldmap/MapGeometry.h"

namespace {

using eng::Size;
using eng::Vec2;

// Checks the map's pure functions against worked numbers, with no scene or fixture. Grid points
// lie 80 units apart, the map is 3200 units on a side, and a city id is x * 1000 + y. Centring,
// touches, tiles, roads and labels share no state, so the tests can run in any order.
TEST(MapGeometryTest, CentringKeepsTheMapEdgeAtTheWindowEdge) {
    const Size win(640, 1136);
    struct Case {
        int x, y;
        float gx, gy;  // the cell actually centred
    } cases[] = {
        {20, 20, 20, 20},   {2, 40, 5, 32.9f}, {5, 7, 5, 7.1f},   {4, 8, 5, 8},
        {35, 33, 35, 32.9f}, {36, 32, 35, 32}, {0, 0, 5, 7.1f}, {6, 8, 6, 8},
    };
    for (const Case& c : cases) {
        Vec2 o = g_mapCentringOffset(c.x, c.y, win);
        // The offset is half the window minus the cell's position. In this window x is held to
        // 5..35 and y to 7.1..32.9, so (2, 40) becomes (5, 32.9) and gives -400 + 320 = -80 and
        // -2632 + 568 = -2064.
        EXPECT_FLOAT_EQ(o.x, -80 * c.gx + 320) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(o.y, -80 * c.gy + 568) << c.x << "," << c.y;
    }
    // The clamps put the far edges exactly at the window's edges.
    EXPECT_FLOAT_EQ(g_mapCentringOffset(2, 40, win).y, 1136 - 3200);
    EXPECT_FLOAT_EQ(g_mapCentringOffset(40, 0, win).y, 0);
}

TEST(MapGeometryTest, TouchGoesToTheNearestGridPointRoundingHalfDown) {
    // 1640 / 80 is exactly 20.5 and goes down to 20, while 1641 goes up to 21. 1640.9 still gives
    // 20, so the fraction of the touch is dropped before rounding.
    const std::pair<Vec2, int> cases[] = {
        {Vec2(1641, 1639), 21020}, {Vec2(1640, 1640), 20020}, {Vec2(1600, 1600), 20020},
        {Vec2(1599.5f, 1600), 20020}, {Vec2(1640.9f, 1560), 20019}, {Vec2(1641, 1561), 21020},
        {Vec2(41, 41), 1001},        {Vec2(40, 40), 0},          {Vec2(3199, 3199), 40040},
    };
    for (const auto& c : cases) EXPECT_EQ(g_mapGridPoint(c.first), c.second) << c.first.x << "," << c.first.y;
    // A touch off the map's bottom-left edge names no city of the grid.
    EXPECT_LT(g_mapGridPoint(Vec2(-100, 1600)), 0);
}

TEST(MapGeometryTest, TilesRunFromTheTopLeftToTheBottomRight) {
    // Tiles are 800 units wide, four to a row, and file numbers start at 1. Index 4 begins the
    // second row from the top: x 400, y 2800 - 800 = 2000.
    const std::tuple<int, const char*, Vec2> cases[] = {
        {0, "new/map/bg_map/worldmap_1.png", Vec2(400, 2800)},
        {3, "new/map/bg_map/worldmap_4.png", Vec2(2800, 2800)},
        {4, "new/map/bg_map/worldmap_5.png", Vec2(400, 2000)},
        {15, "new/map/bg_map/worldmap_16.png", Vec2(2800, 400)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g_mapTilePicture(std::get<0>(c)), std::get<1>(c));
        EXPECT_EQ(g_mapTileCentre(std::get<0>(c)), std::get<2>(c));
    }
}

TEST(MapGeometryTest, RoadPictureIsNamedByItsStepAndCentredInWholePixels) {
    // The name joins the x step and the y step without a separator: (5, 5) to (3, 8) is -2 and 3,
    // hence -23.
    EXPECT_EQ(g_roadPicture(20, 20, 21, 19), "new/map/road/1-1.png");
    EXPECT_EQ(g_roadPicture(3, 11, 3, 12), "new/map/road/01.png");
    EXPECT_EQ(g_roadPicture(5, 5, 3, 8), "new/map/road/-23.png");
    EXPECT_EQ(g_roadCentre(20, 20, 21, 19), Vec2(1640, 1560));
    // The midpoint (3, 11.5) times 80 gives (240, 920).
    EXPECT_EQ(g_roadCentre(3, 11, 3, 12), Vec2(240, 920));
}

TEST(MapGeometryTest, NameLabelsOfTheSpecialCitiesMove) {
    const float w = 100, h = 80;
    struct Case {
        int id;
        Vec2 label;
        float shift;
    } cases[] = {
        {13026, Vec2(67, 65), -20}, {37025, Vec2(67, 95), -20}, {26014, Vec2(50, 5), -10},
        {16019, Vec2(0, 0), -10},   {23023, Vec2(0, 0), -10},   {23021, Vec2(0, 0), -10},
        {22019, Vec2(0, 0), -10},   {20020, Vec2(67, 80), 0},
    };
    // City 20020 is the ordinary case, with its label at (67, 80) and no shift. Against it, 13026
    // has the label 15 lower and 37025 has it 15 higher.
    for (const Case& c : cases) {
        CityLabelPlace p = g_cityLabelPlace(c.id, w, h);
        EXPECT_EQ(p.label, c.label) << c.id;
        EXPECT_EQ(p.shiftX, c.shift) << c.id;
    }
}

} // namespace
