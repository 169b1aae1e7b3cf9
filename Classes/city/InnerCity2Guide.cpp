// The inner city's share of the newbie guide: two tables (step code and facts -> preparation and
// overlay; step tapped -> what follows) and the code that acts on them through GuideStep.
#include "city/InnerCity2.h"
#include "city/SmallCityPopLayer.h"
#include "core/DataCacheManager.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "ui/ClippingGuide.h"
#include "worldmap/MainScene.h"
#include "worldmap/GuideMenuPress.h"
#include "worldmap/TopMenu.h"

namespace {

using eng::Vec2;
using Facts = InnerCity2::GuideFacts;
using Prep = InnerCity2::GuidePrep;
using Action = InnerCity2::GuideAction;
using Hint = InnerCity2::GuideHint;

// d: half the height beyond the design window; the overlay adds it again outside girl mode.
float extra(const eng::Size& w) { return (w.height - 1136) / 2; }
// Used by the girl steps, where the overlay does not add the extra height again, so this is a
// plain window point: 640 by 1136 gives (340, 568).
Vec2 centre(const eng::Size& w) { return Vec2(w.width / 2 + 20, w.height / 2); }
// A point at height y of the city picture.
Vec2 onPicture(float x, float y, const eng::Size& w) { return Vec2(x, extra(w) + y); }
// A main-menu bar button, x from the right edge.
Vec2 onBar(float fromRight, const eng::Size& w) { return Vec2(w.width - fromRight, 55 - extra(w)); }

// One row of the first table. The code and the condition select it, prep and building say what to
// do before the overlay appears, and the rest describes the overlay. place is a function because
// the hole depends on the window size.
struct FirstRow {
    const char* code;
    bool (*when)(const Facts&);
    Prep prep;
    int building;
    int step;
    Vec2 (*place)(const eng::Size&);
    const char* textKey;
    bool girl;
};

bool always(const Facts&) { return true; }

// Searched from the top, so a row with a condition must stand before the "always" row of the same
// code. With "ZBJD", identified equipment gives step 1036 on the menu bar; without it the
// blacksmith's ring opens and step 1015 follows. Each step number needs its case in guideFollow(),
// or the tap only removes the overlay.
const FirstRow kFirst[] = {
    {"ZMWJ", [](const Facts& f) { return f.leasshipS > 1 || f.createiveS != 0; }, Prep::None, 0, 1006,
     [](const eng::Size& w) { return onPicture(370, 400, w); }, "guide_recuri_hero1", false},
    {"ZMWJ", always, Prep::None, 0, 1032, centre, "guide_recuri_hero6", true},
    {"HJLZ", always, Prep::None, 0, 1009, [](const eng::Size& w) { return onPicture(347, 690, w); },
     "guide_to_hjlz1", false},
    {"ZBJD", [](const Facts& f) { return f.identified; }, Prep::None, 0, 1036,
     [](const eng::Size& w) { return onBar(230, w); }, "guide_to_zbjd4", false},
    {"ZBJD", always, Prep::OpenRing, InnerCity2::kBlacksmith, 1015,
     [](const eng::Size& w) { return onPicture(215, 420, w); }, "guide_to_zbjd1", false},
    {"JZJZ", always, Prep::RightEdge, 0, 1007,
     [](const eng::Size& w) { return onPicture(w.width - 500, 315, w); }, "guide_to_jzjz4", false},
    {"ZYDH", always, Prep::None, 0, 1018, [](const eng::Size& w) { return onPicture(380, 200, w); },
     "guide_to_zydh1", false},
    {"XSDL", always, Prep::OpenRing, InnerCity2::kGate, 1001,
     [](const eng::Size& w) { return onPicture(70, 245, w); }, "guide_to_xsdl1", false},
    {"JRJT", always, Prep::SwitchBars, 0, 1030, [](const eng::Size& w) { return onBar(230, w); }, "guide_to_jrjt1",
     false},
    {"BDBG", always, Prep::OpenRing, InnerCity2::kGate, 1004,
     [](const eng::Size& w) { return onPicture(70, 460, w); }, "guide_to_bdbg6", false},
    {"LQRW", always, Prep::None, 0, 1034, centre, "guide_to_lqrw", true},
    {"BDWT", always, Prep::None, 0, 1037, centre, "guide_to_bdwt", true},
    {"BDCZ", always, Prep::None, 0, InnerCity2::kToWorldTag,
     [](const eng::Size& w) { return Vec2(w.width - 30, w.height - (gTopRightMenuOffset + 504 + extra(w))); },
     "guide_to_world", false},
    {"CKYJ", always, Prep::None, 0, 1038, [](const eng::Size& w) { return onPicture(77, 1000, w); },
     "guide_to_ckyj1", false},
    {"CKBZ", always, Prep::None, 0, 1039, centre, "guide_to_ckbz", true},
};

InnerCity2::GuideFollow follow(Action action, int tag = 0, Hint next = Hint()) {
    InnerCity2::GuideFollow f;
    f.action = action;
    f.tag = tag;
    f.next = next;
    return f;
}

// The building whose ring carries a button of that tag; -1 none.
int ringOf(int tag) {
    // Each ring button's tag is looked up in the ring's own table, so the guide keeps no second
    // list of which building has which button.
    for (const SmallCityPopLayer::Row& row : SmallCityPopLayer::rows())
        if (row.tag == tag) return row.building;
    return -1;
}

}  // namespace

// Gathers all that the first table depends on, so that guidePlacement() works from its arguments
// alone.
InnerCity2::GuideFacts InnerCity2::currentGuideFacts() {
    UserInfo* u = UserInfo::getInstance();
    GuideFacts f;
    f.code = u->fresh_code;
    f.leasshipS = u->leasshipS;
    f.createiveS = u->createiveS;
    f.identified = !DataCacheManager::getInstance()->getIdentifiedEquipmentProducts().empty();
    return f;
}

// Returns the first row that matches both code and condition. If none does, shown stays false and
// freshClipGuide() leaves the screen as it is.
InnerCity2::GuidePlacement InnerCity2::guidePlacement(const GuideFacts& f, const eng::Size& win) {
    GuidePlacement p;
    for (const FirstRow& row : kFirst) {
        if (f.code != row.code || !row.when(f)) continue;
        p.shown = true;
        p.prep = row.prep;
        p.building = row.building;
        p.hint = Hint{row.step, row.place(win), row.textKey, row.girl};
        return p;
    }
    return p;
}

// Steps either end in a press or lead to another overlay, whose step comes back here on the next
// tap. Thus 1032 leads to 1033, that one switches the bars and shows 1031, and 1031 presses menu
// button 9. Likewise 1037 and 1039 both lead to 1036, which presses menu button 16.
InnerCity2::GuideFollow InnerCity2::guideFollow(int step, const eng::Size& win) {
    switch (step) {
    case 1001:
    case 1004:
    case 1006:
    case 1007:
    case 1009:
    case 1015:
    // These steps are numbered like the ring buttons they press, so the step itself is passed on
    // as the tag.
    case 1018: return follow(Action::RingButton, step);
    case 1030: return follow(Action::MenuButton, 10);
    case 1031: return follow(Action::MenuButton, 9);
    case 1032: return follow(Action::Overlay, 0, Hint{1033, centre(win), "guide_recuri_hero7", true});
    case 1033:
        return follow(Action::SwitchThenOverlay, 0, Hint{1031, Vec2(win.width - 130, 50), "guide_clip_person", false});
    case 1034: return follow(Action::Overlay, 0, Hint{1035, onPicture(240, 1005, win), "guide_recuri_hero4", false});
    case 1035: return follow(Action::HeadButton, TopMenu::kTaskButtonTag);
    case 1036: return follow(Action::MenuButton, 16);
    case 1037: return follow(Action::SwitchBackThenOverlay, 0, Hint{1036, onBar(235, win), "guide_to_zbjd4", false});
    case 1038: return follow(Action::MenuButton, TopMenu::kMailButtonTag);
    case 1039: return follow(Action::SwitchBackThenOverlay, 0, Hint{1036, onBar(230, win), "guide_to_zbjd4", false});
    // This step is the button's own tag, 7, as given by the "BDCZ" row.
    case kToWorldTag: return follow(Action::ToWorld);
    default: return follow(Action::Nothing);
    }
}

// ---- acting ----

namespace {

// The main menu of the layer's own scene (the running scene is a transition while one runs).
TopMenu* mainMenu(eng::Node* layer) {
    // A layer without a parent falls back to the running scene. The result can still be null, so
    // callers test the menu before using it.
    eng::Node* scene = layer->getParent() ? layer->getParent() : eng::Director::getInstance()->getRunningScene();
    return scene ? scene->getChildByTag<TopMenu>(kTopMenuTag) : nullptr;
}

}  // namespace

// Reads the present facts, brings the screen into the state the overlay points at, then replaces
// the overlay. The preparation has to come first, since the hole is placed for a ring that is open
// or a picture that is already scrolled.
void InnerCity2::freshClipGuide() {
    ++guideRefreshes;
    const GuidePlacement p = guidePlacement(currentGuideFacts(), eng::Director::getInstance()->getWinSize());
    if (!p.shown) return;
    TopMenu* menu = mainMenu(this);
    switch (p.prep) {
    case GuidePrep::None: break;
    case GuidePrep::OpenRing:
        // Goes through the tap handler, so a ring already open for this building stays and another
        // one is closed first.
        if (eng::ui::Button* b = building(p.building)) btnCallBack(b, eng::ui::TOUCH_EVENT_ENDED);
        break;
    case GuidePrep::RightEdge:
        // This step's hole is measured from the right edge of the window, so the picture must be
        // scrolled fully to the right to match it.
        if (scrollView) scrollView->jumpToRight();
        break;
    case GuidePrep::SwitchBars:
        if (menu) menu->callMenuSwitch(nullptr);
        break;
    }
    // At most one inner-city overlay.
    GuideStep::dismiss(menu, kGuideTag);
    // The step number returns as the sender's tag in clipCallBack(), which is how the second table
    // learns what was tapped.
    GuideStep::show(menu, kGuideTag, p.hint.step, this, toucheventselector(InnerCity2::clipCallBack), p.hint.hole,
                    p.hint.textKey, p.hint.girl);
}

// Runs when the guide's overlay is tapped: removes it, looks up what follows the step and carries
// that out.
void InnerCity2::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // Holds the layer until this function returns, because the menu and ring calls below run other
    // code before this object is used again.
    eng::RefPtr<InnerCity2> keep(this);
    TopMenu* menu = mainMenu(this);
    GuideStep::dismiss(menu, kGuideTag);
    const GuideFollow f = guideFollow(node->getTag(), eng::Director::getInstance()->getWinSize());
    auto showNext = [&] {
        GuideStep::show(menu, kGuideTag, f.next.step, this, toucheventselector(InnerCity2::clipCallBack), f.next.hole,
                        f.next.textKey, f.next.girl);
    };
    switch (f.action) {
    case GuideAction::Nothing: return;
    case GuideAction::RingButton: {
        // The action depends on the tag alone: the open ring, or one made for the button's building.
        eng::RefPtr<SmallCityPopLayer> ring(ring_);
        // The guide may point at a ring button while no ring, or another building's ring, is open.
        // A ring is then made only to handle this press: it is not added to the picture, ring_
        // stays unchanged, and the local reference keeps it for the call.
        if (!ring || !ring->button(f.tag)) {
            const int b = ringOf(f.tag);
            if (b < 0) return;
            ring = eng::RefPtr<SmallCityPopLayer>(SmallCityPopLayer::create(b));
        }
        // The sender's tag is the step, which here equals the ring button's tag, so the ring can
        // treat it as its own button.
        if (ring) ring->btnCallBack(node, type);
        return;
    }
    case GuideAction::MenuButton:
        g_guidePressMenuButton(menu, f.tag);
        return;
    case GuideAction::HeadButton:
        g_guidePressHeadButton(menu, f.tag, type);
        return;
    case GuideAction::Overlay: showNext(); return;
    case GuideAction::SwitchThenOverlay:
        if (menu) menu->callMenuSwitch(nullptr);
        showNext();
        return;
    case GuideAction::SwitchBackThenOverlay:
        // Unlike SwitchThenOverlay, this switches only when the menu is expanded; a menu that is
        // not stays as it is.
        if (menu && menu->isExpanded()) menu->callMenuSwitch(nullptr);
        showNext();
        return;
    case GuideAction::ToWorld:
        // Presses the real button, so it is hidden and the scene changes just as after a tap.
        if (auto* toWorld = dynamic_cast<eng::ui::Button*>(getChildByTag(kToWorldTag)))
            btnCallBack(toWorld, eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
}
