#pragma once
// The skill description pop-up for one skill id. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class HeroInfoSkill : public BaseLayer {
public:
    static HeroInfoSkill* create(int skillId) { return g_createScreen<HeroInfoSkill>(skillId); }
    using BaseLayer::init;
    bool init(int skill) {
        if (!BaseLayer::init()) return false;
        skillId = skill;
        g_addStandInFrame(this);
        return true;
    }
    int skillId = 0;
    std::string getTypeName() const override { return "HeroInfoSkill"; }
};
