#pragma once
// The treasure console (war type 70) over the replay scene. For now only its factory: it shows its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class TreasureLayer : public BaseLayer {
public:
    static constexpr int kWarType = 70;
    ENG_CREATE_FUNC(TreasureLayer)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "TreasureLayer"; }
};
