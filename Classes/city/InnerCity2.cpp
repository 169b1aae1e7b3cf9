#include "city/InnerCity2.h"

#include "worldmap/MainScene.h"

bool InnerCity2::init() { return eng::Layer::init(); }

eng::Scene* InnerCity2::scene(int building) {
    InnerCity2* layer = InnerCity2::create();
    layer->building_ = building;
    return g_makeMainScene(layer, kInnerCityTag);
}
