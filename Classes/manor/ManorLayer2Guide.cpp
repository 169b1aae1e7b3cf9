// The manor's share of the newbie guide: which timer a step code starts, the timed hints, the
// "JZJZ" building sequence over places 7 to 11 and the table of what follows a tapped overlay;
// the code that acts on them goes through GuideStep.
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "manor/ManorLayer2.h"
#include "manor/SmallManorPopLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "ui/ClippingGuide.h"
#include "worldmap/MainScene.h"
#include "worldmap/GuideMenuPress.h"
#include "worldmap/TopMenu.h"

namespace {

using eng::Vec2;
using Hint = ManorLayer2::GuideHint;
using Parent = ManorLayer2::GuideParent;
using Action = ManorLayer2::GuideAction;
using Facts = ManorLayer2::GuideFacts;

// Places 7 to 11 are the ones the sequence walks through. Their overlays are numbered
// kPlaceTagBase plus the place, 1007 to 1011, and guideFollow has one case for each, so widening
// this range needs new cases there and new holes in placeHole.
constexpr int kFirstGuidedPlace = 7;
constexpr int kLastGuidedPlace = 11;

// Half of what the window height has over 1136, negative on shorter windows: 1336 gives 100, 960
// gives -88. P adds it, so P(160, 505) lands at y 605 on a 1336 window and at 417 on a 960 one.
float extra(const eng::Size& w) { return (w.height - 1136) / 2; }
Vec2 centre(const eng::Size& w) { return Vec2(w.width / 2 + 20, w.height / 2); }
// A point of the manor picture.
Vec2 P(float x, float y, const eng::Size& w) { return Vec2(x, y + extra(w)); }
// The way back to the inner city, below the top-right buttons.
Vec2 toCity(const eng::Size& w) { return Vec2(w.width - 30, w.height - (gTopRightMenuOffset + 376 + extra(w))); }
// The switched bar sets' bag and mall buttons.
Vec2 rightColumn(const eng::Size& w) { return Vec2(w.width - 55, 150 - extra(w)); }
// Here the offset is subtracted, the reverse of P: y is 50 at height 1136 and -50 at height 1336.
Vec2 profileButton(const eng::Size& w) { return Vec2(w.width - 120, 50 - extra(w)); }

Hint hint(int number, const Vec2& at, const std::string& key, bool girl, Parent parent) {
    return Hint{number, at, key, girl, parent};
}

// The hole over each guided place and the text pointing at it.
Vec2 placeHole(int pos, const eng::Size& w) {
    // guideSequence passes 7 to 11 only; the default serves place 11 and would also give its hole
    // to any other number.
    switch (pos) {
    case 7: return P(160, 505, w);
    case 8: return P(575, 415, w);
    case 9: return P(420, 500, w);
    case 10: return P(285, 570, w);
    default: return P(145, 640, w);
    }
}

// Leaves switchFirst, collapseFirst and touchEnd false; the cases that need one set it on the
// returned value. Without a next hint the number stays 0, which showHint takes as nothing to show.
ManorLayer2::GuideFollow follow(Action action, int tag = 0, Hint next = Hint()) {
    ManorLayer2::GuideFollow f;
    f.action = action;
    f.tag = tag;
    f.next = next;
    return f;
}

}  // namespace

// Gathers the guide's outside state into one plain value, so that the static tables below depend
// on their arguments alone. It is taken anew at each decision, because a timer or a tap may find
// the state changed since the last one.
ManorLayer2::GuideFacts ManorLayer2::currentGuideFacts() const {
    DataCacheManager* cache = DataCacheManager::getInstance();
    UserInfo* u = UserInfo::getInstance();
    GuideFacts f;
    f.code = u->fresh_code;
    f.q = isUseAndBuyLuBan();
    const int selected = g_currentSelectedCity.id();
    const ManorPtr first = cache->manorList.empty() ? nullptr : cache->manorList.front();
    // An empty manor list or no selected city (id 0) gives false, so a zero city_id can't match a
    // missing selection.
    f.firstManorCitySelected = first && selected != 0 && first->city_id == selected;
    if (CityPtr capital = cache->getOneLevelCity()) {
        f.capital = capital->id;
        f.capitalSelected = selected == capital->id;
    }
    f.manors = static_cast<int>(cache->manorList.size());
    f.xzfn = u->xzfn != nullptr;
    f.leasshipS = u->leasshipS;
    f.createiveS = u->createiveS;
    return f;
}

// The order matters for "JZJZ": state 10 gives the timed hint even with the capital selected, and
// the first manor's city at state 20 comes before the capital. State 20 with neither city selected
// starts nothing.
ManorLayer2::GuideTimer ManorLayer2::guideTimer(const GuideFacts& f) {
    if (f.code == "JZJZ") {
        if (f.q == 10) return GuideTimer::Hint;
        if (f.firstManorCitySelected && f.q == 20) return GuideTimer::Hint;
        if (f.capitalSelected) return GuideTimer::Sequence;
        if (f.q == 30) return GuideTimer::Sequence;
        return GuideTimer::None;
    }
    if (f.code == "ZMXB" || f.code == "BDBZ" || f.code == "HJLZ") return GuideTimer::Hint;
    return GuideTimer::None;
}

// Its conditions repeat those for which guideTimer answers Hint; change both together. The facts
// are read again when the timer fires, so if they no longer fit, the result has number 0 and
// nothing is shown.
ManorLayer2::GuideHint ManorLayer2::timedHint(const GuideFacts& f, const eng::Size& w) {
    if (f.code == "JZJZ" && f.q == 10) return hint(30, centre(w), "guide_to_jzjz6", true, Parent::Scene);
    if (f.code == "JZJZ" && f.firstManorCitySelected && f.q == 20)
        return hint(2016, centre(w), "guide_to_manor11", true, Parent::Scene);
    if (f.code == "ZMXB") return hint(kRecruitTag, P(385, 395, w), "guide_to_zmxb1", false, Parent::Menu);
    if (f.code == "BDBZ") return hint(kOrganiseTag, P(385, 500, w), "guide_to_bdbz1", false, Parent::Menu);
    if (f.code == "HJLZ") return hint(kToCityTag, toCity(w), "guide_to_jzjz11", false, Parent::Menu);
    return Hint();
}

// Picks the first unfinished step: an empty place, then place 7 still at level 1, then the food
// prop, then the capital. Nothing is remembered between calls, so the sequence can be restarted at
// any time and resumes from what the places show.
ManorLayer2::GuideSequenceStep ManorLayer2::guideSequence(const GuideFacts& f,
                                                          const std::map<int, ManorBuilding>& places,
                                                          const eng::Size& w) {
    // A place missing from the map doesn't count as empty land, so the search passes over it as if
    // it were built.
    auto emptyLand = [&](int pos) {
        auto it = places.find(pos);
        return it != places.end() && it->second.bId == kEmptyLand;
    };
    GuideSequenceStep step;
    // With the capital selected the search starts at 9, so places 7 and 8 may stay empty without
    // holding up the sequence.
    int i = f.code == "JZJZ" && f.capitalSelected ? 9 : kFirstGuidedPlace;
    while (i <= kLastGuidedPlace && !emptyLand(i)) ++i;
    if (i <= kLastGuidedPlace) {
        step.what = GuideSequence::Overlay;
        // Place 10 at prop state 20 gets overlay 2011 instead of its own, which leads on through
        // the switched menu bars to 2010. In other states place 10 is pointed at like the rest:
        // overlay 1010 with text "guide_to_manor15".
        if (i == 10 && f.q == 20)
            step.hint = hint(2011, centre(w), "guide_to_manor17", true, Parent::Layer);
        else
            step.hint = hint(kPlaceTagBase + i, placeHole(i, w), "guide_to_manor" + std::to_string(i + 5), false,
                             Parent::Menu);
        return step;
    }
    auto seven = places.find(kFirstGuidedPlace);
    // Checked only once no searched place is empty. An endT other than 0 skips this hint, so the
    // sequence moves on to the prop while place 7 is still at level 1.
    if (seven != places.end() && seven->second.lvl == 1 && seven->second.endT == 0) {
        step.what = GuideSequence::Overlay;
        step.hint = hint(2019, centre(w), "guide_to_jzjz8", true, Parent::Layer);
        return step;
    }
    if (!f.xzfn) {
        step.what = GuideSequence::Overlay;
        step.hint = hint(2013, P(250, 1080, w), "guide_to_jzjz2", false, Parent::Menu);
        return step;
    }
    // The step is submitted unless there is a capital and exactly one manor. In that case
    // createiveS decides: 0 shows the hint naming the capital, any other value enters it.
    if (!(f.capital != 0 && f.manors == 1)) {
        step.what = GuideSequence::Submit;
    } else if (f.createiveS == 0) {
        step.what = GuideSequence::CapitalHint;
        step.hint = hint(2020, centre(w), "guide_to_jzjz9", true, Parent::Scene);
    } else {
        step.what = GuideSequence::EnterCapital;
    }
    return step;
}

// Maps a tapped overlay's number to the action and the overlay after it. With place 7 not at level
// 1 and prop state 30, the building chain runs 1007, 10, 1008, 20, 1009, 30, 1010, 50, 1011, 40:
// each place tap opens the way to a ring button, and each ring button points at the next place.
ManorLayer2::GuideFollow ManorLayer2::guideFollow(int number, const GuideFacts& f, int place7Level,
                                                  const eng::Size& w) {
    switch (number) {
    case 2016: return follow(Action::Sequence);
    case 2019: return follow(Action::Nothing, 0, hint(1007, P(160, 505, w), "guide_to_manor9", false, Parent::Menu));
    case 2020: {
        GuideFollow s = follow(Action::Switch, 0, hint(2014, profileButton(w), "guide_clip_person1", false, Parent::Menu));
        s.switchFirst = true;
        return s;
    }
    case 1007:
        // At level 1 the place already has its building, so the ring's upgrade button is pointed
        // at; at any other level, 0 included, it is button 10.
        return follow(Action::TapPlace, 7,
                      place7Level == 1 ? hint(SmallManorPopLayer::kUpgradeTag, P(160, 405, w), "guide_to_up", false,
                                              Parent::Menu)
                                       : hint(10, P(245, 465, w), "guide_to_manor4", false, Parent::Menu));
    case 1008: return follow(Action::TapPlace, 8, hint(20, P(482, 370, w), "guide_to_manor5", false, Parent::Menu));
    case 1009: return follow(Action::TapPlace, 9, hint(30, P(415, 395, w), "guide_to_manor6", false, Parent::Menu));
    case 1010: return follow(Action::TapPlace, 10, hint(50, P(190, 635, w), "guide_to_manor8", false, Parent::Menu));
    case 1011: return follow(Action::TapPlace, 11, hint(40, P(220, 705, w), "guide_to_manor7", false, Parent::Menu));
    case 10: return follow(Action::RingButton, 10, hint(1008, P(575, 415, w), "guide_to_manor13", false, Parent::Menu));
    case 20: return follow(Action::RingButton, 20, hint(1009, P(420, 500, w), "guide_to_manor14", false, Parent::Menu));
    case 50: return follow(Action::RingButton, 50, hint(1011, P(145, 640, w), "guide_to_manor16", false, Parent::Menu));
    // The chain ends with these two: no next hint is set, so the guide goes on only when it is
    // asked again, as through freshClipGuide.
    case 40:
    case SmallManorPopLayer::kUpgradeTag: return follow(Action::RingButton, number);
    // The prop state decides where the chain goes after button 30: 10 to overlay 2012 with the
    // bars collapsed, 20 to overlay 2011, otherwise on to place 10. The state is the one read
    // before the button is pressed.
    case 30: {
        if (f.q == 10) {
            GuideFollow s = follow(Action::Ring30, 30, hint(2012, rightColumn(w), "guide_to_package", false, Parent::Menu));
            s.collapseFirst = true;
            return s;
        }
        if (f.q == 20) return follow(Action::Ring30, 30, hint(2011, centre(w), "guide_to_manor17", true, Parent::Layer));
        return follow(Action::Ring30, 30, hint(1010, P(285, 570, w), "guide_to_manor15", false, Parent::Menu));
    }
    case 2011: {
        GuideFollow s = follow(Action::Switch, 0, hint(2010, rightColumn(w), "guide_to_shop", false, Parent::Menu));
        s.switchFirst = true;
        return s;
    }
    case 2010: return follow(Action::MenuButton, 7);
    case 2012: return follow(Action::MenuButton, 6);
    case 2013: return follow(Action::HeadButton, TopMenu::kHeadBarTag);
    case 2014: return follow(Action::MenuButton, 9);
    case 2015:
        if (f.leasshipS <= 1 && f.createiveS == 0) {
            GuideFollow s =
                follow(Action::Switch, 0, hint(2014, profileButton(w), "guide_clip_person", false, Parent::Menu));
            s.switchFirst = true;
            return s;
        }
        return follow(Action::Nothing, 0, hint(kToCityTag, toCity(w), "guide_to_jzjz11", false, Parent::Menu));
    case kRecruitTag:
    case kOrganiseTag: {
        GuideFollow s = follow(Action::LayerButton, number);
        s.touchEnd = true;
        return s;
    }
    // Any number without a case is handed to btnCallBack as a tap on the layer's own button; the
    // way back to the city, kToCityTag, takes this path.
    default: return follow(Action::LayerButton, number);
    }
}

// ---- acting ----

namespace {

// The layer's own scene: while a transition brings it in, the running scene is the transition.
eng::Node* sceneOf(eng::Node* layer) {
    return layer->getParent() ? layer->getParent() : eng::Director::getInstance()->getRunningScene();
}
// Null when there is no scene yet or the scene has no main menu; callers must check.
TopMenu* mainMenu(eng::Node* layer) {
    eng::Node* scene = sceneOf(layer);
    return scene ? scene->getChildByTag<TopMenu>(kTopMenuTag) : nullptr;
}

}  // namespace

// Only picks and starts a timer; the overlay itself is chosen when the timer fires. The counter
// goes up even when no hint follows.
void ManorLayer2::freshClipGuide() {
    ++clipGuidePlacements;
    switch (guideTimer(currentGuideFacts())) {
    case GuideTimer::None: return;
    case GuideTimer::Hint: scheduleOnce(schedule_selector(ManorLayer2::execTimerOnce), 0.1f); return;
    case GuideTimer::Sequence: scheduleOnce(schedule_selector(ManorLayer2::initTimerOnce), 0); return;
    }
}

namespace {

// The overlay shown, wherever it lies.
void dismissManorGuide(ManorLayer2* layer) {
    // All three possible parents use the same tag, so the menu is searched first, then the scene,
    // and the layer is what remains. A new kind of parent has to be added here too, or its overlay
    // would stay up beside the next one.
    if (TopMenu* menu = mainMenu(layer); menu && menu->getChildByTag(ManorLayer2::kGuideTag))
        GuideStep::dismiss(menu, ManorLayer2::kGuideTag);
    else if (eng::Node* scene = sceneOf(layer); scene && scene->getChildByTag(ManorLayer2::kGuideTag))
        GuideStep::dismiss(scene, ManorLayer2::kGuideTag);
    else
        GuideStep::dismiss(layer, ManorLayer2::kGuideTag);
}

eng::Node* parentOf(ManorLayer2* layer, Parent parent) {
    switch (parent) {
    case Parent::Layer: return layer;
    case Parent::Scene: return sceneOf(layer);
    case Parent::Menu: return mainMenu(layer);
    }
    return nullptr;
}

// Number 0 returns before the dismissal, so an overlay already up stays. A non-empty text is shown
// as it is, for wording that had a name filled in; otherwise the hint's key is used.
void showHint(ManorLayer2* layer, const Hint& h, const std::string& text = std::string()) {
    if (h.number == 0) return;
    // At most one manor overlay.
    dismissManorGuide(layer);
    eng::Node* parent = parentOf(layer, h.parent);
    if (!parent) {
        eng::log("manor guide: no parent for overlay %d", h.number);
        return;
    }
    if (text.empty()) {
        GuideStep::show(parent, ManorLayer2::kGuideTag, h.number, layer, toucheventselector(ManorLayer2::clipCallBack),
                        h.hole, h.textKey, h.girl);
        return;
    }
    // Built by hand because the text is already final. It must carry the same tag as the other
    // overlays, or dismissManorGuide would not find it.
    if (ClippingGuide* guide = ClippingGuide::create(h.number, layer, toucheventselector(ManorLayer2::clipCallBack),
                                                     h.hole, text, h.girl, false)) {
        guide->setTag(ManorLayer2::kGuideTag);
        parent->addChild(guide, GuideStep::kZOrder);
    }
}

}  // namespace

void ManorLayer2::execTimerOnce(float) {
    showHint(this, timedHint(currentGuideFacts(), eng::Director::getInstance()->getWinSize()));
}

void ManorLayer2::initTimerOnce(float) {
    // Before the reply the map is empty, and missing places count as built: the sequence would
    // skip all five and could go as far as submitting the step.
    if (!placesLoaded) {
        eng::log("manor %d: guide sequence before the places arrived", manorId);
        return;
    }
    const GuideFacts f = currentGuideFacts();
    const GuideSequenceStep step = guideSequence(f, places, eng::Director::getInstance()->getWinSize());
    switch (step.what) {
    case GuideSequence::Nothing: return;
    case GuideSequence::Overlay: showHint(this, step.hint); return;
    case GuideSequence::Submit:
        GuideStep::report("JZJZ", this, reply_selector(ManorLayer2::freshCodeCallback));
        return;
    case GuideSequence::CapitalHint: {
        CityPtr capital = DataCacheManager::getInstance()->getCityByPoint(f.capital);
        const std::string name = capital ? capital->name : std::string();
        showHint(this, step.hint, g_formatString(g_getText(step.hint.textKey), {name}));
        return;
    }
    // The capital becomes the selected city before the inner city's scene is made. If it is no
    // longer in the cache, nothing is replaced.
    case GuideSequence::EnterCapital: {
        CityPtr capital = DataCacheManager::getInstance()->getCityByPoint(f.capital);
        if (!capital) return;
        g_currentSelectedCity.set(capital);
        eng::Director::getInstance()->replaceScene(InnerCity2::scene(InnerCity2::kFief));
        return;
    }
    }
}

void ManorLayer2::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // The action below can replace the scene or otherwise drop this layer, while the menu switch
    // and the next hint still use it afterwards.
    eng::RefPtr<ManorLayer2> keep(this);
    dismissManorGuide(this);
    const ManorBuilding* seven = place(kFirstGuidedPlace);
    // Decided before the action runs, so the next hint follows from the level and prop state at
    // the moment of the tap, not from what the tap changes.
    const GuideFollow f =
        guideFollow(node->getTag(), currentGuideFacts(), seven ? seven->lvl : 0, eng::Director::getInstance()->getWinSize());
    TopMenu* menu = mainMenu(this);
    switch (f.action) {
    case GuideAction::Nothing: break;
    case GuideAction::Sequence: scheduleOnce(schedule_selector(ManorLayer2::initTimerOnce), 0); break;
    case GuideAction::Switch: break;
    case GuideAction::TapPlace:
        if (eng::ui::Button* b = placeButton(f.tag)) {
            // Set just for this call, so that taps made outside the guide find it false.
            guideOpensRing_ = true;
            btnCallBack(b, type);
            guideOpensRing_ = false;
        }
        break;
    case GuideAction::RingButton:
    case GuideAction::Ring30:
        if (SmallManorPopLayer* ring = getOpenRing()) {
            // The button's handler may close the ring, so it is held until the call returns.
            eng::RefPtr<SmallManorPopLayer> hold(ring);
            ring->btnNoConfrimCallBack(node, type);
        } else if (f.action == GuideAction::RingButton) {
            eng::log("manor guide: no open ring for button %d", f.tag);
        }
        break;
    case GuideAction::MenuButton:
        g_guidePressMenuButton(menu, f.tag);
        break;
    case GuideAction::HeadButton:
        g_guidePressHeadButton(menu, f.tag, eng::ui::TOUCH_EVENT_ENDED);
        break;
    case GuideAction::LayerButton:
        btnCallBack(node, f.touchEnd ? eng::ui::TOUCH_EVENT_ENDED : type);
        break;
    }
    // The bars change after the action and before the next overlay, whose hole is a fixed point
    // over a button of the new bar set.
    if (menu && f.collapseFirst && menu->isExpanded()) menu->callMenuSwitch(nullptr);
    if (menu && f.switchFirst) menu->callMenuSwitch(nullptr);
    showHint(this, f.next);
}

// Returns true for any reply to the guide's own report, a refused one included, and false for
// others. After an advance only the code "ZMWJ" brings up a hint here, overlay 2015; its tap leads
// to the profile button or back to the city, depending on leasshipS and createiveS.
bool ManorLayer2::freshCodeCallback(eng::VariantMap* reply) {
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    if (GuideStep::isAt("ZMWJ")) {
        const eng::Size w = eng::Director::getInstance()->getWinSize();
        showHint(this, hint(2015, centre(w), "guide_recuri_hero", true, Parent::Layer));
    }
    return true;
}
