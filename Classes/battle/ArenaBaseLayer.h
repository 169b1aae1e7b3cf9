#pragma once
// What every grid screen shares beside its engine layer: the grid geometry and the stacks of units
// on each cell. A stack keeps its units in ascending priority; only its top (last) unit's picture
// shows, so a cell never shows two pictures. The stacks own their units: erasing one destroys the
// Unit (never its picture, which the caller takes off the map first).
#include <list>
#include <map>
#include <memory>

#include "battle/TagBattleField.h"
#include "battle/Unit.h"

class ArenaBaseLayer {
public:
    using UnitStack = std::list<std::unique_ptr<Unit>>;

    // Takes the unit on and stacks it on its current cell. Always true.
    bool insertIntoUnitArrays(Unit* unit);
    // Destroys the unit if it is in the stack of its previous cell (fromPrevious) or its current
    // cell, then shows the right tops. Always true.
    bool eraseFromUnitArrays(Unit* unit, bool fromPrevious);
    // The unit's cell already holds its destination: re-stacks it there as the newest unit. With
    // deferSort the picture's z-order waits for the map's next re-sort. False when the previous
    // cell has no stack.
    bool moveInUnitArrays(Unit* unit, int previousCell, bool deferSort);
    // The walker has reached its cell but joins its stack only when the track ends: hide the
    // cell's units and show the walker.
    void hideOthersAfterMoveing(Unit* unit);

    // The stack of a cell, or nullptr; never makes an entry.
    UnitStack* stackAt(int cell);
    // Destroys every unit and stack.
    void clearUnitArrays() { unitArrays.clear(); }

    TagBattleField battleField;
    std::map<int, UnitStack> unitArrays;

private:
    static void insertByPriority(UnitStack& stack, std::unique_ptr<Unit> unit);
    static void showTop(UnitStack& stack);
};
