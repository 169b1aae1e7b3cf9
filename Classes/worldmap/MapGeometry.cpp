/*
 * Stateless calculations for the world map: between grid points and pixels, and from indices,
 * coordinates or city ids to pictures and places.
 */
#include "worldmap/MapGeometry.h"

#include <algorithm>
#include <cmath>

// Clamping stops the view from following points near the map's edge. For x = 2 and a window 640
// wide, gx is 5 and the offset -80 * 5 + 320 = -80.
eng::Vec2 g_mapCentringOffset(int x, int y, const eng::Size& win) {
    const int gx = std::min(35, std::max(5, x));
    const double gy = std::min(32.9, std::max(7.1, static_cast<double>(y)));
    return eng::Vec2(static_cast<float>(-kMapGrid * gx + win.width / 2),
                     static_cast<float>(-kMapGrid * gy + win.height / 2));
}

namespace {
// lx div 80, plus 1 when lx mod 80 is above 40 (whole map pixels, floored).
int gridIndex(float v) {
    const int px = static_cast<int>(std::floor(v));
    int g = px / kMapGrid;
    int r = px % kMapGrid;
    // Division truncates towards zero, so negative pixels need correcting: -30 gives g 0 and r
    // -30, adjusted to -1 and 50, which rounds up to 0.
    if (r < 0) {
        r += kMapGrid;
        --g;
    }
    return g + (r > kMapGrid / 2 ? 1 : 0);
}
}  // namespace

int g_mapGridPoint(const eng::Vec2& p) { return 1000 * gridIndex(p.x) + gridIndex(p.y); }

std::string g_mapTilePicture(int i) { return "new/map/bg_map/worldmap_" + std::to_string(i + 1) + ".png"; }

eng::Vec2 g_mapTileCentre(int i) {
    return eng::Vec2(static_cast<float>((i % 4) * kMapTileSize + kMapTileSize / 2),
                     static_cast<float>(2800 - (i / 4) * kMapTileSize));
}

std::string g_roadPicture(int x1, int y1, int x2, int y2) {
    // Differences keep their sign, so direction matters: (3,4) to (4,3) gives "1-1.png", the
    // reverse "-11.png".
    return "new/map/road/" + std::to_string(x2 - x1) + std::to_string(y2 - y1) + ".png";
}

eng::Vec2 g_roadCentre(int x1, int y1, int x2, int y2) {
    return eng::Vec2(static_cast<float>((x1 + x2) * kMapGrid / 2), static_cast<float>((y1 + y2) * kMapGrid / 2));
}

CityLabelPlace g_cityLabelPlace(int cityId, float w, float h) {
    switch (cityId) {
    case 13026: return {eng::Vec2(w / 2 + 17, h - 15), -20};
    case 37025: return {eng::Vec2(w / 2 + 17, h + 15), -20};
    case 26014: return {eng::Vec2(w / 2, h - 75), -10};
    case 16019:
    case 23023:
    case 23021:
    case 22019: return {eng::Vec2(0, 0), -10};
    default: return {eng::Vec2(w / 2 + 17, h), 0};
    }
}
