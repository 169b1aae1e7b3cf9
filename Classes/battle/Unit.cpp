/*
 * Draws one unit of soldiers on the battle grid and turns cell paths and attack targets into
 * actions for the caller to run. Position rests on `cell` alone: column, row, drawing point,
 * stacking order and facing are derived from it and the field's column count. Building a walk
 * moves `cell` along at once, before any action has played, so actions must be built in the order
 * they will play: an attack built after a walk faces from the walk's last cell. Without a field
 * the grid counts as a single row.
 */
#include "battle/Unit.h"

#include <climits>
#include <cstdlib>

#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"

// The sum is made in 64 bits so that the range test itself can't overflow. Id 214748364 with
// country 7 gives 2147483647 and just fits; country 8 doesn't.
bool Unit::tagFits(int id, int country) {
    const int64_t tag = static_cast<int64_t>(id) * 10 + country;
    return tag >= INT_MIN && tag <= INT_MAX;
}

Unit::Unit(TagBattleField* field, int id_, int soldierType_, int cell_, const std::string& heroName_,
           const std::string& ownerName_, int country_, int soldierCount_, int64_t priority_, eng::Node* parent,
           const eng::Vec2& offset_, bool asButton)
    : ownerName(ownerName_),
      heroName(heroName_),
      country(country_),
      soldierType(soldierType_),
      soldierCount(soldierCount_),
      id(id_),
      cell(cell_),
      previousCell(cell_),
      priority(priority_),
      offset(offset_),
      battleField(field) {
    // `isOwn` compares `ownerName`, which the initialiser list has already filled. For the
    // player's own units `priority` therefore ends up higher than the value passed in.
    const bool own = isOwn();
    if (own) priority += kOwnPriorityBonus;

    const std::string picture = g_formatString("new/city_in/soilder%d.png", {soldierType});
    if (asButton)
        node = eng::ui::Button::create(picture, picture);
    else
        node = eng::Sprite::create(picture);
    // With the anchor at the lower left, `getPoint` gives the picture's corner and not its middle.
    node->setAnchorPoint(eng::Vec2(0, 0));
    node->setPosition(getPoint());
    // Only an own unit drawn as a button gets the bump of 1. A result of 0 is raised to 1, so the
    // unit is never added at order 0. Without a parent the node is built but not attached.
    int z = zOrderOnGrid(own && asButton ? 1 : 0);
    if (z == 0) z = 1;
    if (parent) parent->addChild(node.get(), z, getTag());

    const eng::Size size = node->getContentSize();
    eng::Sprite* marker = eng::Sprite::create(own ? std::string("new/city_out/myself.png")
                                                  : g_formatString("new/city_out/info%d.png", {country}));
    marker->setPosition(size.width / 2, size.height - 10);
    node->addChild(marker);

    eng::Label* owner = eng::Label::createWithSystemFont(ownerName, "", 16);
    owner->setAnchorPoint(eng::Vec2(0, 0.5f));
    owner->setHorizontalAlignment(eng::TextHAlignment::LEFT);
    owner->setPosition(40, size.height - 5);
    node->addChild(owner, 1);

    // The label starts empty and is found again by `kLabelTag`. Code that changes `soldierCount`
    // has to call `refreshLabel` for the new number to show.
    eng::Label* label = eng::Label::createWithSystemFont("", "", 15);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(size.width / 2, size.height - 20);
    node->addChild(label, 1, kLabelTag);
    refreshLabel();
}

Unit::~Unit() = default;

// With 10 columns, cell 23 is column 3, row 2. Testing `cols` avoids a division by zero; without
// columns the whole cell number is the column and the row is 0.
int Unit::getX() const {
    const int cols = battleField ? battleField->cols : 0;
    return cols > 0 ? cell % cols : cell;
}

int Unit::getY() const {
    const int cols = battleField ? battleField->cols : 0;
    return cols > 0 ? cell / cols : 0;
}

eng::Vec2 Unit::getPoint() const {
    if (!battleField) return offset;
    return g_gridCellPoint(*battleField, battleField->cols, cell, offset);
}

int Unit::zOrderOnGrid(int bump) const {
    return g_gridZOrder(battleField ? battleField->cols : 0, getX(), getY(), bump);
}

bool Unit::isOwn() const { return ownerName == UserInfo::getInstance()->name; }

void Unit::refreshLabel() {
    if (!node) return;
    if (auto* label = dynamic_cast<eng::Label*>(node->getChildByTag(kLabelTag)))
        label->setString(g_formatString("%s %d", {heroName, soldierCount}));
}

eng::FiniteTimeAction* Unit::soldierAnimation(const char* format, int direction, float fallbackSeconds) {
    // Each soldier type takes four consecutive indices: type 3 with direction value 2 gives 4 * 2
    // + 2 - 1 = 9, so "walk%d" becomes "walk9". `1LL` keeps an extreme type from overflowing
    // before the clamp.
    const int index = g_clampedInt(4 * (soldierType - 1LL) + direction - 1);
    eng::Animation* animation = eng::AnimationCache::getInstance()->getAnimation(g_formatString(format, {index}));
    // Without the animation (a soldier type outside 1-9) the step keeps its length, so the
    // timings of the track hold.
    if (!animation) return eng::DelayTime::create(fallbackSeconds);
    return eng::Animate::create(animation);
}

// Neighbouring cells lie half a tile apart on both axes. For a tile of 100 by 50, up moves by (50,
// 25) and right by (50, -25). Any value other than the three named cases moves right, so callers
// must filter out `kDirNone` first. The move is relative and runs alongside the animation.
eng::FiniteTimeAction* Unit::walkStep(int direction) {
    const float w = battleField ? battleField->tileWidth / 2 : 0;
    const float h = battleField ? battleField->tileHeight / 2 : 0;
    eng::Vec2 move;
    switch (direction) {
        case kDirUp: move = eng::Vec2(w, h); break;
        case kDirDown: move = eng::Vec2(-w, -h); break;
        case kDirLeft: move = eng::Vec2(-w, h); break;
        default: move = eng::Vec2(w, -h); break;
    }
    return eng::Spawn::create(soldierAnimation("walk%d", direction, kStepSeconds),
                              eng::MoveBy::create(kStepSeconds, move));
}

eng::FiniteTimeAction* Unit::walkUp() { return walkStep(kDirUp); }
eng::FiniteTimeAction* Unit::walkDown() { return walkStep(kDirDown); }
eng::FiniteTimeAction* Unit::walkLeft() { return walkStep(kDirLeft); }
eng::FiniteTimeAction* Unit::walkRight() { return walkStep(kDirRight); }

// With 10 columns and the unit on cell 12, the path "12!13!23" gives two steps, right and then up,
// and leaves `cell` at 23. A blank path gives none and leaves `cell` alone.
std::vector<eng::FiniteTimeAction*> Unit::getWalkAnimation(const std::string& path) {
    std::vector<eng::FiniteTimeAction*> steps;
    std::string trimmed = path;
    if (Trim(trimmed, " ").empty()) return steps;
    for (const std::string& piece : g_splitString(path, '!')) {
        const int next = g_strToInt(piece);
        if (next < 0) continue;
        if (battleField && !g_gridHoldsCell(*battleField, next)) {
            eng::log("battle: unit %d step to cell %d off the grid skipped", id, next);
            continue;
        }
        // The direction must be taken before `cell` is overwritten. A repeated cell or one that
        // isn't a neighbour adds no step, yet the next direction is measured from it.
        const int direction = getDirectionByTwoPosi(cell, next);
        cell = next;
        if (direction != kDirNone) steps.push_back(walkStep(direction));
    }
    return steps;
}

eng::FiniteTimeAction* Unit::normalAttack(int targetCell) {
    return soldierAnimation("normal_attack%d", getAttackDirection(targetCell), kAttackSeconds);
}

eng::FiniteTimeAction* Unit::skillAttack(int targetCell) {
    return soldierAnimation("skill_attack%d", getAttackDirection(targetCell), kAttackSeconds);
}

eng::Animation* Unit::getSkillAnimationFromCache(const std::string& name) {
    auto* cache = eng::AnimationCache::getInstance();
    if (eng::Animation* cached = cache->getAnimation(name)) return cached;
    // Names come from the server's tracks: only plain file names reach the picture folder.
    if (!g_isSafeFileName(name)) return nullptr;
    auto* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("new/battle/skill/" + name + ".plist");
    std::vector<eng::SpriteFrame*> found;
    // Numbers without a frame are skipped. The frames found share one second, so 8 of them show
    // for 0.125 seconds each. If none is found nothing is cached, and the next call tries the file
    // again.
    for (int i = 1; i <= 10; ++i)
        if (eng::SpriteFrame* f = frames->getSpriteFrameByName(g_formatString("%s_%d.png", {name, i})))
            found.push_back(f);
    if (found.empty()) return nullptr;
    eng::Animation* animation =
        eng::Animation::createWithSpriteFrames(found, 1.0f / static_cast<float>(found.size()), 1);
    cache->addAnimation(animation, name);
    return animation;
}

eng::FiniteTimeAction* Unit::getSkillAnimate(const std::string& name) {
    if (eng::Animation* animation = getSkillAnimationFromCache(name)) return eng::Animate::create(animation);
    // A delay of zero length gives the caller a usable action in place of null when the skill has
    // no pictures.
    return eng::DelayTime::create(0);
}

// With 10 columns, cell 23 has 24 to its right, 22 to its left, 33 up and 13 down. The difference
// is taken in 64 bits so that extreme cell numbers can't overflow.
int Unit::getDirectionByTwoPosi(int from, int to) const {
    const int64_t cols = battleField ? battleField->cols : 0;
    const int64_t d = int64_t{to} - from;
    if (d == 1) return kDirRight;
    if (d == -cols) return kDirDown;
    if (d == -1) return kDirLeft;
    if (d == cols) return kDirUp;
    return kDirNone;
}

// Serves attacks aimed at the unit's own cell, where no facing follows from the positions. With 9
// rows, rows 0 to 2 face up, rows 3 to 5 face right if the column is below 3, and the rest face
// down.
int Unit::getDefaultDirection() const {
    const int rows = battleField ? battleField->rows : 0;
    if (getY() < rows / 3) return kDirUp;
    if (getY() < (2 * rows) / 3 && getX() < rows / 3) return kDirRight;
    return kDirDown;
}

int Unit::getAttackDirection(int targetCell) const {
    const int cols = battleField ? battleField->cols : 0;
    const int tx = cols > 0 ? targetCell % cols : targetCell;
    const int ty = cols > 0 ? targetCell / cols : 0;
    const int x = getX(), y = getY();
    const int64_t dx = std::llabs(int64_t{tx} - x), dy = std::llabs(int64_t{ty} - y);
    if (tx == x) {
        if (ty == y) return getDefaultDirection();
        return ty > y ? kDirUp : kDirDown;
    }
    // Off both axes the longer distance decides, and a tie goes to up or down. From (2, 2), a
    // target at (5, 3) is faced to the right, while (4, 4) is faced upwards.
    const int side = tx > x ? kDirRight : kDirLeft;
    if (ty == y) return side;
    if (ty > y) return dx > dy ? side : kDirUp;
    return dx > dy ? side : kDirDown;
}

// Changes the string in place and returns the same one, so `getWalkAnimation` passes a copy of its
// path. Text made up only of `chars` is cleared early, because `substr` would throw on `npos`.
std::string& Trim(std::string& text, const std::string& chars) {
    const size_t first = text.find_first_not_of(chars);
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    const size_t last = text.find_last_not_of(chars);
    text = text.substr(first, last - first + 1);
    return text;
}
