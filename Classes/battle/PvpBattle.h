#pragma once
// The replay scene: plays back a fight the server has already fought, handed over whole in a
// challenge reply (arena, yellow campaign, north fight, fight world, treasure, duels), then shows the
// result pop-up and the mode's console again. Opened without a reply it shows only the console
// (on the frame after it entered), from which the player challenges; the console hands its reply to
// loadNstartPlay. A north fight asks "northfight.status" and opens the lobby or the team room.
#include <deque>
#include <functional>
#include <string>

#include "battle/BattleBaseLayer.h"
#include "platform/base/Variant.h"

class PvpBattle : public BattleBaseLayer {
public:
    static constexpr int kConsoleTag = 100;
    static constexpr int kConsoleZOrder = 20000;
    static constexpr int kTopLayerTag = 120;
    static constexpr int kNorthFightCity = 20020;
    static const eng::Vec2 kUnitOffset;

    // The scene: this layer (untagged, z-order 0) and the top overlay (z-order and tag 120).
    static eng::Scene* createScene(int warType, eng::VariantMap* reply);
    static PvpBattle* create(int warType, eng::VariantMap* reply);
    // The grid of every replay: 15 x 15 cells over a 1808 x 1200 map.
    static TagBattleField replayGrid();
    using BattleBaseLayer::init;
    virtual bool init(int warType, eng::VariantMap* reply);

    void onEnter() override;
    void menuCloseCallback(eng::Ref* sender) override;
    void loadUnits() override {}
    void walkDoneCallBack() override;

    // Loads a challenge reply ("cmd" and "params") and plays it from its first track.
    void loadNstartPlay(eng::VariantMap* reply);
    void showConsole();
    // The duel's result pop-up going: back to the world map.
    void closeSelf(eng::Node* node);
    bool northFightStatusCallBack(eng::VariantMap* reply);

    int warType = 0;
    bool isWin = false;
    std::string gifts;
    std::string gotMes;
    std::deque<std::string> tracks;
    bool showNorthConsole = true;
    eng::VariantMap* reply = nullptr;  // this layer's own copy of the reply it was made with

    std::string getTypeName() const override { return "PvpBattle"; }

private:
    // Steps 1 and 2 of every ending: playback stopped, units gone.
    void clearBattle();
    void showResult();
    void quitOtherTeamClosed(eng::Node* node);

    eng::VariantMap replyCopy_;
    bool consoleOpened_ = false;
    std::function<void()> pendingResult_;  // a result reached before the scene was shown
};
