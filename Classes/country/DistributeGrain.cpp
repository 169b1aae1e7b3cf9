/*
 * Hands food from an army group's depot to the members passed in. Slider and typed input meet in
 * one capping function, whose result sets the row's box and slider and the running total. The
 * picker path fills the rows with one number instead. The depot is read from the parent window in
 * onEnter, so the dialog must be added directly to that window. A successful dispatch subtracts
 * the running total, writes the depot back to the window, and leaves the reload and the closing to
 * a timer.
 */
#include "country/DistributeGrain.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "country/ArmyMember.h"
#include "country/ArmyTab.h"
#include "platform/base/Log.h"
#include "ui/InputNumber.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

namespace {
// Above every depot an int can hold, and far from wrapping when multiplied by 100.
constexpr long long kAmountCeiling = 1000000000000000LL;

// Multiplying before dividing keeps the fraction until the end: 333 of 1000 gives 33, where
// dividing first would give 0.
int percentOf(long long amount, long long depot) { return depot > 0 ? static_cast<int>(amount * 100 / depot) : 0; }

// The caps every path applies in the same order: the member's supply, then the depot.
GrainShare capped(long long amount, int percent, long long depot, long long supply, long long others) {
    // The depot cut can only lower an amount that the supply cut has passed, so both limits hold
    // at the end. Take a request for 500 with supply 4,999,800, depot 1000 and 900 in the other
    // rows: the supply leaves 200, then the depot leaves 100, and the percent becomes 10.
    GrainShare share{amount, percent, false};
    if (supply + share.amount > kSupplyCap) {
        share.amount = std::max(0LL, kSupplyCap - supply);
        share.adjusted = true;
    }
    if (share.amount + others > depot) {
        share.amount = std::max(0LL, depot - others);
        share.adjusted = true;
    }
    // Without a cut the caller's percent stands. Recomputing it would make the slider jump: 33
    // percent of 10 is 3, which reads back as 30.
    if (share.adjusted) share.percent = percentOf(share.amount, depot);
    return share;
}
} // namespace

// The refusals are marked adjusted so that sliderEvent moves the slider back to 0.
GrainShare g_shareBySlider(int percent, long long depot, long long supply, long long others) {
    // An empty depot has nothing to share, and nothing is divided by it.
    if (depot <= 0 || supply >= kSupplyCap || percent < 0) return {0, 0, true};
    // The integer division rounds the share down, so a slider at 33 on a depot of 10 gives 3.
    return capped(percent * depot / 100, percent, depot, supply, others);
}

// The percent passed to capped is a placeholder, since a typed amount has none; it is worked out
// afterwards whether or not a cut was made. A negative depot counts as empty, so the amount ends
// at 0.
GrainShare g_shareByTyped(long long typed, long long depot, long long supply, long long others) {
    if (supply >= kSupplyCap) return {0, 0, true};
    GrainShare share = capped(std::max(0LL, typed), 0, std::max(0LL, depot), supply, others);
    share.percent = percentOf(share.amount, depot);
    return share;
}

// Leading spaces and one plus sign are passed over and reading stops at the first character that
// is not a digit: " +12ab" gives 12, "-5" gives 0. The casts to unsigned char are needed because
// the character tests are undefined for negative values.
long long g_readAmount(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '-') return 0;
    if (i < text.size() && text[i] == '+') ++i;
    // The value is held to the ceiling after each digit, so the next multiplication by ten cannot
    // overflow however long the text is.
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(kAmountCeiling, value * 10 + (text[i] - '0'));
    return value;
}

// 1000 over 3 rows gives 333, so the same number in each row stays within the depot.
int g_pickerMaximum(long long depot, int rows) {
    if (rows <= 0) return 0;
    return static_cast<int>(std::min(kSupplyCap, std::max(0LL, depot) / rows));
}

int g_pickerPercent(int n, long long depot) {
    if (depot <= 0) return 0;
    return g_truncatedInt(static_cast<float>(n) / static_cast<float>(depot) * 100.0f);
}

DistributeGrain* DistributeGrain::create(const eng::VariantList& members) {
    return g_createScreen<DistributeGrain>(members);
}

// The rows must be attached to the list before showMember refills them. The depot text is left to
// onEnter, because there is no parent to ask yet.
bool DistributeGrain::init(const eng::VariantList& members) {
    if (!BaseLayer::init()) return false;
    handedOut = 0;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/distributegrain.json");
    imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    moveCloseItemByFrame(imageBg, 50, 50);
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    txtFood = g_layoutChild<eng::ui::Text>(imageBg, "txtFood");
    txtDispatch = g_layoutChild<eng::ui::Text>(imageBg, "txtDispatch");
    txtDispatch->setString("0");
    const std::pair<const char*, int> buttons[] = {{"btnSet", kSet}, {"btnConfirm", kConfirm}};
    for (const auto& b : buttons) {
        auto* button = g_layoutChild<eng::ui::Button>(imageBg, b.first);
        button->setTag(b.second);
        button->addTouchEventListener(this, toucheventselector(DistributeGrain::btnEndTouchEvent));
    }
    rows.attach(listView1);
    showMember(members);
    return true;
}

void DistributeGrain::showMember(const eng::VariantList& members) {
    std::vector<eng::ui::Widget*> shown = rows.refill(members.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        eng::ui::Widget* row = shown[i];
        const eng::VariantMap& member = members[i].asMap();
        // The member's id serves as the row's identity: othersThan leaves a row out by it, and the
        // confirm request sends it as member_id.
        row->setTag(eng::vInt(member, "id"));
        g_setRowText(row, "txtName", member, "name");
        g_setRowText(row, "txtSupply", member, "supply");
        auto* under = g_layoutChild<eng::ui::Text>(row, "txtDispatchNum");
        under->setString("0");
        // A row that still has a box from an earlier filling would otherwise end up with two under
        // the same tag, and amountBox looks the box up by that tag.
        if (eng::Node* old = row->getChildByTag(kAmountBoxTag)) row->removeChild(old, true);
        auto* box = eng::ui::EditBox::create(eng::Size(150, 35), "new/public/inputbox.png");
        box->setName("amountBox");
        // The box takes the place of the layout's own number text, whose position it copies.
        box->setPosition(under->getPosition());
        box->setInputMode(eng::ui::EditBox::InputMode::NUMBER_PAD);
        box->setDelegate(this);
        box->setMaxLength(10);
        box->setText("0");
        row->addChild(box, 10, kAmountBoxTag);
        auto* bar = g_layoutChild<eng::ui::Slider>(row, "slider1");
        bar->setPercent(0);
        bar->addEventListenerSlider(this, sliderpercentchangedselector(DistributeGrain::sliderEvent));
    }
}

// Without an army-group window as direct parent the depot keeps its value, which is 0 on a new
// dialog, and the confirm button then answers with a message.
void DistributeGrain::onEnter() {
    BaseLayer::onEnter();
    if (auto* window = dynamic_cast<ArmyTab*>(getParent())) depot = window->depot;
    else eng::log("food hand-out: not on an army-group window, depot %lld kept", depot);
    txtFood->setString(std::to_string(depot));
}

eng::ui::EditBox* DistributeGrain::amountBox(eng::ui::Widget* row) {
    return row ? dynamic_cast<eng::ui::EditBox*>(row->getChildByTag(kAmountBoxTag)) : nullptr;
}

eng::ui::Slider* DistributeGrain::slider(eng::ui::Widget* row) {
    return row ? eng::ui::seekWidgetByName<eng::ui::Slider>(row, "slider1") : nullptr;
}

// The row must not be null, as its tag is read. Rows are told apart by tag, so the sum relies on
// the members' ids being distinct.
long long DistributeGrain::othersThan(eng::ui::Widget* row) const {
    long long sum = 0;
    for (eng::ui::Widget* other : listView1->getItems()) {
        if (!other->isVisible() || other->getTag() == row->getTag()) continue;
        if (eng::ui::EditBox* box = amountBox(other)) sum += g_readAmount(box->getText());
    }
    return sum;
}

// The total kept here is what a successful dispatch takes off the depot, so a change to the
// amounts must pass through this method.
void DistributeGrain::showTotal(long long total) {
    handedOut = total;
    txtDispatch->setString(std::to_string(total));
}

// With a depot of 1000, a supply of 4,999,800 and nothing in the other rows, a slider at 50 asks
// for 500. The supply leaves 200, so the slider goes back to 20.
void DistributeGrain::sliderEvent(eng::Ref* sender, eng::ui::SliderEventType type) {
    if (type != eng::ui::SLIDER_PERCENTCHANGED) return;
    auto* bar = dynamic_cast<eng::ui::Slider*>(sender);
    eng::ui::Widget* row = rows.rowOf(bar);
    eng::ui::EditBox* box = amountBox(row);
    if (!bar || !box) return;
    const long long others = othersThan(row);
    const long long supply = g_readAmount(g_layoutChild<eng::ui::Text>(row, "txtSupply")->getString());
    const GrainShare share = g_shareBySlider(bar->getPercent(), depot, supply, others);
    if (share.adjusted) bar->setPercent(share.percent);
    box->setText(std::to_string(share.amount));
    showTotal(share.amount + others);
}

void DistributeGrain::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    eng::ui::Widget* row = rows.rowOf(box);
    if (!row || amountBox(row) != box) return;
    const long long others = othersThan(row);
    const long long supply = g_readAmount(g_layoutChild<eng::ui::Text>(row, "txtSupply")->getString());
    const GrainShare share = g_shareByTyped(g_readAmount(box->getText()), depot, supply, others);
    // Uncapped, the text stays as typed.
    if (share.adjusted) box->setText(std::to_string(share.amount));
    // Set with or without a cut, since typing does not move the slider by itself.
    if (eng::ui::Slider* bar = slider(row)) bar->setPercent(share.percent);
    showTotal(share.amount + others);
}

void DistributeGrain::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return;
    if (button->getTag() == kConfirm) {
        if (depot <= 0) {
            g_addPopBox(g_getText("not_depot"), true);
            return;
        }
        eng::VariantList entries;
        for (eng::ui::Widget* row : listView1->getItems()) {
            if (!row->isVisible()) continue;
            eng::VariantMap entry;
            entry["member_id"] = eng::Variant(row->getTag());
            const long long amount = amountBox(row) ? g_readAmount(amountBox(row)->getText()) : 0;
            // Rows with 0 are sent as well, so the request has an entry for each visible row.
            entry["food"] = eng::Variant(static_cast<int>(std::min<long long>(amount, INT_MAX)));
            entries.emplace_back(entry);
        }
        eng::VariantMap params;
        params["dipsatch_array"] = eng::Variant(entries);
        MyListener::getInstance()->sendExtensionMessage("army_group.dispatch_food", &params, this,
                                                        reply_selector(DistributeGrain::dispatchFoodCallback), true);
    } else if (button->getTag() == kSet) {
        if (depot <= 0) return;
        InputNumber* picker = InputNumber::create();
        if (!picker) return;
        addChild(picker, kPickerZOrder);
        picker->setParams(this, callfuncN_selector(DistributeGrain::volumeSetCallBack), g_getText("volume_set_armyfood"),
                          g_pickerMaximum(depot, g_shownRows(listView1)), 0);
    }
}

// The row count is multiplied in long long so that the total cannot overflow an int. The picker's
// maximum was set from the same count of shown rows.
void DistributeGrain::volumeSetCallBack(eng::Node* sender) {
    if (!sender) return;
    const int n = sender->getTag();
    const int count = g_shownRows(listView1);
    showTotal(static_cast<long long>(n) * count);
    const int percent = g_pickerPercent(n, depot);
    for (eng::ui::Widget* row : listView1->getItems()) {
        if (!row->isVisible()) continue;
        if (eng::ui::EditBox* box = amountBox(row)) box->setText(std::to_string(n));
        if (eng::ui::Slider* bar = slider(row)) bar->setPercent(percent);
    }
}

bool DistributeGrain::dispatchFoodCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "army_group.dispatch_food");
    if (!params) return false;
    // After a refusal the dialog stays open with its amounts and depot unchanged.
    if (BaseLayer::showReplyMessage(*params)) return true;
    depot -= handedOut;
    handedOut = 0;
    if (auto* window = dynamic_cast<ArmyTab*>(getParent())) window->depot = static_cast<int>(depot);
    else eng::log("food hand-out: no army-group window for the new depot");
    g_addPopBox(g_getText("depot_success"), true);
    // Closing waits for the scheduler, so the layer is not taken off its parent while its own
    // reply handler is still running.
    scheduleOnce(schedule_selector(DistributeGrain::initTimerOnce), 0);
    return true;
}

// The reload must come before the removal, because afterwards there is no parent through which to
// find the members page. It asks for the page the player was on.
void DistributeGrain::initTimerOnce(float) {
    if (auto* window = dynamic_cast<ArmyTab*>(getParent())) {
        if (auto* page = dynamic_cast<ArmyMember*>(window->contentLayer->getChildByTag(ArmyTab::kMemberPageTag)))
            page->getMemberInfo(page->paging.current);
        else
            eng::log("food hand-out: no members page to reload");
    }
    removeFromParent();
}
