#pragma once
// The manor's soldier recruiting screen, opened from the recruit button of place 6's ring. For
// now only its factory, the manor it was opened for and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class RecruiSoilderLayer : public BaseLayer {
public:
    static RecruiSoilderLayer* create(int manorId) { return g_createScreen<RecruiSoilderLayer>(manorId); }
    virtual bool init(int manor) {
        if (!BaseLayer::init()) return false;
        manorId = manor;
        g_addStandInFrame(this);
        return true;
    }
    int manorId = 0;
    std::string getTypeName() const override { return "RecruiSoilderLayer"; }
};
