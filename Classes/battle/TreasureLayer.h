#pragma once
// The treasure console (war type 70) over the replay scene. For now only its factory: it shows its close button.
#include <string>

#include "battle/ConsoleFrame.h"
#include "ui/BaseLayer.h"

class TreasureLayer : public BaseLayer {
public:
    static constexpr int kWarType = 70;
    ENG_CREATE_FUNC(TreasureLayer)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addConsoleFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "TreasureLayer"; }
};
