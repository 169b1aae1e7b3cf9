/*
 * Shares the country's food depot out among the legions of the page on show. The amounts live in
 * the rows' edit boxes: the total and the confirm request are read back from them. A slider move
 * or a finished edit goes through a free function that cuts the amount to what the other rows
 * leave, then box, slider and total are set to match. The depot arrives in onEnter from the
 * window, may be replaced by a list reply, and falls after a successful dispatch, when it is
 * written back to the window.
 */
#include "country/DistributeCoutryFood.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "country/CountryTab.h"
#include "country/DistributeGrain.h"
#include "country/ViewRecords.h"
#include "platform/base/Log.h"
#include "ui/BaseLayer.h"
#include "ui/InputNumber.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {
// A whole amount within [0, room].
long long wholeWithin(double amount, long long room) {
    // The negated test also turns away NaN, so the conversion below starts from a positive number.
    // Room is negative when the other rows already exceed the depot, and that gives 0 too.
    if (room <= 0 || !(amount > 0)) return 0;
    // The amount is cut to room before the cast so that it fits a long long. The outer min is
    // needed because a very large room can round up when it becomes a double. In the default
    // rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    return std::min(room, static_cast<long long>(std::nearbyint(std::min(amount, static_cast<double>(room)))));
}
} // namespace

// With a depot of 1000 and 700 in the other rows, 50 percent asks for 500 and gets 300.
long long g_allotBySlider(int percent, long long depot, long long others) {
    if (depot <= 0) return 0;
    return wholeWithin(static_cast<double>(depot) * 0.01 * percent, depot - others);
}

// The limit of INT_MAX matches the int field that the confirm request carries.
long long g_allotByTyped(const std::string& text, long long depot, long long others) {
    if (depot <= 0) return 0;
    const double value = static_cast<double>(std::min<long long>(g_readAmount(text), INT_MAX));
    return wholeWithin(value, depot - others);
}

// An amount of 1 from a depot of 3 is 33.3 percent and gives 33.
int g_allotPercent(long long amount, long long depot) {
    if (depot <= 0) return 0;
    return g_truncatedInt(static_cast<double>(amount) / 0.01 / static_cast<double>(depot));
}

// The division rounds down, so the rows together stay within the depot: 1000 over 3 rows gives 333
// apiece, 999 in total.
int g_allotPickerMaximum(long long depot, int rows) {
    if (rows <= 0 || depot <= 0) return 0;
    return static_cast<int>(std::min<long long>(INT_MAX, depot / rows));
}

// The list request comes last because getArmyCallBack writes to the widgets and rows set up before
// it. The depot is not read here, as the layer has no parent window yet.
bool DistributeCoutryFood::init() {
    if (!eng::Layer::init()) return false;
    allotted = 0;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/distributecountryfood.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    txtFood = g_layoutChild<eng::ui::Text>(tempLayer, "txtFood");
    txtDispatch = g_layoutChild<eng::ui::Text>(tempLayer, "txtDispatch");
    txtDispatch->setString("0");
    // One handler serves these buttons and the paging ones and tells them apart by tag, so the
    // ButtonTag values must stay distinct.
    const std::pair<const char*, int> buttons[] = {{"btnConfirm", kConfirm}, {"btnSet", kSet}, {"btnCheck", kCheck}};
    for (const auto& b : buttons) {
        auto* button = g_layoutChild<eng::ui::Button>(tempLayer, b.first);
        button->setTag(b.second);
        button->addTouchEventListener(this, toucheventselector(DistributeCoutryFood::btnEndTouchEvent));
    }
    PagedListConfig config;
    config.command = "country.army";
    config.listKey = "country_army_group_array";
    config.previousTag = kLeft;
    config.nextTag = kRight;
    config.goTag = kGo;
    listView1 = paging.build(this, reply_selector(DistributeCoutryFood::getArmyCallBack), config, tempLayer,
                             eng::Vec2(373, 166), nullptr, toucheventselector(DistributeCoutryFood::btnEndTouchEvent));
    txtPage = paging.label();
    pageBox = paging.box();
    rows.attach(listView1);
    getArmy(1);
    return true;
}

eng::Node* DistributeCoutryFood::window() const { return CountryTab::windowOf(const_cast<DistributeCoutryFood*>(this)); }

// Runs again on each entry, so the depot is reread from the tag that dispatchFoodCallBack keeps up
// to date.
void DistributeCoutryFood::onEnter() {
    eng::Layer::onEnter();
    if (CountryTab* tab = CountryTab::windowOf(this)) depot = tab->contentLayer->getTag();
    else eng::log("country food: not in a country window, depot %lld kept", depot);
}

void DistributeCoutryFood::getArmy(int page) { paging.ask(page); }

// The box hangs under the row's made part, not directly under the row. Null is returned for a null
// row or a missing part, and callers must test for it.
eng::ui::EditBox* DistributeCoutryFood::amountBox(eng::ui::Widget* row) {
    if (!row) return nullptr;
    eng::Node* part = row->getChildByName(TemplateRows::kMadeName);
    return part ? dynamic_cast<eng::ui::EditBox*>(part->getChildByTag(kAmountBoxTag)) : nullptr;
}

eng::ui::Slider* DistributeCoutryFood::slider(eng::ui::Widget* row) {
    return row ? eng::ui::seekWidgetByName<eng::ui::Slider>(row, "slider1") : nullptr;
}

bool DistributeCoutryFood::getArmyCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "country.army");
    // A reply that carries a message leaves the known depot alone; an empty message counts as
    // none.
    if (params && eng::vfind(*params, "depot") && (!eng::vfind(*params, "message") || eng::vString(*params, "message").empty()))
        depot = eng::vInt64(*params, "depot");
    PagedList::Page page = paging.takePage(reply, rows);
    if (!page.answered) return false;
    if (!page.entries) return true;
    txtFood->setString(std::to_string(depot));
    txtPage->setTextHorizontalAlignment(eng::ui::TextHAlignment::CENTER);
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& legion = page.entry(i);
        // The tag carries the legion's id to the confirm request, which reads it back as
        // army_group_id.
        row->setTag(eng::vInt(legion, "army_group_id"));
        g_setRowText(row, "txtName", legion, "army_group_name");
        g_setRowText(row, "txtStorage", legion, "depot");
        eng::Node* part = TemplateRows::madePart(row);
        auto* box = eng::ui::EditBox::create(eng::Size(130, 35), "new/public/inputbox.png");
        box->setName("amountBox");
        box->setPosition(eng::Vec2(410, 91));
        // Ten digits can exceed INT_MAX (2,147,483,647), hence the limit in g_allotByTyped.
        box->setMaxLength(10);
        box->setFontSize(20);
        box->setInputMode(eng::ui::EditBox::InputMode::NUMBER_PAD);
        box->setDelegate(this);
        part->addChild(box, 15, kAmountBoxTag);
        eng::ui::Slider* bar = slider(row);
        bar->setTag(kSliderTag);
        bar->setPercent(0);
        bar->addEventListenerSlider(this, sliderpercentchangedselector(DistributeCoutryFood::sliderEvent));
    }
    showTotal();
    return true;
}

// Rows are compared by pointer, so nullptr leaves none out, which is how boxesTotal gets the full
// sum. Hidden rows are skipped because their boxes may hold old text.
long long DistributeCoutryFood::othersThan(eng::ui::Widget* row) const {
    long long sum = 0;
    for (eng::ui::Widget* other : listView1->getItems()) {
        if (!other->isVisible() || other == row) continue;
        if (eng::ui::EditBox* box = amountBox(other)) sum += g_readAmount(box->getText());
    }
    return sum;
}

long long DistributeCoutryFood::boxesTotal() const { return othersThan(nullptr); }

void DistributeCoutryFood::showTotal() {
    allotted = boxesTotal();
    txtDispatch->setString(std::to_string(allotted));
}

// The slider is set again after the cut: dragged to 50 with a depot of 1000 and 700 elsewhere, it
// drops back to 30 beside an amount of 300.
void DistributeCoutryFood::sliderEvent(eng::Ref* sender, eng::ui::SliderEventType type) {
    if (type != eng::ui::SLIDER_PERCENTCHANGED) return;
    auto* bar = dynamic_cast<eng::ui::Slider*>(sender);
    eng::ui::Widget* row = rows.rowOf(bar);
    eng::ui::EditBox* box = amountBox(row);
    if (!bar || !box) return;
    const long long amount = g_allotBySlider(bar->getPercent(), depot, othersThan(row));
    box->setText(std::to_string(amount));
    bar->setPercent(g_allotPercent(amount, depot));
    showTotal();
}

void DistributeCoutryFood::editBoxEditingDidBegin(eng::ui::EditBox*) {}

// The cut waits until editing ends, so the player can type freely. The text is then rewritten as
// the number read from it: "12abc" becomes "12" if the depot allows.
void DistributeCoutryFood::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    eng::ui::Widget* row = rows.rowOf(box);
    if (!row || amountBox(row) != box) return;
    const long long amount = g_allotByTyped(box->getText(), depot, othersThan(row));
    box->setText(std::to_string(amount));
    if (eng::ui::Slider* bar = slider(row)) bar->setPercent(g_allotPercent(amount, depot));
    showTotal();
}

void DistributeCoutryFood::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return;
    switch (button->getTag()) {
    case kConfirm: {
        eng::VariantList entries;
        long long sum = 0;
        for (eng::ui::Widget* row : listView1->getItems()) {
            if (!row->isVisible()) continue;
            const long long amount = amountBox(row) ? g_readAmount(amountBox(row)->getText()) : 0;
            if (amount <= 0) continue;
            // The sum adds the limited value, so sent_ equals what the request really asks for.
            const int food = static_cast<int>(std::min<long long>(amount, INT_MAX));
            eng::VariantMap entry;
            entry["army_group_id"] = eng::Variant(row->getTag());
            entry["food"] = eng::Variant(food);
            entries.emplace_back(entry);
            sum += food;
        }
        if (entries.empty()) {
            g_addPopBox(g_getText("food_num_high_zero"), true);
            return;
        }
        // Kept until the reply, which lowers the depot by this figure and not by what the boxes
        // hold then.
        sent_ = sum;
        eng::VariantMap params;
        params["dipsatch_array"] = eng::Variant(entries);
        MyListener::getInstance()->sendExtensionMessage("country.dispatch_food", &params, this,
                                                        reply_selector(DistributeCoutryFood::dispatchFoodCallBack), true);
        break;
    }
    case kSet: {
        eng::Node* tab = window();
        if (!tab) return;
        InputNumber* picker = InputNumber::create();
        if (!picker) return;
        tab->addChild(picker, kPickerZOrder);
        picker->setParams(this, callfuncN_selector(DistributeCoutryFood::volumeSetCallBack), g_getText("volume_set_food"),
                          g_allotPickerMaximum(depot, g_shownRows(listView1)), 0);
        break;
    }
    case kCheck:
        if (eng::Node* tab = window()) tab->addChild(ViewRecords::create(), kRecordsZOrder);
        break;
    default: paging.onButton(button->getTag()); break;
    }
}

// The picker hands its number over as the sender's tag. No cut per row is made here, since the
// picker's maximum already divides the depot by the shown rows. For 333 of 1000 the sliders go to
// 33.
void DistributeCoutryFood::volumeSetCallBack(eng::Node* sender) {
    if (!sender) return;
    const int n = std::max(0, sender->getTag());
    const int percent = depot > 0 ? static_cast<int>(static_cast<float>(n) / static_cast<float>(depot) * 100.0f) : 0;
    for (eng::ui::Widget* row : listView1->getItems()) {
        if (!row->isVisible()) continue;
        if (eng::ui::EditBox* box = amountBox(row)) box->setText(g_formatString("%d", {n}));
        if (eng::ui::Slider* bar = slider(row)) bar->setPercent(percent);
    }
    showTotal();
}

bool DistributeCoutryFood::dispatchFoodCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "country.dispatch_food");
    if (!params) return false;
    // On a refusal the depot and the boxes stay as they were, so the player can change the amounts
    // and confirm again.
    if (BaseLayer::showReplyMessage(*params)) return true;
    depot = std::max(0LL, depot - sent_);
    sent_ = 0;
    // A node's tag is an int, so a larger depot is limited before it is stored.
    if (CountryTab* tab = CountryTab::windowOf(this)) tab->contentLayer->setTag(static_cast<int>(std::min<long long>(depot, INT_MAX)));
    else eng::log("country food: no country window for the new depot");
    txtFood->setString(std::to_string(depot));
    for (eng::ui::Widget* row : listView1->getItems()) {
        if (!row->isVisible()) continue;
        auto* storage = g_layoutChild<eng::ui::Text>(row, "txtStorage");
        eng::ui::EditBox* box = amountBox(row);
        const long long amount = box ? g_readAmount(box->getText()) : 0;
        // The legion's depot is brought up to date on screen without a new list request. The box
        // must be read before it is cleared below: 200 stored and 300 in the box show 500.
        storage->setString(std::to_string(g_readAmount(storage->getString()) + amount));
        if (box) box->setText("0");
        if (eng::ui::Slider* bar = slider(row)) bar->setPercent(0);
    }
    showTotal();
    g_addPopBox(g_getText("distribute_countryfood_success"), true);
    return true;
}
