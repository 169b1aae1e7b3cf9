/*
 * Works out where each road leaves the selected city and draws a labelled gate there. showAllGate
 * finds which end of a road is selected, picks the matching gate function, and turns the gate
 * number into a cell and then a point. Gates 0 to 15 run round a ring two cells inside a 25 by 25
 * grid, with corners at 0, 4, 8 and 12.
 */
#include "battle/CityBaseLayer.h"

#include <cstdlib>

#include "core/DataCacheManager.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"

namespace {
// The middle gate of an edge on a diagonal, the one nearer the corner when more sideways or more
// up and down: (dx < dy, dx == dy, dx > dy).
int byRatio(int dx, int dy, int steeper, int diagonal, int flatter) {
    if (dx < dy) return steeper;
    if (dx == dy) return diagonal;
    return flatter;
}
}  // namespace

// Expects the road's first city to have the smaller or equal x; otherwise there is no gate. From
// (3,5) to (5,10), dx is 2 and dy is 5, which gives gate 3.
int CityBaseLayer::getGateByCity1City2(const City& first, const City& second) {
    const int dx = std::abs(first.x - second.x), dy = std::abs(first.y - second.y);
    if (first.x == second.x) return 4;
    if (first.x > second.x) return kNoGate;
    if (first.y == second.y) return 0;
    if (first.y < second.y) return byRatio(dx, dy, 3, 2, 1);
    return byRatio(dx, dy, 13, 14, 15);
}

// Mirrors getGateByCity1City2: the two ends of one road get gates eight apart, so 3 there is 11
// here. A change to one function needs the same change in the other.
int CityBaseLayer::getGateByCity2City1(const City& other, const City& first) {
    const int dx = std::abs(first.x - other.x), dy = std::abs(first.y - other.y);
    if (first.x == other.x) return 12;
    if (first.x > other.x) return kNoGate;
    if (first.y == other.y) return 8;
    if (first.y < other.y) return byRatio(dx, dy, 11, 10, 9);
    return byRatio(dx, dy, 5, 6, 7);
}

int CityBaseLayer::getGatePosition(int gate) {
    // Cells are row * 25 + column: gate 0 is 2 * 25 + 2 = 52, and gate 8 is 22 * 25 + 22 = 572.
    static const int cells[16] = {52, 57, 62, 67, 72, 197, 322, 447, 572, 567, 562, 557, 552, 427, 302, 177};
    return gate >= 0 && gate < 16 ? cells[gate] : -1;
}

eng::Vec2 CityBaseLayer::getGateTextPos(int gate) {
    // kNoGate would also land in this branch, so callers must rule it out first, as showAllGate
    // does.
    if (gate <= 4) return {-165, -68};
    if (gate <= 8) return {261, -75};
    if (gate <= 12) return {235, 156};
    return {-138, 170};
}

eng::Vec2 CityBaseLayer::getPointByPos(const TagBattleField& field, int cell) {
    return g_gridCellPoint(field, kGateColumns, cell, eng::Vec2(11, -43));
}

void CityBaseLayer::showAllGate(eng::Node* mapNode, const TagBattleField& field) {
    if (!mapNode) return;
    const int selected = g_currentSelectedCity.id();
    for (const RoadPtr& road : DataCacheManager::getInstance()->roadList) {
        if (!road) continue;
        CityPtr neighbour;
        int gate = kNoGate;
        if (road->city1 == selected) {
            neighbour = road->getCity2();
            CityPtr first = road->getCity1();
            // The neighbour is the first argument in both calls; if either city is not found, gate
            // stays kNoGate and the road is skipped.
            if (neighbour && first) gate = getGateByCity2City1(*neighbour, *first);
        } else if (road->city2 == selected) {
            neighbour = road->getCity1();
            CityPtr second = road->getCity2();
            if (neighbour && second) gate = getGateByCity1City2(*neighbour, *second);
        } else {
            continue;
        }
        if (!neighbour || gate == kNoGate) continue;
        eng::Sprite* picture = eng::Sprite::create("new/city_out/gate1.png");
        picture->setPosition(getPointByPos(field, getGatePosition(gate)));
        eng::Label* label = eng::Label::createWithSystemFont(neighbour->name, "", 22);
        label->setPosition(getGateTextPos(gate));
        picture->addChild(label, 1);
        mapNode->addChild(picture, 1);
    }
}
