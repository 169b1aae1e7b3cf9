/*
 * Lets the player move recycled gold into the purse and claim rebates that refill the pool. The
 * member pool is a local copy of the server's figure: it is loaded once by init, then lowered by a
 * confirmed take and raised by a confirmed claim. Slider and amount field mirror each other
 * through the percent helpers, and the field is what a take finally reads. A claim's reply starts
 * a new rebate list request, so the list is always the server's and is not edited here.
 */
#include "player/GoldCycle.h"

#include <cctype>
#include <cstdlib>

#include "core/BuildSettings.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/Scale9Sprite.h"
#include "ui/AmountEntry.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

namespace goldcycle {

// With a pool of 199, 50 percent is 99.5 and becomes 99; 100 percent gives the full 199.
int amountForPercent(int percent, int pool) {
    const float amount = static_cast<float>(percent) / 100.0f * static_cast<float>(pool);
    return static_cast<int>(amount);
}

int percentForAmount(int amount, int pool) {
    // Keeps the division below from failing while the pool is empty or not yet loaded.
    if (pool == 0) return 0;
    // The product is formed in long long so that a large amount times 100 cannot overflow. This is
    // no exact inverse of amountForPercent: 99 out of 199 gives 9900 / 199, cut to 49, though
    // position 50 produced the 99.
    return static_cast<int>(static_cast<long long>(amount) * 100 / pool);
}

// Reading stops at the first character that is no digit: " 12ab" gives 12 and an empty text 0. The
// cast is needed because isspace is undefined for negative char values. A number too long for
// strtoll stops at its limit and is then brought into int range.
int leadingInt(const std::string& text) {
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    return g_clampedInt(std::strtoll(p, nullptr, 10));
}

const CodeSwitch* codeSwitchFor(const std::string& code) {
    // The codes form two pairs that lead to each other, so switching twice returns to the start.
    // The table is static, which keeps the returned pointer valid after the call.
    static const CodeSwitch kSwitches[] = {{"7868263", "5928366", true},
                                           {"5928366", "7868263", true},
                                           {"2774818", "5867983", false},
                                           {"5867983", "2774818", false}};
    for (const CodeSwitch& s : kSwitches)
        if (code == s.from) return &s;
    return nullptr;
}

} // namespace goldcycle

GoldCycle* GoldCycle::create() { return g_createScreen<GoldCycle>(); }

GoldCycle::~GoldCycle() = default;

void GoldCycle::onEnter() { eng::Layer::onEnter(); }

bool GoldCycle::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/gold_cycle.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    poolLabel = g_layoutChild<eng::ui::Text>(tempLayer, "txtTotal");

    amountField = eng::ui::EditBox::create(eng::Size(160, 35), eng::ui::Scale9Sprite::create("new/public/inputbox.png"));
    amountField->setName("amountField");
    amountField->setPosition(eng::Vec2(419, poolLabel->getPositionY() - 50));
    amountField->setDelegate(this);
    // Five characters limit a typed amount to 99999.
    amountField->setMaxLength(kMaxAmountChars);
    amount_entry::digitsOnly(amountField);
    tempLayer->addChild(amountField, 10);
    amountField->setText("0");

    slider = g_layoutChild<eng::ui::Slider>(tempLayer, "slider1");
    slider->addEventListenerSlider(this, sliderpercentchangedselector(GoldCycle::sliderUpPercentChanged));
    takeButton = g_layoutChild<eng::ui::Button>(tempLayer, "btnTake");
    takeButton->setTag(kTakeTag);
    takeButton->addTouchEventListener(this, toucheventselector(GoldCycle::buttonCallBackEvent));
    rebateButton = g_layoutChild<eng::ui::Button>(tempLayer, "btnRebate");
    rebateButton->setTag(kRebateTag);
    rebateButton->addTouchEventListener(this, toucheventselector(GoldCycle::buttonCallBackEvent));
    rebateList = g_layoutChild<eng::ui::ListView>(tempLayer, "listView1");
    rebateList->setVisible(false);

    // Until the reply arrives the pool is 0, so a take tried in the meantime is refused as too
    // large.
    pool = 0;
    MyListener::getInstance()->sendExtensionMessage("equipment_product.recycle_gold", nullptr, this,
                                                    reply_selector(GoldCycle::cycleGoldCallBack), true);
    return true;
}

void GoldCycle::showPool() { poolLabel->setString(std::to_string(pool)); }

bool GoldCycle::cycleGoldCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.recycle_gold");
    if (!params) return false;
    // Tests whether the field is there, not its value: a pool of 0 is a normal answer and is
    // shown.
    if (!eng::vfind(*params, "recycle_gold")) {
        g_addPopBox(g_getText("cycle_error"), true);
        return true;
    }
    pool = eng::vInt(*params, "recycle_gold");
    showPool();
    return true;
}

void GoldCycle::sliderUpPercentChanged(eng::Ref*, eng::ui::SliderEventType) {
    amountField->setText(std::to_string(goldcycle::amountForPercent(slider->getPercent(), pool)));
}

void GoldCycle::editBoxEditingDidEnd(eng::ui::EditBox*) {
    // Only the slider follows the typed number; the field is not corrected to the pool. The limit
    // is checked when the take button is tapped.
    slider->setPercent(goldcycle::percentForAmount(goldcycle::leadingInt(amountField->getText()), pool));
}

bool GoldCycle::offersCodeSwitch() {
#ifdef VESK_DEV_BUILD
    const std::string& developer = BuildSettings::getInstance()->developer_account;
    // The test for an empty developer name matters: a missing "email_account" reads as "", which
    // would otherwise equal an unset developer account.
    if (!developer.empty() && eng::UserDefault::getInstance()->getStringForKey("email_account", "") == developer)
        return true;
    return goldcycle::codeSwitchFor(gGetZfchannel()) != nullptr;
#else
    return false;
#endif
}

void GoldCycle::sendRebateList() {
    MyListener::getInstance()->sendExtensionMessage("user_pro.rebate_gold", nullptr, this,
                                                    reply_selector(GoldCycle::getRebateListCallBack), true);
}

void GoldCycle::buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    if (button->getTag() == kTakeTag) {
        // With a pool of 500, an amount of 500 passes and 501 is refused; an empty field reads as
        // 0 and is refused too.
        const int amount = goldcycle::leadingInt(amountField->getText());
        // Nothing or more than the pool holds is refused here: the server would only say no.
        if (amount < 1 || amount > pool) {
            g_addPopBox(g_getText("number_err"), true);
            return;
        }
        takeSent = amount;
        eng::VariantMap params{{"gold_num", eng::Variant(amount)}};
        MyListener::getInstance()->sendExtensionMessage("game_user.get_recycle_gold", &params, this,
                                                        reply_selector(GoldCycle::getCycleGoldCallBack), true);
        return;
    }
    if (button->getTag() != kRebateTag) return;
    if (offersCodeSwitch()) {
        g_addWarnBox("switch server?", this, callfuncN_selector(GoldCycle::switchServerCallBack), 0);
        return;
    }
    // The list opens before the reply is in; getRebateListCallBack hides it again if the server
    // answers with a message.
    rebateList->setVisible(true);
    sendRebateList();
}

bool GoldCycle::getCycleGoldCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "game_user.get_recycle_gold");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The server has confirmed the take, so both sides are booked here without asking for the pool
    // again: from 500 a take of 200 leaves 300 and adds 200 to the purse. takeSent may be cleared
    // only after both steps have used it.
    pool -= takeSent;
    UserInfo::getInstance()->resGetOrConsume(kGoldResource, takeSent);
    takeSent = 0;
    showPool();
    amountField->setText("0");
    return true;
}

bool GoldCycle::getRebateListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_pro.rebate_gold");
    if (!params) return false;
    // A message stands in place of the list, so old rows are hidden before it is shown.
    if (eng::vString(*params, "message") != "") {
        rebateList->setVisible(false);
        BaseLayer::showReplyMessage(*params);
        return true;
    }
    rebateList->setVisible(true);
    const eng::VariantList& rebates = eng::vList(*params, "rebate_array");
    while (rebateList->getItemsCount() > 1) rebateList->removeItem(rebateList->getItemsCount() - 1);
    // The first row is kept through every refill because the other rows are copied from it. With
    // no rebates it is only hidden.
    eng::ui::Widget* model = rebateList->getItem(0);
    if (!model) {
        eng::log("gold page: the rebate list has no row template");
        return true;
    }
    if (rebates.empty()) {
        model->setVisible(false);
        return true;
    }
    model->setVisible(true);
    rebateList->setItemModel(model);
    // Row 0 serves the first rebate, so four rebates need three copies.
    for (size_t i = 1; i < rebates.size(); ++i) rebateList->pushBackDefaultItem();
    for (size_t i = 0; i < rebates.size(); ++i) {
        const eng::VariantMap& rebate = rebates[i].asMap();
        eng::ui::Widget* row = rebateList->getItem(static_cast<ssize_t>(i));
        const auto* amount = eng::vfind(rebate, "amount");
        const auto* times = eng::vfind(rebate, "times");
        g_layoutChild<eng::ui::Text>(row, "txtNum")->setString(amount ? amount->asString() : "");
        g_layoutChild<eng::ui::Text>(row, "txtTime")->setString(times ? times->asString() : "");
        auto* claim = g_layoutChild<eng::ui::Button>(row, "btnGet");
        // The rebate's id is stored in its button's tag, from where buttonGetCallBackEvent sends
        // it with the claim.
        claim->setTag(eng::vInt(rebate, "id"));
        claim->addTouchEventListener(this, toucheventselector(GoldCycle::buttonGetCallBackEvent));
    }
    return true;
}

void GoldCycle::buttonGetCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    eng::VariantMap params{{"id", eng::Variant(button->getTag())}};
    MyListener::getInstance()->sendExtensionMessage("user_pro.get_rebate_gold", &params, this,
                                                    reply_selector(GoldCycle::getRebateCallBack), true);
}

bool GoldCycle::getRebateCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_pro.get_rebate_gold");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // Adds in long long and then limits the sum, so a pool near the top of int stays there instead
    // of wrapping to a negative number.
    pool = g_clampedInt(static_cast<long long>(pool) + eng::vInt(*params, "amount"));
    showPool();
    // Asks for the list afresh so that the rows show what the server still offers after the claim.
    sendRebateList();
    // The list request just made is the pending handler now: false keeps it there.
    return false;
}

void GoldCycle::switchServerCallBack(eng::Node*) {
#ifdef VESK_DEV_BUILD
    auto* store = eng::UserDefault::getInstance();
    // The developer account gets the question on any channel. On one outside the table nothing is
    // stored, but confirming still ends the application.
    if (const goldcycle::CodeSwitch* s = goldcycle::codeSwitchFor(gGetZfchannel())) {
        store->setStringForKey("channel_switch", s->to);
        // Some switches also drop the stored login, name and password together, so the next start
        // finds no account from before the switch.
        if (s->clearsAccount) {
            store->setStringForKey("email_account", "");
            store->setStringForKey("password", "");
        }
    }
    // The values must be written out before the application ends, or the next start would still
    // see the old code.
    store->flush();
    // The new code takes effect at the next start.
    g_endApplication();
#endif
}
