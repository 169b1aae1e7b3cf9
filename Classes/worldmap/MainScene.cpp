#include "worldmap/MainScene.h"

#include "ui/TopLayer.h"
#include "worldmap/TopMenu.h"

int gTopRightMenuOffset = 120;

eng::Scene* g_makeMainScene(eng::Node* layer, int tag) {
    eng::Scene* scene = eng::Scene::create();
    if (layer) scene->addChild(layer, 0, tag);
    if (TopMenu* menu = TopMenu::createMenu(1)) scene->addChild(menu, kTopMenuTag, kTopMenuTag);
    if (TopLayer* top = TopLayer::create()) scene->addChild(top, kTopLayerTag, kTopLayerTag);
    return scene;
}
