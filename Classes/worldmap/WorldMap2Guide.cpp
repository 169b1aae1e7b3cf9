// The world map's share of the newbie guide: two tables (step code and facts -> overlay, skip or
// tap; overlay tapped -> what follows) and the code that acts on them through GuideStep.
#include <map>

#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Hero.h"
#include "core/MyListener.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/UserDefault.h"
#include "ui/ClippingGuide.h"
#include "worldmap/MainScene.h"
#include "worldmap/GuideMenuPress.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

namespace {

using eng::Vec2;
using Facts = WorldMap2::GuideFacts;
using Hint = WorldMap2::GuideHint;
using Entry = WorldMap2::GuideEntry;
using Action = WorldMap2::GuideAction;

// Where a hole lies for a window size.
using Place = Vec2 (*)(const eng::Size&);
// For a window of 640 by 1136 this is (340, 568).
Vec2 centre(const eng::Size& w) { return Vec2(w.width / 2 + 20, w.height / 2); }
// The bottom bar's height: 55 above the window's bottom edge once the overlay adds (H - 1136) / 2.
float bottomY(const eng::Size& w) { return 55 - (w.height - 1136) / 2; }

// One row of the first table. Rows that skip or tap at once have no place and no text, so both may
// be null; guideChoice tests them before use.
struct FirstRow {
    const char* code;
    bool (*when)(const Facts&);  // nullptr: always
    Entry entry;
    int number;
    Place place;
    const char* textKey;
    bool girl;
};

// guideChoice calls the condition without a null test, so an unconditional row must carry this
// function and not nullptr.
bool always(const Facts&) { return true; }

// The city every player may enter; the guide leads there.
constexpr int kInnerCityAlways = 20020;

// In table order; the first row of the code whose condition holds decides.
const FirstRow kFirst[] = {
    {"ZMWJ", [](const Facts& f) { return f.heroes <= 1; }, Entry::Overlay, 34, centre, "guide_recuri_hero", true},
    {"ZMWJ", [](const Facts& f) { return !f.unidentified; }, Entry::Overlay, 48,
     [](const eng::Size&) { return Vec2(240, 825); }, "guide_recuri_hero4", false},
    {"ZMWJ", always, Entry::Skip, 0, nullptr, nullptr, false},
    {"CKYJ", always, Entry::Overlay, 56, centre, "guide_to_ckyj", true},
    {"BDCZ", [](const Facts& f) { return f.heroStatus == 30; }, Entry::TapNow, 54, nullptr, nullptr, false},
    {"BDCZ", always, Entry::Overlay, 54, centre, "guide_to_bdcz", true},
    {"LQRW", always, Entry::Overlay, 52, centre, "guide_to_lqrw", true},
    {"ZBJD", [](const Facts& f) { return f.heroWears; }, Entry::Skip, 0, nullptr, nullptr, false},
    {"ZBJD", [](const Facts& f) { return f.identified; }, Entry::Overlay, 47,
     [](const eng::Size& w) { return Vec2(w.width - 230, bottomY(w)); }, "guide_to_zbjd4", false},
    {"ZBJD", always, Entry::Overlay, 41, centre, "guide_to_zbjd", true},
    {"JZJZ", always, Entry::Overlay, 37, centre, "guide_to_manor10", true},
    {"ZMXB", always, Entry::Overlay, 51, centre, "guide_to_zmxb", true},
    {"BDBZ", always, Entry::Overlay, 39, centre, "guide_to_bdbz", true},
    {"HJLZ", always, Entry::Overlay, 40, centre, "guide_to_hjlz", true},
    {"JRJT", [](const Facts& f) { return f.armyGroup != 0; }, Entry::Skip, 0, nullptr, nullptr, false},
    {"JRJT", always, Entry::Overlay, 42, centre, "guide_to_jrjt", true},
    {"BDWT", always, Entry::Overlay, 53, centre, "guide_to_bdwt", true},
    {"BDBG", [](const Facts& f) { return f.heroFood == f.heroLoad; }, Entry::Skip, 0, nullptr, nullptr, false},
    {"BDBG", always, Entry::Overlay, 49, centre, "guide_to_bdbg", true},
    {"ZYDH", always, Entry::Overlay, 44, centre, "guide_to_zydh", true},
    {"XSDL", [](const Facts& f) { return f.heroStamina < 900; }, Entry::Skip, 0, nullptr, nullptr, false},
    {"XSDL", always, Entry::Overlay, 45, centre, "guide_to_xsdl", true},
    {"CKBZ", always, Entry::Overlay, 46, centre, "guide_to_ckbz", true},
};

// The codes whose rows read the first hero.
bool readsFirstHero(const std::string& code) {
    // A code whose rows use any of the hero fields belongs in this list. Without a hero those
    // fields are 0, so BDBG would find food 0 equal to load 0, and XSDL would find stamina 0 below
    // 900, and both steps would be skipped by mistake.
    return code == "BDCZ" || code == "ZBJD" || code == "BDBG" || code == "XSDL";
}

// Overlay 55's hole and the target of the ring that follows, by country.
struct CountryStep {
    // Given for a window 640 wide; guideFollow adds half of the extra width to x.
    Vec2 hole55;
    // The city whose ring opens after overlay 55; its id is also its grid point.
    int targetCity;
    // The height of overlay 28's hole, which depends on the country because the map is centred on
    // a different city for each.
    float ringY;
};
// Countries 2 and 4 have no entry; for them guideFollow logs and the chain ends. Example for
// country 1 in a window 720 wide: the shift is 40, so overlay 55 has its hole at (445, 570), then
// the ring of city 6029 opens and overlay 28 has its hole at (440, 515).
const std::map<int, CountryStep> kCountrySteps = {
    {1, {Vec2(405, 570), 6029, 515}},   {3, {Vec2(320, 900), 20037, 835}}, {5, {Vec2(250, 495), 34028, 515}},
    {6, {Vec2(325, 655), 5012, 515}},   {7, {Vec2(320, 250), 20003, 195}}, {8, {Vec2(245, 570), 34011, 520}},
};

Hint hint(int number, const Vec2& hole, const char* key, bool girl = false, bool onMap = false) {
    return Hint{number, hole, key, girl, onMap};
}

WorldMap2::GuideFollow follow(Action action, int tag = 0, int city = 0, Hint next = Hint()) {
    WorldMap2::GuideFollow f;
    f.action = action;
    f.tag = tag;
    f.city = city;
    f.next = next;
    return f;
}

// An entry into the inner city whose city is missing leads nowhere.
WorldMap2::GuideFollow enter(int city, int building, const char* what) {
    // 0 is how GuideFacts marks a capital or manor that was not found.
    if (city == 0) {
        eng::log("world map guide: no %s to enter", what);
        return follow(Action::Nothing);
    }
    return follow(Action::EnterCity, building, city);
}

}  // namespace

// Takes a fresh snapshot on every call, so a choice made after a reply or a tap sees the current
// profile. Whatever is missing keeps its default: 0 for the capital and the manor city, and
// firstHero false when the list is empty or its first entry is null.
WorldMap2::GuideFacts WorldMap2::currentGuideFacts() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    UserInfo* u = UserInfo::getInstance();
    GuideFacts f;
    f.code = u->fresh_code;
    f.heroes = static_cast<int>(cache->heroList.size());
    if (!cache->heroList.empty() && cache->heroList.front()) {
        const Hero& h = *cache->heroList.front();
        f.firstHero = true;
        f.heroStatus = h.status;
        // One worn piece of the four is enough, and it makes guideChoice skip step ZBJD.
        f.heroWears = h.armour || h.book || h.horse || h.weapon;
        f.heroFood = h.food;
        f.heroLoad = h.getLoadSpace();
        f.heroStamina = h.physical;
    }
    f.identified = !cache->getIdentifiedEquipmentProducts().empty();
    f.unidentified = !cache->getNotIdentifiedEquipmentProducts().empty();
    f.armyGroup = u->army_group_id;
    f.country = u->country_id;
    f.leasshipS = u->leasshipS;
    f.createiveS = u->createiveS;
    if (CityPtr capital = cache->getCaptailCityByCountryId(u->country_id)) f.capital = capital->id;
    if (!cache->manorList.empty() && cache->manorList.front()) f.manorCity = cache->manorList.front()->city_id;
    return f;
}

WorldMap2::GuideChoice WorldMap2::guideChoice(const GuideFacts& f, const eng::Size& win) {
    GuideChoice choice;
    // Checked before the table so that default hero values never pick a row. The choice stays
    // Nothing, and the step is neither shown nor skipped.
    if (readsFirstHero(f.code) && !f.firstHero) {
        eng::log("world map guide: step %s needs a first hero, the player has none", f.code.c_str());
        return choice;
    }
    for (const FirstRow& row : kFirst) {
        // Row order matters, since the first fit returns. For ZMWJ, a player with 3 heroes and an
        // unidentified product fails the first two conditions and reaches the Skip row; with 1
        // hero the first row already wins. An unknown code falls through to Nothing.
        if (f.code != row.code || !row.when(f)) continue;
        choice.entry = row.entry;
        choice.hint.number = row.number;
        if (row.place) choice.hint.hole = row.place(win);
        if (row.textKey) choice.hint.textKey = row.textKey;
        choice.hint.girl = row.girl;
        return choice;
    }
    return choice;
}

// Each overlay number leads to one action, and an action's next hint carries the number that comes
// back here on the following tap. So 37 leads to 38, then to 50, which presses menu button 15. The
// longest chain is 54, 55, 28, ending in the march. A number without a case ends its chain.
WorldMap2::GuideFollow WorldMap2::guideFollow(int overlay, const GuideFacts& f, const eng::Size& win) {
    const float W = win.width;
    const Vec2 C = centre(win);
    const float B = bottomY(win);
    // Holes laid out for a width of 640 move by half of the extra width: 0 at 640, 40 at 720.
    const float shift = (W - 640) / 2;
    switch (overlay) {
    case 56: return follow(Action::Overlay, 0, 0, hint(57, Vec2(77, 1000), "guide_to_ckyj1"));
    case 57: return follow(Action::MenuButton, TopMenu::kMailButtonTag);
    case 51:
    case 39:
    case 38: return follow(Action::Overlay, 0, 0, hint(50, Vec2(W - 145, B), "guide_to_zmxb4"));
    case 50: return follow(Action::MenuButton, 15);
    case 53: return follow(Action::Overlay, 0, 0, hint(47, Vec2(W - 235, B), "guide_to_zbjd4"));
    case 58:
    case 46: return follow(Action::Overlay, 0, 0, hint(47, Vec2(W - 230, B), "guide_to_zbjd4"));
    case 47: return follow(Action::MenuButton, 16);
    case 54: {
        // With status 30, guideChoice taps 54 without showing it, so the chain jumps here to
        // overlay 58, the one hint placed on the map layer. Tapping 58 leads to 47 and then to
        // menu button 16.
        if (f.heroStatus == 30) return follow(Action::Overlay, 0, 0, hint(58, C, "guide_to_bdcz12", true, true));
        auto it = kCountrySteps.find(f.country);
        if (it == kCountrySteps.end()) {
            eng::log("world map guide: no capital step for country %d", f.country);
            return follow(Action::Nothing);
        }
        const Vec2 p = it->second.hole55;
        // The capital may be 0 here; clipCallBack then logs and still shows overlay 55. The text
        // key is built per country, such as guide_to_bdcz1, and the hint stores its own copy, so
        // the temporary string may end with this statement.
        return follow(Action::CentreThenOverlay, 0, f.capital,
                      hint(55, Vec2(p.x + shift, p.y), ("guide_to_bdcz" + std::to_string(f.country)).c_str()));
    }
    case 55: {
        auto it = kCountrySteps.find(f.country);
        if (it == kCountrySteps.end()) {
            eng::log("world map guide: no target city for country %d", f.country);
            return follow(Action::Nothing);
        }
        return follow(Action::RingThenOverlay, 0, it->second.targetCity,
                      hint(28, Vec2(400 + shift, it->second.ringY), "guide_to_bdcz9"));
    }
    case 28: return follow(Action::March, kMarchTag);
    case 52: return follow(Action::Overlay, 0, 0, hint(48, Vec2(240, 1005), "guide_recuri_hero4"));
    case 48: return follow(Action::HeadButton, TopMenu::kTaskButtonTag);
    case 34:
        // Both conditions must hold for the detour through overlay 35 and menu button 9. With
        // leasshipS at 2, or createiveS other than 0, the recruit hall opens directly.
        if (f.leasshipS <= 1 && f.createiveS == 0)
            return follow(Action::SwitchThenOverlay, 0, 0, hint(35, Vec2(W - 130, 50), "guide_clip_person"));
        return follow(Action::EnterCity, InnerCity2::kRecruitHall, kInnerCityAlways);
    case 35: return follow(Action::MenuButton, 9);
    case 41:
        if (f.unidentified) return follow(Action::EnterCity, InnerCity2::kBlacksmith, kInnerCityAlways);
        return follow(Action::Nothing);
    case 43: return follow(Action::MenuButton, 10);
    case 37: return follow(Action::Overlay, 0, 0, hint(38, C, "guide_to_manor", true));
    case 40: return enter(f.capital, InnerCity2::kMilitaryOffice, "capital");
    case 42: return follow(Action::SwitchThenOverlay, 0, 0, hint(43, Vec2(W - 220, 55), "guide_to_jrjt1"));
    case 44: return follow(Action::EnterCity, InnerCity2::kMarket, kInnerCityAlways);
    case 45: return enter(f.manorCity, InnerCity2::kGate, "first manor");
    case 49: return enter(f.capital, InnerCity2::kGate, "capital");
    default: return follow(Action::Nothing);
    }
}

// ---- acting ----

void WorldMap2::freshClipGuide() {
    ++guideRefreshes;
    auto* store = eng::UserDefault::getInstance();
    // Written before the early returns, so the flag is stored even when the scene has no menu.
    store->setBoolForKey("isChatClose", true);
    store->flush();
    // The map's own scene: while a transition brings it in, the running scene is the transition.
    eng::Node* scene = getParent() ? getParent() : eng::Director::getInstance()->getRunningScene();
    auto* menu = scene ? scene->getChildByTag<TopMenu>(kTopMenuTag) : nullptr;
    if (!menu) return;
    const GuideChoice choice = guideChoice(currentGuideFacts(), eng::Director::getInstance()->getWinSize());
    switch (choice.entry) {
    case GuideEntry::Nothing: return;
    // Reports the step from the scheduler and not from inside this call. When the report is
    // accepted, freshCodeCallback refreshes the guide again, so several skippable steps in a row
    // are passed one by one.
    case GuideEntry::Skip: scheduleOnce(schedule_selector(WorldMap2::initTimerOnce1), 0); return;
    case GuideEntry::TapNow: {
        // This button is never shown; it just carries the overlay number as its tag, which is all
        // clipCallBack reads from its sender. The RefPtr holds it during the call.
        eng::RefPtr<eng::ui::Button> tapped(eng::ui::Button::create());
        tapped->setTag(choice.hint.number);
        clipCallBack(tapped.get(), eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    case GuideEntry::Overlay: break;
    }
    // At most one world-map overlay: a second refresh replaces the first.
    GuideStep::dismiss(menu, kGuideTag);
    // An overlay may hang on the menu or on the map depending on its hint, so both parents are
    // cleared before the new one is shown.
    GuideStep::dismiss(this, kGuideTag);
    // The cast gives both branches of the conditional the common type Node pointer.
    GuideStep::show(choice.hint.onMap ? static_cast<eng::Node*>(this) : menu, kGuideTag, choice.hint.number, this,
                    toucheventselector(WorldMap2::clipCallBack), choice.hint.hole, choice.hint.textKey,
                    choice.hint.girl);
}

// Closes the overlay, looks up what follows from the sender's tag, then does it. The event type is
// not filtered here; it is just handed on to the head button.
void WorldMap2::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // Replacing the scene or pressing a menu button may drop the last outside reference to the
    // map; this one keeps it alive until the function returns.
    eng::RefPtr<WorldMap2> keep(this);
    eng::Director* director = eng::Director::getInstance();
    eng::Node* scene = getParent() ? getParent() : director->getRunningScene();
    auto* menu = scene ? scene->getChildByTag<TopMenu>(kTopMenuTag) : nullptr;
    // One overlay is removed, looked for on the menu, then on the scene, and otherwise on the map
    // itself. This comes before the next one is shown, as all of them share kGuideTag.
    if (menu && menu->getChildByTag(kGuideTag))
        GuideStep::dismiss(menu, kGuideTag);
    else if (scene && scene->getChildByTag(kGuideTag))
        GuideStep::dismiss(scene, kGuideTag);
    else
        GuideStep::dismiss(this, kGuideTag);

    // The facts are read at the moment of the tap, so a hero or product that changed while the
    // overlay was open counts.
    const GuideFollow f = guideFollow(node->getTag(), currentGuideFacts(), director->getWinSize());
    // Captures by reference, so it must be run within this call, while f and menu still exist.
    auto showNext = [&] {
        eng::Node* parent = f.next.onMap ? static_cast<eng::Node*>(this) : menu;
        GuideStep::show(parent, kGuideTag, f.next.number, this, toucheventselector(WorldMap2::clipCallBack),
                        f.next.hole, f.next.textKey, f.next.girl);
    };
    switch (f.action) {
    case GuideAction::Nothing: return;
    case GuideAction::Overlay: showNext(); return;
    case GuideAction::MenuButton:
        g_guidePressMenuButton(menu, f.tag);
        return;
    case GuideAction::HeadButton:
        g_guidePressHeadButton(menu, f.tag, type);
        return;
    case GuideAction::SwitchThenOverlay:
        if (menu) menu->callMenuSwitch(nullptr);
        showNext();
        return;
    case GuideAction::EnterCity: {
        CityPtr city = DataCacheManager::getInstance()->getCityByPoint(f.city);
        if (!city) {
            eng::log("world map guide: city %d is not in the cache", f.city);
            return;
        }
        // Selected before the new scene is built, so that whatever the scene reads from the
        // selection is already this city.
        g_currentSelectedCity.set(city);
        director->replaceScene(InnerCity2::scene(f.tag));
        return;
    }
    case GuideAction::CentreThenOverlay:
        // A missing capital just leaves the map where it is, and the overlay still appears. In the
        // ring case below, a missing target city stops the chain, since overlay 28 needs the ring.
        if (CityPtr capital = DataCacheManager::getInstance()->getCityByPoint(f.city))
            setContentOffsetByCity(capital.get());
        else
            eng::log("world map guide: no capital to centre on");
        showNext();
        return;
    case GuideAction::RingThenOverlay: {
        CityPtr city = DataCacheManager::getInstance()->getCityByPoint(f.city);
        if (!city) {
            eng::log("world map guide: target city %d is not in the cache", f.city);
            return;
        }
        g_currentSelectedCity.set(city);
        setContentOffsetByCity(city.get());
        // The same imitation of a tap as in initTimerOnce. The ring has to be open before
        // showNext, because overlay 28 points at it.
        touchedPoint_ = city->id;
        dragged_ = false;
        tapEnded();
        showNext();
        return;
    }
    case GuideAction::March: {
        // Stands in for the ring's march button: callBackSelectCity2 gets an item with kMarchTag,
        // as if the player had pressed it.
        eng::RefPtr<eng::MenuItem> item(eng::MenuItem::create());
        item->setTag(f.tag);
        callBackSelectCity2(item.get());
        return;
    }
    }
}

void WorldMap2::initTimerOnce1(float) {
    // The code is read when the timer fires, not when the skip was chosen.
    GuideStep::report(UserInfo::getInstance()->fresh_code, this, reply_selector(WorldMap2::freshCodeCallback));
}

bool WorldMap2::freshCodeCallback(eng::VariantMap* reply) {
    // A reply that belongs to something else returns false. A refused report counts as handled but
    // does not refresh, so a refused skip is not sent again from here; just an advance moves on to
    // the next step.
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    freshClipGuide();
    return true;
}
