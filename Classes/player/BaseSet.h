#pragma once
// The settings screen. For now only its return to the login screen, which role creation offers too.
#include <string>

#include "ui/BaseLayer.h"

class BaseSet : public BaseLayer {
public:
    ENG_CREATE_FUNC(BaseSet)
    bool init() override { return BaseLayer::init(); }

    // Clears the cached game data, disconnects (silently), logs the channel SDK out for the channels
    // that need it, and opens a new login scene. Uses no screen; the node is ignored.
    static void gotoLoginLayerCallBack(eng::Node* node);

    std::string getTypeName() const override { return "BaseSet"; }
};
