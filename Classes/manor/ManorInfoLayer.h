#pragma once
// The manor information screen, opened from the manor scene's information button. For now only
// its factory, the manor it was opened for and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ManorInfoLayer : public BaseLayer {
public:
    static ManorInfoLayer* create(int manorId) { return g_createScreen<ManorInfoLayer>(manorId); }
    virtual bool init(int manor) {
        if (!BaseLayer::init()) return false;
        manorId = manor;
        g_addStandInFrame(this);
        return true;
    }
    int manorId = 0;
    std::string getTypeName() const override { return "ManorInfoLayer"; }
};
