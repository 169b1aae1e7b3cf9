#include "city/InnerCity2.h"

#include "battle/CityOutLayer.h"
#include "battle/Formation.h"
#include "battle/PvpBattle.h"
#include "core/TextTable.h"
#include "core/WidgetHelpers.h"
#include "equipment/EQCompose.h"
#include "equipment/EQIdentifyLayer.h"
#include "equipment/EQRebuildLayer.h"
#include "equipment/EQSthregthenLayer.h"
#include "equipment/ResoveTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/Button.h"
#include "trade/AuctionTab.h"
#include "worldmap/MainScene.h"

namespace {
// Where the blacksmith stands and its ring's buttons around it.
const eng::Vec2 kBlacksmithAt(320, 500);
struct RingButton {
    int tag;
    const char* titleKey;
    eng::Vec2 offset;
};
const RingButton kRing[] = {
    {InnerCity2::kIdentifyTag, "ring_identify", eng::Vec2(0, 170)},
    {InnerCity2::kRecastTag, "ring_recast", eng::Vec2(-170, 60)},
    {InnerCity2::kComposeTag, "ring_compose", eng::Vec2(170, 60)},
    {InnerCity2::kStrengthenTag, "ring_strengthen", eng::Vec2(-120, -120)},
    {InnerCity2::kResolveTag, "ring_resolve", eng::Vec2(120, -120)},
};
}  // namespace

bool InnerCity2::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Button* blacksmith = g_createCustomButton(g_getText("ring_blacksmith"), 2);
    blacksmith->setName("building5");
    blacksmith->setPosition(kBlacksmithAt);
    blacksmith->addTouchEventListener(this, toucheventselector(InnerCity2::buildingTapped));
    addChild(blacksmith, 1, kBlacksmithTag);
    addAuctionButton();
    addGateButton();
    return true;
}

// The ring menu's auction-house button until the ring menu is built.
void InnerCity2::addAuctionButton() {
    auto* button = eng::ui::Button::create("new/public/button5.png", "new/public/button6.png", "");
    button->setName("btnAuction");
    button->setTag(kAuctionButtonTag);
    button->setPosition(eng::Vec2(320, 900));  // clear of the blacksmith's ring
    button->addTouchEventListener([](eng::Ref*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TOUCH_EVENT_ENDED) g_openAuctionHouse();
    });
    addChild(button);
}

// The city ring's gate (1004), out to the map outside the city, until the ring is built.
void InnerCity2::addGateButton() {
    auto* gate = eng::ui::Button::create("new/city_in/anniu.png", "new/city_in/anniu2.png");
    gate->setName("gateButton");
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    gate->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    gate->addTouchEventListener([](eng::Ref*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TOUCH_EVENT_ENDED) eng::Director::getInstance()->replaceScene(CityOutLayer::createScene());
    });
    addChild(gate, kGateButtonTag, kGateButtonTag);
}

// The military office ring's fight-world button until the ring is built.
void InnerCity2::addFightWorldEntry() {
    eng::ui::Button* button = g_createCustomButton(g_getText("fight_world"), 2);
    button->setName("ring" + std::to_string(kFightWorldTag));
    button->setPosition(eng::Vec2(447, 803));
    button->addTouchEventListener([](eng::Ref*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TOUCH_EVENT_ENDED)
            eng::Director::getInstance()->replaceScene(PvpBattle::createScene(WAR_TYPE_FIGHT_WORLD, nullptr));
    });
    addChild(button, 10, kFightWorldTag);
}

eng::Scene* InnerCity2::scene(int building) {
    InnerCity2* layer = InnerCity2::create();
    layer->building_ = building;
    if (building == kBlacksmith) layer->openBlacksmithRing();
    if (building == kMilitaryOffice) layer->addFightWorldEntry();
    return g_makeMainScene(layer, kInnerCityTag);
}

void InnerCity2::buildingTapped(eng::Ref*, eng::ui::TouchEventType type) {
    if (type == eng::ui::TOUCH_EVENT_ENDED) openBlacksmithRing();
}

void InnerCity2::openBlacksmithRing() {
    removeChildByTag(kRingTag);
    auto* ring = eng::Node::create();
    ring->setName("blacksmithRing");
    ring->setPosition(kBlacksmithAt);
    for (const RingButton& b : kRing) {
        eng::ui::Button* button = g_createCustomButton(g_getText(b.titleKey), 2);
        button->setName("ring" + std::to_string(b.tag));
        button->setPosition(b.offset);
        button->addTouchEventListener(this, toucheventselector(InnerCity2::btnCallBack));
        ring->addChild(button, 0, b.tag);
    }
    addChild(ring, 10, kRingTag);
}

void InnerCity2::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!node || !running) return;
    const int tag = node->getTag();
    // Hidden, not removed: the sender is one of its buttons.
    if (eng::Node* ring = getChildByTag(kRingTag)) ring->setVisible(false);
    eng::Node* screen = nullptr;
    switch (tag) {
    case kIdentifyTag: screen = EQIdentifyLayer::create(); break;
    case kRecastTag: screen = EQRebuildLayer::create(); break;
    case kComposeTag: screen = EQCompose::create(); break;
    case kStrengthenTag: screen = EQSthregthenLayer::create(); break;
    case kResolveTag: screen = ResoveTab::create(); break;
    default: break;
    }
    if (screen) running->addChild(screen, kScreenZOrder);
}

void InnerCity2::freshClipGuide() {
    ++guideRefreshes;
    eng::log("inner city: guide step refreshed");
}
