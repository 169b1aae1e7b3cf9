/*
 * Lists the server's events as picture buttons and shows the details of the chosen one. Control
 * runs along a chain of requests: init() asks for the list, ActivityListCallback() builds the
 * rows, and a timer plays a touch on the first row, which asks for its detail. rowTouchEvent()
 * stores the choice in selectedId, selectedStatus and selectedRow; activityDetail() and the take
 * button work from these. A row's tag holds both id and status, so the list needs no separate
 * table of events.
 */
#include "player/Activity.h"

#include <new>

#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "ui/ChineseText.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/TopMenu.h"

namespace {

constexpr int kTitleSize = 20;
constexpr int kCharsPerLine = 18;
constexpr int kDetailFontSize = 22;
constexpr float kStampScale = 0.6f;
constexpr float kStampY = 60;
constexpr float kTakeBelowCentre = 320;
constexpr float kPanelAboveCentre = 8;
// Where name, description and reward go between the layout's own rows.
const ssize_t kTextRows[] = {1, 3, 5};
// Paired by index with kTextRows: "name" goes to row 1, "detail" to row 3, "gift" to row 5.
const char* const kTextKeys[] = {"name", "detail", "gift"};

} // namespace

// Returns an autoreleased window, or nullptr when allocation or init() fails.
Activity* Activity::create() {
    auto* window = new (std::nothrow) Activity();
    if (window && window->init()) {
        window->autorelease();
        return window;
    }
    delete window;
    return nullptr;
}

Activity::~Activity() = default;

bool Activity::init() {
    if (!BaseLayer::init()) return false;
    // The menu may be absent, so it is tested; the window works without it.
    if (TopMenu* menu = g_runningMainMenu()) menu->removeAnimateFromButton(TopMenu::kActivityButtonTag);
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/activity.json");
    const eng::Size rootSize = root->getContentSize();
    eng::ui::Widget* frame = g_layoutChild<eng::ui::Widget>(root, "imageBg");
    frame->setPosition(rootSize.width / 2, rootSize.height / 2);
    moveCloseItemByFrame(frame, 50, 50);
    layer1 = g_layoutChild<eng::ui::Layout>(root, "layer1");
    const eng::Size panel = layer1->getContentSize();
    // Centres the panel and lifts it by 8: with a root 960 high and a panel 700 high, y is 130 + 8
    // = 138.
    layer1->setPosition((rootSize.width - panel.width) / 2, (rootSize.height - panel.height) / 2 + kPanelAboveCentre);
    activityList = g_layoutChild<eng::ui::ListView>(layer1, "listView1");
    detailList = g_layoutChild<eng::ui::ListView>(layer1, "listView2");
    btnTake = g_layoutChild<eng::ui::Button>(root, "btnTake");
    btnTake->setTag(kTakeTag);
    btnTake->setPosition(rootSize.width / 2, rootSize.height / 2 - kTakeBelowCentre);
    btnTake->addTouchEventListener(this, toucheventselector(Activity::takeTouchEvent));
    sendRequest("activity.list", {}, reply_selector(Activity::ActivityListCallback));
    selectedId = selectedStatus = selectedRow = 0;
    return true;
}

void Activity::addStamp(eng::Node* row) {
    // The tag marks a row that has its stamp, so a second call for the same row adds nothing.
    if (row->getChildByTag(kStampTag)) return;
    eng::Sprite* stamp = eng::Sprite::create("new/menu/finish.png");
    stamp->setName("finishStamp");
    // Anchored at its lower right corner, so the stamp ends at the row's right edge whatever the
    // picture's width.
    stamp->setAnchorPoint(eng::Vec2(1, 0));
    stamp->setScale(kStampScale);
    stamp->setPosition(row->getContentSize().width, kStampY);
    row->addChild(stamp, 0, kStampTag);
}

bool Activity::ActivityListCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "activity.list");
    // False means the reply belongs to another command. A reply whose message was shown counts as
    // handled and returns true.
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // The layout's list holds no rows of its own: the rows are the events, in the reply's order.
    for (const eng::Variant& e : eng::vList(*params, "activities_array")) {
        if (e.getType() != eng::Variant::Type::MAP) {
            eng::log("activities: an entry that is no record skipped");
            continue;
        }
        const eng::VariantMap& entry = e.asMap();
        const int status = eng::vInt(entry, "status");
        // Id 57 with status 2 gives 572, which rowTouchEvent() splits again into 57 and 2. This
        // needs a status of one digit, 0 to 9. The product is made in long long so that a large id
        // cannot overflow before the range test.
        const long long tag = eng::vInt(entry, "id") * 10LL + status;
        // Id 300000000 would give at least 3000000000, above the largest 32-bit int, and a cut-off
        // tag would name another event.
        if (!g_fitsInt(tag)) {
            eng::log("activities: id %d cannot carry its row's tag, skipped", eng::vInt(entry, "id"));
            continue;
        }
        const std::string type = eng::vString(entry, "type");
        // The server's name becomes part of a path: only a plain file name may.
        const bool safe = g_isSafeFileName(type);
        if (!safe) eng::log("activities: picture name \"%s\" is not a plain file name, no picture", type.c_str());
        // An unusable name costs the row its picture, not its place: the button is still made and
        // can be touched.
        auto* row = eng::ui::Button::create(safe ? "new/menu/activity/act" + type + ".png" : std::string(), "", "");
        row->setName("activity" + eng::vString(entry, "id"));
        row->setTitleFontSize(kTitleSize);
        row->setTag(static_cast<int>(tag));
        row->addTouchEventListener(this, toucheventselector(Activity::rowTouchEvent));
        if (status == kFinished) addStamp(row);
        activityList->pushBackCustomItem(row);
    }
    // From the next frame: this reply's handling empties the slot the detail's request needs.
    if (activityList->getItemsCount() > 0) scheduleOnce(schedule_selector(Activity::initTimerOnce), 0);
    return true;
}

void Activity::initTimerOnce(float) {
    // Goes through the normal touch handler, so the first event is selected in the same way as one
    // the player taps.
    if (eng::ui::Widget* first = activityList->getItem(0)) rowTouchEvent(first, eng::ui::TOUCH_EVENT_ENDED);
}

void Activity::rowTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* row = dynamic_cast<eng::ui::Widget*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !row) return;
    selectedId = row->getTag() / 10;
    selectedStatus = row->getTag() % 10;
    // Kept so that activityJoin() can find the row to stamp after the reward is taken.
    selectedRow = static_cast<int>(activityList->getIndex(row));
    sendRequest("activity.detail", {{"id", eng::Variant(selectedId)}}, reply_selector(Activity::activityDetail));
}

bool Activity::activityDetail(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "activity.detail");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Runs from the end because a removal shifts the later items down by one index; the items
    // still to be tested keep theirs.
    for (ssize_t i = detailList->getItemsCount() - 1; i >= 0; --i)
        if (dynamic_cast<eng::ui::Text*>(detailList->getItem(i))) detailList->removeItem(i);
    const int width = static_cast<int>(activityList->getContentSize().width);
    for (size_t i = 0; i < 3; ++i) {
        ChineseText* text = ChineseText::create(eng::vString(*params, kTextKeys[i]), width, kCharsPerLine,
                                                kDetailFontSize);
        text->setName(std::string("txt_") + kTextKeys[i]);
        // Measured at the over-sampled size: drawn sharp and scaled back to the list's width.
        gMakeMoreClear(text);
        // The positions count the texts already inserted, so the order 1, 3, 5 matters: layout
        // rows A, B, C become A, name, B, detail, C, gift.
        detailList->insertCustomItem(text, kTextRows[i]);
    }
    detailList->refreshView();
    // The button needs both a takeable status from the row's tag and a type other than kNoTakeType
    // from this reply; the next line can hide it but not show it.
    btnTake->setVisible(selectedStatus == kTakeable);
    if (eng::vInt(*params, "type") == kNoTakeType) btnTake->setVisible(false);
    return true;
}

void Activity::takeTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node || node->getTag() != kTakeTag) return;
    // Sends the id stored by the last row touch; the button itself carries no event.
    sendRequest("activity.join_activity", {{"id", eng::Variant(selectedId)}}, reply_selector(Activity::activityJoin));
}

bool Activity::activityJoin(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "activity.join_activity");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // getItem() may return no row for the stored index; the gifts are then still shown, without a
    // stamp.
    if (eng::ui::Widget* row = activityList->getItem(selectedRow)) addStamp(row);
    // A local copy, because params is const and getGiftByArray() takes a pointer to a list it may
    // change.
    eng::VariantList gifts = eng::vList(*params, "giftArray");
    const std::string summary = UserInfo::getInstance()->getGiftByArray(&gifts);
    // Hidden once the reward is taken, so the button does not invite a second request for the same
    // event.
    btnTake->setVisible(false);
    g_addPopBox(summary, false);
    return true;
}
