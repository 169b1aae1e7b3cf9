#pragma once
// The live battle layer (tag 105): a battle the server is fighting now, a city war (type 10) over the
// city it was opened for or the world-boss fight (type 20). The server first sends the units, then
// pushes one track per step; the tracks wait in a queue and start only from the 0.5 s player, one at
// a time. Once the end has been announced the queue plays out and the end message shows.
#include <deque>
#include <string>

#include "battle/BattleBaseLayer.h"
#include "battle/CityBaseLayer.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"

class CityBattle : public BattleBaseLayer, public CityBaseLayer {
public:
    static constexpr int kCityWar = 10;
    static constexpr int kWorldBoss = 20;
    static constexpr int kWorldBossCity = 20020;
    static constexpr int kMilitaryOffice = 4;
    static constexpr float kPlayerInterval = 0.5f;
    static const eng::Vec2 kUnitOffset;

    // The scene: this layer at z-order 0 with tag 105 and the top overlay at z-order and tag 120.
    static eng::Scene* createScene(int type);
    static CityBattle* create(int type);
    ~CityBattle() override;
    using BattleBaseLayer::init;
    virtual bool init(int type);

    void onEnter() override;
    void loadUnits() override {}
    void walkDoneCallBack() override;
    // The return button: the world map, or for the world boss the inner city of its city.
    void menuCloseCallback(eng::Ref* sender) override;

    // The unit list of "city.sw_list_battle" or "bossfight.enter_battle": the battle starts again
    // from it. False (and nothing changes) for another reply.
    bool heroListServerCallback(eng::VariantMap* reply);
    void addActionToQueue(const std::string& track);
    // "bossfight.status": the lobby or the team room over the battle. False in every case.
    bool bossFightStatusCallBack(eng::VariantMap* reply);
    // The end message going.
    void closeSelf(eng::Node* node);
    void playActionPerSec(float dt);

    // The city the battle was opened for.
    int getCityId() const { return cityId_; }

    int battleType = 0;
    std::deque<std::string> trackQueue;
    bool isLoaded = false;
    bool isReady = false;
    bool isEnded = false;
    int winnerCountry = 0;
    std::string endText;

    std::string getTypeName() const override { return "CityBattle"; }

private:
    void fillGrid(int type);
    void showCityPanel();
    void showEndMessage();
    void sendFirstRequest();
    void sendBossStatus();
    void toWorldBossCity(eng::Node* node);

    int cityId_ = 0;
    bool firstRequestSent_ = false;
};
