/*
 * Requests the attack records on init and turns the reply into rows. beaconInfoCallback pairs each
 * usable record with its cached city; fillRow then writes the texts and the flag and leaves the
 * city id as the row's tag. A tap reads that tag and looks the city up again, so rows need no
 * pointer to it. Troop counts pass through g_beaconBand and g_beaconRangeText, so the player sees
 * a band, not the exact figure.
 */
#include "worldmap/BeaconTower.h"

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"
#include "worldmap/MapGeometry.h"
#include "worldmap/WorldMap2.h"

namespace {

const char* const kAttackCmd = "country.attack_info";

// With the anchor at the lower left, at is where the text starts, so longer strings grow to the
// right and keep their left edge.
eng::ui::Text* rowText(eng::Node* part, const std::string& name, const std::string& text, const eng::Vec2& at,
                       const eng::Color3B& colour) {
    auto* label = eng::ui::Text::create(text, "", BeaconTower::kRowFontSize);
    label->setName(name);
    label->setAnchorPoint(eng::Vec2(0, 0));
    label->setPosition(at);
    label->setColor(colour);
    part->addChild(label);
    return label;
}

}  // namespace

// The limits are tested in rising order, so each line needs only its upper bound, and zero or
// negative counts land in the first band. Above 49999 the number is the count's ten thousands plus
// one: 73000 gives 7 + 1 = 8, and exactly 50000 gives 6.
BeaconBand g_beaconBand(int count) {
    if (count <= 999) return {false, 1};
    if (count <= 4999) return {false, 5};
    if (count <= 9999) return {true, 1};
    if (count <= 49999) return {true, 5};
    return {true, count / 10000 + 1};
}

std::string g_beaconRangeText(int count, bool total) {
    const BeaconBand band = g_beaconBand(count);
    // The key joins the kind of count and the band's unit: 7000 with total false gives
    // "beacon_forwad_w", filled with 1.
    const std::string key = std::string(total ? "beacon_total_" : "beacon_forwad_") + (band.tenThousands ? "w" : "k");
    return g_formatString(g_getText(key), {band.argument});
}

bool BeaconTower::init() {
    if (!BaseLayer::init()) return false;
    imageBg = loadFramedLayout("new/beacontower.json");
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    // The rows are bound to the list before the request goes out, so that the reply can refill
    // them.
    rows.attach(listView1);
    sendRequest(kAttackCmd, {}, reply_selector(BeaconTower::beaconInfoCallback));
    return true;
}

void BeaconTower::onEnter() { BaseLayer::onEnter(); }

bool BeaconTower::beaconInfoCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, kAttackCmd);
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Only records of cities the client knows make rows; a reply without the list shows none.
    std::vector<std::pair<CityPtr, const eng::VariantMap*>> shown;
    const eng::VariantList& records = eng::vList(*params, "attack_info");
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].getType() != eng::Variant::Type::MAP) {
            eng::log("%s: entry %zu is not a record", kAttackCmd, i);
            continue;
        }
        const eng::VariantMap& record = records[i].asMap();
        CityPtr city = DataCacheManager::getInstance()->getCityByPoint(eng::vInt(record, "city_id"));
        if (!city) {
            eng::log("%s: unknown city %d", kAttackCmd, eng::vInt(record, "city_id"));
            continue;
        }
        // The pair points into the reply's record, so shown must not outlive this call.
        shown.emplace_back(city, &record);
    }
    std::vector<eng::ui::Widget*> made = rows.refill(shown.size());
    // Bounded by both vectors, so if refill returns fewer rows than asked for, the surplus records
    // go without one.
    for (size_t k = 0; k < made.size() && k < shown.size(); ++k) fillRow(made[k], *shown[k].first, *shown[k].second);
    return true;
}

void BeaconTower::fillRow(eng::ui::Widget* row, const City& city, const eng::VariantMap& record) {
    row->setTag(city.id);
    row->setTouchEnabled(true);
    row->addTouchEventListener(this, toucheventselector(BeaconTower::btnCityEndTouchEvent));
    eng::Node* part = TemplateRows::madePart(row);
    rowText(part, "txtCity", g_getText("beacon_name") + city.name, eng::Vec2(150, 80), eng::Color3B(255, 255, 100));
    rowText(part, "txtTroops",
            g_beaconRangeText(eng::vInt(record, "total"), true) + g_beaconRangeText(eng::vInt(record, "forwad"), false),
            eng::Vec2(30, 50), eng::Color3B::WHITE);
    rowText(part, "txtTime", g_getText("beacon_time") + eng::vString(record, "time"), eng::Vec2(30, 20),
            eng::Color3B::WHITE);
    auto* flag = eng::Sprite::create("new/battle/country" + std::to_string(city.belong) + ".png");
    flag->setName("flag");
    flag->setPosition(eng::Vec2(350, 90));
    // A flag picture holds its cloth on the upper half of its pole; the lower half would run down
    // through a long troops line, so the row shows the upper half only.
    const eng::Rect whole = flag->getTextureRect();
    if (whole.size.height > 0)
        flag->setTextureRect(eng::Rect(whole.origin.x, whole.origin.y, whole.size.width, whole.size.height / 2));
    part->addChild(flag);
}

void BeaconTower::btnCityEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    // Tag 0 counts as no city.
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node || node->getTag() == 0) return;
    CityPtr city = DataCacheManager::getInstance()->getCityByPoint(node->getTag());
    if (!city) return;
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    if (auto* map = scene ? dynamic_cast<WorldMap2*>(scene->getChildByTag(kWorldMapTag)) : nullptr) {
        map->setContentOffsetByCity(city.get());
        // Replays the close button's touch, so the list leaves the same way as when the player
        // closes it.
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    // createScene is given no city, so the selection and the map offset are put into the globals
    // before the scene is made.
    g_currentSelectedCity.set(city);
    g_mapLastOffset = g_mapCentringOffset(city->x, city->y, director->getWinSize());
    director->replaceScene(WorldMap2::createScene(0));
}
