#pragma once
// The world map's geometry: cities on a grid of 80 map pixels over a 3200 x 3200 map (origin at its
// bottom-left corner), the scroll offset that centres a city, the grid point under a touch, and
// where the pictures of roads and city names go.
#include <string>

#include "platform/engine/Types.h"

constexpr int kMapGrid = 80;
constexpr float kMapSize = 3200.f;
constexpr int kMapTileSize = 800;
constexpr int kMapTiles = 16;

// The scroll offset that puts grid cell (x, y) in the middle of a window of size win, the cell
// limited to columns 5 ... 35 and rows 7.1 ... 32.9 so the map's edge stays at the window's edge.
eng::Vec2 g_mapCentringOffset(int x, int y, const eng::Size& win);

// The city id (1000 gx + gy) of the grid point nearest to map pixel p; a remainder above 40 rounds up.
int g_mapGridPoint(const eng::Vec2& p);

// "new/map/bg_map/worldmap_%d.png" for tile i (0 ... 15) and its centre: tile 0 top-left, 15 bottom-right.
std::string g_mapTilePicture(int i);
eng::Vec2 g_mapTileCentre(int i);

// "new/map/road/%d%d.png" of a road from (x1, y1) to (x2, y2), and its centre (integer arithmetic).
std::string g_roadPicture(int x1, int y1, int x2, int y2);
eng::Vec2 g_roadCentre(int x1, int y1, int x2, int y2);

// The name label's position in a city picture of size (w, h) and the shift of the picture's centre
// from (80 x, 80 y), both by city id.
struct CityLabelPlace {
    eng::Vec2 label;
    float shiftX;
};
CityLabelPlace g_cityLabelPlace(int cityId, float w, float h);
