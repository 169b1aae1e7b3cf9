// The per-cell stacks, the unit on its grid and the gates of a city.
#include "BattleTestSupport.h"

#include <map>
#include <memory>
#include <sstream>

#include "battle/ArenaBaseLayer.h"
#include "battle/CityBaseLayer.h"
#include "battle/PvpBattle.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Label.h"

using namespace battle_test;
using eng::Vec2;

namespace {

// Tests the grid side of the battle screens: how units pile up in a cell and which one shows, how
// a unit derives its point, draw order, facing and walk from a cell number, and where a city's
// gates go. A cell number is row times columns plus column, so 46 on the 15-wide replay grid is
// column 1, row 3. Stack tests drive an ArenaBaseLayer and read back its unitArrays and the nodes'
// visibility, while unit tests build units directly on a grid. Gate tests fill the shared
// DataCacheManager with cities and roads, select a city and inspect the sprites drawn. The server
// time is shared state too and must be set before a move, which takes its new priority from it.
TagBattleField replayGrid() { return PvpBattle::replayGrid(); }

// With tiles of 120 by 68, one column more shifts a point by (60, -34) and one row more by (60,
// 34). Cell 52 is column 2, row 2, so it lies 240 to the right of cell 0 at the same height: 11
// becomes 251 in the unit cases. The gate points rest on the same steps.
TagBattleField cityGrid() {
    TagBattleField f;
    f.cols = 25;
    f.rows = 25;
    f.offsetY = 46;
    f.mapHeight = 1800;
    f.mapWidth = 3000;
    f.tileHeight = 68;
    f.tileWidth = 120;
    return f;
}

// Runs one arena on the replay grid and turns its state into short strings, so that a test can
// compare the order in the stacks and the visible units after each operation.
class StacksTest : public BattleTest {
protected:
    // The grid has to be in place before the first add(), since units are given the address of
    // arena.battleField and work out columns and rows from it.
    void SetUp() override {
        BattleTest::SetUp();
        arena.battleField = replayGrid();
        map = eng::Node::create();
    }
    // Builds a unit under map and puts it into the stack of its cell. The pointer kept in units
    // lets a test name a unit by id; it may be used only while the unit is still in a stack,
    // because erasing it there destroys it.
    Unit* add(int id, int cell, int64_t priority, const std::string& owner = "them") {
        Unit* u = new Unit(&arena.battleField, id, 1, cell, "H", owner, 1, 10, priority, map.get(), Vec2(-59, -95), false);
        units[id] = u;
        arena.insertIntoUnitArrays(u);
        return u;
    }
    // "cell:id,id cell:id" bottom to top, cells ascending.
    std::string stacks() {
        // Relies on unitArrays iterating by ascending cell. A cell whose last unit has gone must
        // have no entry left, or its number would still be printed. The write position tells
        // whether a separator is due.
        std::ostringstream out;
        for (auto& [cell, stack] : arena.unitArrays) {
            out << (out.tellp() > 0 ? " " : "") << cell << ":";
            bool first = true;
            for (auto& u : stack) {
                out << (first ? "" : ",") << u->id;
                first = false;
            }
        }
        return out.str();
    }
    // Ids of the living units whose picture shows, ascending.
    std::string shown() {
        std::ostringstream out;
        // Gathered by id first, because the stacks are ordered by cell and priority and would give
        // the ids in a different order.
        std::map<int, bool> seen;
        for (auto& [cell, stack] : arena.unitArrays)
            for (auto& u : stack) seen[u->id] = u->node->isVisible();
        for (auto& [id, v] : seen)
            if (v) out << (out.tellp() > 0 ? " " : "") << id;
        return out.str();
    }

    ArenaBaseLayer arena;
    eng::RefPtr<eng::Node> map;
    std::map<int, Unit*> units;
};

// Plays each case step by step and compares both strings after each step, so a wrong intermediate
// state is caught even if the final one is right. Besides priority order, the cases cover walkers,
// which are drawn at one cell while their stack entry is still at another.
TEST_F(StacksTest, SequencesKeepOneVisibleTopPerCell) {
    struct Step {
        char op;  // I insert, E erase, M move (the unit's cell set first), W walk end (hide others)
        int id;
        int cell;          // I: the cell; M and W: the destination
        int64_t priority;  // I only
        bool flag;         // E: from the previous cell; M: defer re-sort
        const char* owner;
        const char* stacks;
        const char* shown;
    };
    // The server time matters in the cases with moves. At 1000 a moved unit rises from 100 to 1000
    // and lands above a unit of 200, but it stays below the player's own unit of 100, whose
    // kOwnPriorityBonus outweighs the difference.
    struct Case {
        const char* name;
        int serverTime;
        std::vector<Step> steps;
    } cases[] = {
        {"equal priorities: the newest lies highest; erasing it shows the one below", 0,
         {{'I', 1, 16, 100, false, "them", "16:1", "1"},
          {'I', 2, 16, 100, false, "them", "16:1,2", "2"},
          {'I', 3, 16, 100, false, "them", "16:1,2,3", "3"},
          {'E', 3, 0, 0, false, "", "16:1,2", "2"},
          {'E', 1, 0, 0, false, "", "16:2", "2"},
          {'E', 2, 0, 0, false, "", "", ""}}},
        {"a lower priority goes below the top and stays hidden", 0,
         {{'I', 1, 16, 100, false, "them", "16:1", "1"},
          {'I', 2, 16, 50, false, "them", "16:2,1", "1"}}},
        {"the player's own older unit still lies on top", 0,
         {{'I', 1, 20, 100, false, "me", "20:1", "1"},
          {'I', 2, 20, 105, false, "them", "20:2,1", "1"}}},
        {"a move onto an occupied cell puts the mover on top; the emptied cell goes", 1000,
         {{'I', 1, 16, 100, false, "them", "16:1", "1"},
          {'I', 2, 17, 200, false, "them", "16:1 17:2", "1 2"},
          {'M', 1, 17, 0, false, "", "17:2,1", "1"}}},
        {"a move onto the player's own unit goes below it", 1000,
         {{'I', 1, 17, 100, false, "me", "17:1", "1"},
          {'I', 2, 16, 50, false, "them", "16:2 17:1", "1 2"},
          {'M', 2, 17, 0, false, "", "17:2,1", "1"}}},
        {"a move off a shared cell shows the new top there", 1000,
         {{'I', 1, 16, 100, false, "them", "16:1", "1"},
          {'I', 2, 16, 200, false, "them", "16:1,2", "2"},
          {'M', 2, 31, 0, true, "", "16:1 31:2", "1 2"}}},
        {"a walker's death restores the units hidden where it stopped", 0,
         {{'I', 1, 16, 100, false, "them", "16:1", "1"},
          {'I', 4, 16, 200, false, "them", "16:1,4", "4"},
          {'I', 2, 17, 100, false, "them", "16:1,4 17:2", "2 4"},
          {'W', 4, 17, 0, false, "", "16:1,4 17:2", "4"},
          {'E', 4, 0, 0, true, "", "16:1 17:2", "1 2"}}},
        {"a walker's death from an emptied cell still shows where it stopped", 0,
         {{'I', 4, 16, 200, false, "them", "16:4", "4"},
          {'I', 2, 17, 100, false, "them", "16:4 17:2", "2 4"},
          {'W', 4, 17, 0, false, "", "16:4 17:2", "4"},
          {'E', 4, 0, 0, true, "", "17:2", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no stacks, no pictures and no remembered pointers, so ids and
        // cells can be reused from case to case.
        arena.clearUnitArrays();
        map->removeAllChildren();
        units.clear();
        g_serverTime_sec = c.serverTime;
        int stepNo = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(stepNo++);
            switch (s.op) {
                case 'I': add(s.id, s.cell, s.priority, s.owner); break;
                case 'E': {
                    Unit* u = units[s.id];
                    // The picture is taken off the map while u can still be read; the erase that
                    // follows destroys the unit.
                    map->removeChild(u->node.get());
                    EXPECT_TRUE(arena.eraseFromUnitArrays(u, s.flag));
                    // Drops the pointer at once, as it no longer leads to a living unit.
                    units.erase(s.id);
                    break;
                }
                case 'M': {
                    Unit* u = units[s.id];
                    // The old cell is saved before it is overwritten: moveInUnitArrays reads the
                    // destination from the unit and needs the source passed in to find the stack
                    // that holds it.
                    const int from = u->cell;
                    u->cell = s.cell;
                    EXPECT_TRUE(arena.moveInUnitArrays(u, from, s.flag));
                    break;
                }
                case 'W': {
                    Unit* u = units[s.id];
                    // A walk end changes the unit's cell but not its stack. In the walker cases
                    // unit 4 stands on 17 while its entry stays under 16, which is why its death
                    // is erased with the flag set, searching previousCell. Both cells must then
                    // show their top again: 1 on 16 and 2 on 17.
                    u->previousCell = u->cell;
                    u->cell = s.cell;
                    arena.hideOthersAfterMoveing(u);
                    break;
                }
            }
            // Order and visibility are checked separately, since a stack can be sorted correctly
            // and still show the wrong unit.
            EXPECT_EQ(stacks(), s.stacks);
            EXPECT_EQ(shown(), s.shown);
        }
    }
}

// Checks what a move does besides changing stacks: it renews the priority from the server time,
// recomputes the z-order and, unless deferred, sorts the map's children.
TEST_F(StacksTest, MovePriorityAndZOrder) {
    g_serverTime_sec = 5000;
    Unit* mine = add(1, 16, 100, "me");
    Unit* theirs = add(2, 17, 100);
    // Same cell: nothing changes, not even the priority.
    EXPECT_TRUE(arena.moveInUnitArrays(mine, 16, false));
    // A renewed priority would be 5000 plus the bonus, so the old 100 shows that the call returned
    // early, though still with true.
    EXPECT_EQ(mine->priority, 100 + Unit::kOwnPriorityBonus);

    mine->cell = 46;  // x 1, y 3
    EXPECT_TRUE(arena.moveInUnitArrays(mine, 16, false));
    // The bonus is added to the new time as well, so a player's unit keeps its advantage after
    // moving.
    EXPECT_EQ(mine->priority, 5000 + Unit::kOwnPriorityBonus);
    // Column times 15 plus row, times 1000, gives 18000 here. The last digit is 2 for the player's
    // own unit and 1 for another's, which puts the own one in front on the same cell.
    EXPECT_EQ(mine->node->getLocalZOrder(), (1 * 15 + 3) * 1000 + 2);

    theirs->cell = 15;  // x 0, y 1; deferred: stored, sorted only later
    // The list is copied to prove that the deferred move leaves it alone. The other unit drops
    // from 31000 on cell 17 to 1001, below the own unit's 18002, so a sort would swap the two;
    // that happens only at sortAllChildren.
    const std::vector<eng::Node*> before = map->getChildren();
    ASSERT_EQ(before.front(), mine->node.get());
    EXPECT_TRUE(arena.moveInUnitArrays(theirs, 17, true));
    EXPECT_EQ(theirs->priority, 5000);
    EXPECT_EQ(theirs->node->getLocalZOrder(), (0 * 15 + 1) * 1000 + 1);
    EXPECT_EQ(map->getChildren(), before);
    map->sortAllChildren();
    EXPECT_EQ(map->getChildren().front(), theirs->node.get());

    // The previous cell has no stack: the z-order and the showing still happen.
    theirs->node->setVisible(false);
    theirs->cell = 33;
    // False reports that no stack was found under 99. The unit stays listed under 15 although its
    // cell is now 33, as the last check shows, while its z-order follows the new cell: column 3,
    // row 2 gives 47001.
    EXPECT_FALSE(arena.moveInUnitArrays(theirs, 99, false));
    EXPECT_TRUE(theirs->node->isVisible());
    EXPECT_EQ(theirs->node->getLocalZOrder(), (3 * 15 + 2) * 1000 + 1);
    EXPECT_EQ(stacks(), "15:2 46:1");
}

// With the flag set the erase looks in previousCell alone. Here that is 30 while the unit lies in
// 16, so nothing is removed or destroyed. The call still returns true, so its result does not tell
// whether a unit was removed.
TEST_F(StacksTest, ErasingAUnitOutsideItsChosenCellDestroysNothing) {
    Unit* u = add(1, 16, 100);
    u->previousCell = 30;
    EXPECT_TRUE(arena.eraseFromUnitArrays(u, true));
    EXPECT_EQ(stacks(), "16:1");
    EXPECT_EQ(arena.stackAt(30), nullptr);  // looking did not make an entry
    EXPECT_EQ(u->id, 1);                    // still alive
}

class UnitTest : public BattleTest {};

// The base z-order is column times the grid's rows plus row, times 1000, but at least 1. Cell 2 on
// the replay grid gives 2 * 15 * 1000 = 30000, more than cell 16 with 16000, so a picture lower on
// the screen covers those above it. The player's own button adds one, 52000 becoming 52001, while
// on cell 0 the result is still 1.
TEST_F(UnitTest, PointZOrderMarkerAndLabelsOnBothGrids) {
    struct Case {
        const char* name;
        bool city;
        int cell;
        const char* owner;
        bool button;
        Vec2 point;
        int z;
        const char* marker;
    } cases[] = {
        {"replay cell 0", false, 0, "them", false, {1.266665f, 550}, 1, "new/city_out/info3.png"},
        {"replay cell 16", false, 16, "them", false, {121.8f, 550}, 16000, "new/city_out/info3.png"},
        {"replay cell 2 (x 2, y 0) lies lower", false, 2, "them", false, {121.8f, 481.7333f}, 30000,
         "new/city_out/info3.png"},
        {"own unit shows its own marker", false, 16, "me", false, {121.8f, 550}, 16000, "new/city_out/myself.png"},
        {"city grid cell 52", true, 52, "them", false, {251, 861}, 52000, "new/city_out/info3.png"},
        {"own button on cell 0 stays at 1", true, 0, "me", true, {11, 861}, 1, "new/city_out/myself.png"},
        {"own button lies one above", true, 52, "me", true, {251, 861}, 52001, "new/city_out/myself.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the unit and alive as long as it, since the unit gets a pointer to the
        // grid. The city cases also use a different picture offset.
        TagBattleField field = c.city ? cityGrid() : replayGrid();
        eng::RefPtr<eng::Node> parent(eng::Node::create());
        Unit u(&field, 7, 1, c.cell, "Guan", c.owner, 3, 250, 100, parent.get(),
               c.city ? Vec2(-49, -85) : Vec2(-59, -95), c.button);
        EXPECT_NEAR(u.node->getPosition().x, c.point.x, 1e-3);
        EXPECT_NEAR(u.node->getPosition().y, c.point.y, 1e-3);
        EXPECT_EQ(u.node->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(u.node->getLocalZOrder(), c.z);
        EXPECT_EQ(u.node->getTag(), 73);
        EXPECT_EQ(u.node->getParent(), parent.get());
        // The owner is wrapped in a string so that its text is compared, not the address of the
        // literal.
        EXPECT_EQ(u.priority, std::string(c.owner) == "me" ? 100 + Unit::kOwnPriorityBonus : 100);
        EXPECT_EQ(c.button, dynamic_cast<eng::ui::Button*>(u.node.get()) != nullptr);
        // Without this flag a unit with no marker at all would pass, because the checks in the
        // loop would not run.
        bool markerFound = false;
        for (eng::Node* child : u.node->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(child)) {
                EXPECT_EQ(s->getFileName(), c.marker);
                EXPECT_EQ(s->getPosition(), Vec2(40, 90));
                markerFound = true;
            }
        EXPECT_TRUE(markerFound);
        auto* label = dynamic_cast<eng::Label*>(u.node->getChildByTag(Unit::kLabelTag));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "Guan 250");
        EXPECT_EQ(label->getPosition(), Vec2(40, 80));
    }
}

// A path is a list of cells separated by "!". A neighbouring cell yields one action of half a
// second, a jump changes the cell without an action, and a cell off the grid is skipped. After a
// skipped one the next cell is still compared with the last valid one: in 17!225!18 the step from
// 17 to 18 counts. 224 is the highest valid cell, 15 * 15 - 1.
TEST_F(UnitTest, WalkPathsStepToNeighboursOnly) {
    struct Case {
        const char* path;
        size_t steps;
        int endCell;
        Vec2 move;  // total picture move after the steps played
    } cases[] = {
        {"17!-1!18", 2, 18, {120.53333f, -68.26667f}},
        {"", 0, 16, {0, 0}},
        {"   ", 0, 16, {0, 0}},
        {"31!46", 2, 46, {120.53333f, 68.26667f}},
        {"15", 1, 15, {-60.26667f, 34.13333f}},
        {"1", 1, 1, {-60.26667f, -34.13333f}},
        {"17!40!41", 2, 41, {120.53333f, -68.26667f}},  // the jump to 40 moves the cell, not the picture
        // Cells off the 15 x 15 grid are skipped.
        {"17!225!2147483647!18", 2, 18, {120.53333f, -68.26667f}},
        {"224", 0, 224, {0, 0}},
    };
    TagBattleField field = replayGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        eng::Scene* scene = eng::Scene::create();
        // The scene must be running, and the unit attached to it, for the driver to advance the
        // walk actions.
        driver.runScene(scene);
        Unit u(&field, 1, 1, 16, "H", "them", 1, 10, 0, scene, Vec2(0, 0), false);
        const Vec2 start = u.node->getPosition();
        std::vector<eng::FiniteTimeAction*> steps = u.getWalkAnimation(c.path);
        EXPECT_EQ(steps.size(), c.steps);
        // Checked before anything plays: building the list already sets the unit's cell to the end
        // of the path, while the picture catches up later.
        EXPECT_EQ(u.cell, c.endCell);
        for (auto* s : steps) EXPECT_FLOAT_EQ(s->getDuration(), 0.5f);
        // Paths that yield no step skip the playback, and the checks below then expect the picture
        // not to have moved.
        if (!steps.empty()) {
            u.node->runAction(eng::Sequence::create(steps));
            // The extra tenth of a second makes sure the last step has finished before the
            // position is read.
            driver.advance(0.5 * static_cast<double>(steps.size()) + 0.1);
        }
        EXPECT_NEAR(u.node->getPosition().x - start.x, c.move.x, 1e-2);
        EXPECT_NEAR(u.node->getPosition().y - start.y, c.move.y, 1e-2);
    }
}

// The longer of the column and row distances decides the facing, and a tie goes vertical: from 16
// to 48 is two columns and two rows, hence up. A higher row counts as up. When the target is the
// unit's own cell, the facing depends on where on the grid it stands.
TEST_F(UnitTest, FacingsTowardsTargets) {
    struct Case {
        const char* name;
        int cell;
        int target;
        int facing;
    } cases[] = {
        {"row 4 at its own cell faces up", 4 * 15 + 2, 4 * 15 + 2, kDirUp},
        {"row 5 column 4 at its own cell faces right", 5 * 15 + 4, 5 * 15 + 4, kDirRight},
        {"row 5 column 5 at its own cell faces down", 5 * 15 + 5, 5 * 15 + 5, kDirDown},
        {"row 10 at its own cell faces down", 10 * 15 + 1, 10 * 15 + 1, kDirDown},
        {"same row, higher column", 16, 19, kDirRight},
        {"same row, lower column", 19, 16, kDirLeft},
        {"same column, higher row", 16, 46, kDirUp},
        {"same column, lower row", 46, 16, kDirDown},
        {"two right, two up: the tie goes vertical", 16, 48, kDirUp},
        {"three right, one up", 16, 34, kDirRight},
        {"one left, three down", 76, 30, kDirDown},
        {"three left, one down", 79, 61, kDirLeft},
    };
    TagBattleField field = replayGrid();
    eng::RefPtr<eng::Node> parent(eng::Node::create());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unit u(&field, 1, 1, c.cell, "H", "them", 1, 10, 0, parent.get(), Vec2(0, 0), false);
        EXPECT_EQ(u.getAttackDirection(c.target), c.facing);
    }
    Unit u(&field, 1, 1, 16, "H", "them", 1, 10, 0, parent.get(), Vec2(0, 0), false);
    // Unlike getAttackDirection, this accepts direct neighbours only. From 16 these are 17, 1, 15
    // and 31; two columns away, at 18, it gives kDirNone.
    EXPECT_EQ(u.getDirectionByTwoPosi(16, 17), kDirRight);
    EXPECT_EQ(u.getDirectionByTwoPosi(16, 1), kDirDown);
    EXPECT_EQ(u.getDirectionByTwoPosi(16, 15), kDirLeft);
    EXPECT_EQ(u.getDirectionByTwoPosi(16, 31), kDirUp);
    EXPECT_EQ(u.getDirectionByTwoPosi(16, 18), kDirNone);
}

// Numbers far off the grid, as a hostile server could send them: the z-order stays within an int
// and no difference of cells overflows.
TEST_F(UnitTest, CellsFarOffTheGridOverflowNothing) {
    TagBattleField field = replayGrid();
    eng::RefPtr<eng::Node> parent(eng::Node::create());
    Unit far(&field, 1, 1, 2147483647, "H", "them", 1, 10, 0, parent.get(), Vec2(0, 0), false);
    // The cell's row alone is 143165576, and times 1000 that is far beyond an int. The z-order
    // stops at the largest int, and at the smallest one for the negative cell below.
    EXPECT_EQ(far.node->getLocalZOrder(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    Unit below(&field, 2, 1, -2147483647 - 1, "H", "them", 1, 10, 0, parent.get(), Vec2(0, 0), false);
    EXPECT_EQ(below.node->getLocalZOrder(), -2147483647 - 1);
    Unit u(&field, 3, 1, 16, "H", "them", 1, 10, 0, parent.get(), Vec2(0, 0), false);
    EXPECT_EQ(u.getAttackDirection(2147483647), kDirUp);
    EXPECT_EQ(u.getAttackDirection(-2147483647 - 1), kDirDown);
    EXPECT_EQ(u.getDirectionByTwoPosi(-2, 2147483647), kDirNone);
    // The true difference is -4294967295, which wrapped to 32 bits would be 1, the same as a step
    // to the right. Expecting kDirNone therefore catches a plain int subtraction.
    EXPECT_EQ(u.getDirectionByTwoPosi(2147483647, -2147483647 - 1), kDirNone);
    // Without a grid the cell is the column.
    Unit loose(nullptr, 4, 1, -2147483647 - 1, "H", "them", 1, 10, 0, parent.get(), Vec2(0, 0), false);
    EXPECT_EQ(loose.getAttackDirection(2147483647), kDirRight);
}

// Covers the lookup by name and the fallback for a missing animation: a delay of the same length,
// so the timing of a fight does not depend on which pictures are loaded.
TEST_F(UnitTest, AnimationsByNameAndEffectSheets) {
    scratchOnly();
    TagBattleField field = replayGrid();
    eng::RefPtr<eng::Node> parent(eng::Node::create());
    // Soldier type 2 facing right uses walk7 / normal_attack7 / skill_attack7.
    for (const char* f : {"soldier71.png", "soldier72.png", "soldier73.png", "soldier74.png", "soldier75.png",
                          "soldier76.png", "soldier77.png"})
        frame(f);
    // Has to follow the frames above, as it builds the animations from those present at the time
    // of the call.
    BattleBaseLayer::loadSoldierAnimations();
    auto* cache = eng::AnimationCache::getInstance();
    ASSERT_NE(cache->getAnimation("walk7"), nullptr);
    EXPECT_NE(cache->getAnimation("normal_attack7"), nullptr);
    EXPECT_EQ(cache->getAnimation("skill_attack7"), nullptr);  // no frames: nothing registered
    EXPECT_EQ(cache->getAnimation("walk0"), nullptr);

    Unit u(&field, 1, 2, 16, "H", "them", 1, 10, 0, parent.get(), Vec2(0, 0), false);
    // From 16 to 17 the unit faces right, so this finds normal_attack7. The type name tells a real
    // animation from the delay used in its place, since both last 0.2 seconds.
    eng::FiniteTimeAction* attack = u.normalAttack(17);
    EXPECT_EQ(attack->getTypeName(), "Animate");
    EXPECT_NEAR(attack->getDuration(), 0.2f, 1e-5);
    // Missing animations keep their lengths.
    eng::FiniteTimeAction* skill = u.skillAttack(17);
    EXPECT_EQ(skill->getTypeName(), "DelayTime");
    EXPECT_FLOAT_EQ(skill->getDuration(), 0.2f);
    // No animation exists for type 12, so its walk falls back to a delay of half a second, as long
    // as the real walk of type 2 on the next line.
    Unit outside(&field, 2, 12, 16, "H", "them", 1, 10, 0, parent.get(), Vec2(0, 0), false);
    EXPECT_FLOAT_EQ(outside.walkRight()->getDuration(), 0.5f);
    EXPECT_NEAR(u.walkRight()->getDuration(), 0.5f, 1e-5);

    // A sheet of four frames: four frames of a quarter second, cached under its name.
    sheet("new/battle/skill/fx.plist", {"fx_1.png", "fx_2.png", "fx_3.png", "fx_4.png"});
    eng::Animation* fx = Unit::getSkillAnimationFromCache("fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->getFrames().size(), 4u);
    EXPECT_FLOAT_EQ(fx->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(cache->getAnimation("fx"), fx);
    // A sheet without frames and an unsafe name give a no-op and cache nothing.
    sheet("new/battle/skill/empty.plist", {"other.png"});
    // The name becomes part of a file path below new/battle/skill, so one with a slash or dots
    // could lead to another folder; such names must be refused. The action returned is not null
    // but lasts 0 seconds, so a caller can put it in a sequence without a check.
    for (const char* name : {"empty", "../../x", "a/b", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Unit::getSkillAnimationFromCache(name), nullptr);
        EXPECT_EQ(cache->getAnimation(name), nullptr);
        EXPECT_FLOAT_EQ(u.getSkillAnimate(name)->getDuration(), 0);
    }
    // Both characters are stripped from the two ends in whatever order they come, and the space
    // inside the text stays. A text made up of them entirely ends up empty.
    std::string text = " \tab c\t ";
    EXPECT_EQ(Trim(text, " \t"), "ab c");
    text = "   ";
    EXPECT_EQ(Trim(text, " "), "");
}

// Writes cities and roads straight into the shared cache that the gate code reads. Roads keep the
// order in which they are added, and gates are drawn in that order.
class GatesTest : public BattleTest {
protected:
    void city(int id, const std::string& name, int x, int y) {
        auto c = std::make_shared<City>();
        c->id = id;
        c->name = name;
        c->x = x;
        c->y = y;
        DataCacheManager::getInstance()->cityMap[id] = c;
    }
    void road(int id, int c1, int c2) {
        auto r = std::make_shared<Road>();
        r->id = id;
        r->city1 = c1;
        r->city2 = c2;
        DataCacheManager::getInstance()->roadList.push_back(r);
    }
};

// Checks the choice of gate from two city positions, then the point of each gate and the offset of
// its label. Gates are numbered 0 to 15 around the city, and the two ends of a road get opposite
// ones, 8 apart modulo 16: 3 goes with 11 and 13 with 5.
TEST_F(GatesTest, RulesTableAndLabelOffsets) {
    auto at = [](int x, int y) {
        City c;
        c.x = x;
        c.y = y;
        return c;
    };
    // The first city must not lie to the right of the second, or both lookups give -1. Otherwise
    // the slope decides: level is 0, diagonal 2 and the same x 4 for a second city that is higher,
    // with 1 and 3 between them. For a lower one 13 to 15 run from steep to flat.
    struct Case {
        City first, second;
        int secondsGate;  // getGateByCity1City2(first, second)
        int firstsGate;   // getGateByCity2City1(second, first)
    } cases[] = {
        {at(10, 10), at(10, 14), 4, 12},  // same x
        {at(14, 10), at(10, 10), -1, -1}, // first to the right
        {at(10, 10), at(14, 10), 0, 8},   // level
        {at(10, 10), at(12, 14), 3, 11},  // second higher, steep
        {at(10, 10), at(13, 13), 2, 10},  // diagonal
        {at(6, 7), at(10, 10), 1, 9},     // flatter
        {at(10, 10), at(12, 5), 13, 5},   // second lower, steep
        {at(10, 10), at(13, 7), 14, 6},
        {at(10, 10), at(15, 8), 15, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsGate);
        EXPECT_EQ(CityBaseLayer::getGateByCity1City2(c.first, c.second), c.secondsGate);
        EXPECT_EQ(CityBaseLayer::getGateByCity2City1(c.second, c.first), c.firstsGate);
    }
    // Indexed by gate number. Gate 0 is on cell 52; each next gate is five cells further along the
    // border, so the first side moves by (300, -170) per gate.
    const Vec2 points[16] = {{311, 903},  {611, 733},  {911, 563},  {1211, 393}, {1511, 223}, {1811, 393},
                             {2111, 563}, {2411, 733}, {2711, 903}, {2411, 1073}, {2111, 1243}, {1811, 1413},
                             {1511, 1583}, {1211, 1413}, {911, 1243}, {611, 1073}};
    const TagBattleField field = cityGrid();
    for (int gate = 0; gate < 16; ++gate) {
        SCOPED_TRACE(gate);
        EXPECT_EQ(CityBaseLayer::getPointByPos(field, CityBaseLayer::getGatePosition(gate)), points[gate]);
    }
    // Numbers outside 0 to 15 give -1, which getPointByPos does not reject: it is taken as one
    // column left of cell 0, whose point is (71, 903), and so gives (11, 937).
    EXPECT_EQ(CityBaseLayer::getGatePosition(-1), -1);
    EXPECT_EQ(CityBaseLayer::getGatePosition(16), -1);
    EXPECT_EQ(CityBaseLayer::getPointByPos(field, -1), Vec2(11, 937));
    EXPECT_EQ(CityBaseLayer::getGateTextPos(0), Vec2(-165, -68));
    EXPECT_EQ(CityBaseLayer::getGateTextPos(4), Vec2(-165, -68));
    EXPECT_EQ(CityBaseLayer::getGateTextPos(5), Vec2(261, -75));
    EXPECT_EQ(CityBaseLayer::getGateTextPos(8), Vec2(261, -75));
    EXPECT_EQ(CityBaseLayer::getGateTextPos(12), Vec2(235, 156));
    EXPECT_EQ(CityBaseLayer::getGateTextPos(15), Vec2(-138, 170));
}

// Walks through the roads of a selected city. When it is the road's first city, the gate comes
// from getGateByCity2City1, otherwise from getGateByCity1City2, so its place in the road changes
// the result.
TEST_F(GatesTest, SelectedCityDrawsOneGatePerRoadWithALabel) {
    city(1, "Home", 10, 10);
    city(2, "East", 14, 10);
    city(3, "SouthWest", 6, 7);
    city(4, "West", 5, 10);
    city(5, "Far", 30, 30);
    city(6, "East2", 20, 10);
    road(1, 1, 2);  // from it to (14, 10): gate 8
    road(2, 3, 1);  // from (6, 7) to it: gate 1
    road(3, 1, 4);  // its first city lies right of the second: no gate
    road(4, 5, 2);  // not its road
    road(5, 1, 6);  // the same direction as road 1: a second gate on cell 572
    // The selection is global and showAllGate reads it when called, so it has to be set first.
    g_currentSelectedCity.setId(1);
    CityBaseLayer gates;
    eng::RefPtr<eng::Node> map(eng::Node::create());
    gates.showAllGate(map.get(), cityGrid());
    struct Want {
        Vec2 point;
        const char* label;
        Vec2 labelAt;
    } want[] = {{{2711, 903}, "East", {261, -75}}, {{611, 733}, "SouthWest", {-165, -68}}, {{2711, 903}, "East2", {261, -75}}};
    // Roads 3 and 4 add nothing, which leaves three of the five. Stopping here on a mismatch also
    // protects the indexed access in the loop.
    ASSERT_EQ(map->getChildrenCount(), 3);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].label);
        auto* gate = dynamic_cast<eng::Sprite*>(map->getChildren()[i]);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->getFileName(), "new/city_out/gate1.png");
        EXPECT_EQ(gate->getPosition(), want[i].point);
        EXPECT_EQ(gate->getLocalZOrder(), 1);
        // The label is a child of its gate, so its offset is relative to the gate and does not
        // change with the gate's place on the map.
        auto* label = dynamic_cast<eng::Label*>(gate->getChildren().at(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), want[i].label);
        EXPECT_EQ(label->getPosition(), want[i].labelAt);
        EXPECT_FLOAT_EQ(label->getSystemFontSize(), 22);
    }
    // A city at the end of no road gets none; each call adds a new set.
    g_currentSelectedCity.setId(5);
    // A fresh node keeps the three gates of the first city out of the counts below.
    eng::RefPtr<eng::Node> other(eng::Node::create());
    gates.showAllGate(other.get(), cityGrid());
    EXPECT_EQ(other->getChildrenCount(), 0);  // road 4 leaves it towards the left: no gate
    g_currentSelectedCity.setId(2);
    gates.showAllGate(other.get(), cityGrid());
    gates.showAllGate(other.get(), cityGrid());
    EXPECT_EQ(other->getChildrenCount(), 2);  // road 1 gives gate 0, road 4 none; drawn twice
}

}  // namespace
