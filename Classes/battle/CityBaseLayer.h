#pragma once
// The gates of a city drawn on its battle grid: one per road that leaves the city, on the side of
// the grid facing the neighbour at the road's other end, labelled with the neighbour's name. A base
// of the live battle and of the map outside a city; it holds no data.
#include "battle/TagBattleField.h"
#include "platform/engine/Node.h"

struct City;

class CityBaseLayer {
public:
    static constexpr int kNoGate = -1;
    static constexpr int kGateColumns = 25;  // the gates count 25 columns whatever the grid has

    CityBaseLayer() = default;

    // The gate of the road's second city towards its first (first, second); -1 for none.
    static int getGateByCity1City2(const City& first, const City& second);
    // The gate of the road's first city towards its second (other = second, first); -1 for none.
    static int getGateByCity2City1(const City& other, const City& first);
    // The cell of a gate, -1 outside 0-15.
    static int getGatePosition(int gate);
    // The label's offset from the gate picture's bottom-left corner.
    static eng::Vec2 getGateTextPos(int gate);
    static eng::Vec2 getPointByPos(const TagBattleField& field, int cell);
    // Adds the selected city's gates to the map node (nothing removed first). A road that gives
    // no gate (-1) draws nothing.
    void showAllGate(eng::Node* mapNode, const TagBattleField& field);
};
