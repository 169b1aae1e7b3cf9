/*
 * Builds a ring of buttons for one building from a static table and runs the matching table entry
 * when a button is pressed. On creation init reads the facts about the selected city once, keeps
 * them, and makes a button for each row of the building whose condition they meet. The row's tag
 * becomes the button's tag, and that is the only link back: btnCallBack searches the table for it,
 * checks the refusal against the kept facts and calls the row's function. Those functions add a
 * screen to the running scene, replace the scene or call a global opener.
 */
#include "city/SmallCityPopLayer.h"

#include "battle/CityBattle.h"
#include "battle/CityOutLayer.h"
#include "battle/PvpBattle.h"
#include "city/ExchangeHero.h"
#include "city/ExchangeRes.h"
#include "city/FixWall.h"
#include "city/HeroTrain.h"
#include "city/RecuriHeroLayer.h"
#include "city/ResBuy.h"
#include "city/TransferFood.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "equipment/EQCompose.h"
#include "equipment/EQIdentifyLayer.h"
#include "equipment/EQRebuildLayer.h"
#include "equipment/EQSthregthenLayer.h"
#include "equipment/GiveTab.h"
#include "equipment/ResoveTab.h"
#include "login/LoadingScene.h"
#include "manor/ManorCreate.h"
#include "manor/ManorManager.h"
#include "manor/ManorPreview.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "trade/AuctionTab.h"
#include "ui/PopupFunctions.h"
#include "worldmap/BeaconTower.h"

namespace {

using eng::Vec2;

eng::Director* director() { return eng::Director::getInstance(); }

// Adds a screen to the running scene above the ring.
void show(eng::Node* screen, int tag = eng::Node::INVALID_TAG) {
    // A null screen, or no running scene, means nothing is added, so callers can pass on the
    // result of a create call unchecked.
    eng::Scene* running = director()->getRunningScene();
    if (!screen || !running) return;
    running->addChild(screen, SmallCityPopLayer::kScreenZOrder, tag);
}

// Wraps the making of a Screen in a function, so that the screen is created at each press and not
// when the table is built.
template <class Screen>
std::function<void()> opens() {
    return [] { show(Screen::create()); };
}

// The gift window draws above the top overlay.
std::function<void()> opensGifts() {
    return [] {
        GiveTab* window = GiveTab::create();
        if (window) window->setGlobalZOrder(1020);
        show(window);
    };
}

// The returned function outlives this call, so it holds its own copy of type.
std::function<void()> repair(int type) {
    return [type] { show(FixWall::create(type)); };
}

std::function<void()> fightMode(int warType) {
    return [warType] { director()->replaceScene(PvpBattle::createScene(warType, nullptr)); };
}

// A slot outside the position list is logged and yields the zero position, so the button is still
// made and can be pressed instead of the ring failing.
Vec2 ringSlot(int i) {
    if (i < 0 || static_cast<size_t>(i) >= g_circleButtonPositon.size()) {
        eng::log("inner city ring: no ring position %d", i);
        return Vec2::ZERO;
    }
    return g_circleButtonPositon[static_cast<size_t>(i)];
}

// Indexed by building number. The limit of 6 in buildingPosition and init matches these seven
// entries, so a new building needs all three changed.
const Vec2 kBuildingPositions[] = {Vec2(170, 360), Vec2(560, 460), Vec2(730, 365), Vec2(755, 663),
                                   Vec2(447, 803), Vec2(315, 535), Vec2(480, 318)};

}  // namespace

const std::vector<SmallCityPopLayer::Row>& SmallCityPopLayer::rows() {
    using S = Shown;
    // The table is built once, on the first call. Tags must stay unique over all buildings, since
    // a press runs the first row with its tag. The slot is fixed per row, so hidden rows leave
    // gaps and the others do not move up: for building 0 in another country's city only slot 1 is
    // filled, and slot 5 too when the city is 20020.
    static const std::vector<Row> table = {
        {0, 1001, "fix_road", 0, S::OwnCountry, nullptr, repair(2)},
        {0, 1002, "fix_wall", 2, S::OwnCountry, nullptr, repair(1)},
        {0, 1004, "city_out", 5, S::OwnCountryOrAlwaysOut, nullptr,
         [] { director()->replaceScene(CityOutLayer::createScene()); }},
        {0, 1003, "fix_safe", 3, S::OwnCountry, nullptr, repair(3)},
        {0, 1000, "beacon", 1, S::Always, nullptr, opens<BeaconTower>()},
        {1, 1006, "recrui_hero", 1, S::Always, nullptr, opens<RecuriHeroLayer>()},
        {1, 1027, "change_hero", 0, S::Always, nullptr, opens<ExchangeHero>()},
        {2, 1007, "create_manor", 1, S::Always, "create_manor_err", opens<ManorCreate>()},
        {3, 1012, "manor_list", 0, S::Always, "operation_limit", opens<ManorPreview>()},
        {3, 1022, "manor_manager", 1, S::OwnManor, "operation_limit", opens<ManorManager>()},
        {3, 1025, "hero_train", 4, S::Always, nullptr, [] { show(HeroTrain::create(), kHeroTrainTag); }},
        {4, 1009, "yellow_house", 0, S::Always, nullptr, fightMode(10)},
        {4, 1008, "fight_world", 1, S::Always, nullptr, fightMode(60)},
        {4, 1010, "treasure", 2, S::Always, nullptr, fightMode(70)},
        {4, 1011, "north_fight", 3, S::Always, nullptr, fightMode(50)},
        {4, 1028, "boss_fight", 4, S::Always, nullptr, [] { director()->replaceScene(CityBattle::createScene(20)); }},
        {5, 1015, "equipment_identify", 0, S::Always, nullptr, opens<EQIdentifyLayer>()},
        {5, 1014, "equipment_recreate", 1, S::Always, nullptr, opens<EQRebuildLayer>()},
        {5, 1016, "equipment_sthren", 2, S::Always, nullptr, opens<EQSthregthenLayer>()},
        {5, 1024, "resove_batch_equip", 3, S::Always, nullptr, opens<ResoveTab>()},
        {5, 1026, "equip_compose", 4, S::Always, nullptr, opens<EQCompose>()},
        {6, 1018, "res_exchange", 0, S::Always, nullptr, opens<ExchangeRes>()},
        {6, 1017, "res_buy", 1, S::Always, nullptr, opens<ResBuy>()},
        {6, 1019, "transfer_food", 2, S::Always, nullptr, opens<TransferFood>()},
        {6, 1020, "friend_give", 3, S::Always, nullptr, opensGifts()},
        {6, 1021, "auction_house", 4, S::Always, nullptr, [] { g_openAuctionHouse(); }},
    };
    return table;
}

bool SmallCityPopLayer::isShown(const Row& row, const Facts& facts) {
    switch (row.shown) {
    case Shown::Always: return true;
    case Shown::OwnCountry: return facts.ownCountry;
    case Shown::OwnCountryOrAlwaysOut: return facts.ownCountry || facts.cityId == kAlwaysOutCity;
    case Shown::OwnManor: return facts.ownManor;
    }
    // Reached only by a value outside the enumeration; such a row stays hidden.
    return false;
}

SmallCityPopLayer::Facts SmallCityPopLayer::currentFacts() {
    Facts facts;
    CityPtr city = g_currentSelectedCity.get();
    // With no city selected the facts keep their defaults, so only the rows marked Always appear,
    // and those with a refusal text refuse.
    if (!city) return facts;
    facts.cityId = city->id;
    facts.ownCountry = city->owner_country == UserInfo::getInstance()->country_id;
    facts.ownManor = DataCacheManager::getInstance()->getManorByCityId(city->id) != nullptr;
    return facts;
}

eng::Vec2 SmallCityPopLayer::buildingPosition(int building) {
    if (building < 0 || building > 6) return Vec2::ZERO;
    return kBuildingPositions[building];
}

SmallCityPopLayer* SmallCityPopLayer::create(int building) {
    return eng::createAutoreleased<SmallCityPopLayer>(building);
}

bool SmallCityPopLayer::init(int building) {
    if (!eng::Layer::init()) return false;
    // Checked before anything is built, as the number later picks the picture's place and the
    // rows.
    if (building < 0 || building > 6) {
        eng::log("inner city ring: no building %d", building);
        return false;
    }
    building_ = building;
    picture = eng::Sprite::create("new/map/promt.png");
    picture->setName("ringPicture");
    picture->setPosition(buildingPosition(building));
    picture->setOpacity(100);
    // The same constant serves as z-order and as tag, so changing it alters both. The buttons
    // below are children of this picture, so their ring positions are relative to it and not to
    // the layer.
    addChild(picture, kPictureTag, kPictureTag);
    facts_ = currentFacts();
    for (const Row& row : rows()) {
        if (row.building != building || !isShown(row, facts_)) continue;
        auto* b = eng::ui::Button::create("new/city_in/anniu.png", "new/city_in/anniu2.png", "");
        b->setName("ring" + std::to_string(row.tag));
        b->setTitleText(g_getText(row.titleKey));
        b->setTitleFontSize(18);
        b->setPosition(ringSlot(row.slot));
        b->addTouchEventListener(this, toucheventselector(SmallCityPopLayer::btnCallBack));
        picture->addChild(b, 0, row.tag);
    }
    return true;
}

// Gives nullptr before init has made the picture, and for a tag whose row was filtered out or
// belongs to another building.
eng::ui::Button* SmallCityPopLayer::button(int tag) const {
    return picture ? dynamic_cast<eng::ui::Button*>(picture->getChildByTag(tag)) : nullptr;
}

void SmallCityPopLayer::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    const int tag = node->getTag();
    for (const Row& row : rows()) {
        if (row.tag != tag) continue;
        // Being shown does not mean being allowed: a player with a manor in another country's city
        // sees the button tagged 1022, yet pressing it only brings up the refusal text. The facts
        // are those from the ring's creation, so showing and refusing rest on the same state.
        if (row.refusal && !facts_.ownCountry) {
            g_addPopBox(g_getText(row.refusal), true);
            return;
        }
        // A scene replacement may free this ring: keep it until the action returns.
        eng::RefPtr<SmallCityPopLayer> keep(this);
        row.open();
        return;
    }
}
