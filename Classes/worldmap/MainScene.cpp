/*
 * Assembles the frame that the main scenes share, and passes a guide refresh to the main layer of
 * the running scene, found by its tag.
 */
#include "worldmap/MainScene.h"

#include "city/InnerCity2.h"
#include "platform/engine/Director.h"
#include "ui/TopLayer.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

int gTopRightMenuOffset = 120;

eng::Scene* g_makeMainScene(eng::Node* layer, int tag) {
    eng::Scene* scene = eng::Scene::create();
    // A null layer is left out, as is a menu or overlay that could not be created; the scene is
    // returned either way.
    if (layer) scene->addChild(layer, 0, tag);
    if (TopMenu* menu = TopMenu::createMenu(1)) scene->addChild(menu, kTopMenuTag, kTopMenuTag);
    if (TopLayer* top = TopLayer::create()) scene->addChild(top, kTopLayerTag, kTopLayerTag);
    return scene;
}

void g_freshMainSceneGuide() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (auto* city = dynamic_cast<InnerCity2*>(scene->getChildByTag(kInnerCityTag)))
        city->freshClipGuide();
    else if (auto* map = dynamic_cast<WorldMap2*>(scene->getChildByTag(kWorldMapTag)))
        map->freshClipGuide();
}
