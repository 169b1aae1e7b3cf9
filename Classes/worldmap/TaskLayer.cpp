/*
 * Lists the tasks of a tab, shows the details of the selected one and collects its award. Work
 * runs as a chain of requests: a tab asks for its list, the list's reply selects a row, and that
 * selection asks for the details; a taken award starts the chain again. A reply handler that has
 * sent the next request returns false, so the new request stays pending. selectedTaskId ties the
 * shown details to the take button, and 0 means no task. During the guide step "LQRW" the same
 * handlers also put up overlays, whose taps arrive in clipCallBack.
 */
#include "worldmap/TaskLayer.h"

#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "ui/ChineseText.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace {

constexpr int kTitleFontSize = 20;
constexpr int kDetailCharsPerLine = 18;
constexpr int kDetailFontSize = 20;
constexpr int kTakeTag = 1;
// Where the four texts of a task go among the detail list's own rows.
const std::pair<const char*, int> kDetailSlots[] = {{"targets", 1}, {"awards", 3}, {"guides", 5}, {"details", 7}};

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }

} // namespace

// Wraps the layer in a scene of its own; if the layer cannot be created, the scene comes back
// empty.
eng::Scene* TaskLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (TaskLayer* layer = TaskLayer::create()) s->addChild(layer);
    return s;
}

bool TaskLayer::init() {
    if (!CommonTab::init()) return false;
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_task"));
    setTitleText(g_getText("task_title1").c_str(), g_getText("task_title2").c_str(), g_getText("task_title3").c_str(),
                 nullptr);
    addTitlePicture("new/menu/title/renwu.png");
    eng::ui::Widget* root = g_loadScreenLayout(contentLayer, "new/task_layer.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    detailList = g_layoutChild<eng::ui::ListView>(tempLayer, "listView1");
    taskList = g_layoutChild<eng::ui::ListView>(tempLayer, "listView2");
    for (eng::ui::ListView* list : {detailList, taskList}) {
        list->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
        list->setBounceEnabled(true);
    }
    // The row pool needs its list before the first reply, because getListCallBack refills the rows
    // through it.
    rows.attach(taskList);
    takeButton = g_layoutChild<eng::ui::Button>(tempLayer, "btnTake");
    takeButton->setTag(kTakeTag);
    takeButton->addTouchEventListener(this, toucheventselector(TaskLayer::btnEndTouchEvent));
    selectedTaskId = 0;
    return true;
}

// Opens the tab stored by the last close, or tab 1 when none is stored. During "LQRW" the
// remembered tab is passed over and the tap on the greeting opens tab 1.
void TaskLayer::onEnter() {
    CommonTab::onEnter();
    const int remembered = eng::UserDefault::getInstance()->getIntegerForKey(kTabKey, 1);
    if (TopMenu* menu = g_runningMainMenu()) menu->removeAnimateFromButton(TopMenu::kTaskButtonTag);
    if (!GuideStep::isAt("LQRW")) {
        openTab(remembered);
        return;
    }
    // No request while the greeting waits for its tap.
    showGuide(this, kStepWelcome, eng::Vec2(winSize().width / 2 + 20, winSize().height / 2), "guide_to_lqrw1", true);
}

// Stores the tab before the base class closes the window. A locked close stores nothing, and
// neither do touch events other than the end of a tap.
void TaskLayer::btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type == eng::ui::TOUCH_EVENT_ENDED && !isCloseLocked) {
        eng::UserDefault::getInstance()->setIntegerForKey(kTabKey, currentTab);
        eng::UserDefault::getInstance()->flush();
    }
    CommonTab::btnCloseCallBack(sender, type);
}

// Moves the highlight to the tapped tab and loads its list. The list type is ten times the tab's
// number, so tab 2 asks for type 20; a tag outside 1 to kTabCount changes currentTab but sends
// nothing.
void TaskLayer::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* tapped = dynamic_cast<eng::ui::Button*>(sender);
    if (!tapped) return;
    for (eng::ui::Button* b : {tabButton1, tabButton2, tabButton3, tabButton4}) b->setSelected(false);
    tapped->setSelected(true);
    currentTab = tapped->getTag();
    if (currentTab >= 1 && currentTab <= kTabCount) getTaskList(currentTab * 10);
}

void TaskLayer::getTaskList(int type) {
    sendRequest("task.list", {{"type", eng::Variant(type)}}, reply_selector(TaskLayer::getListCallBack));
}

// Fills the rows, then selects one as if it had been tapped. The selection is cleared first, so
// after an empty list the take button has no task to act on.
bool TaskLayer::getListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "task.list");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    selectedTaskId = 0;
    std::vector<const eng::VariantMap*> tasks;
    for (const eng::Variant& v : eng::vList(*params, "tasks_array"))
        if (v.getType() == eng::Variant::Type::MAP) tasks.push_back(&v.asMap());
    // Entries that are not maps were left out above, so row i and tasks[i] belong together.
    const std::vector<eng::ui::Widget*> filled = rows.refill(tasks.size());
    eng::ui::Widget* finished = nullptr;
    for (size_t i = 0; i < filled.size(); ++i) {
        eng::ui::Widget* row = filled[i];
        const eng::VariantMap& task = *tasks[i];
        row->setTag(eng::vInt(task, "id"));
        if (auto* button = dynamic_cast<eng::ui::Button*>(row)) {
            button->setTitleText(eng::vString(task, "name"));
            button->setTitleFontSize(kTitleFontSize);
            button->setSelected(false);
        }
        row->setTouchEnabled(true);
        row->addTouchEventListener(this, toucheventselector(TaskLayer::taskItemTouchEvent));
        // A refilled row may still carry the mark of the task it showed before, which would make
        // an unfinished task look finished.
        if (eng::Node* old = row->getChildByTag(kFinishMarkTag)) row->removeChild(old, true);
        if (eng::vInt(task, "status") == 1) {
            eng::Sprite* mark = eng::Sprite::create("new/menu/finish.png");
            mark->setAnchorPoint(eng::Vec2(1, 0));
            mark->setScale(0.8f);
            mark->setPosition(eng::Vec2(row->getContentSize().width, -10));
            row->addChild(mark, 1, kFinishMarkTag);
            if (!finished) finished = row;
        }
    }
    // The first finished task wins over the first row: with statuses 0, 1, 1 the second row is
    // chosen. An empty list gives null, and no details are asked for.
    eng::ui::Widget* chosen = finished ? finished : (filled.empty() ? nullptr : filled.front());
    if (chosen) taskItemTouchEvent(chosen, eng::ui::TOUCH_EVENT_ENDED);
    // The guide moves on to the next tab only when this one has no finished task; otherwise the
    // details' reply points at the take button. On tab 3 the timer puts the report off until this
    // handler has returned, and initTimerOnce checks the step itself.
    if (!GuideStep::code().empty() && !finished) {
        const bool lqrw = GuideStep::isAt("LQRW");
        if (currentTab == 1 && lqrw)
            showGuide(this, kStepTab2, eng::Vec2(240, 875), "guide_to_task", false);
        else if (currentTab == 2 && lqrw)
            showGuide(this, kStepTab3, eng::Vec2(355, 875), "guide_to_task1", false);
        else if (currentTab == 3)
            scheduleOnce(schedule_selector(TaskLayer::initTimerOnce), 0);
    }
    // The details asked for above are pending now; true would empty that slot.
    return chosen == nullptr;
}

// Also called by getListCallBack for its own choice, so both ways highlight one row, remember its
// id from the tag and ask for the details.
void TaskLayer::taskItemTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* row = dynamic_cast<eng::ui::Widget*>(sender);
    if (!row) return;
    for (eng::ui::Widget* item : taskList->getItems())
        if (auto* button = dynamic_cast<eng::ui::Button*>(item)) button->setSelected(item == row);
    selectedTaskId = row->getTag();
    sendRequest("task.details", {{"id", eng::Variant(selectedTaskId)}},
                reply_selector(TaskLayer::getTaskDetailCallBack));
}

// Replaces the last task's texts and keeps the list's other rows, which the slots count on. Only
// Text items are removed, by type, since they carry no tag. The take button shows just for status
// 1.
bool TaskLayer::getTaskDetailCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "task.details");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Backwards, so that removing an item moves none still to be looked at.
    for (ssize_t i = detailList->getItemsCount() - 1; i >= 0; --i)
        if (dynamic_cast<eng::ui::Text*>(detailList->getItem(i))) detailList->removeItem(i);
    takeButton->setVisible(eng::vInt(*params, "status") == 1);
    const int width = static_cast<int>(detailList->getContentSize().width);
    for (const auto& slot : kDetailSlots) {
        ChineseText* text = ChineseText::create(eng::vString(*params, slot.first), width, kDetailCharsPerLine,
                                                kDetailFontSize);
        if (!text) continue;
        // Measured at the over-sampled size: drawn sharp and scaled back to the list's width.
        gMakeMoreClear(text);
        // The slots rise in steps of two because each insertion pushes the later rows down: with
        // own rows A, B, C, D the first text lands after A, and index 3 then lies right after B.
        detailList->insertCustomItem(text, slot.second);
    }
    // Any overlay still on this layer goes first, since the new one uses the same tag.
    if (GuideStep::isAt("LQRW") && takeButton->isVisible()) {
        GuideStep::dismiss(this, kGuideTag);
        showGuide(this, kStepTakeAward, eng::Vec2(320, 235), "guide_recuri_hero5", false);
    }
    return true;
}

// Ignores the sender and works from selectedTaskId, so clipCallBack can call it for the guide's
// tap.
void TaskLayer::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED || selectedTaskId == 0) return;
    sendRequest("task.get_award", {{"id", eng::Variant(selectedTaskId)}}, reply_selector(TaskLayer::getAwardCallBack));
}

// Hands the gifts to the profile, then taps the current tab again to reload its list. The summary
// box is left out while the guide stands at "LQRW".
bool TaskLayer::getAwardCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "task.get_award");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    eng::VariantList gifts = eng::vList(*params, "giftArray");
    const std::string summary = UserInfo::getInstance()->getGiftByArray(&gifts);
    // The same range test as in tabEndTouchEvent: it tells whether the tap below sends a request,
    // and so which value to return.
    const bool reloads = currentTab >= 1 && currentTab <= kTabCount;
    if (eng::ui::Button* tab = getTabButton(currentTab)) tabEndTouchEvent(tab, eng::ui::TOUCH_EVENT_ENDED);
    if (!GuideStep::isAt("LQRW")) g_addPopBox(summary, false);
    // The list asked for above is pending now.
    return !reloads;
}

// Runs after the list handler has returned. The step is tested here because tab 3 schedules this
// for any guide code.
void TaskLayer::initTimerOnce(float) {
    if (GuideStep::isAt("LQRW")) GuideStep::report("LQRW", this, reply_selector(TaskLayer::freshCodeCallback));
}

// Only an accepted report goes on to the next overlay, and only if the guide now stands at "ZBJD".
// That overlay hangs on the running scene, not on this layer, which is why clipCallBack looks in
// both places.
bool TaskLayer::freshCodeCallback(eng::VariantMap* reply) {
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    if (GuideStep::isAt("ZBJD"))
        showGuide(runningScene(), kStepHandOver, eng::Vec2(winSize().width / 2 + 20, winSize().height / 2),
                  "guide_to_zbjd", true);
    return true;
}

// Overlays share one tag and one callback; the step number is what clipCallBack later tells them
// apart by.
void TaskLayer::showGuide(eng::Node* parent, int step, const eng::Vec2& point, const char* textKey, bool girl) {
    GuideStep::show(parent, kGuideTag, step, this, toucheventselector(TaskLayer::clipCallBack), point, textKey, girl);
}

// Dismisses first, because the hand-over step puts up another overlay under the same tag. The
// touch type is not looked at.
void TaskLayer::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    if (getChildByTag(kGuideTag)) GuideStep::dismiss(this, kGuideTag);
    else GuideStep::dismiss(runningScene(), kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    switch (node ? node->getTag() : 0) {
    case kStepWelcome: openTab(1); break;
    case kStepTab2: openTab(2); break;
    case kStepTab3: openTab(3); break;
    case kStepTakeAward: btnEndTouchEvent(takeButton, eng::ui::TOUCH_EVENT_ENDED); break;
    case kStepHandOver: showGuide(this, kStepClose, eng::Vec2(575, 150), "guide_to_close", false); break;
    case kStepClose: {
        eng::Scene* scene = runningScene();
        // With the inner city already in the scene, its guide is refreshed and this window closes.
        // Otherwise the guide's city is selected and a new inner city scene replaces the running
        // one, so no separate close is needed.
        if (auto* city = scene ? dynamic_cast<InnerCity2*>(scene->getChildByTag(kInnerCityTag)) : nullptr) {
            city->freshClipGuide();
            btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
            break;
        }
        CityPtr guideCity = DataCacheManager::getInstance()->getCityByPoint(kGuideCity);
        // Without the cached city there is nothing to select or enter, so the window just closes
        // and the log keeps the reason.
        if (!guideCity) {
            eng::log("task guide: city %d is not cached; the window closes instead", kGuideCity);
            btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
            break;
        }
        g_currentSelectedCity.set(guideCity);
        eng::Director::getInstance()->replaceScene(InnerCity2::scene(kGuideBuilding));
        break;
    }
    default: break;
    }
}
