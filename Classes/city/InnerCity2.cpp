#include "city/InnerCity2.h"

#include "platform/ui/Button.h"
#include "trade/AuctionTab.h"
#include "worldmap/MainScene.h"

bool InnerCity2::init() {
    if (!eng::Layer::init()) return false;
    addAuctionButton();
    return true;
}

// The ring menu's auction-house button until the ring menu is built.
void InnerCity2::addAuctionButton() {
    auto* button = eng::ui::Button::create("new/public/button5.png", "new/public/button6.png", "");
    button->setName("btnAuction");
    button->setTag(kAuctionButtonTag);
    button->setPosition(eng::Vec2(320, 700));
    button->addTouchEventListener([](eng::Ref*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TOUCH_EVENT_ENDED) g_openAuctionHouse();
    });
    addChild(button);
}

eng::Scene* InnerCity2::scene(int building) {
    InnerCity2* layer = InnerCity2::create();
    layer->building_ = building;
    return g_makeMainScene(layer, kInnerCityTag);
}
