#pragma once
// The troops page, tab 2 of the hero information window. For now only its factory and the hero it
// was opened with.
#include "platform/engine/Scene.h"
#include "ui/StandInScreen.h"

class HeroInfo2 : public eng::Layer {
public:
    static HeroInfo2* create(int heroId) { return g_createScreen<HeroInfo2>(heroId); }
    using eng::Layer::init;
    virtual bool init(int id) {
        heroId = id;
        return eng::Layer::init();
    }
    int heroId = 0;
    std::string getTypeName() const override { return "HeroInfo2"; }
};
