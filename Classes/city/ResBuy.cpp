/*
 * Divides the player's gold over four rows and turns each row's share into goods at that row's
 * rate. A slider move or a finished edit writes the gold boxes first; the row's result, the total
 * and the request are then worked out by reading the boxes and rate texts back. The widgets
 * therefore hold the state, and spend is the sum last shown. The buy button sends the four
 * amounts, and an accepted reply books goods and gold locally before the screen closes.
 */
#include "city/ResBuy.h"

#include <algorithm>
#include <new>

#include "city/MarketRules.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "ui/AmountEntry.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

// The five arrays run in parallel: entry i of each belongs to row i, so a new order of rows has to
// be made in all of them.
const char* const kRateTexts[ResBuy::kRows] = {"txtFood", "txtIron", "txtWood", "txtCoin"};
const char* const kResultTexts[ResBuy::kRows] = {"txtGet1", "txtGet2", "txtGet3", "txtGet4"};
const char* const kKeys[ResBuy::kRows] = {"food", "iron", "wood", "copper"};
const int kResources[ResBuy::kRows] = {910, 930, 920, 940};
const float kBoxY[ResBuy::kRows] = {543, 440, 338, 233};

int gold() { return UserInfo::getInstance()->gold; }

}  // namespace

ResBuy* ResBuy::create() {
    auto* layer = new (std::nothrow) ResBuy();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

int ResBuy::resourceOf(int row) { return kResources[row]; }
const char* ResBuy::keyOf(int row) { return kKeys[row]; }

bool ResBuy::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/res_buy.json");
    frame = g_layoutChild<eng::ui::Widget>(root, "ImageBg");
    frame->setPosition(root->getContentSize().width / 2, root->getContentSize().height / 2);
    moveCloseItemByFrame(frame, 50, 50);
    const int days = market_rules::serverDays(g_serverTime_sec, UserInfo::getInstance()->server_open_date);
    foodRate = market_rules::foodRate(days);
    copperRate = market_rules::copperRate(days);
    for (int i = 0; i < kRows; ++i) {
        Row& r = rows[static_cast<size_t>(i)];
        r.rateText = g_layoutChild<eng::ui::Text>(frame, kRateTexts[i]);
        r.goldBox = amount_entry::makeBox(frame, eng::Vec2(300, kBoxY[i]), eng::Size(160, 35), 12, this);
        // The tags carry the row number back to the handlers. Sliders take 100 to 103 and boxes
        // 104 to 107, so a fifth row would make the two ranges overlap.
        r.goldBox->setTag(kFirstBoxTag + i);
        r.goldBox->setName(std::string("gold_") + kKeys[i]);
        r.resultText = g_layoutChild<eng::ui::Text>(frame, kResultTexts[i]);
        r.slider = g_layoutChild<eng::ui::Slider>(frame, "slider" + std::to_string(i + 1));
        r.slider->setTag(kFirstSliderTag + i);
        r.slider->addEventListenerSlider(this, sliderpercentchangedselector(ResBuy::sliderPercentChanged));
        // Row 3 alone uses the copper rate; the first three rows share foodRate.
        r.rateText->setString(std::to_string(i == 3 ? copperRate : foodRate));
    }
    spendText = g_layoutChild<eng::ui::Text>(frame, "txtSpend");
    buyButton = g_layoutChild<eng::ui::Button>(frame, "btnBuy");
    buyButton->addTouchEventListener(this, toucheventselector(ResBuy::btnEndTouchEvent));
    spend = 0;
    return true;
}

// The rate is what its text shows: what the player read is what is multiplied.
int ResBuy::rateOf(int row) const { return g_strToInt(rows[static_cast<size_t>(row)].rateText->getString()); }
int ResBuy::goldOf(int row) const { return amount_entry::read(rows[static_cast<size_t>(row)].goldBox); }

// The row's own gold is left out so that it can be set afresh: with 1000 gold and 200 and 100 in
// two other rows, this row may take up to 700, whatever it holds now. The 64-bit sum keeps large
// boxes from overflowing.
int ResBuy::freeGold(int row) const {
    long long left = gold();
    for (int i = 0; i < kRows; ++i)
        if (i != row) left -= goldOf(i);
    return static_cast<int>(std::max(0LL, left));
}

void ResBuy::showResult(int row) {
    rows[static_cast<size_t>(row)].resultText->setString(std::to_string(market_rules::bought(rateOf(row), goldOf(row))));
}

void ResBuy::showSpend() {
    spend = 0;
    for (int i = 0; i < kRows; ++i) spend += goldOf(i);
    spendText->setString(std::to_string(spend));
}

void ResBuy::sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* s = dynamic_cast<eng::ui::Slider*>(sender);
    if (!s) return;
    const int row = s->getTag() - kFirstSliderTag;
    if (row < 0 || row >= kRows) return;
    // The box is written first because showResult and showSpend read the amount from it.
    amount_entry::show(rows[static_cast<size_t>(row)].goldBox, market_rules::singleShare(s->getPercent(), freeGold(row)));
    showResult(row);
    showSpend();
}

void ResBuy::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    const int row = box ? box->getTag() - kFirstBoxTag : -1;
    if (gold() != 0) {
        if (row >= 0 && row < kRows) {
            Row& r = rows[static_cast<size_t>(row)];
            // std::clamp needs its upper bound not to lie below the lower one, which freeGold
            // ensures by stopping at 0. With 1000 gold and 700 in the other rows, a typed 500
            // becomes 300.
            const int amount = std::clamp(goldOf(row), 0, freeGold(row));
            amount_entry::show(r.goldBox, amount);
            r.slider->setPercent(market_rules::singlePercent(amount, gold()));
            showResult(row);
        }
    } else {
        // Without any gold, every row's slider and box go back to 0, not just those of the edited
        // row.
        for (Row& r : rows) {
            r.slider->setPercent(0);
            amount_entry::show(r.goldBox, 0);
        }
    }
    showSpend();
}

void ResBuy::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (spend == 0) {
        g_addPopBox(g_getText("number_err"), true);
        return;
    }
    eng::VariantMap p;
    for (int i = 0; i < kRows; ++i) p[kKeys[i]] = goldOf(i);
    sendRequest("game_user.buy_res", p, reply_selector(ResBuy::resBuyCallback));
}

bool ResBuy::resBuyCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "game_user.buy_res");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    UserInfo* user = UserInfo::getInstance();
    for (int i = 0; i < kRows; ++i)
        if (goldOf(i) > 0) user->resGetOrConsume(kResources[i], market_rules::bought(rateOf(i), goldOf(i)));
    // Four boxes can add up to more than an int holds, so the 64-bit total is capped before the
    // cast; the minus sign books it as spent.
    user->resGetOrConsume(960, -static_cast<int>(std::min<long long>(spend, 2147483647LL)));
    g_addPopBox(g_getText("buy_res_succ"), true);
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}
