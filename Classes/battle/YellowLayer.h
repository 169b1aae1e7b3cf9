#pragma once
// The yellow-campaign console (war type 10) over the replay scene. For now only its factory: it shows its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class YellowLayer : public BaseLayer {
public:
    static constexpr int kWarType = 10;
    ENG_CREATE_FUNC(YellowLayer)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "YellowLayer"; }
};
