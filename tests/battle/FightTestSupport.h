#pragma once
// The screens that start fights as a player meets them: the shipped layouts and string table, a
// soldier catalogue of the nine types, hero templates of the three kinds, the player's heroes, the
// chosen game server's serial, and (on demand) the loopback game server.
#include "tests/dialogs/DialogTestSupport.h"

#include <string>
#include <vector>

#include "battle/Formation.h"
#include "battle/PvpBattle.h"
#include "core/DataCacheManager.h"
#include "login/CodeMaps.h"
#include "platform/engine/UserDefault.h"
#include "ui/InputNumber.h"

namespace fight_test {

using namespace dialogs_test;

// Hero template skills of the three kinds.
constexpr int kInfantrySkill = 701, kHorseSkill = 702, kEngineerSkill = 703;

class FightTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_fillCodeMaps();
        g_serverSerial = 7;
        auto* c = DataCacheManager::getInstance();
        for (int id = 1; id <= 9; ++id) {
            auto s = std::make_shared<Soilder>();
            s->id = id;
            s->name = "兵种" + std::to_string(id);
            s->attack = 10 * id;
            c->soilderMap[id] = s;
        }
        const std::pair<int, int> templates[] = {{kInfantrySkill, 10}, {kHorseSkill, 20}, {kEngineerSkill, 30}};
        for (const auto& t : templates) {
            auto sw = std::make_shared<Swordman>();
            sw->id = t.first;
            sw->skill = t.first;
            sw->trend = t.second;
            c->swordmanMap[sw->id] = sw;
        }
        for (int type = 10; type <= 100; type += 10)
            for (int serial : {7, 8}) store()->setStringForKey(FormationString::settingsKey(serial, type), "");
        store()->setIntegerForKey("zztx_currgate", 0);
    }
    void TearDown() override {
        g_serverSerial = 0;
        DialogTest::TearDown();
    }
    static eng::UserDefault* store() { return eng::UserDefault::getInstance(); }
    static HeroPtr addHero(int id, int skill = kInfantrySkill) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->name = "hero" + std::to_string(id);
        h->skill = skill;
        h->leadership = 50;
        h->kungfu = 40;
        h->status = 10;
        DataCacheManager::getInstance()->heroList.push_back(h);
        return h;
    }
    // The replay scene of that war type running, with its console shown (the frame after it entered).
    PvpBattle* runReplay(int warType) {
        driver.runScene(PvpBattle::createScene(warType, nullptr));
        driver.frame();
        for (eng::Node* n : scene()->getChildren())
            if (auto* b = dynamic_cast<PvpBattle*>(n)) return b;
        return nullptr;
    }
    template <class T>
    static T* childOf(eng::Node* parent) {
        T* found = nullptr;
        if (parent)
            for (eng::Node* n : parent->getChildren())
                if (auto* t = dynamic_cast<T*>(n)) found = t;
        return found;
    }
    // The number picker opened over owner, once its opening has played, with n typed into it.
    InputNumber* typedInPicker(eng::Node* owner, const std::string& n) {
        auto* picker = childOf<InputNumber>(owner);
        if (!picker) return nullptr;
        driver.advance(0.25);
        return driver.typeInto(picker->numberEdit, n) ? picker : nullptr;
    }
    // The pending reply slot's target.
    static eng::Ref* pendingTarget() { return MyListener::getInstance()->getReplyHandler().getTarget(); }
};

}  // namespace fight_test
