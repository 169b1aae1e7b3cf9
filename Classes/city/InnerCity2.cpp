#include "city/InnerCity2.h"

#include "battle/CityOutLayer.h"
#include "platform/engine/Director.h"
#include "platform/ui/Button.h"
#include "worldmap/MainScene.h"

bool InnerCity2::init() {
    if (!eng::Layer::init()) return false;
    // The gate of the city ring: out to the map outside the city.
    auto* gate = eng::ui::Button::create("new/city_in/anniu.png", "new/city_in/anniu2.png");
    gate->setName("gateButton");
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    gate->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    gate->addTouchEventListener([](eng::Ref*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TOUCH_EVENT_ENDED) eng::Director::getInstance()->replaceScene(CityOutLayer::createScene());
    });
    addChild(gate, kGateButtonTag, kGateButtonTag);
    return true;
}

eng::Scene* InnerCity2::scene(int building) {
    InnerCity2* layer = InnerCity2::create();
    layer->building_ = building;
    return g_makeMainScene(layer, kInnerCityTag);
}
