/*
 * Draws heroes one after another until the chosen count is used up, a wanted hero appears or the
 * player stops. startRun() sets remaining and schedules initTimerOnce(), which sends one request.
 * cryOutCallback() writes the result into a row, counts down and either schedules the next step or
 * calls showIdle(). Only one step is scheduled at a time, so the run advances by its replies.
 * txtTimes holds the count for the whole run, and the start button's tag tells whether a tap
 * starts or stops.
 */
#include "city/QuicklyRH.h"

#include <cstdlib>
#include <map>

#include "city/RecuriHeroLayer.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/ImageView.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

constexpr int kMinTimes = 10;

}  // namespace

bool QuicklyRH::init() {
    if (!BaseLayer::init()) return false;
    wanted = false;
    g_loadScreenLayout(this, "new/yijianzhaojiang.json");
    imageBg = g_layoutChild<eng::ui::Widget>(this, "imageBg");
    if (eng::Node* root = imageBg->getParent()) {
        const eng::Size s = root->getContentSize();
        imageBg->setPosition(eng::Vec2(s.width / 2, s.height / 2));
    }
    moveCloseItemByFrame(imageBg, 50, 50);
    auto* title = eng::ui::ImageView::create("new/city_in/yjzj.png");
    const eng::Size bg = imageBg->getContentSize();
    title->setPosition(eng::Vec2(bg.width / 2, bg.height - 25));
    imageBg->addChild(title);

    txtTimes = g_layoutChild<eng::ui::Text>(imageBg, "txtTimes");
    // The count of the last choice is kept in the user defaults; 10 is used until one has been
    // stored.
    txtTimes->setString(std::to_string(eng::UserDefault::getInstance()->getIntegerForKey(kTimesKey, kMinTimes)));
    btnTimes = g_layoutChild<eng::ui::Button>(imageBg, "btnTimes");
    btnTimes->setTag(kTimesTag);
    btnTimes->addTouchEventListener(this, toucheventselector(QuicklyRH::btnEndTouchEvent));
    btnGo = g_layoutChild<eng::ui::Button>(imageBg, "btnGo");
    setGoButton("yjzj_start", kStartTag);
    btnGo->addTouchEventListener(this, toucheventselector(QuicklyRH::btnEndTouchEvent));

    checkbox1 = g_layoutChild<eng::ui::CheckBox>(imageBg, "Checkbox1");
    checkbox2 = g_layoutChild<eng::ui::CheckBox>(imageBg, "Checkbox2");
    checkbox3 = g_layoutChild<eng::ui::CheckBox>(imageBg, "Checkbox3");
    checkbox4 = g_layoutChild<eng::ui::CheckBox>(imageBg, "Checkbox4");
    // Checkbox3 is left out on purpose of this loop: it is independent of the grade group and is
    // only read when a draw comes in.
    for (auto [box, tag] : {std::pair{checkbox1, kGrade15Tag}, std::pair{checkbox2, kGrade20Tag},
                            std::pair{checkbox4, kGradeAllTag}}) {
        box->setTag(tag);
        box->addEventListenerCheckBox(this, checkboxselectedeventselector(QuicklyRH::selectedEvent));
    }
    checkbox3->setSelectedState(true);
    checkbox4->setSelectedState(true);

    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    listView1->setBounceEnabled(true);
    listView1->setVisible(false);
    return true;
}

void QuicklyRH::onEnter() { BaseLayer::onEnter(); }

// The text is the only store of the count. Text that is no number gives 0, and the result stays
// within 0 and 1000.
int QuicklyRH::times() const {
    const long n = std::strtol(txtTimes->getString().c_str(), nullptr, 10);
    return n < 0 ? 0 : (n > 1000 ? 1000 : static_cast<int>(n));
}

// Title and tag change together, because btnEndTouchEvent() decides by the tag alone what the
// button does.
void QuicklyRH::setGoButton(const char* titleKey, int tag) {
    btnGo->setTitleText(g_getText(titleKey));
    btnGo->setTitleFontSize(22);
    btnGo->setTag(tag);
}

// Each box includes the higher grades: checkbox4 accepts 10, 15 and 20, checkbox1 accepts 15 and
// 20, and 20 counts whichever box is ticked.
bool QuicklyRH::wantsGrade(int grade) const {
    switch (grade) {
    case 10: return checkbox4->getSelectedState();
    case 15: return checkbox1->getSelectedState() || checkbox4->getSelectedState();
    case 20: return true;
    default: return false;
    }
}

// ---- controls ----

void QuicklyRH::selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    auto* box = dynamic_cast<eng::ui::CheckBox*>(sender);
    if (!box) return;
    // The grade group in its cycle: touched box, the next one, the one after.
    eng::ui::CheckBox* cycle[] = {checkbox1, checkbox2, checkbox4};
    for (int i = 0; i < 3; ++i) {
        if (cycle[i] != box) continue;
        eng::ui::CheckBox* next = cycle[(i + 1) % 3];
        eng::ui::CheckBox* after = cycle[(i + 2) % 3];
        after->setSelectedState(false);
        // Keeps one box of the group ticked. Ticking checkbox1 clears the other two; unticking it
        // hands the tick to checkbox2 and clears checkbox4.
        next->setSelectedState(type == eng::ui::CHECKBOX_STATE_EVENT_UNSELECTED);
        return;
    }
}

void QuicklyRH::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || type != eng::ui::TOUCH_EVENT_ENDED) return;
    switch (node->getTag()) {
    case kTimesTag: {
        ChooseBox* chooser = ChooseBox::create();
        if (!chooser) return;
        // The keys are the counts themselves; chooseTimesCallBack() reads the chosen one from the
        // sender's tag.
        const std::map<int, std::string> items = {{10, "10"}, {20, "20"}, {30, "30"}, {50, "50"}, {100, "100"}};
        chooser->setParams(this, callfuncN_selector(QuicklyRH::chooseTimesCallBack), g_getText("select_rh_times"),
                           items, 10);
        addChild(chooser, 10000);
        break;
    }
    case kStartTag:
        if (wanted)
            g_addWarnBox(g_getText("yjzj_ask"), this, callfuncN_selector(QuicklyRH::btnGoCallBack), kStartTag);
        else
            startRun();
        break;
    case kStopTag:
        showIdle();
        // A request already sent cannot be called back. Its reply still gets its row, and
        // cryOutCallback() then sees the flag and schedules nothing more.
        stopped = true;
        break;
    default: break;
    }
}

void QuicklyRH::btnGoCallBack(eng::Node*) {
    // Must be cleared before the run, or the first draw would end it at once. The direct start
    // needs no such step, as it is taken only while wanted is false.
    wanted = false;
    startRun();
}

void QuicklyRH::chooseTimesCallBack(eng::Node* sender) {
    if (!sender) return;
    const int n = sender->getTag();
    txtTimes->setString(std::to_string(n));
    eng::UserDefault::getInstance()->setIntegerForKey(kTimesKey, n);
    eng::UserDefault::getInstance()->flush();
}

// The common end of a run, whether stopped, failed or finished: the count can be chosen again, the
// button starts, and the panel may be closed.
void QuicklyRH::showIdle() {
    btnTimes->setVisible(true);
    setGoButton("yjzj_start", kStartTag);
    isCloseLocked = false;
}

// One row is kept when the list is cleared, because cryOutCallback() uses item 0 as the model for
// the others.
void QuicklyRH::startRun() {
    btnTimes->setVisible(false);
    setGoButton("yjzj_stop", kStopTag);
    stopped = false;
    while (listView1->getItemsCount() > 1) listView1->removeLastItem();
    remaining = times();
    // A step still due from a run stopped a moment ago must not draw beside the new run's.
    unschedule(schedule_selector(QuicklyRH::initTimerOnce));
    if (remaining > 0) scheduleOnce(schedule_selector(QuicklyRH::initTimerOnce), 0);
}

// ---- the run ----

void QuicklyRH::initTimerOnce(float) {
    // Catches a stop made during the pause between two draws, before another request goes out.
    if (stopped) return;
    isCloseLocked = true;
    sendRequest("user_swordman.cry_out", {{"consume", eng::Variant(3)}}, reply_selector(QuicklyRH::cryOutCallback));
}

bool QuicklyRH::cryOutCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.cry_out");
    if (!params) return false;
    if (eng::vString(*params, "message") != "") {
        // The run ends; nothing of the failed draw is counted.
        showIdle();
        showReplyMessage(*params);
        return true;
    }
    if (auto* hall = dynamic_cast<RecuriHeroLayer*>(getParent())) hall->showSwordmanValue(*params);

    const int total = times();
    // Number of draws already done in this run: with a count of 10, remaining 10 gives row 0 and
    // remaining 9 gives row 1.
    const int row = total - remaining;
    // The row can be negative if a smaller count is chosen after a stop while a reply is still
    // due: count 10 with 48 remaining gives -38.
    if (row < 0 || listView1->getItemsCount() < 1) {
        eng::log("quick recruiting: no row %d for the draw", row);
        showIdle();
        return true;
    }
    listView1->setItemModel(listView1->getItem(0));
    // The first draw fills the row that is already there; later ones insert a copy of the model.
    if (remaining != total) listView1->insertDefaultItem(row);
    listView1->setVisible(true);

    RecuriHeroLayer::usePropDraw();
    UserInfo* user = UserInfo::getInstance();
    // Added in 64 bits, so the step past the largest int does not overflow before it is clamped.
    user->soul = g_clampedInt(static_cast<long long>(user->soul) + 1);
    DataCacheManager* cache = DataCacheManager::getInstance();

    int baseId = -1;
    std::string name;
    // A reply without "base_id", or with one the cache does not know, is treated as an ordinary
    // hero: the name comes from the reply and baseId stays -1.
    SwordmanPtr famous = eng::vfind(*params, "base_id") ? cache->getSwordman(eng::vInt(*params, "base_id")) : nullptr;
    if (famous) {
        baseId = famous->id;
        name = famous->name;
        if (wantsGrade(famous->level)) wanted = true;
    } else {
        name = eng::vString(*params, "name");
        // For an ordinary hero one of the four values above the limit is enough, and only while
        // checkbox3 is ticked.
        if (checkbox3->getSelectedState()) {
            for (const char* key : {"leadership", "kungfu", "tough", "intell"})
                if (eng::vInt(*params, key) > RecuriHeroLayer::kMasterAbove) wanted = true;
        }
    }
    if (eng::ui::Widget* item = listView1->getItem(row)) {
        g_layoutChild<eng::ui::Text>(item, "txtNumber")->setString(std::to_string(row + 1));
        auto* txtName = g_layoutChild<eng::ui::Text>(item, "txtName");
        txtName->setString(name);
        cache->setHeroColor(baseId, txtName);
    }
    remaining -= 1;
    listView1->scrollToBottom(kStepSeconds, false);
    // Checked after the row is written and counted, so the draw that ends the run is still shown.
    if (wanted || remaining < 1 || stopped)
        showIdle();
    else
        scheduleOnce(schedule_selector(QuicklyRH::initTimerOnce), kStepSeconds);
    return true;
}
