#include "login/LoadingScene.h"

bool isLoaded_global_bool = false;

bool LoadingScene::init() { return eng::Layer::init(); }

eng::Scene* LoadingScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(LoadingScene::create(), 0, kLoadingLayerTag);
    return scene;
}
