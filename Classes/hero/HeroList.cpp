/*
 * Draws the player's cached heroes as rows and turns touches into a hero window, a march, a
 * withdrawal, a revive or a jump to a city. Rows carry their context in tags: the row holds the
 * hero id, its name label the row index, and its two buttons the action and the city.
 * btnEndTouchEvent copies the first two into selectedHeroId and selectedRow, which the server
 * replies use to find the hero again. A successful reply changes the cached hero and then redraws
 * its row, with kStatusLooks deciding what each status shows.
 */
#include "hero/HeroList.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "city/InnerCity2.h"
#include "hero/HeroInfoTab.h"
#include "hero/HeroTab.h"
#include "march/HeroToBattleTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

// clang-format off
const HeroList::StatusLook HeroList::kStatusLooks[5] = {
    {HERO_NOT_ORGANISED, nullptr,         0,            StatusLook::NoCity,     nullptr},
    {HERO_WAITING,       "hero_chuzheng", kMarchTag,    StatusLook::OwnCity,    nullptr},
    {HERO_MARCHING,      "hero_chetui",   kWithdrawTag, StatusLook::TargetCity, "lblArrive"},
    {HERO_FIGHTING,      nullptr,         0,            StatusLook::OwnCity,    nullptr},
    {HERO_DEAD,          "hero_fuhuo",    kReviveTag,   StatusLook::NoCity,     "lblRelive"},
};
// clang-format on

namespace {
constexpr int kMarchDialogTag = 110;

// Returns nullptr when no scene runs or the running one has no world map under its tag. The march
// and city buttons use this to tell whether the player is on the map.
WorldMap2* runningWorldMap() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<WorldMap2*>(scene->getChildByTag(kWorldMapTag)) : nullptr;
}

template <class T>
T* rowChild(eng::ui::Widget* row, const char* name) {
    return g_layoutChild<T>(row, name);
}
}  // namespace

// Returns nullptr for a status without an entry; drawRow then logs it and draws the row without
// action button, city or time.
const HeroList::StatusLook* HeroList::lookOf(int status) {
    for (const StatusLook& look : kStatusLooks)
        if (look.status == status) return &look;
    return nullptr;
}

HeroList* HeroList::create() {
    auto* list = new (std::nothrow) HeroList();
    if (list && list->init()) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

HeroList::~HeroList() = default;

bool HeroList::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/herolist.json");
    eng::ui::Widget* layer = g_layoutChild<eng::ui::Layout>(root, "layer1");
    listView = g_layoutChild<eng::ui::ListView>(layer, "ListView1");
    showHeroList();
    return true;
}

void HeroList::onEnter() {
    eng::Layer::onEnter();
    const auto onClip = toucheventselector(HeroList::clipCallBack);
    // Three guide steps share overlay 6, which opens the first hero, while "BDCZ" uses 2, which
    // presses that hero's action button. clipCallBack tells them apart by these numbers.
    if (GuideStep::isAt("CKBZ") || GuideStep::isAt("ZBJD") || GuideStep::isAt("BDWT"))
        GuideStep::show(this, kGuideTag, 6, this, onClip, eng::Vec2(180, 705), "guide_to_zbjd5");
    else if (GuideStep::isAt("BDCZ"))
        GuideStep::show(this, kGuideTag, 2, this, onClip, eng::Vec2(520, 705), "guide_to_bdcz11");
}

HeroTab* HeroList::window() { return HeroTab::of(this); }

void HeroList::showHeroList() {
    const std::vector<HeroPtr>& heroes = DataCacheManager::getInstance()->heroList;
    // The row that comes with the layout is the model for the others, so without it there is
    // nothing to copy.
    if (listView->getItemsCount() == 0) return;
    if (heroes.empty()) {
        listView->removeItem(0);
        return;
    }
    listView->beginUpdate();
    while (listView->getItemsCount() > 1) listView->removeLastItem();
    // Just the first row is left at this point and serves both as row 0 and as the model. The loop
    // therefore starts at 1: for three heroes it appends two copies, and the next loop draws rows
    // 0 to 2.
    listView->setItemModel(listView->getItem(0));
    for (size_t i = 1; i < heroes.size(); ++i) listView->pushBackDefaultItem();
    for (size_t i = 0; i < heroes.size(); ++i) drawItem(static_cast<int>(i));
    listView->endUpdate();
}

void HeroList::drawItem(int index) {
    const std::vector<HeroPtr>& heroes = DataCacheManager::getInstance()->heroList;
    eng::ui::Widget* row = listView->getItem(index);
    // Row and hero share the same index, so both must exist; an index past either list is ignored.
    if (!row || index < 0 || static_cast<size_t>(index) >= heroes.size() || !heroes[index]) return;
    drawRow(row, index, *heroes[index]);
}

// Sets a row completely from the hero's status, so it works for a fresh copy as well as for a row
// whose status has changed. Parts missing from the layout are skipped one by one.
void HeroList::drawRow(eng::ui::Widget* row, int index, const Hero& hero) {
    DataCacheManager* cache = DataCacheManager::getInstance();
    row->setTouchEnabled(true);
    row->addTouchEventListener(this, toucheventselector(HeroList::btnHeroEndTouchEvent));
    row->setTag(hero.id);
    // The status picture is added anew below; without this removal a redraw would stack a second
    // one on the old.
    row->removeChildByTag(kStatusPictureTag);

    if (auto* state = rowChild<eng::ui::Widget>(row, "imgState")) {
        // The layout's own state image is hidden and just lends its position to the status
        // picture.
        state->setVisible(false);
        auto* picture = eng::Sprite::create("new/public/hero_status_" + std::to_string(hero.status) + ".png");
        picture->setName("statusPicture");
        picture->setPosition(state->getPosition());
        row->addChild(picture, 10, kStatusPictureTag);
    }
    const StatusLook* look = lookOf(hero.status);
    if (!look) eng::log("hero list: hero %d has the unknown status %d", hero.id, hero.status);

    if (auto* operate = rowChild<eng::ui::Button>(row, "btnOperate")) {
        // The table supplies caption and tag together, and btnEndTouchEvent switches on the tag. A
        // status without a caption, such as fighting, hides the button and clears both, so nothing
        // from an earlier status stays behind.
        const bool shown = look && look->operateKey;
        operate->setVisible(shown);
        operate->setTag(shown ? look->operateTag : 0);
        operate->setTitleText(shown ? g_getText(look->operateKey) : "");
        operate->setTitleFontSize(20);
        operate->addTouchEventListener(this, toucheventselector(HeroList::btnEndTouchEvent));
    }
    if (auto* name = rowChild<eng::ui::Text>(row, "txtHeroName")) {
        name->setString(hero.name);
        cache->setHeroColor(hero.swordman_id, name);
        // Keeps the row index on the label, as the row's own tag is taken by the hero id;
        // redrawHero and btnEndTouchEvent read it back.
        name->setTag(index);
    }
    if (auto* grade = rowChild<eng::ui::Text>(row, "txtGrade")) grade->setString(std::to_string(hero.getLevel()));

    if (auto* cityButton = rowChild<eng::ui::Button>(row, "btnCity")) {
        cityButton->addTouchEventListener(this, toucheventselector(HeroList::btnCityTouchEvent));
        std::string title;
        int tag = 0;
        const StatusLook::City shows = look ? look->city : StatusLook::NoCity;
        if (shows != StatusLook::NoCity) {
            // The tag is the key btnCityTouchEvent looks the city up with. A marching hero uses
            // the target, a waiting or fighting one its own city: a fighting hero with city_id 12
            // gets tag 12 and that city's name as title.
            tag = shows == StatusLook::TargetCity ? hero.target_city : hero.city_id;
            CityPtr city = cache->getCityByPoint(tag);
            if (city) title = city->name;
            if (shows == StatusLook::TargetCity) title = g_getText("chinese_to") + title;
        }
        cityButton->setTitleText(title);
        cityButton->setTitleFontSize(22);
        cityButton->setTag(tag);
        // A hero in no city has nothing to show: an empty button would read as a broken one.
        cityButton->setVisible(!title.empty());
    }
    auto* date = rowChild<eng::ui::Text>(row, "txtTime");
    auto* time = rowChild<eng::ui::Text>(row, "txtTime1");
    if (date) date->setString("");
    if (time) time->setString("");
    // The caption is also the name of the label to show: "lblArrive" for a marching hero,
    // "lblRelive" for a dead one. Other statuses have none, so date and time stay empty and both
    // labels are hidden. The comparison below goes through std::string because comparing two char
    // pointers would compare addresses.
    const char* caption = look ? look->timeCaption : nullptr;
    if (caption) {
        if (date) date->setString(g_dateToString(hero.status_time, "%Y-%m-%d"));
        if (time) time->setString(g_dateToString(hero.status_time, "%H:%M:%S"));
    }
    // The same row can be redrawn after a withdrawal or a revive, so both captions are set each time.
    for (const char* name : {"lblArrive", "lblRelive"})
        if (auto* label = rowChild<eng::ui::Widget>(row, name))
            label->setVisible(caption && std::string(caption) == name);
}

// Finds the row by its hero id tag, so it needs no index from the caller. A hero no longer in the
// cache leaves the list untouched. If the name label is missing, the last selected row stands in
// as index.
void HeroList::redrawHero(int heroId) {
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroId);
    if (!hero) return;
    for (eng::ui::Widget* row : listView->getItems()) {
        if (row->getTag() != heroId) continue;
        auto* name = rowChild<eng::ui::Text>(row, "txtHeroName");
        drawRow(row, name ? name->getTag() : selectedRow, *hero);
    }
}

void HeroList::btnHeroEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* row = dynamic_cast<eng::Node*>(sender);
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr;
    if (!row || !menu) return;
    // Opens the window for an own hero (opponent 0) on page 1. It hangs under the top menu and not
    // under this list, so it stays open when the hero tab closes on the next line.
    if (HeroInfoTab* info = HeroInfoTab::create(row->getTag(), 0, 1)) menu->addChild(info, 1000, kHeroWindowTag);
    if (HeroTab* tab = window()) tab->closeWindow();
}

// Sends a command about selectedHeroId, which must be set beforehand. The key is a parameter
// because the commands differ: the revive inquiry expects "id", the withdrawal and the revive
// "sw_id".
void HeroList::send(const std::string& cmd, const char* idKey, SEL_ReplyHandler handler) {
    eng::VariantMap params;
    params[idKey] = selectedHeroId;
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

void HeroList::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    auto* row = button ? dynamic_cast<eng::ui::Widget*>(button->getParent()) : nullptr;
    if (!row) return;
    // Remembered beyond this touch: the replies and the revive confirmation carry no hero id that
    // is read here, so they act on the hero chosen last.
    selectedHeroId = row->getTag();
    if (auto* name = rowChild<eng::ui::Text>(row, "txtHeroName")) selectedRow = name->getTag();
    switch (button->getTag()) {
    case kWithdrawTag:
        send("user_swordman.cancel_battle", "sw_id", reply_selector(HeroList::cancelBattleCallBack));
        break;
    case kReviveTag:
        send("user_swordman.relive_hero_inquiry", "id", reply_selector(HeroList::reviveAskCallBack));
        break;
    case kMarchTag: {
        // A march can start from the world map alone; elsewhere the player gets a tip and the list
        // stays open.
        if (!runningWorldMap()) {
            g_addPopBox(g_getText("relocate_tip"), true);
            break;
        }
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        // The march dialog is attached to the scene, so closing the hero tab below does not take
        // it away.
        if (HeroToBattleTab* march = HeroToBattleTab::create(selectedHeroId, 0, false))
            scene->addChild(march, kMarchDialogTag, kMarchDialogTag);
        if (HeroTab* tab = window()) tab->closeWindow();
        break;
    }
    default: break;
    }
}

// Gives the map offset that puts a city in the middle of the window, at 80 units per coordinate.
// Coordinates are first held to 4 to 37 and 6 to 34. For city (2, 40) and a window of 640 by 960
// they become (4, 34), and the result is (-320 + 320, -2720 + 480) = (0, -2240).
eng::Vec2 HeroList::mapOffsetFor(int x, int y, const eng::Size& window) {
    const int cx = std::min(std::max(x, 4), 37);
    const int cy = std::min(std::max(y, 6), 34);
    return eng::Vec2(-80.f * cx + window.width / 2, -80.f * cy + window.height / 2);
}

void HeroList::btnCityTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    // Tag 0 is what drawRow sets for a hero whose status shows no city.
    if (!button || button->getTag() == 0) return;
    CityPtr city = DataCacheManager::getInstance()->getCityByPoint(button->getTag());
    if (!city) {
        eng::log("hero list: no city %d", button->getTag());
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    if (WorldMap2* map = runningWorldMap()) {
        // The map is already on screen, so it is scrolled to the city and no scene is replaced.
        map->setContentOffsetByCity(city.get());
        if (HeroTab* tab = window()) tab->closeWindow();
    } else if (city->war_flag) {
        // The war flag is tested before the owner, so one of the player's own cities at war leads
        // to the battle and not to the inner city.
        g_currentSelectedCity.set(city);
        MyListener::getInstance()->enterCityBattle(nullptr);
    } else if (city->owner_country == UserInfo::getInstance()->country_id) {
        g_currentSelectedCity.set(city);
        director->replaceScene(InnerCity2::scene(0));
    } else {
        // The offset is stored before the map scene is created, so it is in place from the scene's
        // start.
        g_mapLastOffset = mapOffsetFor(city->x, city->y, director->getWinSize());
        director->replaceScene(WorldMap2::createScene(0));
    }
}

// Carries out the guided touch on the first row by calling the normal handlers with a fixed touch
// end, whatever type came in. With no row left the overlay just disappears.
void HeroList::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    eng::ui::Widget* first = listView->getItem(0);
    if (!node || !first) return;
    if (node->getTag() == 6) {
        btnHeroEndTouchEvent(first, eng::ui::TOUCH_EVENT_ENDED);
    } else if (node->getTag() == 2) {
        // Presses whatever action the button's tag currently holds, so the outcome follows the
        // first hero's status.
        if (auto* operate = rowChild<eng::ui::Button>(first, "btnOperate"))
            btnEndTouchEvent(operate, eng::ui::TOUCH_EVENT_ENDED);
    }
}

bool HeroList::cancelBattleCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.cancel_battle");
    if (!params) return false;
    // When a server message was shown instead of a success, the hero keeps its status and the row
    // is not redrawn.
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("chetui_success"), true);
    if (GuideStep::isAt("BDCZ")) GuideStep::report("BDCZ", this, reply_selector(HeroList::freshCodeCallback));
    // The status has to change before the redraw, because redrawHero reads the cached hero again.
    // Waiting turns the withdraw button into a march button and hides the arrival time.
    if (HeroPtr hero = DataCacheManager::getInstance()->getHeroById(selectedHeroId)) hero->status = HERO_WAITING;
    redrawHero(selectedHeroId);
    // The slot may hold the guide report's handler now.
    return false;
}

// First half of a revive: the server answers with a hint, shown as a question whose box carries
// kReviveTag. Nothing is paid or changed until btnAskCallBack sends the real command. Without a
// hint the reply is shown as an ordinary message.
bool HeroList::reviveAskCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.relive_hero_inquiry");
    if (!params) return false;
    if (eng::vfind(*params, "hint"))
        g_addWarnBox(eng::vString(*params, "hint"), this, callfuncN_selector(HeroList::btnAskCallBack), kReviveTag);
    else
        BaseLayer::showReplyMessage(*params);
    return true;
}

void HeroList::btnAskCallBack(eng::Node* sender) {
    // The tag given to the question box comes back on the sender, which ties the answer to the
    // revive.
    if (sender && sender->getTag() == kReviveTag)
        send("user_swordman.revive", "sw_id", reply_selector(HeroList::reviveCallBack));
}

bool HeroList::reviveCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.revive");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    const int price = eng::vInt(*params, "need_num");
    // Books the price on the local account so it matches the reply: need_num 50 with need_name
    // "goldCoin" takes 50 gold, and any other name takes silver.
    UserInfo::getInstance()->pay(eng::vString(*params, "need_name") == "goldCoin" ? RES_GOLD : RES_SILVER, price);
    // A revived hero belongs to no city yet, so the redraw removes the revive button, the city and
    // the time.
    if (HeroPtr hero = DataCacheManager::getInstance()->getHeroById(selectedHeroId)) hero->status = HERO_NOT_ORGANISED;
    redrawHero(selectedHeroId);
    g_addPopBox(g_getText("hero_fuhuo_success"), true);
    return true;
}

// Handles the answer to the guide report sent after a withdrawal. Just an advanced step that now
// stands at "BDBG" moves the player to the world map; a refused one is taken as handled without
// further effect.
bool HeroList::freshCodeCallback(eng::VariantMap* reply) {
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    if (GuideStep::isAt("BDBG")) eng::Director::getInstance()->replaceScene(WorldMap2::createScene(0));
    return true;
}
