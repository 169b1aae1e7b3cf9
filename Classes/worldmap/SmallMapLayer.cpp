/*
 * Shows the map in small and keeps its selector frame and the world map's scroll offset in step.
 * The free functions convert between offset, frame position and city grid without touching any
 * state; the layer feeds them touches and cities. g_mapLastOffset is the shared link: init places
 * the selector from it, and a drag writes it and scrolls the running WorldMap2. A search centres
 * that map through the city instead, then closes the layer by the same path as the close button.
 */
#include "worldmap/SmallMapLayer.h"

#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/ui/ExtScrollView.h"
#include "ui/PopupFunctions.h"
#include "worldmap/MainScene.h"
#include "worldmap/MapGeometry.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

namespace {

constexpr float kSelectorMinX = 53.f;
constexpr float kSelectorMaxX = 480.f;
constexpr float kSelectorMinY = 94.f;
constexpr float kSelectorMaxY = 440.f;
constexpr float kDragMarginX = 10.f;

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// Null when no scene runs or the scene holds no WorldMap2 under its tag; callers then skip the
// scrolling.
WorldMap2* runningWorldMap() {
    eng::Scene* scene = runningScene();
    return scene ? dynamic_cast<WorldMap2*>(scene->getChildByTag(kWorldMapTag)) : nullptr;
}

// Above the maximum gives the maximum, else below the minimum gives the minimum.
float limitTo(float v, float low, float high) {
    if (v > high) return high;
    if (v < low) return low;
    return v;
}

}  // namespace

// The offset is negative or zero as the map scrolls, hence the minus sign. With a selector of 100
// x 80, offset (-1200, -900) gives 200 + 50 = 250 and 150 + 40 = 190. Offset (0, 0) gives x = 50,
// which is raised to 53.
eng::Vec2 g_miniMapSelectorPlace(const eng::Vec2& mapOffset, const eng::Size& selector) {
    const float x = -mapOffset.x / kMiniMapScale + selector.width / 2;
    const float y = -mapOffset.y / kMiniMapScale + selector.height / 2;
    return eng::Vec2(limitTo(x, kSelectorMinX, kSelectorMaxX), limitTo(y, kSelectorMinY, kSelectorMaxY));
}

// Half the selector's size is held back at each edge so the whole picture stays inside. For a
// frame 533 wide and a selector 100 wide, x runs from 60 to 473.
eng::Vec2 g_miniMapDragPlace(const eng::Vec2& point, const eng::Size& selector, const eng::Size& frame) {
    const float x = limitTo(point.x, selector.width / 2 + kDragMarginX, frame.width - selector.width / 2 - kDragMarginX);
    const float y = limitTo(point.y, selector.height / 2, frame.height - selector.height / 2 - 1);
    return eng::Vec2(x, y);
}

// Undoes g_miniMapSelectorPlace apart from its limits: centre (250, 190) with a 100 x 80 selector
// gives (-1200, -900) again. Callers must limit the centre first, as nothing is limited here.
eng::Vec2 g_miniMapOffsetFor(const eng::Vec2& selectorCentre, const eng::Size& selector) {
    return eng::Vec2((selectorCentre.x - selector.width / 2) * -kMiniMapScale,
                     (selectorCentre.y - selector.height / 2) * -kMiniMapScale);
}

eng::Vec2 g_miniMapDotPlace(const City& city) {
    // The scale is made an int so the division drops the fraction: column 7 lies at 560 / 6 = 93,
    // not 93.33.
    const int scale = static_cast<int>(kMiniMapScale);
    return eng::Vec2(static_cast<float>(city.x * kMapGrid / scale), static_cast<float>(city.y * kMapGrid / scale));
}

std::string g_miniMapDotPicture(const City& city, bool ownManor) {
    if (city.war_flag != 0) return "new/map/ccolor10.png";
    if (ownManor) return "new/map/ccolor11.png";
    return "new/map/ccolor" + std::to_string(city.owner_country) + ".png";
}

// The scale does not rise with the type number: 45 is drawn larger than 50. Unlisted types keep
// the picture's own size.
float g_miniMapDotScale(int cityType) {
    switch (cityType) {
    case 80: return 1.5f;
    case 70:
    case 60: return 1.4f;
    case 45: return 1.3f;
    case 50: return 1.2f;
    default: return 1.f;
    }
}

// Dots, selector and search widgets are children of the frame, so their positions are frame
// coordinates and the frame must exist before addDots runs. The selector's high z keeps it above
// the dots, which sit at 0.
bool SmallMapLayer::init() {
    if (!BaseLayer::init()) return false;
    closing_ = false;
    isDragging = false;

    frame = eng::Sprite::create("new/map/bg_map/smallmap.png");
    frame->setName("smallMap");
    frame->setPosition(eng::Vec2::ZERO);
    addChild(frame, kFrameZ);

    overlay = eng::Sprite::create("new/map/bg_map/smallmap1.png");
    overlay->setName("smallMapOverlay");
    overlay->setPosition(eng::Vec2::ZERO);
    addChild(overlay, kOverlayZ);

    addDots();

    selector = eng::Sprite::create("new/map/bg_map/selector.png");
    selector->setName("selector");
    selector->setPosition(g_miniMapSelectorPlace(g_mapLastOffset, selector->getContentSize()));
    frame->addChild(selector, kSelectorZ);

    searchBox = eng::ui::EditBox::create(eng::Size(120, 35), "new/public/inputbox.png");
    searchBox->setName("searchBox");
    searchBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    // Anchored at its top-left corner, the box hangs below the map picture: 35 high from y = 5, it
    // reaches down to -30.
    searchBox->setAnchorPoint(eng::Vec2(0, 1));
    searchBox->setPosition(eng::Vec2(0, 5));
    searchBox->setMaxLength(kSearchMaxLength);
    searchBox->setPlaceHolder(g_getText("city_name"));
    frame->addChild(searchBox, kSearchBoxZ);

    searchButton = eng::ui::Button::create("new/map/sousuo.png");
    searchButton->setName("btnSearch");
    searchButton->setPressedActionEnabled(true);
    // Lets the 50 x 50 size set next hold in place of the picture's own size.
    searchButton->ignoreContentAdaptWithSize(false);
    searchButton->setContentSize(eng::Size(50, 50));
    searchButton->setPosition(eng::Vec2(140, -20));
    searchButton->addTouchEventListener(this, toucheventselector(SmallMapLayer::btnSearchCallBack));
    frame->addChild(searchButton);

    moveCloseItemByFrame(frame, 30, 50);

    setTouchEnabled(true);
    setSwallowsTouches(true);
    return true;
}

// Empty cache entries are skipped. Each dot carries its city's id as tag, and a manor found for
// that id marks the city as the player's own.
void SmallMapLayer::addDots() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    for (const auto& entry : cache->cityMap) {
        const CityPtr& city = entry.second;
        if (!city) continue;
        auto* dot = eng::Sprite::create(g_miniMapDotPicture(*city, cache->getManorByCityId(city->id) != nullptr));
        dot->setPosition(g_miniMapDotPlace(*city));
        dot->setScale(g_miniMapDotScale(city->type));
        frame->addChild(dot, 0, city->id);
    }
}

void SmallMapLayer::onEnter() {
    BaseLayer::onEnter();
    if (maskPanel) maskPanel->setVisible(false);
}

// Decides once per touch whether it drags, by testing the selector's box in frame coordinates. It
// returns true even off the selector, so the touch stays with this layer, and the next touch sets
// the flag afresh.
bool SmallMapLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 p = frame->convertToNodeSpace(touch->getLocation());
    isDragging = selector->getBoundingBox().containsPoint(p);
    return true;
}

// The limited centre is used for both the selector and the offset, so the two cannot drift apart.
// The offset is stored even when no world map is found, and the view jumps there without animation
// to keep up with the finger.
void SmallMapLayer::onTouchMoved(eng::Touch* touch, eng::Event*) {
    if (!isDragging) return;
    const eng::Size selectorSize = selector->getContentSize();
    const eng::Vec2 centre = g_miniMapDragPlace(frame->convertToNodeSpace(touch->getPreviousLocation()), selectorSize,
                                                frame->getContentSize());
    selector->setPosition(centre);
    g_mapLastOffset = g_miniMapOffsetFor(centre, selectorSize);
    WorldMap2* map = runningWorldMap();
    auto* view = map ? dynamic_cast<eng::ext::ScrollView*>(map->getChildByTag(WorldMap2::kScrollViewTag)) : nullptr;
    if (view) view->setContentOffset(g_mapLastOffset, false);
}

void SmallMapLayer::onTouchEnded(eng::Touch*, eng::Event*) {}

// The name must match exactly, and the first match in the cache's order wins. An empty or unknown
// name brings a message and leaves the minimap open.
void SmallMapLayer::btnSearchCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    const std::string name = searchBox->getText();
    if (name.empty()) {
        g_addPopBox(g_getText("city_name_err"), true);
        return;
    }
    for (const auto& entry : DataCacheManager::getInstance()->cityMap) {
        const CityPtr& city = entry.second;
        if (!city || city->name != name) continue;
        if (WorldMap2* map = runningWorldMap()) map->setContentOffsetByCity(city.get());
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    g_addPopBox(g_getText("city_name_err2"), true);
}

void SmallMapLayer::btnCloseCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    // A second tap while shrinking away would start the same close again.
    if (type != eng::ui::TOUCH_EVENT_ENDED || closing_) return;
    closing_ = true;
    if (eng::Scene* scene = runningScene()) {
        if (auto* menu = scene->getChildByTag<TopMenu>(kTopMenuTag)) {
            menu->setTopVisible(true);
            menu->setBottomVisible(true);
        }
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // Moving and shrinking run side by side for the same half second; only then does the layer
    // remove itself. In a 640 x 960 window it ends at (590, 630).
    runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kCloseSeconds, eng::Vec2(win.width - 50, win.height - 330)),
                           eng::ScaleTo::create(kCloseSeconds, 0.1f)),
        eng::RemoveSelf::create()));
}
