// The building blocks of a track: attacks with banners, hits with their figures, helps, passive
// banners, and the clean-up calls where soldier counts change and units die.
#include "battle/BattleBaseLayer.h"

#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Label.h"

namespace {
// 1/n s per frame for n frames: one second in all. nullptr when no frame exists.
eng::Animation* bannerOf(const std::vector<std::string>& names) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    std::vector<eng::SpriteFrame*> frames;
    for (const std::string& n : names)
        if (eng::SpriteFrame* f = cache->getSpriteFrameByName(n)) frames.push_back(f);
    if (frames.empty()) return nullptr;
    // A frame that is not in the cache shortens the list but not the banner, so the 1000 ms
    // playAction and applyPassive allow for a banner still match.
    return eng::Animation::createWithSpriteFrames(frames, 1.0f / static_cast<float>(frames.size()), 1);
}

// Repeating the tail holds it on screen: behind 9 frames the 3 copies make 12 frames of 1/12 s, so
// it stands for a quarter of a second; behind 7 frames it is 3 of 10, or 0.3 s.
std::vector<std::string> withSkillTail(std::vector<std::string> names, int skillId) {
    const std::string tail = g_formatString("skilla%d.png", {skillId});
    if (eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(tail))
        for (int i = 0; i < 3; ++i) names.push_back(tail);
    return names;
}

// The passive banner of a skill: its own sheet's frames 1-9, then its tail frame three times.
eng::Animation* passiveBanner(int skillId) {
    // The sheet has to be loaded before the names are looked up, because frames not found in the
    // cache are silently left out.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(g_formatString("new/battle/skill/%d.plist", {skillId}));
    std::vector<std::string> names;
    for (int i = 1; i <= 9; ++i) names.push_back(g_formatString("%d_%d.png", {skillId, i}));
    return bannerOf(withSkillTail(names, skillId));
}

// The attack banner: the loading scene's "skillattack" frames, then the skill's tail frame.
eng::Animation* attackBanner(int skillId) {
    std::vector<std::string> names;
    for (int i = 1; i <= 7; ++i) names.push_back(g_formatString("skillattack%d.png", {i}));
    return bannerOf(withSkillTail(names, skillId));
}

// A banner action on a new sprite on the picture; a banner without frames still lasts its second.
eng::FiniteTimeAction* bannerOn(eng::Node* picture, eng::Animation* banner, int tag) {
    // The holder joins the picture while the track is still being put together and waits there,
    // empty, until its turn in the sequence.
    eng::Sprite* holder = eng::Sprite::create();
    holder->setPosition(eng::Vec2(50, 80));
    holder->setGlobalZOrder(9999);
    picture->addChild(holder, 1000, tag);
    eng::FiniteTimeAction* play = banner ? static_cast<eng::FiniteTimeAction*>(eng::Animate::create(banner))
                                         : eng::DelayTime::create(1.0f);
    // The sequence runs on the unit's picture, so the animation must be aimed at the holder
    // explicitly.
    return eng::TargetedAction::create(holder, play);
}
}  // namespace

void BattleBaseLayer::addAttackEffect(Unit* actor, ActionList& sequence, int kind, int skillId, int targetCell) {
    if (!actor || !actor->node) return;
    const int tag = actor->getTag();
    eng::FiniteTimeAction* cleanUp = callOnLayer([tag](BattleBaseLayer& l) { l.removeEffect(tag, kBannerTag, 0); });
    if (kind == 1) {
        eng::FiniteTimeAction* banner = bannerOn(actor->node.get(), passiveBanner(skillId), kBannerTag);
        // Goes in front of the walk steps already in the sequence, so the banner plays before the
        // actor moves. Everything behind it shifts by a second, which playAction adds to
        // helpDelayMs for the targets.
        sequence.insert(sequence.begin(), {banner, cleanUp});
    } else if (kind == 2) {
        sequence.push_back(actor->skillAttack(targetCell));
        sequence.push_back(bannerOn(actor->node.get(), attackBanner(skillId), kBannerTag));
        sequence.push_back(cleanUp);
    } else {
        sequence.push_back(actor->normalAttack(targetCell));
        // There is no banner to remove here; the call is needed because removeEffect also puts the
        // actor's enlarged picture back to normal size.
        sequence.push_back(cleanUp);
    }
}

void BattleBaseLayer::addBeBeatedEffect(Unit* unit, ActionList& sequence, int kind, bool bigFigures, int loss,
                                        int skillId) {
    if (!unit || !unit->node) return;
    // The country's totals change now, while the track is being built; the unit's own count
    // changes later in removeEffect, after the hit has played. Both count a loss equal to the
    // soldiers left as death: of 300 soldiers, a loss of 299 leaves 1 and a loss of 300 kills.
    soilderDiedForStatic(unit->country, loss, loss >= unit->soldierCount);
    eng::Node* picture = unit->node.get();
    // Units of one stack share a cell, so the others are hidden to make the target visible. The
    // acting unit stays as it is, even when it stands in the same stack.
    if (unit != currentUnit)
        if (UnitStack* stack = stackAt(unit->cell)) {
            for (auto& other : *stack)
                if (other.get() != currentUnit && other->node) other->node->setVisible(false);
            picture->setVisible(true);
        }
    // A counter-strike's figure is attached to the actor before its attack has played, and the
    // clean-up of that attack removes kFigureTag. Under the ordinary tag the figure would be gone
    // before its turn, so counter-strikes use tags of their own.
    const bool counter = kind == 3;
    const std::string animation = kind == 2 ? std::to_string(skillId) : std::string("bebeated");
    const int effectTag = counter ? kCounterHitTag : kHitTag;
    const int figureTag = counter ? kCounterFigureTag : kFigureTag;

    eng::Sprite* effect = eng::Sprite::create();
    effect->setPosition(eng::Vec2(39, 70));
    picture->addChild(effect, 0, effectTag);
    eng::Label* figure = eng::Label::createWithBMFont(bigFigures ? "new/fonts/word/xueb.fnt" : "new/fonts/word/xue.fnt",
                                                      std::to_string(loss));
    figure->setGlobalZOrder(10000);
    figure->setPosition(eng::Vec2(55, 100));
    // Practically invisible until the hit starts; the zero-length ScaleTo then brings it to 0.9 at
    // once and it rises 100 units in half a second.
    figure->setScale(0.01f);
    picture->addChild(figure, 0, figureTag);

    eng::FiniteTimeAction* hit = eng::Spawn::create(
        eng::TargetedAction::create(effect, unit->getSkillAnimate(animation)),
        eng::TargetedAction::create(figure, eng::Sequence::create(eng::ScaleTo::create(0, 0.9f),
                                                                  eng::MoveBy::create(0.5f, eng::Vec2(0, 100)))));
    if (!counter) addSelectedAnimation(picture, false, false);
    const int tag = unit->getTag();
    sequence.push_back(hit);
    sequence.push_back(callOnLayer([tag, effectTag, loss](BattleBaseLayer& l) { l.removeEffect(tag, effectTag, loss); }));
}

void BattleBaseLayer::addBeHelpedEffect(Unit* unit, ActionList& sequence, int gained) {
    if (!unit || !unit->node) return;
    const int country = currentUnit ? currentUnit->country : unit->country;
    // From here on a gain is a negative loss: 50 gained becomes -50, and removeEffect turns 100
    // soldiers into 100 - (-50) = 150. Widening before the negation keeps the smallest int from
    // overflowing.
    const int loss = g_clampedInt(-static_cast<long long>(gained));
    soilderDiedForStatic(country, loss, false);
    addSelectedAnimation(unit->node.get(), false, true);
    const int tag = unit->getTag();
    // This goes into the actor's sequence, so the helped unit's ring and old count stay until the
    // actor gets there.
    sequence.push_back(callOnLayer([tag, loss](BattleBaseLayer& l) { l.removeEffect(tag, kRingTag, loss); }));
}

void BattleBaseLayer::addPassiveSkillEffect(Unit* unit, ActionList& sequence, int skillId) {
    if (!unit || !unit->node) return;
    sequence.push_back(bannerOn(unit->node.get(), passiveBanner(skillId), kPassiveTag));
    const int tag = unit->getTag();
    sequence.push_back(callOnLayer([tag](BattleBaseLayer& l) { l.removeEffect(tag, kPassiveTag, 0); }));
}

// The common end of effects: it removes the effect and any ordinary hit figure, undoes the
// selection marks and then applies the amount. Positive takes soldiers, negative adds them, 0
// leaves the count alone.
void BattleBaseLayer::removeEffect(int unitTag, int effectTag, int amount) {
    if (!mapNode) return;
    // A dead unit's picture has left the map, so a late call for it ends here.
    eng::Node* picture = mapNode->getChildByTag(unitTag);
    if (!picture) return;
    if (eng::Node* effect = picture->getChildByTag(effectTag)) {
        effect->setVisible(false);
        effect->removeAllChildren();
        effect->removeFromParent();
    }
    picture->removeChildByTag(effectTag == kCounterHitTag ? kCounterFigureTag : kFigureTag);
    // Splits the tag again: 1234 is unit 123 of country 4.
    Unit* unit = getUnitByIdNCountry(unitTag / 10, unitTag % 10);
    if (!unit) return;
    if (picture->getScale() > 1) {
        picture->setScale(1);
        picture->setGlobalZOrder(0);
    }
    picture->removeChildByTag(kRingTag);
    if (amount > 0) {
        if (amount < unit->soldierCount) {
            unit->soldierCount -= amount;
            unit->refreshLabel();
        } else {
            unitDies(unit);
        }
    } else if (amount < 0) {
        unit->soldierCount = g_clampedInt(static_cast<long long>(unit->soldierCount) - amount);
        unit->refreshLabel();
    }
}

void BattleBaseLayer::heroSelfKillHandle(int unitTag, int loss) {
    if (!mapNode || !mapNode->getChildByTag(unitTag)) return;
    Unit* unit = getUnitByIdNCountry(unitTag / 10, unitTag % 10);
    if (!unit || loss <= 0) return;
    if (loss < unit->soldierCount) {
        unit->soldierCount -= loss;
        unit->refreshLabel();
        return;
    }
    unitDies(unit);
}

void BattleBaseLayer::unitDies(Unit* unit) {
    // Taken before the unit leaves its stack; nothing after the erase touches the unit.
    const bool acting = unit == currentUnit;
    if (unit->node) unit->node->removeFromParent();  // its actions stop with it
    // A walker that has not changed stacks yet still sits in the stack of the cell it left.
    bool inPrevious = false;
    if (unit->previousCell != unit->cell)
        if (UnitStack* stack = stackAt(unit->previousCell))
            for (auto& u : *stack)
                if (u.get() == unit) inPrevious = true;
    eraseFromUnitArrays(unit, inPrevious);
    if (!acting) return;
    // Cleared before the track ends, so that walkDoneCallBack does not meet the dead unit through
    // them. The end must be called from here because the actor's sequence, with its own endTrack
    // step, went with the picture.
    currentNode = nullptr;
    currentUnit = nullptr;
    endTrack();
}
