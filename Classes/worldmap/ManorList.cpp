/*
 * Lists the cached manors and keeps their build countdowns running. showManorList fills the rows
 * and notes their manor ids in shownManors, which showTimeTimer uses every second to match a row
 * with its manor. The touch handlers take ids from the widgets' tags and look the manor or city up
 * in the cache again, so an entry that has gone since the fill is logged and not entered. init
 * attaches the rows before filling them, and the guide check in onEnter relies on that fill.
 */
#include "worldmap/ManorList.h"

#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "manor/ManorLayer2.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

namespace {

constexpr int kTitleFontSize = 22;

// Gives 0 for a null sender or one that is not a node. The city handler treats 0 as no city, and
// clipCallBack's comparison with step 1 fails on it.
int tagOf(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : 0;
}

} // namespace

bool ManorList::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/manorlist.json");
    frame = g_layoutChild<eng::ui::Widget>(root, "layer1");
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    frame->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    frame->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    moveCloseItemByFrame(frame, -260, -510);
    listView = g_layoutChild<eng::ui::ListView>(frame, "ListView1");
    rows.attach(listView);
    showManorList();
    schedule(schedule_selector(ManorList::showTimeTimer), 1.0f);
    return true;
}

void ManorList::onEnter() {
    BaseLayer::onEnter();
    // The hint points at the first row; an empty list has none to point at.
    if (shownManors.empty()) return;
    if (GuideStep::isAt("ZMXB") || GuideStep::isAt("BDBZ") || GuideStep::isAt("JZJZ"))
        GuideStep::show(this, kGuideTag, kGuideStep, this, toucheventselector(ManorList::clipCallBack),
                        eng::Vec2(130, 760), "guide_to_zmxb5");
}

void ManorList::showManorList() {
    auto* cache = DataCacheManager::getInstance();
    // The pairs are collected before any row is made, because refill needs the final count; a
    // skipped manor therefore leaves no blank row.
    std::vector<std::pair<ManorPtr, CityPtr>> shown;
    for (const ManorPtr& manor : cache->manorList) {
        if (!manor) continue;
        CityPtr city = cache->getCityByPoint(manor->city_id);
        if (!city) {
            eng::log("manor list: manor %d lies in city %d, which the cache lacks", manor->id, manor->city_id);
            continue;
        }
        shown.emplace_back(manor, city);
    }
    shownManors.clear();
    const std::vector<eng::ui::Widget*> filled = rows.refill(shown.size());
    for (size_t i = 0; i < filled.size(); ++i) {
        eng::ui::Widget* row = filled[i];
        const Manor& manor = *shown[i].first;
        const City& city = *shown[i].second;
        // Rebuilt together with the rows, one id per filled widget; the timer depends on both
        // keeping the same order.
        shownManors.push_back(manor.id);
        // The row and its manor button carry the same id and handler, so a tap beside the buttons
        // enters the manor too. clipCallBack also relies on the row's tag when it passes the row
        // as sender.
        row->setTag(manor.id);
        row->setTouchEnabled(true);
        row->addTouchEventListener(this, toucheventselector(ManorList::btnManorEndTouchEvent));
        auto* manorButton = g_layoutChild<eng::ui::Button>(row, "btnManor");
        manorButton->setTitleText(manor.name);
        manorButton->setTitleFontSize(kTitleFontSize);
        manorButton->setTag(manor.id);
        manorButton->addTouchEventListener(this, toucheventselector(ManorList::btnManorEndTouchEvent));
        auto* cityButton = g_layoutChild<eng::ui::Button>(row, "btnCity");
        cityButton->setTitleText(city.name);
        cityButton->setTitleFontSize(kTitleFontSize);
        cityButton->setTag(city.id);
        cityButton->addTouchEventListener(this, toucheventselector(ManorList::btnCityEndTouchEvent));
        g_setRowString(row, "txtQueue", std::to_string(manor.queue) + "/" + std::to_string(manor.getMaxBulidNum()));
        g_setRowString(row, "txtRecruit", std::to_string(manor.recruit));
        g_setRowString(row, "txtTroops", std::to_string(manor.troops));
        // The countdown starts hidden; the next tick of showTimeTimer shows it if an automatic
        // build is running.
        g_layoutChild<eng::ui::Text>(row, "txtAutoTxt")->setVisible(false);
        g_layoutChild<eng::ui::Text>(row, "txtAutoEnd")->setVisible(false);
    }
}

void ManorList::showTimeTimer(float) {
    auto* cache = DataCacheManager::getInstance();
    const std::vector<eng::ui::Widget*>& items = listView->getItems();
    // Stops at the shorter of the two, so neither index can run past its end.
    for (size_t i = 0; i < shownManors.size() && i < items.size(); ++i) {
        ManorPtr manor = cache->getManorById(shownManors[i]);
        // The end is a point in server time, in seconds, with 0 for no build. With an end of 1000
        // and a server time of 940 the build is running; at 1000 it no longer is and both labels
        // are hidden. A manor gone from the cache counts as not running.
        const bool running = manor && manor->auto_build_end != 0 && manor->auto_build_end > g_serverTime_sec;
        auto* label = g_layoutChild<eng::ui::Text>(items[i], "txtAutoTxt");
        auto* end = g_layoutChild<eng::ui::Text>(items[i], "txtAutoEnd");
        if (running) end->setString(g_getTimeDiffString(g_secondsUntil(manor->auto_build_end)));
        label->setVisible(running);
        end->setVisible(running);
    }
}

void ManorList::btnManorEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* cache = DataCacheManager::getInstance();
    ManorPtr manor = cache->getManorById(tagOf(sender));
    // A missing manor yields a null city, so the one check below covers both cases.
    CityPtr city = manor ? cache->getCityByPoint(manor->city_id) : nullptr;
    if (!city) {
        eng::log("manor list: manor %d or its city is no longer cached", tagOf(sender));
        return;
    }
    if (city->war_flag) {
        g_addPopBox(g_getText("enter_manor_err"), true);
        return;
    }
    // The manor scene is given only the manor's id, so its city is selected beforehand.
    g_currentSelectedCity.set(city);
    eng::Director::getInstance()->replaceScene(ManorLayer2::scene(manor->id, false));
}

void ManorList::btnCityEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    const int cityId = tagOf(sender);
    if (cityId == 0) return;
    CityPtr city = DataCacheManager::getInstance()->getCityByPoint(cityId);
    if (!city) {
        eng::log("manor list: city %d is no longer cached", cityId);
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    // With the world map running, the list only moves the map and closes, leaving the selection
    // untouched.
    if (auto* map = scene ? dynamic_cast<WorldMap2*>(scene->getChildByTag(kWorldMapTag)) : nullptr) {
        map->setContentOffsetByCity(city.get());
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    // Neither way into the city is given it as an argument, so the selection has to be set first.
    // A city at war goes through enterCityBattle, any other opens the inner city.
    g_currentSelectedCity.set(city);
    if (city->war_flag) MyListener::getInstance()->enterCityBattle(nullptr);
    else director->replaceScene(InnerCity2::scene(0));
}

// Takes the hint away first, then enters the first manor by handing row 0 to the manor handler
// with ENDED, the only phase that handler accepts. With another tag or an empty list only the hint
// goes.
void ManorList::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    GuideStep::dismiss(this, kGuideTag);
    if (tagOf(sender) != kGuideStep || listView->getItemsCount() == 0 || shownManors.empty()) return;
    btnManorEndTouchEvent(listView->getItem(0), eng::ui::TOUCH_EVENT_ENDED);
}
