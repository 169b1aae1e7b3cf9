#pragma once
// The props page, tab 4 of the hero information window. For now only its factory and the hero it
// shows; the window hands it the cached hero on a hero switch.
#include "core/Hero.h"
#include "core/DataCacheManager.h"
#include "platform/engine/Scene.h"
#include "ui/StandInScreen.h"

class HeroInfo4 : public eng::Layer {
public:
    static HeroInfo4* create(int heroId) { return g_createScreen<HeroInfo4>(heroId); }
    using eng::Layer::init;
    virtual bool init(int id) {
        hero = DataCacheManager::getInstance()->getHeroById(id);
        return eng::Layer::init();
    }
    HeroPtr hero;
    std::string getTypeName() const override { return "HeroInfo4"; }
};
