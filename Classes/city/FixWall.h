#pragma once
// The city's repair screen (1 wall, 2 road, 3 order), opened from the gate's ring. For now only its factory, what it was opened with and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class FixWall : public BaseLayer {
public:
    static FixWall* create(int repairType) { return g_createScreen<FixWall>(repairType); }
    virtual bool init(int value) {
        if (!BaseLayer::init()) return false;
        repairType = value;
        g_addStandInFrame(this);
        return true;
    }
    int repairType = 0;
    std::string getTypeName() const override { return "FixWall"; }
};
