/*
 * Builds the map as one scroll view whose container holds a single group: tiles first, then roads,
 * then city pictures tagged with their city ids. A touch becomes a grid point, and that number
 * also serves as the city id, so it finds both the city's record and its picture. Real touches and
 * entry modes both finish in tapEnded, which reads touchedPoint_ and dragged_, so these must be
 * set before it runs. onEnter starts a one-shot timer that first refreshes the guide and then
 * carries out the entry mode. g_mapLastOffset outlives the map and decides where the next one
 * opens.
 */
#include "worldmap/WorldMap2.h"

#include <cmath>
#include <new>

#include "battle/CityBattle.h"
#include "battle/CityOutLayer.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/LoginLayer2.h"
#include "manor/ManorLayer2.h"
#include "march/HeroToBattleTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Texture.h"
#include "ui/PopupFunctions.h"
#include "worldmap/MainScene.h"
#include "worldmap/MapGeometry.h"
#include "worldmap/SmallMapLayer.h"
#include "worldmap/TopMenu.h"

eng::Vec2 g_mapLastOffset;

namespace {

using eng::Vec2;

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }
eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// A tile's picture from the texture cache, loaded only when the cache lacks it.
eng::Sprite* tileSprite(const std::string& file) {
    auto* cache = eng::TextureCache::getInstance();
    eng::Texture2D* texture = cache->getTextureForKey(file);
    if (!texture) texture = cache->addImage(file);
    return texture ? eng::Sprite::createWithTexture(texture) : eng::Sprite::create(file);
}

}  // namespace

// ---- scene ----

eng::Scene* WorldMap2::createScene(int mode) { return g_makeMainScene(WorldMap2::create(mode), kWorldMapTag); }

WorldMap2* WorldMap2::create(int mode) {
    // The nothrow form gives null instead of throwing, hence the test before init. A map whose
    // init fails is deleted here; a good one is autoreleased, so the caller must add it to a
    // parent or retain it.
    auto* map = new (std::nothrow) WorldMap2();
    if (map && map->init(mode)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

WorldMap2::~WorldMap2() {
    unschedule(schedule_selector(WorldMap2::initTimerOnce));
    unschedule(schedule_selector(WorldMap2::initTimerOnce1));
    // Balances the retain in init. The pointer is still null when init failed before the scroll
    // view was made.
    if (scrollView_) scrollView_->release();
}

bool WorldMap2::init(int mode) {
    if (!eng::Layer::init()) return false;
    mode_ = mode;
    const eng::Size win = winSize();

    auto* container = eng::Layer::create();
    container->setPosition(Vec2::ZERO);
    mapGroup_ = eng::Sprite::create();
    mapGroup_->setName("mapGroup");
    mapGroup_->setAnchorPoint(Vec2::ZERO);
    mapGroup_->setPosition(Vec2::ZERO);
    for (int i = 0; i < kMapTiles; ++i) {
        eng::Sprite* tile = tileSprite(g_mapTilePicture(i));
        tile->setPosition(g_mapTileCentre(i));
        mapGroup_->addChild(tile);
    }

    roadsLayer_ = eng::Sprite::create();
    roadsLayer_->setName("roads");
    roadsLayer_->setAnchorPoint(Vec2::ZERO);
    for (const RoadPtr& road : DataCacheManager::getInstance()->roadList) {
        CityPtr c1 = road ? road->getCity1() : nullptr;
        CityPtr c2 = road ? road->getCity2() : nullptr;
        // A null road and a road with a missing end are both skipped, because picture and position
        // are computed from the two cities' coordinates. A null road is logged as 0.
        if (!c1 || !c2) {
            eng::log("world map: road %d joins a city the catalogue lacks", road ? road->id : 0);
            continue;
        }
        auto* picture = eng::Sprite::create(g_roadPicture(c1->x, c1->y, c2->x, c2->y));
        picture->setPosition(g_roadCentre(c1->x, c1->y, c2->x, c2->y));
        roadsLayer_->addChild(picture);
    }

    citiesLayer_ = eng::Sprite::create();
    citiesLayer_->setName("cities");
    citiesLayer_->setAnchorPoint(Vec2::ZERO);
    // citiesLayer_ must exist by now: createCitySprite does nothing without a layer, and
    // getCitySprite searches this one.
    createCitys();
    // Each tag doubles as the z-order, so roads (12) are drawn below cities (13).
    mapGroup_->addChild(roadsLayer_, kRoadsTag, kRoadsTag);
    mapGroup_->addChild(citiesLayer_, kCitiesTag, kCitiesTag);
    container->addChild(mapGroup_);
    container->setContentSize(eng::Size(kMapSize, kMapSize));

    scrollView_ = eng::ext::ScrollView::create(win, container);
    scrollView_->setName("mapScroll");
    scrollView_->setPosition(Vec2::ZERO);
    scrollView_->setAnchorPoint(Vec2::ZERO);
    scrollView_->setContentSize(eng::Size(kMapSize, kMapSize));
    scrollView_->setClippingToBounds(false);
    scrollView_->setSwallowTouches(false);
    scrollView_->setDirection(eng::ext::ScrollView::Direction::BOTH);
    scrollView_->setDelegate(this);
    addChild(scrollView_, kScrollViewTag, kScrollViewTag);
    // A second reference beside the parent's keeps scrollView_ valid until the destructor,
    // whatever happens to the child list.
    scrollView_->retain();

    setSwallowsTouches(true);
    setTouchEnabled(true);
    addTopUpInfo();
    setKeyboardEnabled(true);

    // The tolerance is 0, so just an exact (0, 0) counts as nothing stored. A stored offset wins
    // over the player's capital; with neither, the view keeps its initial position. Both branches
    // need scrollView_ to be set up.
    if (!g_mapLastOffset.equals(Vec2::ZERO, 0.f)) {
        scrollView_->setContentOffset(g_mapLastOffset, false);
    } else if (CityPtr capital =
                   DataCacheManager::getInstance()->getCaptailCityByCountryId(UserInfo::getInstance()->country_id)) {
        setContentOffsetByCity(capital.get());
    }
    return true;
}

void WorldMap2::createCitys() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    for (const auto& entry : cache->cityMap) {
        const CityPtr& city = entry.second;
        if (!city) continue;
        createCitySprite(*city, citiesLayer_, cache->getManorByCityId(city->id) != nullptr);
        // The fire is attached to the city's picture, so the picture has to be created first.
        if (city->war_flag != 0) addFire(getCitySprite(city->id));
    }
}

void WorldMap2::createCitySprite(const City& city, eng::Node* layer, bool manor) {
    if (!layer) return;
    // The own-manor form differs by a suffix: type 3 gives new/map/city/3.png, or
    // new/map/city/3_1.png with a manor.
    const std::string file =
        "new/map/city/" + std::to_string(city.type) + (manor ? "_1" : "") + ".png";
    auto* picture = eng::Sprite::create(file);
    picture->setName("city" + std::to_string(city.id));
    const eng::Size size = picture->getContentSize();
    const CityLabelPlace place = g_cityLabelPlace(city.id, size.width, size.height);
    picture->setPosition(Vec2(kMapGrid * city.x + place.shiftX, static_cast<float>(kMapGrid * city.y)));
    // The city id as tag is what lets getCitySprite find the picture from a touched grid point.
    layer->addChild(picture, 0, city.id);

    auto* label = eng::Label::createWithTTF(city.name + UserInfo::getInstance()->citysuf, "new/fonts/hanti.ttf", 28);
    label->setPosition(place.label);
    picture->addChild(label, 10, kLabelTag);

    if (city.owner_country > 0) {
        auto* flag = eng::Sprite::create("new/map/city/flag" + std::to_string(city.owner_country) + ".png");
        flag->setName("flag");
        // Measured inside the picture, from its lower left corner: a picture 100 high has its flag
        // at (10, 90).
        flag->setPosition(Vec2(10, size.height - 10));
        flag->setScale(0.9f);
        picture->addChild(flag, 10, kFlagTag);
    }
}

void WorldMap2::addTopUpInfo() {
    const eng::Size win = winSize();
    auto* icon = eng::ui::Button::create("new/menu/map_icon.png", "new/menu/map_icon2.png", "");
    icon->setName("mapIcon");
    icon->setPressedActionEnabled(true);
    icon->setAnchorPoint(Vec2(1, 1));
    // The anchor is the icon's top right corner, so it sits flush with the right edge. In a window
    // 1136 high with an offset of 0, its top is at 818.
    icon->setPosition(Vec2(win.width, win.height - (gTopRightMenuOffset + 318)));
    icon->addTouchEventListener(this, toucheventselector(WorldMap2::callMapIcon));
    addChild(icon, kMapIconTag, kMapIconTag);
}

eng::Sprite* WorldMap2::getCitySprite(int cityId) const {
    return citiesLayer_ ? citiesLayer_->getChildByTag<eng::Sprite>(cityId) : nullptr;
}

eng::Node* WorldMap2::getRing() const { return citiesLayer_ ? citiesLayer_->getChildByTag(kRingTag) : nullptr; }

bool WorldMap2::isBurning(int cityId) const {
    eng::Sprite* picture = getCitySprite(cityId);
    return picture && picture->getChildByTag(kFireTag);
}

void WorldMap2::setContentOffsetByCity(const City* city) {
    if (!city) return;
    g_mapLastOffset = g_mapCentringOffset(city->x, city->y, winSize());
    scrollView_->setContentOffset(g_mapLastOffset, false);
}

// ---- entering ----

void WorldMap2::onEnter() {
    eng::Layer::onEnter();
    if (gIsMusicOn) eng::SimpleAudioEngine::getInstance()->playBackgroundMusic("new/music/world.mp3", true);
    scheduleOnce(schedule_selector(WorldMap2::initTimerOnce), 0.1f);
}

void WorldMap2::initTimerOnce(float) {
    freshClipGuide();
    DataCacheManager* cache = DataCacheManager::getInstance();
    CityPtr target;
    switch (mode_) {
    case 404: target = cache->getCityByPoint(20020); break;
    case 405:
        for (const auto& entry : cache->cityMap) {
            // Takes the first match in the map's own order. Just the value 1 counts here, while
            // createCitys lights a fire for any value but 0.
            if (entry.second && entry.second->war_flag == 1) {
                target = entry.second;
                break;
            }
        }
        if (!target) g_addPopBox(g_getText("guid_world_war"), true);
        break;
    // callMapIcon ignores its sender but drops every event type except the ended one, so that type
    // is passed.
    case 501: callMapIcon(nullptr, eng::ui::TOUCH_EVENT_ENDED); return;
    default: return;
    }
    if (!target) return;
    g_currentSelectedCity.set(target);
    setContentOffsetByCity(target.get());
    // Imitates a finished tap on the city: with dragged_ still true, tapEnded would select the
    // city but open no ring.
    touchedPoint_ = target->id;
    dragged_ = false;
    tapEnded();
}

// ---- touches ----

bool WorldMap2::onTouchBegan(eng::Touch* touch, eng::Event*) {
    dragged_ = false;
    // Converting into the group's own space takes the scroll offset out, so the grid point is
    // right wherever the map stands.
    touchedPoint_ = g_mapGridPoint(mapGroup_->convertToNodeSpace(touch->getLocation()));
    if (eng::Sprite* picture = getCitySprite(touchedPoint_)) picture->setScale(kPressedScale);
    return true;
}

void WorldMap2::onTouchMoved(eng::Touch* touch, eng::Event*) {
    const Vec2 step = touch->getDelta();
    // Compares the step since the previous move event, not the distance from the start. A step of
    // exactly 5 still counts as a tap, 6 makes a drag, and the flag then holds until the next
    // touch begins.
    if (std::abs(step.x) > kDragStep || std::abs(step.y) > kDragStep) dragged_ = true;
}

void WorldMap2::onTouchEnded(eng::Touch*, eng::Event*) { tapEnded(); }

void WorldMap2::tapEnded() {
    // Done before anything else, so a drag or a tap on empty land closes the open ring too.
    citiesLayer_->removeChildByTag(kRingTag);
    if (CityPtr city = DataCacheManager::getInstance()->getCityByPoint(touchedPoint_)) {
        // Undoes the enlargement from onTouchBegan, also after a drag, which is why it stands
        // before the dragged_ test.
        if (eng::Sprite* picture = getCitySprite(city->id)) picture->setScale(1.f);
        // Set before the branches below, so the marching dialog's callback and the ring both run
        // with this city already selected.
        g_currentSelectedCity.set(city);
        if (!dragged_) {
            if (gIsToBattleSelecting) {
                eng::Scene* scene = runningScene();
                if (auto* march = scene ? scene->getChildByTag<HeroToBattleTab>(kHeroToBattleTag) : nullptr)
                    march->worldSelCityCallBack();
                gSelectedCityId = city->id;
            } else {
                openRing(city);
            }
        }
    }
    g_mapLastOffset = scrollView_->getContentOffset();
}

void WorldMap2::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    if (key == eng::EventKeyboard::KeyCode::KEY_BACK) PluginChannel::getInstance()->Exit();
}

void WorldMap2::callMapIcon(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // While a march target is being picked, the player gets a reminder to choose a city and the
    // minimap stays shut.
    if (gIsToBattleSelecting) {
        g_addPopBox(g_getText("mandate_select_city_pls"), true);
        return;
    }
    SmallMapLayer* mini = SmallMapLayer::create();
    eng::Scene* scene = runningScene();
    if (!mini || !scene) return;
    const eng::Size win = winSize();
    mini->setScale(0.1f);
    mini->setPosition(Vec2(win.width / 2, win.height / 2));
    mini->runAction(eng::ScaleTo::create(0.5f, 1.f));
    if (auto* menu = scene->getChildByTag<TopMenu>(kTopMenuTag)) menu->setTopVisible(false);
    scene->addChild(mini, kMiniMapZ);
}
