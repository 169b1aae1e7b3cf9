#pragma once
// One unit on a battle grid: a hero with the soldiers under him, drawn as the picture of its
// soldier type with a country marker, the owner's name and a "hero count" label (tag 100). The
// battle scenes make one per unit record, the map outside a city one per hero there (as a
// button). The unit builds the walk, attack and effect actions the playback runs on its picture;
// it looks the soldier animations up by name and never builds them.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/TagBattleField.h"
#include "platform/engine/Action.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Node.h"

// Direction codes of the walk and attack rules.
enum UnitDirection { kDirNone = 0, kDirUp = 1, kDirDown = 2, kDirLeft = 3, kDirRight = 4 };

class Unit {
public:
    static constexpr int64_t kOwnPriorityBonus = 31104000;  // 360 days: own units lie on top
    static constexpr int kLabelTag = 100;
    static constexpr float kStepSeconds = 0.5f;
    static constexpr float kAttackSeconds = 0.2f;

    Unit(TagBattleField* field, int id, int soldierType, int cell, const std::string& heroName,
         const std::string& ownerName, int country, int soldierCount, int64_t priority, eng::Node* parent,
         const eng::Vec2& offset, bool asButton);
    virtual ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    int getX() const;
    int getY() const;
    eng::Vec2 getPoint() const;
    // The picture's tag: id * 10 + country. Callers make a unit only when tagFits holds.
    int getTag() const { return static_cast<int>(static_cast<int64_t>(id) * 10 + country); }
    // Whether id * 10 + country is an int: a larger hero id has no tag and no unit.
    static bool tagFits(int id, int country);
    bool isOwn() const;

    eng::FiniteTimeAction* walkUp();
    eng::FiniteTimeAction* walkDown();
    eng::FiniteTimeAction* walkLeft();
    eng::FiniteTimeAction* walkRight();
    // One step per move to a neighbouring cell of the path ("c1!c2!..."); the cell follows the path.
    // A cell off the grid is skipped with a log line.
    std::vector<eng::FiniteTimeAction*> getWalkAnimation(const std::string& path);
    eng::FiniteTimeAction* normalAttack(int targetCell);
    eng::FiniteTimeAction* skillAttack(int targetCell);
    // The named effect once; a no-op when the name is unsafe or its sheet has no frames.
    eng::FiniteTimeAction* getSkillAnimate(const std::string& name);
    // Cached under its name on first build; nullptr (and nothing cached) when no frame exists.
    static eng::Animation* getSkillAnimationFromCache(const std::string& name);

    // The picture's z-order on its cell, with a bump (own units and walkers lie higher).
    int zOrderOnGrid(int bump) const;

    int getDirectionByTwoPosi(int from, int to) const;
    int getDefaultDirection() const;
    int getAttackDirection(int targetCell) const;
    // Rewrites the tag-100 label from the hero name and the soldier count.
    void refreshLabel();

    eng::RefPtr<eng::Node> node;  // held so a stack never points at a freed picture
    std::string ownerName;
    std::string heroName;
    int country = 0;
    int soldierType = 0;
    int soldierCount = 0;
    int id = 0;
    int cell = 0;
    int previousCell = 0;  // where the last walk began
    int64_t priority = 0;
    eng::Vec2 offset;
    TagBattleField* battleField = nullptr;

private:
    eng::FiniteTimeAction* walkStep(int direction);
    eng::FiniteTimeAction* soldierAnimation(const char* format, int direction, float fallbackSeconds);
};

// Removes every leading and trailing character found in chars, in place; returns text.
std::string& Trim(std::string& text, const std::string& chars);
