/*
 * Keeps per-cell stacks of owned units and decides which picture of a cell shows. Inserting,
 * moving and erasing show the last unit of a stack again after changing it. A moving unit gets the
 * server time as its new priority, so it lands above earlier arrivals, with own units lifted
 * further by a bonus.
 */
#include "battle/ArenaBaseLayer.h"

#include <algorithm>

#include "core/Formulas.h"

namespace {
void setShown(Unit* unit, bool shown) {
    if (unit && unit->node) unit->node->setVisible(shown);
}

ArenaBaseLayer::UnitStack::iterator findIn(ArenaBaseLayer::UnitStack& stack, const Unit* unit) {
    return std::find_if(stack.begin(), stack.end(), [unit](const std::unique_ptr<Unit>& u) { return u.get() == unit; });
}
}  // namespace

ArenaBaseLayer::UnitStack* ArenaBaseLayer::stackAt(int cell) {
    auto it = unitArrays.find(cell);
    return it == unitArrays.end() ? nullptr : &it->second;
}

void ArenaBaseLayer::showTop(UnitStack& stack) {
    if (!stack.empty()) setShown(stack.back().get(), true);
}

// Before the first unit of strictly greater priority: among equals the newest lies highest.
void ArenaBaseLayer::insertByPriority(UnitStack& stack, std::unique_ptr<Unit> unit) {
    const int64_t priority = unit->priority;
    auto at = std::find_if(stack.begin(), stack.end(),
                           [priority](const std::unique_ptr<Unit>& u) { return u->priority > priority; });
    // With priorities 5, 8, 8 a new 6 goes between 5 and 8, and a new 8 goes to the end.
    stack.insert(at, std::move(unit));
}

bool ArenaBaseLayer::insertIntoUnitArrays(Unit* unit) {
    if (!unit) return true;
    // Ownership passes here; inserting the same pointer twice would make two owners destroy one
    // unit.
    std::unique_ptr<Unit> owned(unit);
    UnitStack* stack = stackAt(unit->cell);
    if (!stack) {
        unitArrays[unit->cell].push_back(std::move(owned));
        return true;
    }
    if (!stack->empty()) setShown(stack->back().get(), false);
    // The newcomer may not be the top, for example when it lies below an own unit with its bonus,
    // so it is hidden until showTop decides.
    setShown(unit, false);
    insertByPriority(*stack, std::move(owned));
    showTop(*stack);
    return true;
}

bool ArenaBaseLayer::eraseFromUnitArrays(Unit* unit, bool fromPrevious) {
    if (!unit) return true;
    const int chosen = fromPrevious ? unit->previousCell : unit->cell;
    // Read before the erase, which destroys the unit.
    const int current = unit->cell;
    UnitStack* stack = stackAt(chosen);
    if (!stack) return true;
    auto it = findIn(*stack, unit);
    if (it != stack->end()) stack->erase(it);  // destroys the unit
    if (stack->empty()) unitArrays.erase(chosen);
    else showTop(*stack);
    // The walker's death: the units hidden where its walk ended show again.
    if (fromPrevious)
        if (UnitStack* there = stackAt(current)) showTop(*there);
    return true;
}

bool ArenaBaseLayer::moveInUnitArrays(Unit* unit, int previousCell, bool deferSort) {
    if (!unit || unit->cell == previousCell) return true;
    const int z = unit->zOrderOnGrid(unit->isOwn() ? 2 : 1);
    if (unit->isOwn()) {
        // The cast comes before the sum so that it is done in 64 bits.
        unit->priority = static_cast<int64_t>(g_serverTime_sec) + Unit::kOwnPriorityBonus;
    } else {
        unit->priority = g_serverTime_sec;
    }
    if (unit->node) {
        if (deferSort) unit->node->setLocalZOrderDeferred(z);
        else unit->node->setLocalZOrder(z);
    }
    setShown(unit, true);

    // std::map entries stay in place when others are added, so from remains valid after the insert
    // for the new cell.
    UnitStack* from = stackAt(previousCell);
    if (!from) return false;
    auto it = findIn(*from, unit);
    if (it == from->end()) return true;
    std::unique_ptr<Unit> owned = std::move(*it);
    from->erase(it);

    if (UnitStack* to = stackAt(unit->cell)) {
        setShown(unit, false);
        if (!to->empty()) setShown(to->back().get(), false);
        insertByPriority(*to, std::move(owned));
        showTop(*to);
    } else {
        unitArrays[unit->cell].push_back(std::move(owned));
    }

    if (from->empty()) {
        unitArrays.erase(previousCell);
    } else {
        for (auto& u : *from) setShown(u.get(), false);
        showTop(*from);
    }
    return true;
}

void ArenaBaseLayer::hideOthersAfterMoveing(Unit* unit) {
    if (!unit) return;
    UnitStack* stack = stackAt(unit->cell);
    if (!stack) return;
    // The hiding comes first, in case the unit is itself in this stack.
    for (auto& u : *stack) setShown(u.get(), false);
    setShown(unit, true);
}
