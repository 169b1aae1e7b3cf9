#include "login/CreateRole.h"

bool CreateRole::init() { return eng::Layer::init(); }

eng::Scene* CreateRole::scene(eng::VariantMap* reply) {
    eng::Scene* scene = eng::Scene::create();
    CreateRole* layer = CreateRole::create();
    if (reply) layer->countryReply = *reply;
    scene->addChild(layer, 0);
    return scene;
}
