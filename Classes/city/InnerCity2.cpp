/*
 * Builds the inner city screen and answers its nine buttons. scene() checks the selected city and
 * wraps a new layer. init() lays out the scrolling picture, the buildings and the two fixed
 * buttons, and remembers which ring was asked for. onEnter() then opens that ring and starts the
 * guide. All taps meet in btnCallBack(), which tells the buttons apart by tag and either leaves
 * the scene, adds the city's details or swaps the open ring. ring_ is the shared state: it is set
 * while a ring hangs on the picture and null otherwise.
 */
#include "city/InnerCity2.h"

#include "city/SmallCityPopLayer.h"
#include "core/DataCacheManager.h"
#include "core/PluginChannel.h"
#include "core/TextTable.h"
#include "core/WidgetHelpers.h"
#include "manor/ManorLayer2.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Platform.h"
#include "ui/PopupFunctions.h"
#include "worldmap/CityInfoLayer.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

extern bool gIsMusicOn;

namespace {

using eng::Vec2;

// Indexed by building number, so the rows of kBuildings must keep the order of kGate to kMarket. z
// orders overlapping pictures: the market (6) is drawn over the gate (0).
struct BuildingPicture {
    const char* normal;
    const char* pressed;
    int z;
};
// In building order; the palace's picture is ours to name.
const BuildingPicture kBuildings[] = {
    {"new/city_in/chengmen.png", "new/city_in/chengmen2.png", 0},
    {"new/city_in/zhaoxianguan.png", "new/city_in/zhaoxianguan2.png", 3},
    {"new/city_in/fengdi.png", "new/city_in/fengdi2.png", 4},
    {"new/city_in/wanggong.png", "new/city_in/wanggong2.png", 3},
    {"new/city_in/junjichu.png", "new/city_in/junjichu2.png", 4},
    {"new/city_in/tiejiangpu.png", "new/city_in/tiejiangpu2.png", 5},
    {"new/city_in/shichang.png", "new/city_in/shichang2.png", 6},
};
constexpr float kBuildingScale = 1.136f;

eng::Director* director() { return eng::Director::getInstance(); }

}  // namespace

eng::Scene* InnerCity2::scene(int building) {
    if (!g_currentSelectedCity) {
        eng::log("inner city: no city %d in the cache, to the world map", g_currentSelectedCity.id());
        return WorldMap2::createScene(0);
    }
    return g_makeMainScene(InnerCity2::create(building), kInnerCityTag);
}

InnerCity2* InnerCity2::create(int building) { return eng::createAutoreleased<InnerCity2>(building); }

bool InnerCity2::init(int n) {
    if (!eng::Layer::init()) return false;
    const eng::Size win = director()->getWinSize();
    scrollView = eng::ui::ScrollView::create();
    scrollView->setName("scrollView");
    scrollView->setAnchorPoint(Vec2::ZERO);
    scrollView->setContentSize(win);
    scrollView->setInnerContainerSize(eng::Size(kContentSide, kContentSide));
    scrollView->setPosition(Vec2((win.width - scrollView->getContentSize().width) / 2,
                                 (win.height - scrollView->getContentSize().height) / 2));
    scrollView->setScrollBarEnabled(false);
    scrollView->setDirection(eng::ui::ScrollView::Direction::BOTH);
    addChild(scrollView);

    cityPicture = eng::Sprite::create("new/city_in/chengneiditu.png");
    cityPicture->setName("cityPicture");
    cityPicture->setPosition(Vec2(kContentSide / 2, kContentSide / 2));
    scrollView->addChild(cityPicture);

    buildingPositions.clear();
    for (int b = kGate; b <= kMarket; ++b) buildingPositions.push_back(SmallCityPopLayer::buildingPosition(b));
    // b serves as picture index, position index and tag at once. btnCallBack() and building() both
    // rely on the tag being the building number.
    for (int b = kGate; b <= kMarket; ++b) {
        auto* button = eng::ui::Button::create(kBuildings[b].normal, kBuildings[b].pressed, "");
        button->setName("building" + std::to_string(b));
        button->setPosition(buildingPositions[static_cast<size_t>(b)]);
        button->addTouchEventListener(this, toucheventselector(InnerCity2::btnCallBack));
        button->setScale(kBuildingScale);
        cityPicture->addChild(button, kBuildings[b].z, b);
    }

    auto* toWorld = eng::ui::Button::create("new/city_in/to_world.png", "new/city_in/to_world2.png", "");
    toWorld->setName("btnToWorld");
    toWorld->setPressedActionEnabled(true);
    toWorld->setAnchorPoint(Vec2(1, 1));
    toWorld->setPosition(Vec2(win.width, win.height - (gTopRightMenuOffset + 436)));
    toWorld->addTouchEventListener(this, toucheventselector(InnerCity2::btnCallBack));
    addChild(toWorld, kToWorldTag, kToWorldTag);

    // The city may be missing from the cache here; the button then carries the "city_info" text
    // alone.
    CityPtr city = g_currentSelectedCity.get();
    auto* info = g_createCustomButton((city ? city->name : std::string()) + g_getText("city_info"), 2);
    info->setName("btnCityInfo");
    info->setTitleFontSize(18);
    info->setPosition(Vec2(win.width - 50, win.height - 120));
    info->addTouchEventListener(this, toucheventselector(InnerCity2::btnCallBack));
    addChild(info, kCityInfoTag, kCityInfoTag);

    ring_ = nullptr;
    entryBuilding_ = n;
    // Without this onKeyReleased() would get no key events.
    setKeyboardEnabled(true);
    return true;
}

void InnerCity2::onEnter() {
    eng::Layer::onEnter();
    setScale(1.0f);
    const Vec2 at = scrollView->getInnerContainerPosition();
    // Moving the container left shows the part of the picture 96 further to the right. The shift
    // is relative to the present position.
    scrollView->setInnerContainerPosition(Vec2(at.x - kEnterShift, at.y));
    if (gIsMusicOn) eng::SimpleAudioEngine::getInstance()->playBackgroundMusic("new/music/cityin.mp3", true);
    // 0 stands for no ring here, although it is also the gate's number. The test of ring_ keeps a
    // ring that is already open from getting a second one on top.
    if (entryBuilding_ != 0 && !ring_) openRing(entryBuilding_);
    // Comes last because the guide may press a building itself and so replace the ring opened
    // above.
    freshClipGuide();
}

void InnerCity2::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    if (key == eng::EventKeyboard::KeyCode::KEY_BACK) PluginChannel::getInstance()->Exit();
}

// Null when the picture does not exist yet or no button has that tag, so callers must check.
eng::ui::Button* InnerCity2::building(int n) const {
    return cityPicture ? dynamic_cast<eng::ui::Button*>(cityPicture->getChildByTag(n)) : nullptr;
}

// Does not close an open ring: callers make sure that ring_ is null first, or the old ring would
// stay on the picture with nothing pointing to it. z-order 100 puts the ring above the buildings,
// which end at 6.
void InnerCity2::openRing(int n) {
    SmallCityPopLayer* ring = SmallCityPopLayer::create(n);
    if (!ring) return;
    ring->setName("cityRing");
    cityPicture->addChild(ring, kRingTag, kRingTag);
    ring_ = ring;
}

// The picture owns the ring and ring_ is a plain pointer, so it is cleared together with the
// removal.
void InnerCity2::closeRing() {
    if (!ring_) return;
    ring_->removeFromParent();
    ring_ = nullptr;
}

// Also called by the guide with a real button and TOUCH_EVENT_ENDED, so a guided step takes the
// same path as a tap.
void InnerCity2::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    const int tag = node->getTag();
    if (tag == kToWorldTag) {
        // Hidden at once: a second tap during the scene change finds nothing.
        node->setVisible(false);
        director()->replaceScene(WorldMap2::createScene(0));
        return;
    }
    if (tag == kCityInfoTag) {
        // Added to the running scene and not to this layer, so that kScreenZOrder counts against
        // the scene's other children.
        if (eng::Scene* running = director()->getRunningScene())
            running->addChild(CityInfoLayer::create(g_currentSelectedCity.id()), kScreenZOrder);
        return;
    }
    if (tag < kGate || tag > kMarket) return;
    // A tap on the building whose ring is open changes nothing; another building closes the old
    // ring first, which keeps it to one at a time.
    if (ring_) {
        if (ring_->getBuilding() == tag) return;
        closeRing();
    }
    // The fief has three outcomes: a city at war gives only a message, a known manor leads to its
    // scene, and without a manor the ring opens as for the other buildings. The old ring is
    // already closed in all three.
    if (tag == kFief) {
        CityPtr city = g_currentSelectedCity.get();
        if (city && city->war_flag != 0) {
            g_addPopBox(g_getText("enter_manor_err"), true);
            return;
        }
        if (ManorPtr manor = DataCacheManager::getInstance()->getManorByCityId(g_currentSelectedCity.id())) {
            director()->replaceScene(ManorLayer2::scene(manor->id, false));
            return;
        }
    }
    openRing(tag);
}
