#pragma once
// A city's details, opened from the inner city's details button. For now only its factory, what it was opened with and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class CityInfoLayer : public BaseLayer {
public:
    static CityInfoLayer* create(int cityId) { return g_createScreen<CityInfoLayer>(cityId); }
    virtual bool init(int value) {
        if (!BaseLayer::init()) return false;
        cityId = value;
        g_addStandInFrame(this);
        return true;
    }
    int cityId = 0;
    std::string getTypeName() const override { return "CityInfoLayer"; }
};
