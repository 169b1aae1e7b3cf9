#pragma once
// The marching dialog towards a city (hero id 0: every idle hero; mandated: the army group's
// mandated heroes). The world map adds it to the running scene at z-order and tag 110 and hands
// it the target city the player taps while gIsToBattleSelecting is set. For now only its factory,
// what it was opened with, the target hand-over and its close button.
#include <string>

#include "ui/BaseLayer.h"

constexpr int kHeroToBattleTag = 110;

// Set while the dialog waits for the player to tap a target city on the world map.
extern bool gIsToBattleSelecting;
// The dialog's target city id; the world map writes it when a target is tapped.
extern int gSelectedCityId;

class HeroToBattleTab : public BaseLayer {
public:
    static HeroToBattleTab* create(int heroId, int cityId, bool mandated);
    bool init(int heroId, int cityId, bool mandated);
    using BaseLayer::init;
    // The world map has a new target in g_currentSelectedCity: show it, end the picking and bring
    // the main menu's head bar back.
    void worldSelCityCallBack();

    int heroId = 0;
    int cityId = 0;
    bool mandated = false;
    std::string targetName;
    std::string getTypeName() const override { return "HeroToBattleTab"; }
};
