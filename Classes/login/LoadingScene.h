#pragma once
// The loading scene's layer (tag 100). This is the least the dispatcher needs: the scene factory
// and the once-per-process loaded flag; the real loading work replaces it.
#include <string>

#include "platform/engine/Scene.h"

// Set once per process when the loading scene has run; from then on "game_user.info" opens the
// world map directly.
extern bool isLoaded_global_bool;

constexpr int kLoadingLayerTag = 100;

class LoadingScene : public eng::Layer {
public:
    ENG_CREATE_FUNC(LoadingScene)
    bool init() override;
    static eng::Scene* createScene();
    std::string getTypeName() const override { return "LoadingScene"; }
};
