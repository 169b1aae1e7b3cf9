// The playing of one track and the units made from unit records.
#include "battle/BattleBaseLayer.h"

#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"

using battle_records::HelpRecord;
using battle_records::TargetRecord;
using battle_records::TrackRecord;

// Joins the fields with commas again so that both forms of a record go through the same parser.
void BattleBaseLayer::addUnit(const eng::VariantList& record, const eng::Vec2& offset) {
    std::string text;
    for (size_t i = 0; i < record.size(); ++i) {
        if (i) text += ',';
        text += record[i].asString();
    }
    if (auto parsed = battle_records::UnitRecord::parse(text)) addUnit(*parsed, offset);
}

void BattleBaseLayer::addUnit(const battle_records::UnitRecord& r, const eng::Vec2& offset) {
    if (!g_gridHoldsCell(battleField, r.cell)) {
        eng::log("battle: unit %d on cell %d off the grid skipped", r.id, r.cell);
        return;
    }
    // Callbacks split the tag with / 10 and % 10, so a two-digit country would name another unit:
    // id 12 with country 13 gives 133, which reads as unit 13 of country 3.
    if (!Unit::tagFits(r.id, r.country)) {
        eng::log("battle: unit %d of country %d has no picture tag, skipped", r.id, r.country);
        return;
    }
    Unit* unit = new Unit(&battleField, r.id, r.soldierType, r.cell, r.heroName, r.ownerName, r.country,
                          r.soldierCount, r.priority, mapNode, offset, false);
    // A first unit of 500 soldiers gives {1, 500}; a second one of 300 makes it {2, 800}.
    auto it = countryStats.find(r.country);
    if (it == countryStats.end())
        countryStats[r.country] = {1, r.soldierCount};
    else
        it->second = {it->second[0] + 1, wideSum(it->second[1], r.soldierCount)};
    insertIntoUnitArrays(unit);
}

// Searches the stacks one by one; null means the unit is not on the grid, which delayed callbacks
// take as the sign to skip it.
Unit* BattleBaseLayer::getUnitByIdNCountry(int id, int country) {
    for (auto& [cell, stack] : unitArrays)
        for (auto& unit : stack)
            if (unit->id == id && unit->country == country) return unit.get();
    return nullptr;
}

eng::FiniteTimeAction* BattleBaseLayer::callOnLayer(std::function<void(BattleBaseLayer&)> fn) {
    // The action holds the layer weakly, so it neither keeps the layer alive nor calls into one
    // that is gone.
    eng::WeakRef<eng::Ref> self(this);
    return eng::CallFunc::create([self, fn = std::move(fn)]() {
        if (auto* layer = dynamic_cast<BattleBaseLayer*>(self.get())) fn(*layer);
    });
}

// Targets play on their own pictures, in parallel with the actor, so this delay is what lines up
// the hit with the blow. After three steps a normal attack lands at 0 + 1500 + 200 + 0 ms, 1.7 s;
// a skill's extra second makes it 2.7 s.
float BattleBaseLayer::targetDelaySeconds() const {
    return static_cast<float>(helpDelayMs + walkMs + attackDelayMs + skillDelayMs) / 1000;
}

void BattleBaseLayer::endTrack() {
    // The last step of a sequence, the actor's death and the empty track's timer all lead here;
    // with no track running the call does nothing.
    if (!trackRunning_) return;
    walkDoneCallBack();
}

void BattleBaseLayer::stopPlayback() {
    trackRunning_ = false;
    unschedule("battle_empty_track");
}

void BattleBaseLayer::endTrackNextFrame() {
    currentUnit = nullptr;
    currentNode = nullptr;
    // Raised although nothing plays, otherwise endTrack would ignore the timer. Waiting a frame
    // lets startPlay return before walkDoneCallBack runs.
    trackRunning_ = true;
    scheduleOnce([this](float) { endTrack(); }, 0, "battle_empty_track");
}

bool BattleBaseLayer::startPlay(const std::string& text) {
    if (text.empty() || unitArrays.empty()) {
        endTrackNextFrame();
        return true;
    }
    const TrackRecord track = TrackRecord::parse(text);
    Unit* actor = getUnitByIdNCountry(track.actorId, track.actorCountry);
    currentUnit = actor;
    if (!actor || !actor->node) {
        eng::log("battle: no actor %d of country %d for the track", track.actorId, track.actorCountry);
        endTrackNextFrame();
        return false;
    }
    currentNode = actor->node.get();
    // An earlier track may have hidden this picture to show another unit of the stack.
    if (!currentNode->isVisible()) currentNode->setVisible(true);
    showHeroInfo(actor, text);
    isPlaying = true;
    trackRunning_ = true;
    // Noted before the walk is built, so that unitDies can still look for the walker in the stack
    // of the cell it left.
    actor->previousCell = actor->cell;

    ActionList sequence = actor->getWalkAnimation(track.path);
    // Counted before any callback is added, since walkMs allows 500 ms per walk step: 3 steps give
    // 1500, and no steps still give 500.
    const int steps = static_cast<int>(sequence.size());
    if (actorText) actorText->setString(track.text(0));
    if (progressText) progressText->setString(track.text(2) + "/" + track.text(1));
    addSelectedAnimation(currentNode, true, true);
    helpDelayMs = 0;
    walkMs = steps ? 500 * steps : 500;
    currentNode->setLocalZOrder(actor->zOrderOnGrid(1));
    const int tag = actor->getTag();
    sequence.push_back(callOnLayer([tag](BattleBaseLayer& l) {
        if (Unit* u = l.getUnitByIdNCountry(tag / 10, tag % 10)) l.hideOthersAfterMoveing(u);
    }));
    // Must be zero before playAction, which adds to several of these and reads counterPending.
    attackDelayMs = skillDelayMs = afterAttackMs = passiveMs = counterMs = 0;
    counterPending = false;
    counterLoss = 0;
    counterBigFigures = false;

    if (track.hasAction()) {
        playAction(track, sequence);
    } else {
        sequence.push_back(eng::DelayTime::create(static_cast<float>(afterAttackMs) / 1000));
        // Without an action there is no effect whose clean-up would undo the actor's enlargement,
        // so it is done here.
        sequence.push_back(callOnLayer([tag](BattleBaseLayer& l) { l.removeSelectedAni(tag); }));
        sequence.push_back(callOnLayer([](BattleBaseLayer& l) { l.endTrack(); }));
    }
    currentNode->runAction(eng::Sequence::create(sequence));
    return true;
}

void BattleBaseLayer::playAction(const TrackRecord& track, ActionList& sequence) {
    Unit* actor = currentUnit;
    const int tag = actor->getTag();
    attackDelayMs = 200;
    if (track.kind == 0) {
        normalAttackPlay(track.text(19), sequence, track.bigFigures);
    } else {
        if (track.selfLoss > 0) {
            const int loss = track.selfLoss;
            // Runs after the walk and ahead of the attack. If the loss kills the actor, the rest
            // of the sequence goes with its picture and unitDies ends the track.
            sequence.push_back(callOnLayer([tag, loss](BattleBaseLayer& l) { l.heroSelfKillHandle(tag, loss); }));
        }
        if (track.kind == 2) {
            addAttackEffect(actor, sequence, 1, track.skillId, actor->cell);
            for (const HelpRecord& help : track.helps)
                if (Unit* helped = getUnitByIdNCountry(help.id, help.country)) addBeHelpedEffect(helped, sequence, help.gain);
            // Added before normalAttackPlay, which reads the delay when it builds the target's
            // sequence.
            helpDelayMs += 1000;
            normalAttackPlay(track.text(19), sequence, track.bigFigures);
        } else {
            // Both must be raised before the target loop and the closing wait use them.
            skillDelayMs += 1000;
            afterAttackMs += 1000;
            // Without a target the actor casts towards its own cell.
            const int towards = track.targets.empty() ? actor->cell : track.targets.front().cell;
            addAttackEffect(actor, sequence, 2, track.skillId, towards);
            if (track.gain > 0) {
                // The actor's gain counts at once, while the track is being built, not through a
                // clean-up call.
                actor->soldierCount = wideSum(actor->soldierCount, track.gain);
                actor->refreshLabel();
                soilderDiedForStatic(actor->country, -track.gain, false);
            }
            for (const TargetRecord& record : track.targets) {
                Unit* target = getUnitByIdNCountry(record.id, record.country);
                if (!target || !target->node) continue;
                ActionList own{eng::DelayTime::create(targetDelaySeconds())};
                addBeBeatedEffect(target, own, 2, track.bigFigures, record.loss, track.skillId);
                if (record.passive) applyPassive(target, record, own);
                target->node->runAction(eng::Sequence::create(own));
            }
        }
    }
    // The actor waits while the targets' hits and passive banners play on their own pictures: 500
    // + 1000 ms for a normal attack answered by a passive skill.
    sequence.push_back(eng::DelayTime::create(static_cast<float>(afterAttackMs + passiveMs) / 1000));
    // Already known at this point, because applyPassive sets it while the targets' sequences are
    // being built.
    if (counterPending) {
        addBeBeatedEffect(actor, sequence, 3, counterBigFigures, counterLoss, 0);
        counterMs = 500;
        sequence.push_back(eng::DelayTime::create(0.5f));
    }
    sequence.push_back(eng::DelayTime::create(0.3f));
    sequence.push_back(callOnLayer([](BattleBaseLayer& l) { l.endTrack(); }));
}

void BattleBaseLayer::normalAttackPlay(const std::string& targetText, ActionList& sequence, bool bigFigures) {
    afterAttackMs += 500;
    Unit* actor = currentUnit;
    if (!actor) return;
    // Takes the text up to the first '$'; without one, find gives npos and the whole text is
    // parsed.
    const auto record = TargetRecord::parse(targetText.substr(0, targetText.find('$')));
    Unit* target = record ? getUnitByIdNCountry(record->id, record->country) : nullptr;
    // The actor strikes towards the recorded cell even if the target has left the grid, and
    // towards its own cell without a record.
    addAttackEffect(actor, sequence, 3, 0, record ? record->cell : actor->cell);
    if (!target || !target->node) return;
    ActionList own{eng::DelayTime::create(targetDelaySeconds())};
    addBeBeatedEffect(target, own, 1, bigFigures, record->loss, 0);
    if (record->passive) applyPassive(target, *record, own);
    target->node->runAction(eng::Sequence::create(own));
}

void BattleBaseLayer::applyPassive(Unit* target, const TargetRecord& record, ActionList& sequence) {
    if (record.strikesBack) counterPending = true;
    counterLoss = record.counterLoss;
    addPassiveSkillEffect(target, sequence, record.passiveSkill);
    counterBigFigures = record.counterBigFigures;
    // Set rather than added: the passive banners of several targets play side by side, so one
    // second covers them.
    passiveMs = 1000;
}
