#pragma once
// The geometry of a battle grid: a diamond of square cells drawn in isometric projection over a
// large map picture. Every scene fills it before its first unit is made; each unit keeps a pointer.
#include <algorithm>
#include <cstdint>

#include "platform/engine/Types.h"

struct TagBattleField {
    int cols = 0;        // cells per row; a cell is y * cols + x
    int rows = 0;        // read by a unit's default facing
    int offsetY = 0;     // added to the vertical position of every cell
    int auxOffset = 0;   // set by every scene, read by none
    int mapWidth = 0;    // the scrolling container's width
    int mapHeight = 0;   // half of it centres the grid vertically
    int auxValue = 0;    // 39 in every scene, read by none
    float tileHeight = 0;
    float tileWidth = 0;
    int pieceWidth = 0;  // one background picture of the map
    int pieceHeight = 0;
};

// Where a picture anchored at its bottom-left corner stands on a cell, with the grid's column
// count given apart (the gates always count 25). Integer column and row, float sums.
inline eng::Vec2 g_gridCellPoint(const TagBattleField& field, int cols, int cell, const eng::Vec2& shift) {
    const int x = cols > 0 ? cell % cols : cell;
    const int y = cols > 0 ? cell / cols : 0;
    const float px = field.tileWidth / 2 + static_cast<float>(int64_t{x} + y) * field.tileWidth / 2 + shift.x;
    const float py = static_cast<float>(int64_t{y} - x) * field.tileHeight / 2 +
                     static_cast<float>(field.mapHeight / 2) + static_cast<float>(field.offsetY) + shift.y;
    return {px, py};
}

// Whether a cell from the server lies on the grid of cols x rows cells.
inline bool g_gridHoldsCell(const TagBattleField& field, int cell) {
    return cell >= 0 && cell < int64_t{field.cols} * field.rows;
}

// The z-order of a picture on column x and row y: (x * cols + y) * 1000 plus a bump, kept within
// an int whatever the numbers.
inline int g_gridZOrder(int cols, int x, int y, int bump) {
    const int64_t z = (int64_t{x} * cols + y) * 1000 + bump;
    return static_cast<int>(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX));
}
