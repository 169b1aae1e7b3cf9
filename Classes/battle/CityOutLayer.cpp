/*
 * Runs the screen outside a city: it builds the scrolling map, fills the grid with units from
 * server records, and turns taps into menus, dialogs and requests. Setup goes from init through
 * onEnter to initTimerOnce, which asks for the unit list. Records pass through addUnit into the
 * unit stacks, which own the units; selectedUnit merely points into them and must be cleared
 * before its unit is erased. The touch layer and the unit buttons handle the same tap in turn,
 * sharing touchPoint, isDragging, isMoving and selectedUnit. A requested move changes the map when
 * the "city.action" push arrives, not when it is sent.
 */
#include "battle/CityOutLayer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "battle/ExchangeSoilder.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Helpers.h"
#include "hero/HeroInfoSkill.h"
#include "hero/HeroInfoTab.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/LoadingScene.h"
#include "login/LoginLayer2.h"
#include "march/ArmyHouseTab.h"
#include "march/FightSupply.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Platform.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "player/UserTab.h"
#include "ui/BaseLayer.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

namespace {

// Cells are numbered row by row from 0 to 624: column 3 of row 2 is 2 * 25 + 3 = 53.
constexpr int kGridSize = 25;
constexpr int kCells = kGridSize * kGridSize;
constexpr int kRecordFields = 9;
const eng::Vec2 kUnitOffset(-56, -90);

// A whole decimal number filling the text, or false.
bool parseInt(const std::string& text, long long& out) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but leaves it alone on success, so an old error must be
    // cleared first or a good number would be refused.
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    // The end pointer rejects trailing text: "12" passes, while "12x" stops at the x and fails.
    return errno == 0 && end && *end == '\0';
}

bool parseInt(const std::string& text, int& out) {
    long long v = 0;
    // The range test comes before the cast, so a number too large for an int is refused instead of
    // wrapping; out then keeps its old value.
    if (!parseInt(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

}  // namespace

// Works in map node coordinates. With outsideGrid, the point (1500, 900) gives 12.5 and about
// 12.56 tiles: the difference rounds to 0 and yields column 12, the sum less 0.5 truncates to 24
// and yields row 12. Callers must check the range themselves.
eng::Vec2 g_cityOutCellAt(const TagBattleField& field, const eng::Vec2& p) {
    const float a = p.x / field.tileWidth - (p.y - field.offsetY) / field.tileHeight;
    const int column = static_cast<int>(std::round(a)) + 12;
    const int row = static_cast<int>(p.x / field.tileWidth + (p.y - field.offsetY) / field.tileHeight - 0.5f) - 12;
    return {static_cast<float>(column), static_cast<float>(row)};
}

CityOutLayer::~CityOutLayer() {
    // The selection points into the stacks that the next call empties.
    selectedUnit = nullptr;
    clearUnitArrays();
    unschedule(schedule_selector(CityOutLayer::initTimerOnce));
    eng::VariantMap p;
    p["city_id"] = cityId;
    // No target or callback is passed, since this layer is gone by the time a reply could come.
    MyListener::getInstance()->sendExtensionMessage("city.quit_city", &p, nullptr, nullptr, false);
}

TagBattleField CityOutLayer::outsideGrid() {
    // g_cityOutCellAt divides by the tile size and subtracts offsetY, so a change here moves the
    // cell found under each tap. The 25 tiles of 120 span the map width of 3000.
    TagBattleField f;
    f.cols = kGridSize;
    f.rows = kGridSize;
    f.offsetY = 46;
    f.auxOffset = 46;
    f.mapWidth = 3000;
    f.mapHeight = 1800;
    f.auxValue = 39;
    f.tileHeight = 68;
    f.tileWidth = 120;
    return f;
}

bool CityOutLayer::init() {
    if (!eng::Layer::init()) return false;
    // Kept as a copy, because the selected city may be a different one when the destructor reports
    // which city was left.
    cityId = g_currentSelectedCity.id();

    // Must be filled before units arrive: addUnit hands each of them a pointer to this member.
    battleField = outsideGrid();

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    mapNode = eng::Sprite::create();
    mapNode->setName("cityOutMap");
    mapNode->setAnchorPoint(eng::Vec2(0, 0));
    for (int i = 0; i < 6; ++i) {
        eng::Sprite* tile = eng::Sprite::create(g_formatString("new/city_out/map/chengwai_%d.png", {i + 1}));
        if (!tile) continue;  // logged by the engine; the map still works without its picture
        // The six pictures are placed by their centres in two rows of three, 1000 apart across and
        // 900 up: i = 4 lands at (1500, 1350).
        tile->setPosition((i % 3) * 1000 + 500, (i / 3) * 900 + 450);
        mapNode->addChild(tile);
    }

    auto* container = eng::Layer::create();
    container->setContentSize(eng::Size(3000, 1800));
    scrollView = eng::ext::ScrollView::create(win, container);
    scrollView->setName("cityOutScroll");
    scrollView->setDirection(eng::ext::ScrollView::Direction::BOTH);
    scrollView->setContentSize(eng::Size(3000, 1800));
    // Touches must pass on through the scroll view, the touch layer and the unit buttons alike, so
    // that one gesture can either scroll the map or count as a tap.
    scrollView->setSwallowTouches(false);
    container->addChild(mapNode);

    // Above the map node, so it sees each touch before the unit buttons; it takes none.
    auto* touchLayer = eng::Layer::create();
    touchLayer->setName("cityOutTouch");
    touchLayer->setContentSize(container->getContentSize());
    container->addChild(touchLayer);
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    touchLayer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, touchLayer);
    addChild(scrollView);

    setKeyboardEnabled(true);

    struct Corner {
        int tag;
        const char* normal;
        const char* pressed;
        int drop;
        const char* name;
    };
    // Hangs both buttons from the top right corner, each by its own drop below the shared menu
    // offset. The tag doubles as the z order, which puts the menu (107) above these buttons (100
    // and 101).
    for (const Corner& c : {Corner{kToCityTag, "new/city_in/to_city.png", "new/city_in/to_city2.png", 318, "toCity"},
                            Corner{kToWorldTag, "new/city_in/to_world.png", "new/city_in/to_world2.png", 436,
                                   "toWorld"}}) {
        auto* button = eng::ui::Button::create(c.normal, c.pressed);
        if (!button) continue;
        button->setName(c.name);
        button->setPressedActionEnabled(true);
        button->setAnchorPoint(eng::Vec2(1, 1));
        button->setPosition(eng::Vec2(win.width, win.height - (gTopRightMenuOffset + c.drop)));
        button->addTouchEventListener(this, toucheventselector(CityOutLayer::btnCallBack));
        addChild(button, c.tag, c.tag);
    }
    return true;
}

eng::Scene* CityOutLayer::createScene() { return g_makeMainScene(CityOutLayer::create(), kCityOutTag); }

void CityOutLayer::onEnter() {
    eng::Layer::onEnter();
    if (gIsMusicOn) eng::SimpleAudioEngine::getInstance()->playBackgroundMusic("new/music/cityout.mp3", true);
    // A delay of 0 defers the work to the next scheduler tick, so the request and the gates wait
    // until the layer has entered the scene.
    scheduleOnce(schedule_selector(CityOutLayer::initTimerOnce), 0);
    if (GuideStep::isAt("BDBG"))
        GuideStep::show(this, kGuideTag, 112, this, toucheventselector(CityOutLayer::clipCallBack), eng::Vec2(200, 400),
                        "guide_to_bdbg1");
}

void CityOutLayer::initTimerOnce(float) {
    eng::VariantMap p;
    p["city_id"] = cityId;
    MyListener::getInstance()->sendExtensionMessage(
        "city.sw_list_out", &p, this, reply_selector(CityOutLayer::heroListServerCallback), true);
    showAllGate(mapNode, battleField);
    selectedMarker = getSelectedAnimation();
    // The marker stays null when it could not be created, which is why the other methods test it
    // before each use.
    if (!selectedMarker) return;
    mapNode->addChild(selectedMarker);
    selectedMarker->setVisible(false);
}

eng::Sprite* CityOutLayer::getSelectedAnimation() {
    eng::Sprite* marker = eng::Sprite::create();
    if (!marker) return nullptr;
    marker->setName("selected");
    marker->setAnchorPoint(eng::Vec2(0, 0));
    marker->setPosition(160, 80);
    if (eng::Animation* anim = eng::AnimationCache::getInstance()->getAnimation("selected"))
        marker->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
    else
        eng::log("city outside: no \"selected\" animation, the marker stands still");
    return marker;
}

// Returns false for a reply to another command and true once the reply was its own, even if it
// merely carried an error message to show. Unit lines are stored under "list0", "list1" and so on;
// in each, '!' separates records and ',' separates fields.
bool CityOutLayer::heroListServerCallback(eng::VariantMap* reply) {
    if (!reply || eng::vString(*reply, "cmd") != "city.sw_list_out") return false;
    const eng::VariantMap& params = eng::vMap(*reply, "params");
    const std::string message = eng::vString(params, "message");
    if (!message.empty()) {
        g_addPopBox(message, true);
        return true;
    }
    // Each line is a key of its own, so the reply cannot hold more lines than keys.
    int lines = eng::vInt(params, "lines");
    if (lines > static_cast<int>(params.size())) {
        eng::log("city.sw_list_out: %d lines in a reply of %zu keys", lines, params.size());
        lines = static_cast<int>(params.size());
    }
    for (int i = 0; i < lines; ++i) {
        const std::string text = eng::vString(params, g_formatString("list%d", {i}));
        if (text.empty()) continue;
        for (const std::string& record : g_splitString(text, '!')) {
            // A separator at the end of a line leaves an empty piece, which is no broken record
            // and needs no log entry.
            if (record.empty()) continue;
            addUnit(g_splitString(record, ','));
        }
    }
    return true;
}

// Validates the whole record before anything is created, so a refused one leaves the map
// untouched. It does not look for a unit with the same id; the "change" action therefore removes
// the old unit before it calls this.
bool CityOutLayer::addUnit(const std::vector<std::string>& f) {
    int id = 0, country = 0, cell = 0, type = 0, count = 0;
    long long priority = 0;
    // The size test must stay first, as the parsing behind it reads up to index 8 and relies on
    // the short circuit.
    if (f.size() < kRecordFields || !parseInt(f[0], id) || !parseInt(f[2], country) || !parseInt(f[5], cell) ||
        !parseInt(f[6], type) || !parseInt(f[7], count) || !parseInt(f[8], priority)) {
        eng::log("city outside: unusable unit record skipped");
        return false;
    }
    // The cell comes from the server and selects a stack and a map position, so it has to lie
    // within 0 to 624.
    if (cell < 0 || cell >= kCells) {
        eng::log("%s", g_formatString("city outside: unit %d on cell %d outside the grid skipped", {id, cell}).c_str());
        return false;
    }
    // The picture's tag is the way back from a tap to its unit in unitSelected, so a unit whose id
    // and country do not fit in a tag could not be found again.
    if (!Unit::tagFits(id, country)) {
        eng::log("city outside: unit %d of country %d has no picture tag, skipped", id, country);
        return false;
    }
    auto* unit = new Unit(&battleField, id, type, cell, f[1], f[4], country, count, priority, mapNode, kUnitOffset,
                          true);
    if (auto* button = dynamic_cast<eng::ui::Widget*>(unit->node.get())) {
        // The map must still scroll when a drag begins on a unit.
        button->setSwallowTouches(false);
        button->addTouchEventListener(this, toucheventselector(CityOutLayer::unitSelected));
    }
    // From here on the unit belongs to its stack, and raw pointers to it last until
    // eraseFromUnitArrays.
    insertIntoUnitArrays(unit);
    return true;
}

// Searches the stacks one after another and returns the first match. The pointer is borrowed: do
// not keep it across a removal.
Unit* CityOutLayer::getUnitById(int id) {
    for (auto& entry : unitArrays)
        for (auto& unit : entry.second)
            if (unit->id == id) return unit.get();
    return nullptr;
}

Unit* CityOutLayer::getTopUnitByPosition(int cell) {
    UnitStack* stack = stackAt(cell);
    if (!stack || stack->empty()) return nullptr;
    // The last unit of a stack is its top one, the one that answers taps on the cell.
    return stack->back().get();
}

void CityOutLayer::clearSelectionIf(const Unit* unit) {
    if (selectedUnit == unit) selectedUnit = nullptr;
}

// The order matters: the selection and the picture are let go while the unit still exists, and the
// erase comes last. The pointer passed in must not be used afterwards.
void CityOutLayer::removeUnit(Unit* unit) {
    clearSelectionIf(unit);
    if (unit->node) unit->node->removeFromParent();
    eraseFromUnitArrays(unit, false);
}

// Applies one pushed change. The "value" text starts with the unit id: "57" is enough for "sub",
// "57,312" moves unit 57 to cell 312 (row 12, column 12), and "add" and "change" carry a full unit
// record. An unknown type, unit or cell is ignored, yet the push still counts as handled.
bool CityOutLayer::cityActionServerCallback(eng::VariantMap* reply) {
    if (!reply || eng::vString(*reply, "cmd") != "city.action") return false;
    const eng::VariantMap& params = eng::vMap(*reply, "params");
    const std::string type = eng::vString(params, "type");
    const std::vector<std::string> value = g_splitString(eng::vString(params, "value"), ',');
    if (type == "add") {
        addUnit(value);
        return true;
    }
    if (type != "sub" && type != "move" && type != "change") return true;
    int id = 0;
    Unit* unit = !value.empty() && parseInt(value[0], id) ? getUnitById(id) : nullptr;
    if (!unit) {
        eng::log("%s", g_formatString("city outside: \"%s\" for a unit not on the map ignored", {type}).c_str());
        return true;
    }
    // A move waits for a unit that is no longer there: taps must work again.
    const bool movingUnit = isMoving && (unit == selectedUnit || id == movingUnitId);
    if (type == "sub") {
        // A unit that leaves for battle keeps its soldiers in the hero cache. For other departures
        // the cached hero, found by the unit's id, loses soldiers, city and map point, so that
        // dialogs reading the cache agree with the map.
        if (eng::vString(params, "action") != "to_battle") {
            if (HeroPtr hero = DataCacheManager::getInstance()->getHeroById(id)) {
                hero->soilder_type = 0;
                hero->soilder_num = 0;
                hero->status = 10;
                hero->map_point = 0;
                hero->city_id = 0;
                hero->mandated = false;
            }
        }
        if (movingUnit) endMoveMode();
        removeUnit(unit);
    } else if (type == "move") {
        int cell = 0;
        if (value.size() < 2 || !parseInt(value[1], cell) || cell < 0 || cell >= kCells) {
            eng::log("city outside: \"move\" without a cell on the grid ignored");
            return true;
        }
        // The stack the unit leaves is found by its old cell, so that value must be saved before
        // it is overwritten.
        const int from = unit->cell;
        unit->cell = cell;
        moveInUnitArrays(unit, from, true);
        unit->node->setPosition(unit->getPoint());
        endMoveMode();
    } else {
        // Checked before the removal, so that a short record leaves the present unit standing.
        if (value.size() < kRecordFields) {
            eng::log("city outside: short \"change\" record ignored");
            return true;
        }
        if (movingUnit) endMoveMode();
        // A change replaces the unit with a new object under the same id. Pointers to the old one
        // end here, and a selection of it is dropped.
        removeUnit(unit);
        addUnit(value);
    }
    return true;
}

// An empty message means the move was accepted, and nothing happens yet: the unit changes cells
// and move mode ends with the "move" push. A refusal ends the mode at once, and the unit has not
// left its cell.
bool CityOutLayer::moveActionServerCallback(eng::VariantMap* reply) {
    if (!reply || eng::vString(*reply, "cmd") != "city.sw_move") return false;
    const std::string message = eng::vString(eng::vMap(*reply, "params"), "message");
    if (!message.empty()) {
        endMoveMode();
        g_addPopBox(message, true);
    }
    return true;
}

void CityOutLayer::endMoveMode() {
    if (selectedMarker) selectedMarker->setVisible(false);
    isMoving = false;
    movingUnitId = 0;
}

bool CityOutLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
    // Starts a fresh gesture; unitSelected reads this flag too, so a drag left over from the last
    // touch would swallow the next tap.
    isDragging = false;
    // The cell is measured in the map node's space, which takes the scroll position into account.
    // touchPoint stays in screen coordinates, because the menu is a child of this layer and does
    // not scroll.
    touchedCell = g_cityOutCellAt(battleField, mapNode->convertToNodeSpace(touch->getLocation()));
    touchPoint = touch->getLocation();
    // Returning true claims the touch; without it the moved and ended events would not arrive.
    return true;
}

void CityOutLayer::onTouchMoved(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 step = touch->getLocation() - touch->getPreviousLocation();
    // Compares one event's step, not the distance from the start: a step of (6, 0) makes the
    // gesture a drag until the next touch begins, while (5, 5) is still a tap.
    if (std::fabs(step.x) > kDragStep || std::fabs(step.y) > kDragStep) isDragging = true;
}

// Runs before the button handler of a tapped unit. Outside move mode it clears the selection and
// may open the ground menu; unitSelected then selects the unit and replaces that menu with its
// own.
void CityOutLayer::onTouchEnded(eng::Touch*, eng::Event*) {
    if (isDragging) {
        closeMenu();
        return;
    }
    const int column = static_cast<int>(touchedCell.x);
    const int row = static_cast<int>(touchedCell.y);
    if (isMoving) {
        if (column <= -1 || column >= battleField.rows || row <= -1 || row >= battleField.rows) return;
        const int cell = row * battleField.cols + column;
        // A tap on the unit's own cell sends nothing and leaves move mode on, so another cell can
        // still be chosen.
        if (!selectedUnit || cell == selectedUnit->cell) return;
        eng::VariantMap p;
        p["cs_id"] = selectedUnit->id;
        p["pos"] = cell;
        MyListener::getInstance()->sendExtensionMessage(
            "city.sw_move", &p, this, reply_selector(CityOutLayer::moveActionServerCallback), false);
        // With no selection, further taps stop at the test above, so one move sends one request.
        // isMoving stays set until the server's answer, which also keeps unitSelected from
        // choosing a new unit.
        selectedUnit = nullptr;
        return;
    }
    if (selectedMarker) selectedMarker->setVisible(false);
    selectedUnit = nullptr;
    CityPtr city = g_currentSelectedCity.get();
    // A city with owner country 0 gets no ground menu.
    if (city && city->owner_country != 0) popupMenu(touchPoint, false);
}

void CityOutLayer::closeMenu() {
    if (menuLayer) menuLayer->removeFromParent();
    // Later replies test this pointer through menuInfoLabel, so it must not outlive the layer.
    menuLayer = nullptr;
}

bool CityOutLayer::isOwn(const Unit* unit) const {
    return unit && unit->ownerName == UserInfo::getInstance()->name;
}

eng::ui::Text* CityOutLayer::menuInfoLabel() const {
    return menuLayer ? dynamic_cast<eng::ui::Text*>(menuLayer->getChildByTag(kMenuInfoTag)) : nullptr;
}

// Replaces any open menu. The info label starts empty: unitSelected fills it from the cache for an
// own unit, and citySwInfoCallBack fills it for the others.
void CityOutLayer::popupMenu(const eng::Vec2&, bool forUnit) {
    closeMenu();
    menuLayer = eng::Layer::create();
    menuLayer->setName("cityOutMenu");
    auto* frame = eng::ui::ImageView::create("new/map/promt.png");
    frame->setName("menuFrame");
    frame->setOpacity(198);
    frame->setPosition(touchPoint);
    menuLayer->addChild(frame, kMenuFrameTag, kMenuFrameTag);
    auto* info = eng::ui::Text::create("", "", 18);
    info->setName("menuInfo");
    info->setColor(eng::Color3B(144, 169, 214));
    info->setPosition(eng::Vec2(touchPoint.x, touchPoint.y + 20));
    menuLayer->addChild(info, 2000, kMenuInfoTag);

    // The slot is a fixed place on the ring rather than a running number, so "view" and "person"
    // stay at 1 and 3 even when the buttons between them are left out.
    struct Entry {
        const char* key;
        int slot;
        int tag;
    };
    static const std::vector<Entry> kOwn = {{"soilder_move", 0, kMoveTag},
                                            {"soilder_view", 1, kViewTag},
                                            {"soilder_dismiss", 2, kDismissTag},
                                            {"soilder_person", 3, kPersonTag}};
    static const std::vector<Entry> kOthers = {{"soilder_view", 1, kViewTag}, {"soilder_person", 3, kPersonTag}};
    static const std::vector<Entry> kGround = {
        {"soilder_exchange", 0, kExchangeTag}, {"army_house", 1, kArmyHouseTag}, {"soilder_supply", 2, kSupplyTag}};
    static const std::vector<Entry> kNone;
    CityPtr city = g_currentSelectedCity.get();
    const bool owned = city && city->owner_country != 0;
    // Ground menus ignore the selection. For a unit, its owner gets all four actions, while others
    // may view it only in a city with an owner country; elsewhere the menu shows the info label
    // without buttons.
    const std::vector<Entry>& entries = !forUnit ? kGround : isOwn(selectedUnit) ? kOwn : owned ? kOthers : kNone;
    // The first four of the ring positions the loading scene fills.
    static const eng::Vec2 kRing[4] = {{105, 5}, {15, 60}, {190, 60}, {190, 170}};
    for (const Entry& e : entries) {
        auto* button = eng::ui::Button::create("new/city_in/anniu.png", "new/city_in/anniu2.png", "");
        button->setName(e.key);
        button->setTitleText(g_getText(e.key));
        button->setTitleFontSize(18);
        const size_t slot = static_cast<size_t>(e.slot);
        // The shared ring positions may not be loaded yet, in which case the local copy serves;
        // the slots used here run from 0 to 3 and fit it.
        button->setPosition(slot < g_circleButtonPositon.size() ? g_circleButtonPositon[slot] : kRing[slot]);
        button->setTag(e.tag);
        button->addTouchEventListener(this, toucheventselector(CityOutLayer::btnCallBack));
        frame->addChild(button);
    }
    addChild(menuLayer, kMenuTag, kMenuTag);
    menuLayer->setScale(0.1f);
    menuLayer->runAction(eng::ScaleTo::create(0.5f, 1));
}

void CityOutLayer::unitSelected(eng::Ref* sender, eng::ui::TouchEventType type) {
    // Acts on release alone. After a drag the gesture was a scroll, and in move mode the touch
    // layer has already used the tap as a destination.
    if (type != eng::ui::TOUCH_EVENT_ENDED || isDragging || isMoving) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // The picture's tag is id * 10 + country.
    Unit* unit = getUnitById(node->getTag() / 10);
    if (!unit) return;
    // Units on one cell overlap, so a tap on any of them selects the top one; the menu, the marker
    // and the requests then all refer to that unit.
    if (Unit* top = getTopUnitByPosition(unit->cell); top && top->id != unit->id) unit = top;
    selectedUnit = unit;
    if (selectedMarker) {
        const eng::Vec2 p = getPointByPos(battleField, unit->cell);
        selectedMarker->setPosition(eng::Vec2(p.x - 70, p.y - 34));
        selectedMarker->setVisible(true);
    }
    // Must come before the label is filled below, since this call creates it.
    popupMenu(touchPoint, true);
    if (!isOwn(unit)) {
        eng::VariantMap p;
        p["country_id"] = unit->country;
        p["cs_id"] = unit->id;
        MyListener::getInstance()->sendExtensionMessage("city.sw_info", &p, this,
                                                        reply_selector(CityOutLayer::citySwInfoCallBack), true);
        return;
    }
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(unit->id);
    if (!hero) {
        eng::log("%s", g_formatString("city outside: own unit %d has no cached hero", {unit->id}).c_str());
        return;
    }
    menuInfoLabel()->setString(g_formatString(g_getText("cityout_sw_info"),
                                              {hero->getLevel(), hero->getKungfuTotal(), hero->getIntellTotal(),
                                               hero->getToughTotal(), hero->getLeadershipTotal(), hero->food}));
}

// Fills the menu for a unit of another player. The reply may come after the menu was closed; there
// is then nothing to fill, and it still counts as handled.
bool CityOutLayer::citySwInfoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "city.sw_info");
    if (!params) return false;
    eng::ui::Text* info = menuInfoLabel();
    if (!info) return true;
    if (BaseLayer::showReplyMessage(*params)) return true;
    info->setString(g_formatString(g_getText("cityout_sw_info"),
                                   {eng::vInt(*params, "level"), eng::vInt(*params, "kungfu"),
                                    eng::vInt(*params, "intel"), eng::vInt(*params, "tough"),
                                    eng::vInt(*params, "leadS"), eng::vInt(*params, "food")}));
    CityPtr city = g_currentSelectedCity.get();
    // The skill icon appears only when the city has no owner country, or no city is set, and the
    // reply names a skill.
    if ((city && city->owner_country != 0) || !eng::vfind(*params, "skill")) return true;
    const int skill = eng::vInt(*params, "skill");
    auto* icon = eng::ui::Button::create(g_formatString("new/pic/skill/%d.png", {skill}), "", "");
    icon->setName("skillIcon");
    // The tag carries the skill id to btnSkillCallBack, which has no other source for it.
    icon->setTag(skill);
    icon->addTouchEventListener(this, toucheventselector(CityOutLayer::btnSkillCallBack));
    icon->setAnchorPoint(eng::Vec2(0.5f, 1));
    icon->setPosition(eng::Vec2(info->getContentSize().width / 2, 15));
    const float w = icon->getContentSize().width;
    // Scales the icon to a width of 50, for instance by 0.5 for a picture 100 wide. A width of 0
    // would divide by zero and keeps its scale.
    if (w > 0) icon->setScale(50 / w);
    info->addChild(icon);
    return true;
}

void CityOutLayer::btnSkillCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    if (HeroInfoSkill* skill = HeroInfoSkill::create(node->getTag())) addChild(skill, kDialogZOrder);
}

void CityOutLayer::executeDismiss(eng::Node*) {
    // The confirmation box can stay open while a push removes the unit, so the selection is tested
    // again here.
    if (!selectedUnit) return;
    eng::VariantMap p;
    p["csId"] = selectedUnit->id;
    MyListener::getInstance()->sendExtensionMessage("manor.dismiss", &p, this,
                                                    reply_selector(CityOutLayer::soilderDismissServerCallback), true);
}

bool CityOutLayer::soilderDismissServerCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "manor.dismiss");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    if (selectedMarker) selectedMarker->setVisible(false);
    // The unit is not removed here; it stays on the map until a "sub" push names it.
    return true;
}

void CityOutLayer::openOnMainMenu(eng::Node* dialog) {
    eng::Scene* scene = runningScene();
    eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr;
    if (!dialog) return;
    if (!menu) {
        eng::log("city outside: no main menu to open a dialog on");
        return;
    }
    menu->addChild(dialog, kDialogZOrder);
}

// Serves the corner buttons and both menus, telling them apart by tag. The tag is read first
// because some branches close the menu that holds the sender.
void CityOutLayer::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    eng::log("%s", g_formatString("button click %d", {tag}).c_str());
    auto* director = eng::Director::getInstance();
    if (tag == kToCityTag) {
        CityPtr city = g_currentSelectedCity.get();
        // City 20020 opens its inner view whichever country owns it.
        const bool ours = city && (city->owner_country == UserInfo::getInstance()->country_id || city->id == 20020);
        director->replaceScene(ours ? InnerCity2::scene(0) : WorldMap2::createScene(0));
    } else if (tag == kToWorldTag) {
        node->setVisible(false);
        director->replaceScene(WorldMap2::createScene(0));
    } else if (tag == kMoveTag) {
        if (selectedMarker) selectedMarker->setVisible(true);
        isMoving = true;
        // Remembers the unit by id, because the tap on the destination clears selectedUnit while
        // the request is still under way.
        movingUnitId = selectedUnit ? selectedUnit->id : 0;
        closeMenu();
    } else if (tag == kViewTag) {
        if (selectedUnit) openOnMainMenu(HeroInfoTab::create(selectedUnit->id, 0, 1));
    } else if (tag == kDismissTag) {
        // With a manor in this city the dismissal is sent straight away; without one the player
        // has to confirm a warning, which calls the same method.
        if (DataCacheManager::getInstance()->getManorByCityId(g_currentSelectedCity.id()))
            executeDismiss(nullptr);
        else
            g_addWarnBox(g_getText("soilder_dismiss_tip"), this, callfuncN_selector(CityOutLayer::executeDismiss), 0);
        closeMenu();
    } else if (tag == kPersonTag) {
        if (!selectedUnit) return;
        if (UserTab* person = UserTab::create(selectedUnit->ownerName)) {
            person->isNested = true;
            openOnMainMenu(person);
        }
    } else if (tag == kExchangeTag) {
        // An exchange takes two heroes, so at least two must be waiting in this city.
        if (DataCacheManager::getInstance()->getWaitingHerosByCity(g_currentSelectedCity.id()).size() > 1)
            openOnMainMenu(ExchangeSoilder::create());
        else
            g_addPopBox(g_getText("soilder_exchange_err"), true);
    } else if (tag == kSupplyTag) {
        if (FightSupply* supply = FightSupply::create()) {
            supply->isNested = false;
            openOnMainMenu(supply);
        }
    } else if (tag == kArmyHouseTag) {
        UserInfo* user = UserInfo::getInstance();
        // Entry needs an army group and a job number of at most 1.
        if (user->army_group_id != 0 && user->army_job <= 1)
            openOnMainMenu(ArmyHouseTab::create());
        else
            g_addPopBox(g_getText("army_house_enter_err"), true);
    }
}

// Leads the guide through two steps told apart by the sender's tag: 112 opens the ground menu at a
// fixed point and shows step 110, which points at a button in it.
void CityOutLayer::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    GuideStep::dismiss(this, kGuideTag);
    if (node->getTag() == 112) {
        touchPoint = eng::Vec2(331, 303);
        popupMenu(touchPoint, false);
        const float winHeight = eng::Director::getInstance()->getWinSize().height;
        // Shifts the hint by half the difference from a window height of 1136: y is 255 at 1136
        // and 155 at 1336.
        GuideStep::show(this, kGuideTag, 110, this, toucheventselector(CityOutLayer::clipCallBack),
                        eng::Vec2(410, 255 - (winHeight - 1136) / 2), "guide_to_bdbg2");
    } else if (node->getTag() == 110) {
        // Step 110 has the same number as kSupplyTag, so passing its sender on opens the supply
        // dialog as the real button would. Changing either number breaks this step.
        btnCallBack(sender, type);
    }
}

void CityOutLayer::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    if (key == eng::EventKeyboard::KeyCode::KEY_BACK) PluginChannel::getInstance()->Exit();
}
