/*
 * Keeps six amount boxes and six sliders in step and carries their amounts through an inquiry, a
 * confirmation and the donation. The resource table drives everything: its row index links a box,
 * a slider, a wire key and a player total. The boxes hold the amounts that count, since both
 * requests and the final deduction read them, and a slider only writes into its box. The totals
 * are checked before the inquiry and again before the donation. Until the info reply brings a
 * second option, the choice is locked to the first.
 */
#include "country/CountryDonate.h"

#include <algorithm>
#include <climits>

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/DistributeGrain.h"
#include "ui/AmountEntry.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {
constexpr const char* kSelected01 = "new/gui/selected01.png";
constexpr const char* kSelected02 = "new/gui/selected02.png";

// Box tags run from 200 to 205 and each slider's tag is 100 lower, so the tags of a new row must
// not collide in either range. The "coin" row is the player's copper.
const DonateResource kResources[6] = {
    {"txtFood", 200, 380, 610, "slider1", "food", RES_FOOD, &UserInfo::food},
    {"txtIron", 201, 380, 543, "slider2", "iron", RES_IRON, &UserInfo::iron},
    {"txtWood", 202, 380, 475, "slider3", "wood", RES_WOOD, &UserInfo::wood},
    {"txtCoin", 203, 380, 410, "slider4", "coin", RES_COPPER, &UserInfo::copper},
    {"txtSilver", 204, 380, 340, "slider5", "silver", RES_SILVER, &UserInfo::silver},
    {"txtGold", 205, 380, 270, "slider6", "gold", RES_GOLD, &UserInfo::gold},
};

// Reads the total through the row's member pointer at each call, so checks made later see the
// current value.
int totalOf(const DonateResource& r) { return UserInfo::getInstance()->*(r.total); }
} // namespace

const DonateResource (&g_donateResources())[6] { return kResources; }

// The limit is applied while the number is still a long long, before the cast: 3000000000 becomes
// 2147483647 instead of overflowing an int.
int g_donateAmount(const std::string& text) {
    return static_cast<int>(std::min<long long>(g_readAmount(text), INT_MAX));
}

// The fraction is dropped: 50 percent of 999 is 499.5 and gives 499.
int g_donateBySlider(int percent, int total) {
    return g_truncatedInt(static_cast<float>(percent) / 100.0f * static_cast<float>(total));
}

// With a total of 200, typing 50 gives 25 percent and leaves the text alone; typing 300 gives 100
// percent, sets clamped and returns 200 as the amount to show.
DonateTyped g_donateByTyped(const std::string& text, int total) {
    DonateTyped out;
    // Leaves before the division by the total below. The result is not marked as clamped, so the
    // typed text stays, and withinTotals() refuses it later if it is above 0.
    if (total == 0) return out;
    out.amount = g_donateAmount(text);
    if (out.amount > total) {
        out.percent = 100;
        out.clamped = true;
        out.amount = total;
        return out;
    }
    // Multiplying in float keeps large amounts from overflowing, as amount * 100 in int would
    // above 21474836.
    out.percent = static_cast<int>(static_cast<float>(out.amount) * 100.0f / static_cast<float>(total));
    return out;
}

bool CountryDonate::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/country_donate.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    txtExplain = g_layoutChild<eng::ui::Text>(tempLayer, "txtExplain");
    txtChoose1 = g_layoutChild<eng::ui::Text>(tempLayer, "txtChoose1");
    txtChoose2 = g_layoutChild<eng::ui::Text>(tempLayer, "txtChoose2");
    txtValue = g_layoutChild<eng::ui::Text>(tempLayer, "txtValue");
    for (const DonateResource& r : kResources)
        g_layoutChild<eng::ui::Text>(tempLayer, r.totalLabel)->setString(std::to_string(totalOf(r)));
    checkBox1 = g_layoutChild<eng::ui::CheckBox>(tempLayer, "checkBox1");
    checkBox2 = g_layoutChild<eng::ui::CheckBox>(tempLayer, "checkBox2");
    checkBox1->setTag(kFirstChoiceTag);
    checkBox2->setTag(kSecondChoiceTag);
    for (eng::ui::CheckBox* box : {checkBox1, checkBox2}) {
        box->loadTextures(kSelected01, kSelected02, kSelected02, kSelected01, kSelected01);
        box->addEventListenerCheckBox(this, checkboxselectedeventselector(CountryDonate::selectedEvent));
    }
    // The first choice starts ticked, which donationParams() sends as "add".
    checkBox1->setSelectedState(true);
    checkBox2->setSelectedState(false);
    for (const DonateResource& r : kResources) {
        auto* box = eng::ui::EditBox::create(eng::Size(160, 35), "new/public/inputbox.png");
        box->setName(std::string("amount_") + r.paramKey);
        amount_entry::digitsOnly(box);
        box->setMaxLength(12);
        box->setText("0");
        box->setPosition(eng::Vec2(r.boxX, r.boxY));
        box->setDelegate(this);
        // The tag given here is how amountBox() finds the box again.
        tempLayer->addChild(box, kBoxZOrder, r.boxTag);
        auto* bar = g_layoutChild<eng::ui::Slider>(tempLayer, r.sliderName);
        bar->setTag(r.sliderTag());
        bar->addEventListenerSlider(this, sliderpercentchangedselector(CountryDonate::sliderUpPercentChanged));
    }
    g_layoutChild<eng::ui::Button>(tempLayer, "btnDonate")
        ->addTouchEventListener(this, toucheventselector(CountryDonate::btnEndTouchEvent));
    // Set before the request, so the choice stays locked until a reply with "option2" releases it.
    singleChoice = true;
    MyListener::getInstance()->sendExtensionMessage("country.donate_info", nullptr, this,
                                                    reply_selector(CountryDonate::donateInfoServerCallBack), true);
    return true;
}

// Accepts either control's tag: 204 and 104 both give row 4. An unknown tag gives -1, which
// amountBox() and slider() answer with null, so callers need only test the pointer.
int CountryDonate::rowOfTag(int tag) const {
    for (int i = 0; i < 6; ++i)
        if (kResources[i].boxTag == tag || kResources[i].sliderTag() == tag) return i;
    return -1;
}

eng::ui::EditBox* CountryDonate::amountBox(int row) const {
    if (row < 0 || row >= 6 || !tempLayer) return nullptr;
    return dynamic_cast<eng::ui::EditBox*>(tempLayer->getChildByTag(kResources[row].boxTag));
}

eng::ui::Slider* CountryDonate::slider(int row) const {
    if (row < 0 || row >= 6 || !tempLayer) return nullptr;
    return g_layoutChild<eng::ui::Slider>(tempLayer, kResources[row].sliderName);
}

// Makes two check boxes behave as one choice. While only one option exists, a tap is undone by
// restoring the first; otherwise the other box takes the opposite state, so unticking one ticks
// the other.
void CountryDonate::selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    if (singleChoice) {
        checkBox1->setSelectedState(true);
        checkBox2->setSelectedState(false);
        return;
    }
    auto* box = dynamic_cast<eng::ui::CheckBox*>(sender);
    if (!box || (box->getTag() != kFirstChoiceTag && box->getTag() != kSecondChoiceTag)) return;
    eng::ui::CheckBox* other = box == checkBox1 ? checkBox2 : checkBox1;
    const bool ticked = type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED;
    box->setSelectedState(ticked);
    other->setSelectedState(!ticked);
}

void CountryDonate::sliderUpPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type) {
    if (type != eng::ui::SLIDER_PERCENTCHANGED) return;
    auto* bar = dynamic_cast<eng::ui::Slider*>(sender);
    const int row = bar ? rowOfTag(bar->getTag()) : -1;
    eng::ui::EditBox* box = amountBox(row);
    // This also covers a sender that is no slider, because row -1 yields no box; bar can't be null
    // below.
    if (!box) return;
    box->setText(std::to_string(g_donateBySlider(bar->getPercent(), totalOf(kResources[row]))));
}

void CountryDonate::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    const int row = box ? rowOfTag(box->getTag()) : -1;
    eng::ui::Slider* bar = slider(row);
    // The box must be the very one registered for its row, not merely one with a matching tag.
    if (!bar || amountBox(row) != box) return;
    const DonateTyped typed = g_donateByTyped(box->getText(), totalOf(kResources[row]));
    // The text is rewritten only when it was above the total. Otherwise the exact number stays
    // even if the slider can't show it: 333 of 1000 sets the slider to 33 and leaves 333 in the
    // box.
    if (typed.clamped) box->setText(std::to_string(typed.amount));
    bar->setPercent(typed.percent);
}

// All six keys are sent, with 0 for a resource that isn't given. The type is "sub" only when the
// second box is ticked.
eng::VariantMap CountryDonate::donationParams() const {
    eng::VariantMap params;
    for (int i = 0; i < 6; ++i) {
        eng::ui::EditBox* box = amountBox(i);
        params[kResources[i].paramKey] = eng::Variant(box ? g_donateAmount(box->getText()) : 0);
    }
    params["type"] = eng::Variant(checkBox2 && checkBox2->getSelectedState() ? "sub" : "add");
    return params;
}

bool CountryDonate::withinTotals() const {
    for (int i = 0; i < 6; ++i) {
        eng::ui::EditBox* box = amountBox(i);
        const int amount = box ? g_donateAmount(box->getText()) : 0;
        // Nothing given of a resource is within any total, even one below 0.
        if (amount > 0 && amount > totalOf(kResources[i])) return false;
    }
    return true;
}

void CountryDonate::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // More than the player holds would take a local total below 0 once accepted.
    if (!withinTotals()) {
        g_addPopBox(g_getText("number_err"), true);
        return;
    }
    // The inquiry deducts nothing here; the local totals change only after the donation itself is
    // accepted.
    eng::VariantMap params = donationParams();
    MyListener::getInstance()->sendExtensionMessage("country.donate_inquiry", &params, this,
                                                    reply_selector(CountryDonate::donateInquiryServerCallBack), true);
}

bool CountryDonate::donateInfoServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "country.donate_info");
    if (!params) return false;
    // Without "value" the reply is treated as handled, but the layout's texts and the single
    // choice stay as they are.
    if (!eng::vfind(*params, "value")) return true;
    txtExplain->setString(eng::vString(*params, "title"));
    txtChoose1->setString(eng::vString(*params, "option1"));
    // The presence of "option2" decides the mode: with it the boxes can be switched, without it
    // the second is hidden and disabled and singleChoice stays true.
    if (eng::vfind(*params, "option2")) {
        singleChoice = false;
        txtChoose2->setString(eng::vString(*params, "option2"));
    } else {
        txtChoose2->setVisible(false);
        checkBox2->setVisible(false);
        checkBox2->setEnabled(false);
    }
    txtValue->setString(eng::vString(*params, "value"));
    return true;
}

bool CountryDonate::donateInquiryServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "country.donate_inquiry");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The hint is the question of the confirmation box, so a reply without one ends the donation
    // at this point.
    if (eng::vfind(*params, "hint"))
        g_addWarnBox(eng::vString(*params, "hint"), this, callfuncN_selector(CountryDonate::callBackByPopWin), 0);
    return true;
}

// Checks the totals and reads the boxes afresh instead of reusing the inquiry's parameters, since
// either may have changed since the inquiry was sent.
void CountryDonate::callBackByPopWin(eng::Node*) {
    if (!withinTotals()) {
        g_addPopBox(g_getText("number_err"), true);
        return;
    }
    eng::VariantMap params = donationParams();
    MyListener::getInstance()->sendExtensionMessage("country.donate", &params, this,
                                                    reply_selector(CountryDonate::donateServerCallBack), true);
}

bool CountryDonate::donateServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "country.donate");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // Only a reply with "succ_mes" counts as an accepted donation; without it no total is reduced
    // and the boxes keep their amounts.
    if (!eng::vfind(*params, "succ_mes")) return true;
    // Must run before the reset below, because the amounts to deduct are read from the boxes. The
    // sign is negative to consume: a box showing 50 passes -50.
    for (int i = 0; i < 6; ++i) {
        eng::ui::EditBox* box = amountBox(i);
        UserInfo::getInstance()->resGetOrConsume(kResources[i].resType, -(box ? g_donateAmount(box->getText()) : 0));
    }
    g_addPopBox(eng::vString(*params, "succ_mes"), true);
    txtValue->setString(eng::vString(*params, "value"));
    // Clears both controls of each row, so the next donation starts from 0.
    for (int i = 0; i < 6; ++i) {
        if (eng::ui::Slider* bar = slider(i)) bar->setPercent(0);
        if (eng::ui::EditBox* box = amountBox(i)) box->setText("0");
    }
    return true;
}
