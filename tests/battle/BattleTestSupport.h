#pragma once
// A fresh engine and player for the battle screens: stand-in pictures of known sizes and sprite
// sheets in a scratch folder, the player named "me", and a battle layer that plays a queue of
// tracks and notes when each one ends on the virtual clock.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "battle/BattleBaseLayer.h"
#include "battle/PvpBattle.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "platform/testing/TestDriver.h"
#include "platform/ui/Picture.h"
#include "tests/support/common/GameState.h"
#include "tests/support/common/TestFiles.h"

namespace battle_test {

// Plays the tracks it is given one after another, as the replay does, and notes each end.
class QueueBattle : public BattleBaseLayer {
public:
    ENG_CREATE_FUNC(QueueBattle)
    bool init() override {
        if (!BattleBaseLayer::init()) return false;
        battleField = PvpBattle::replayGrid();
        setUpScene({{"new/battle/pvp/map_1.png", {452, 300}}}, "new/battle/fight_info2.png");
        return true;
    }
    void loadUnits() override {}
    void walkDoneCallBack() override {
        BattleBaseLayer::walkDoneCallBack();
        ends.push_back(static_cast<int>((eng::Scheduler::getInstance()->getElapsedTime() - started) * 1000 + 0.5));
        if (!queue.empty()) queue.pop_front();
        if (!queue.empty()) startPlay(queue.front());
    }
    void play(std::vector<std::string> tracks) {
        queue.assign(tracks.begin(), tracks.end());
        started = eng::Scheduler::getInstance()->getElapsedTime();
        if (!queue.empty()) startPlay(queue.front());
    }
    // A unit record "id,hero,country,x,owner,cell,type,count,priority".
    void unit(int id, int country, int cell, int count, const std::string& owner = "them", int priority = 100,
              int type = 1) {
        eng::VariantList fields;
        for (const std::string& f : g_splitString(std::to_string(id) + ",H" + std::to_string(id) + "," +
                                                      std::to_string(country) + ",x," + owner + "," +
                                                      std::to_string(cell) + "," + std::to_string(type) + "," +
                                                      std::to_string(count) + "," + std::to_string(priority),
                                                  ','))
            fields.emplace_back(f);
        addUnit(fields, eng::Vec2(-59, -95));
    }
    std::deque<std::string> queue;
    std::vector<int> ends;  // ms after play()
    double started = 0;
    std::string getTypeName() const override { return "QueueBattle"; }
};

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::resetPlayerState();
        UserInfo::getInstance()->name = "me";
        res_ = driver.writablePath() + "res/";
        eng::FileUtils::getInstance()->setSearchPaths({res_, testsupport::repoResources() + "/"});
        eng::ui::purgePictureCache();
        for (const auto& p : std::initializer_list<std::pair<const char*, std::pair<int, int>>>{
                 {"new/city_in/soilder1.png", {80, 100}},
                 {"new/city_in/soilder2.png", {80, 100}},
                 {"new/battle/hero_info.png", {500, 210}},
                 {"new/battle/fight_info2.png", {280, 290}},
                 {"new/pic/skill/701.png", {106, 106}},
                 {"new/pic/skill/777.png", {212, 150}},
                 {"new/public/close.png", {72, 72}},
                 {"new/public/frame_big.png", {520, 560}},
             })
            picture(p.first, p.second.first, p.second.second);
        eng::AnimationCache::getInstance()->removeAll();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        gIsSoldierAniLoaded = false;
        globalString.clear();
        globalString["challenge_succ"] = eng::Variant("won");
        globalString["challenge_fail"] = eng::Variant("lost");
        globalString["follow_scene"] = eng::Variant("follow");
        globalString["quit_other_fight_team"] = eng::Variant("leave the other team");
    }
    void TearDown() override {
        eng::AnimationCache::getInstance()->removeAll();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        gIsSoldierAniLoaded = false;
        globalString.clear();
        eng::FileUtils::getInstance()->setSearchPaths({});
        eng::ui::purgePictureCache();
        testsupport::resetPlayerState();
    }

    void picture(const std::string& rel, int w, int h) {
        testsupport::writeFileUnder(res_, rel, testsupport::pngHeader(w, h));
        eng::FileUtils::getInstance()->purgeCache();
        eng::ui::purgePictureCache();
    }
    // A sprite sheet holding frames of these names (10 x 10 each).
    void sheet(const std::string& plist, const std::vector<std::string>& frames) {
        std::string body = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>)";
        for (const std::string& f : frames)
            body += "<key>" + f + "</key><dict><key>frame</key><string>{{0,0},{10,10}}</string><key>offset</key>"
                    "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{10,10}</string></dict>";
        body += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
        testsupport::writeFileUnder(res_, plist, body);
        eng::FileUtils::getInstance()->purgeCache();
    }
    // Only the shipped files: for what the player sees with the real pictures and layouts.
    static void shippedOnly() {
        eng::FileUtils::getInstance()->setSearchPaths({testsupport::repoResources() + "/"});
        eng::FileUtils::getInstance()->purgeCache();
        eng::ui::purgePictureCache();
    }
    // Taps the hero panel's skill icon; the skill pop-up it opens on the battle, or nullptr.
    template <typename Popup>
    Popup* openSkillPopup(BattleBaseLayer* battle) {
        auto* icon = battle->heroInfoButton->getChildByTag(BattleBaseLayer::kSkillIconTag);
        if (!icon || !driver.tap(icon)) return nullptr;
        Popup* popup = nullptr;
        for (eng::Node* n : battle->getChildren())
            if (auto* p = dynamic_cast<Popup*>(n)) popup = p;
        return popup;
    }
    // Only the scratch folder: the shipped sheets stay out of the way.
    void scratchOnly() {
        eng::FileUtils::getInstance()->setSearchPaths({res_});
        eng::FileUtils::getInstance()->purgeCache();
    }
    // A frame straight into the frame cache.
    static void frame(const std::string& name) {
        eng::SpriteFrameCache::getInstance()->addSpriteFrame(eng::SpriteFrame::create("f.png", eng::Rect(0, 0, 10, 10)), name);
    }
    // A battle on the running scene.
    QueueBattle* runBattle() {
        eng::Scene* scene = eng::Scene::create();
        QueueBattle* battle = QueueBattle::create();
        scene->addChild(battle);
        driver.runScene(scene);
        return battle;
    }

    eng::TestDriver driver;

private:
    std::string res_;
};

}  // namespace battle_test
