#pragma once
// The fight-world console (war type 60) over the replay scene. For now only its factory: it shows its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class FightWorldLayer : public BaseLayer {
public:
    static constexpr int kWarType = 60;
    ENG_CREATE_FUNC(FightWorldLayer)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "FightWorldLayer"; }
};
