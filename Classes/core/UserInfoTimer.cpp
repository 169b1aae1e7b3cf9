// The profile's one-second timer and the two sync replies it asks for.
#include <algorithm>
#include <climits>
#include <string>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/UserInfo.h"
#include "platform/engine/Director.h"
#include "ui/TopLayer.h"
#include "ui/WaitingLayer.h"
#include "worldmap/MainScene.h"

using eng::Variant;
using eng::VariantMap;

// The clock advances first, so the time label and the waiting-layer check below both work with the
// new second. It advances even when no scene runs.
void UserInfo::globalSchedule(float) {
    g_tickServerClock();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene) {
        if (auto* top = dynamic_cast<TopLayer*>(scene->getChildByTag(kTopLayerTag))) top->showSystemTime();
    }
    ++tickCount;
    MyListener* net = MyListener::getInstance();
    // The counter was raised just above, so the first sync goes out on tick 60, not at once. Tick
    // 300 is a multiple of both periods and sends this message as well as those below.
    if (tickCount % 60 == 0) {
        VariantMap empty;
        net->sendExtensionMessage("game_user.res_sync", &empty, false);
    }
    if (scene) {
        if (auto* waiting = dynamic_cast<WaitingLayer*>(scene->getChildByTag(kWaitingLayerTag))) {
            if (static_cast<long long>(g_serverTime_sec) - waiting->createdAt > WaitingLayer::kSweepSeconds)
                waiting->removeFromParent();
        }
    }
    if (tickCount % 300 == 0) {
        std::string ids;
        for (const auto& hero : DataCacheManager::getInstance()->heroList) {
            // Only heroes at 999 or less are asked about. Heroes 7, 9 and 12 with 500, 1000 and
            // 999 give "7,12"; if none qualifies, no message is sent.
            if (!hero || hero->physical > 999) continue;
            if (!ids.empty()) ids += ",";
            ids += std::to_string(hero->id);
        }
        if (!ids.empty()) {
            VariantMap p;
            p["ids"] = ids;
            net->sendExtensionMessage("user_swordman.physical_sync", &p, false);
        }
        if (!taskAwardKnown) net->sendExtensionMessage("task.if_has_task_award", nullptr, false);
    }
}

namespace {
// The change that brings a total to the server's value, kept in the int range: two far-apart
// totals (a hostile reply) must not overflow the subtraction.
int changeTo(int target, int current) {
    // A target of 120 against a current 150 gives -30, which resGetOrConsume then adds.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(target) - current, INT_MIN, INT_MAX));
}
} // namespace

void UserInfo::refreshResource(VariantMap* params) {
    if (!params) return;
    // Taken before the food test, so a reply without resources still sets the clock.
    if (const Variant* t = eng::vfind(*params, "time")) g_serverTime_sec = t->asInt();
    // Food marks a reply that carries resources. Wood, iron or copper missing from it default to
    // the held total, which makes a change of 0.
    if (!eng::vfind(*params, "food")) return;
    resGetOrConsume(RES_FOOD, changeTo(eng::vInt(*params, "food", food), food));
    resGetOrConsume(RES_WOOD, changeTo(eng::vInt(*params, "wood", wood), wood));
    resGetOrConsume(RES_IRON, changeTo(eng::vInt(*params, "iron", iron), iron));
    resGetOrConsume(RES_COPPER, changeTo(eng::vInt(*params, "copper", copper), copper));
    if (eng::vfind(*params, "silver")) resGetOrConsume(RES_SILVER, changeTo(eng::vInt(*params, "silver"), silver));
    if (eng::vfind(*params, "gold")) resGetOrConsume(RES_GOLD, changeTo(eng::vInt(*params, "gold"), gold));
    // Set directly, since soul is not among the resources resGetOrConsume handles.
    if (const Variant* s = eng::vfind(*params, "soul")) soul = s->asInt();
}

void UserInfo::refreshHeroPhysical(VariantMap* params) {
    if (!params) return;
    for (const auto& item : eng::vList(*params, "physicalArray")) {
        const VariantMap& entry = item.asMap();
        const Variant* id = eng::vfind(entry, "id");
        const Variant* physical = eng::vfind(entry, "physical");
        // Both keys are needed; an entry lacking either leaves its hero as it was.
        if (!id || !physical) continue;
        if (auto hero = DataCacheManager::getInstance()->getHeroById(id->asInt())) hero->physical = physical->asInt();
    }
}
