#pragma once
// Pages 2 to 4 of the hero tab window: the player's heroes held captive (2), the captives the
// player holds (3) and the capture log (4). For now only its factory and the kind it was opened with.
#include <string>

#include "platform/engine/Scene.h"
#include "ui/StandInScreen.h"

class CaptureList : public eng::Layer {
public:
    static CaptureList* create(int kind) { return g_createScreen<CaptureList>(kind); }
    using eng::Layer::init;
    virtual bool init(int k) {
        kind = k;
        return eng::Layer::init();
    }
    int kind = 0;
    std::string getTypeName() const override { return "CaptureList"; }
};
