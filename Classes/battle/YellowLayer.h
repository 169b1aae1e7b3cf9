#pragma once
// The yellow-campaign console (war type 10) over the replay scene. For now only its factory: it shows its close button.
#include <string>

#include "battle/ConsoleFrame.h"
#include "ui/BaseLayer.h"

class YellowLayer : public BaseLayer {
public:
    static constexpr int kWarType = 10;
    ENG_CREATE_FUNC(YellowLayer)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addConsoleFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "YellowLayer"; }
};
