/*
 * Fills the summary of one manor when the layer enters the scene and refreshes its countdowns once
 * a second. The fixed figures come from three sources: the cached manor, the selected city and the
 * manor scene, whose places and soldiers are read directly. Outputs are summed over the places and
 * then scaled by the city's figures. init just loads the layout and starts the timer; the numbers
 * are written in onEnter.
 */
#include "manor/ManorInfoLayer.h"

#include <algorithm>

#include <new>

#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "manor/ManorLayer2.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ImageView.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

namespace {

// Ties a building kind to the names of the two text widgets that show its output and its bonus.
struct Produce {
    int kind;
    const char* output;
    const char* bonus;
};
// Food, wood, iron, copper, recruits: the order the texts are filled in.
const Produce kProduce[] = {{30, "txtFood", "txtFood1"},
                            {20, "txtWood", "txtWood1"},
                            {10, "txtIron", "txtIron1"},
                            {40, "txtCoin", "txtCoin1"},
                            {50, "txtRcruit", "txtRcruit1"}};

// A prop counts as held when the player's pointer to it is set; a kind outside the five has none.
bool propHeldFor(int kind) {
    const UserInfo* u = UserInfo::getInstance();
    switch (kind) {
    case 30: return u->xzfn != nullptr;
    case 20: return u->kmzs != nullptr;
    case 10: return u->tjtz != nullptr;
    case 40: return u->cygj != nullptr;
    case 50: return u->zbmm != nullptr;
    default: return false;
    }
}

}  // namespace

ManorInfoLayer* ManorInfoLayer::create(int manorId) {
    auto* layer = new (std::nothrow) ManorInfoLayer();
    if (layer && layer->init(manorId)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ManorInfoLayer::init(int manor) {
    if (!BaseLayer::init()) return false;
    manorId = manor;
    frame = loadFramedLayout("new/manor_info.json");
    // Hidden until showTimeTimer has decided which countdowns apply, so the layout's own texts do
    // not show.
    for (const char* name : {"txtLbsName", "txtLbsTime", "txtAutoTxt", "txtAutoEnd"}) text(name)->setVisible(false);
    schedule(schedule_selector(ManorInfoLayer::showTimeTimer), 1.0f);
    return true;
}

eng::ui::Text* ManorInfoLayer::text(const char* name) const { return g_layoutChild<eng::ui::Text>(frame, name); }

// Null when no scene is running or its tagged child is not a manor layer. The outputs then read 0
// and no soldiers are drawn.
ManorLayer2* ManorInfoLayer::manorLayer() const {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<ManorLayer2*>(scene->getChildByTag(kManorTag)) : nullptr;
}

int ManorInfoLayer::outputWith(int sum, int safe, int addition) {
    // An integer division, so only whole thousands of safe count: 50999 gives 50 and a factor of
    // 1.5. With addition 50 the other factor is 1.5 too, and a sum of 101 becomes 227.25, shown as
    // 227.
    const double order = (safe / 1000 + 100) / 100.0;
    const double add = (static_cast<long long>(addition) + 100) / 100.0;
    // The bounds lie just inside the 64-bit range, which keeps the cast defined before the value
    // is narrowed to int.
    return g_clampedInt(static_cast<long long>(std::clamp(sum * (order * add), -9e18, 9e18)));
}

std::string ManorInfoLayer::bonusText(int output, bool propHeld) {
    // An output of 55 gives 16.5 and so "+16".
    return propHeld ? g_formatString("+%d", {static_cast<int>(output * 0.3)}) : std::string();
}

int ManorInfoLayer::getOutput(int kind) const {
    CityPtr city = g_currentSelectedCity.get();
    ManorLayer2* layer = manorLayer();
    if (!city || !layer) return 0;
    // Kinds 50 and 40 have additions of their own; the remaining kinds share the resource
    // addition.
    const int addition = kind == 50 ? city->recru_addition : kind == 40 ? city->copper_addition : city->resource_addition;
    long long sum = 0;
    for (const auto& entry : layer->places) {
        const ManorBuilding& place = entry.second;
        // A building still in its first construction is at level 0 and yields nothing. One being
        // upgraded goes on counting at its present level.
        if (place.bId != kind || place.lvl <= 0) continue;
        sum += place.getBuildingType(layer->kinds).getOutput(place.lvl);
    }
    // The scaling is applied once to the total, not to each place, so the fraction is cut once at
    // this stage.
    return outputWith(g_clampedInt(sum), city->safe, addition);
}

void ManorInfoLayer::onEnter() {
    BaseLayer::onEnter();
    ManorPtr manor = DataCacheManager::getInstance()->getManorById(manorId);
    CityPtr city = g_currentSelectedCity.get();
    if (manor) {
        text("txtName")->setString(manor->name);
        text("txtQueue")->setString(g_formatString("%d/%d", {manor->queue, manor->getMaxBulidNum()}));
    }
    if (city) {
        text("txtResources")->setString(g_formatString("+%d", {city->resource_addition}));
        text("txtCopper")->setString(g_formatString("+%d", {city->copper_addition}));
        text("txtArmy")->setString(g_formatString("+%d", {city->recru_addition}));
    }
    for (const Produce& p : kProduce) {
        const int output = getOutput(p.kind);
        text(p.output)->setString(g_formatString("+%d", {output}));
        text(p.bonus)->setString(bonusText(output, propHeldFor(p.kind)));
    }
    if (ManorLayer2* layer = manorLayer())
        for (const auto& s : layer->soldiers) createSoilderImage(s.first, s.second);
    // The first tick is made by hand; otherwise the countdowns would stay hidden for a second.
    showTimeTimer(0);
}

void ManorInfoLayer::createSoilderImage(int type, int count) {
    // Only types 1 to 9 have a place on the frame.
    auto* place = dynamic_cast<eng::Node*>(eng::ui::seekWidgetByName(frame, g_formatString("imgSoilder%d", {type})));
    if (!place) {
        eng::log("manor info: no place for soldier type %d", type);
        return;
    }
    auto* image = eng::ui::ImageView::create(g_formatString("new/city_in/soilder%d.png", {type}));
    if (!image) return;
    image->setName(g_formatString("soldier%d", {type}));
    // The marker's position is reused although the picture is added to the frame, so the markers
    // have to be laid out in the frame's coordinates.
    image->setPosition(place->getPosition());
    frame->addChild(image, kSoldierZOrder);
    g_createBlackBackText(image, kStripTag, g_formatString("%d", {count}), kCountTag);
}

void ManorInfoLayer::showTimeTimer(float) {
    ManorPtr manor = DataCacheManager::getInstance()->getManorById(manorId);
    if (!manor) {
        // A war's end took the manor away.
        unschedule(schedule_selector(ManorInfoLayer::showTimeTimer));
        // Closes as a tap on the close button would. The timer is stopped first so that it does
        // not fire again for a manor that is gone, and the return keeps the rest from reading the
        // null manor.
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    eng::ui::Text* autoText = text("txtAutoTxt");
    eng::ui::Text* autoEnd = text("txtAutoEnd");
    // An end of 0 means that none is set; one already past hides the two texts as well.
    const bool autoBuilding = manor->auto_build_end != 0 && manor->auto_build_end > g_serverTime_sec;
    if (autoBuilding) autoEnd->setString(g_getTimeDiffString(g_secondsUntil(manor->auto_build_end)));
    autoText->setVisible(autoBuilding);
    autoEnd->setVisible(autoBuilding);
    eng::ui::Text* lbsName = text("txtLbsName");
    eng::ui::Text* lbsTime = text("txtLbsTime");
    // A prop may be in use without its description being found; the name is then blank and the
    // countdown still runs.
    const auto property = manor->prop ? manor->prop->getProperty() : nullptr;
    if (manor->prop) {
        lbsName->setString(property ? property->name : std::string());
        lbsTime->setString(g_getTimeDiffString(g_secondsUntil(manor->prop->end_time)));
    }
    lbsName->setVisible(manor->prop != nullptr);
    lbsTime->setVisible(manor->prop != nullptr);
}
