/*
 * Lists army groups to apply to and walks the player through one stretch of the guide. Page
 * replies fill the rows, and a row's tag keeps the group id that an application sends. The guide
 * runs alongside: a page reply shows the overlay, its touch applies to the first row, the reply to
 * that reports the step one frame later, and an advanced step brings up the overlay for closing.
 * Where there is no row to apply to, the step is reported without an application, so the guide
 * does not stall on an empty list.
 */
#include "country/ArmyAdd.h"

#include "city/InnerCity2.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

namespace {
// Where the guide overlay is placed for its two steps: the first row's apply button, then the
// close button.
const eng::Vec2 kFirstApplyDesignPoint(515, 805);
const eng::Vec2 kCloseDesignPoint(575, 150);
} // namespace

bool ArmyAdd::init() {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/addarmy.json"));
    // The cast gives null when the layout's root is not an ImageView, and the window then fails to
    // initialise instead of building on a missing background.
    if (!imageBg) return false;
    PagedListConfig config;
    config.command = "country.army";
    config.listKey = "country_army_group_array";
    config.previousTag = kLeft;
    config.nextTag = kRight;
    config.goTag = kGo;
    listView1 = paging.build(this, reply_selector(ArmyAdd::countryArmyCallback), config, imageBg, eng::Vec2(344, 89),
                             this, toucheventselector(ArmyAdd::btnEndTouchEvent));
    listView1->setBounceEnabled(true);
    txtPage = paging.label();
    pageBox = paging.box();
    rows.attach(listView1);
    // Not stacked: closing shows the main menu's bottom bar again.
    showArmy(1);
    return true;
}

void ArmyAdd::showArmy(int page) { paging.ask(page); }


// Fills the rows of one page and then, at the guide step, starts the overlay. An answered reply
// without entries counts as handled but touches neither the rows nor the guide.
bool ArmyAdd::countryArmyCallback(eng::VariantMap* reply) {
    PagedList::Page page = paging.takePage(reply, rows);
    if (!page.answered) return false;
    if (!page.entries) return true;
    // One line of texts per row: the y is 30 for all of them and only x varies, so the group name,
    // for example, stands at (70, 30).
    const struct {
        int tag;
        float x;
        const char* key;
    } texts[] = {{kRowId, 10, "army_group_id"},
                 {kRowName, 70, "army_group_name"},
                 {kRowCommander, 190, "commander_name"},
                 {kRowPeople, 320, "people_no"}};
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& group = page.entry(i);
        // apply sends this tag as army_group_id, whether the touch came from the row's button or
        // from the guide.
        row->setTag(eng::vInt(group, "army_group_id"));
        // A fresh part per filling: a row never holds two texts of one tag.
        eng::Node* part = TemplateRows::madePart(row);
        for (const auto& t : texts) {
            auto* text = eng::ui::Text::create(eng::vString(group, t.key), "", 20);
            text->setAnchorPoint(eng::Vec2(0, 0));
            text->setPosition(eng::Vec2(t.x, 30));
            part->addChild(text, 0, t.tag);
        }
        auto* apply = eng::ui::seekWidgetByName<eng::ui::Button>(row, "btnApply");
        if (!apply) {
            eng::log("joining window: a row without btnApply");
            // The row keeps its id and texts; it merely gets no listener, and the rows after it
            // are still filled.
            continue;
        }
        apply->setTag(kApply);
        apply->addTouchEventListener(this, toucheventselector(ArmyAdd::btnEndTouchEvent));
    }
    if (GuideStep::isAt("JRJT")) {
        // The overlay needs a first row to point at; with an empty list the step is reported
        // straight away.
        if (g_shownRows(listView1) > 0)
            GuideStep::show(this, kGuideTag, kGuideApplyStep, this, toucheventselector(ArmyAdd::clipCallBack),
                            kFirstApplyDesignPoint, "guide_to_jrjt3");
        else
            submitNextFrame();
    }
    return true;
}

void ArmyAdd::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return;
    if (button->getTag() == kApply) apply(rows.rowOf(button));
    else paging.onButton(button->getTag());
}

// Shared by the apply buttons and the guide overlay. A null row, as when no row is found for a
// button, sends nothing.
void ArmyAdd::apply(eng::ui::Widget* row) {
    if (!row) return;
    eng::VariantMap params;
    params["army_group_id"] = eng::Variant(row->getTag());
    MyListener::getInstance()->sendExtensionMessage("army_group.apply", &params, this,
                                                    reply_selector(ArmyAdd::armyGroupApplyCallback), true);
}

// The guide check comes before the message check, so a refused application moves the guide on as
// well. The success box appears only when the reply brought no message of its own.
bool ArmyAdd::armyGroupApplyCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "army_group.apply");
    if (!params) return false;
    // The guide goes on whatever the group said.
    if (GuideStep::isAt("JRJT")) submitNextFrame();
    if (!BaseLayer::showReplyMessage(*params)) g_addPopBox(g_getText("army_add_success"), true);
    return true;
}

// A delay of 0 runs initTimerOnce once at the next scheduler update, after the current callback
// has returned.
void ArmyAdd::submitNextFrame() { scheduleOnce(schedule_selector(ArmyAdd::initTimerOnce), 0); }

void ArmyAdd::initTimerOnce(float) {
    GuideStep::report("JRJT", this, reply_selector(ArmyAdd::freshCodeCallback));
}

// NotMine leaves the reply to other handlers by returning false; Refused takes it but shows no
// further step. Only Advanced goes on, and even then the overlay appears only if the guide now
// stands at "BDWT".
bool ArmyAdd::freshCodeCallback(eng::VariantMap* reply) {
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    if (GuideStep::isAt("BDWT"))
        GuideStep::show(this, kGuideTag, kGuideCloseStep, this, toucheventselector(ArmyAdd::clipCallBack),
                        kCloseDesignPoint, "guide_to_close");
    return true;
}

// Removes the overlay first and then acts on the tag of the touched step. The touch type is not
// looked at, so which events arrive here is up to GuideStep.
void ArmyAdd::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr;
    // One overlay goes: the scene's, else the main menu's, else this window's.
    if (scene && scene->getChildByTag(kGuideTag)) GuideStep::dismiss(scene, kGuideTag);
    else if (menu && menu->getChildByTag(kGuideTag)) GuideStep::dismiss(menu, kGuideTag);
    else GuideStep::dismiss(this, kGuideTag);
    auto* step = dynamic_cast<eng::Node*>(sender);
    if (!step) return;
    if (step->getTag() == kGuideApplyStep) {
        if (g_shownRows(listView1) > 0) apply(listView1->getItem(0));
        else submitNextFrame();
    } else if (step->getTag() == kGuideCloseStep) {
        // The scene beneath gets its guide refreshed before this window closes. The city is tried
        // first and the world map only if there is no city; with neither, the window just closes.
        if (auto* city = scene ? dynamic_cast<InnerCity2*>(scene->getChildByTag(kInnerCityTag)) : nullptr)
            city->freshClipGuide();
        else if (auto* map = scene ? dynamic_cast<WorldMap2*>(scene->getChildByTag(kWorldMapTag)) : nullptr)
            map->freshClipGuide();
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    }
}
