/*
 * Each tap that asks for something sends a named request, and the handler given with it later
 * applies the reply to the fields and labels. The handlers share one pattern: `replyParams` with
 * the command name yields the parameters or null, null returns false, and a reply that
 * `showReplyMessage` reports on ends there without changing any state. Button tags tie the pieces
 * together, serving as gate number, as case in the tap handler and as mark of the confirmed
 * pop-up. `buyCount` carries the chosen amount from the picker to the purchase reply, so it has to
 * be set before that request goes out.
 */
#include "battle/TreasureLayer.h"

#include "battle/Formation.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Director.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutReader.h"
#include "ui/InputNumber.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::ui::Button;

namespace {
const eng::Color3B kCountdownColour(255, 165, 0);
const eng::Color3B kRunningColour(255, 255, 0);
constexpr int kMilitaryOffice = 4;
}  // namespace

TreasureLayer::~TreasureLayer() = default;

void TreasureLayer::onEnter() { BaseLayer::onEnter(); }

bool TreasureLayer::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* layout = eng::ui::LayoutReader::getInstance()->widgetFromJsonFile("new/treasure_layer.json", false);
    if (!layout) {
        eng::log("treasure: no layout");
        layout = eng::ui::Layout::create();
    }
    // The root takes the window's size before its centre is computed below. With a window of 960
    // by 640, `imageBg` ends up at (480, 320).
    layout->setContentSize(eng::Director::getInstance()->getWinSize());
    addChild(layout);

    imageBg = g_layoutChild<eng::ui::ImageView>(layout, "imageBg");
    const eng::Size size = layout->getContentSize();
    imageBg->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_fuben"));
    moveCloseItemByFrame(imageBg, 50, 50);

    txtTimes = g_layoutChild<eng::ui::Text>(imageBg, "txtTimes");
    btnAdd = g_layoutChild<Button>(imageBg, "btnAdd");
    btnJunior = g_layoutChild<Button>(imageBg, "btnJunior");
    btnMiddle = g_layoutChild<Button>(imageBg, "btnMiddle");
    btnSenior = g_layoutChild<Button>(imageBg, "btnSenior");
    txtTime = g_layoutChild<eng::ui::Text>(imageBg, "txtTime");
    btnRight = g_layoutChild<Button>(imageBg, "btnRight");
    btnChoose = g_layoutChild<Button>(imageBg, "btnChoose");
    // The tag is also the gate number that goes out with "treasure.challenge", so renumbering
    // `kJunior`, `kMiddle` or `kSenior` changes the request and not just the buttons.
    const std::pair<Button*, int> gates[] = {{btnJunior, kJunior}, {btnMiddle, kMiddle}, {btnSenior, kSenior}};
    for (const auto& g : gates) {
        g.first->setTag(g.second);
        g.first->setPressedActionEnabled(true);
        g.first->addTouchEventListener(this, toucheventselector(TreasureLayer::btnGateTouchEvent));
    }
    // These three share one listener, which tells them apart by tag alone. A button added here
    // also needs its own case in `btnEndTouchEvent`.
    const std::pair<Button*, int> others[] = {{btnAdd, kBuy}, {btnRight, kClear}, {btnChoose, kChoose}};
    for (const auto& b : others) {
        b.first->setTag(b.second);
        b.first->addTouchEventListener(this, toucheventselector(TreasureLayer::btnEndTouchEvent));
    }
    btnAdd->setPressedActionEnabled(true);
    txtTime->setColor(kCountdownColour);

    sendRequest("treasure.status", {}, reply_selector(TreasureLayer::getStatusServerCallBack));
    // Zeros hold until the status reply arrives. Until then a tap on `btnAdd` finds nothing to buy
    // and only shows the "fw_buy_err" message.
    buyCount = 0;
    canBuyTimes = 0;
    coldTime = 0;
    startCountdown(txtTime);
    runningColour_ = kRunningColour;
    return true;
}

bool TreasureLayer::getStatusServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "treasure.status");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    times = eng::vInt(*params, "times");
    txtTimes->setString(std::to_string(times));
    // A reply without "cold_time" keeps the value already held, while the two counts are read in
    // either case. `coldTime` has to be set before `showCoolDown` is called.
    if (eng::vfind(*params, "cold_time")) coldTime = eng::vInt(*params, "cold_time");
    showCoolDown();
    canBuyTimes = eng::vInt(*params, "can_buy_times");
    return true;
}

void TreasureLayer::btnGateTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    // The formation is read at the tap, so a change made through `btnChoose` counts for the next
    // challenge. With none stored, the player gets a message and no request goes out.
    const std::string formation = FormationString::read(kWarType);
    if (formation.empty()) {
        g_addPopBox(g_getText("select_hero_err"), true);
        return;
    }
    sendRequest("treasure.challenge", {{"rlt_str", eng::Variant(formation)}, {"gate", eng::Variant(button->getTag())}},
                reply_selector(TreasureLayer::challengeServerCallBack));
}

void TreasureLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    switch (button->getTag()) {
    case kBuy: {
        // Zero means no further purchase is allowed, so the picker isn't opened. Otherwise
        // `canBuyTimes` is handed to it, and the chosen number comes back through
        // `getNumCallBack`.
        if (canBuyTimes == 0) {
            g_addPopBox(g_getText("fw_buy_err"), true);
            return;
        }
        InputNumber* picker = InputNumber::create();
        picker->setParams(this, callfuncN_selector(TreasureLayer::getNumCallBack),
                          g_formatString(g_getText("fw_buy_ask"), {kChallengePrice}), canBuyTimes, 1);
        addChild(picker, kPickerZOrder);
        return;
    }
    case kClear:
        // The price is worked out from `coldTime` as it stands at the tap. `kClear` is passed
        // along so that `callBackByPopWin` can recognise the answer by its tag.
        askClearCoolDown("clear_yellow_time_ask", clearingPrice(coldTime), callfuncN_selector(TreasureLayer::callBackByPopWin), kClear);
        return;
    case kChoose:
        openFormationPicker(kWarType);
        return;
    default:
        return;
    }
}

// The node's tag is the chosen amount, not a button tag. It is kept in a field because the reply
// handler needs it for the message, the booking and the payment; a choice of 0 sends nothing.
void TreasureLayer::getNumCallBack(eng::Node* node) {
    if (!node) return;
    buyCount = node->getTag();
    if (buyCount != 0)
        sendRequest("treasure.buy", {{"times", eng::Variant(buyCount)}}, reply_selector(TreasureLayer::buyTimesServerCallBack));
}

void TreasureLayer::callBackByPopWin(eng::Node* node) {
    if (node && node->getTag() == kClear)
        sendRequest("treasure.clear_time", {}, reply_selector(TreasureLayer::clearServerCallBack));
}

bool TreasureLayer::buyTimesServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "treasure.buy");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("buy_fw_times_succ"), {buyCount}), true);
    // The booking has to precede the label, which shows `times` as left by this call.
    g_bookBoughtAttempts(times, canBuyTimes, buyCount);
    txtTimes->setString(std::to_string(times));
    // The product is formed in `long long`, since a large count times 10 could overflow an `int`
    // before `g_clampedInt` sees it. Buying 3 attempts charges 30 gold.
    UserInfo::getInstance()->pay(RES_GOLD, g_clampedInt(static_cast<long long>(kChallengePrice) * buyCount));
    return true;
}

bool TreasureLayer::clearServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "treasure.clear_time");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    chargeClearing();
    return true;
}

bool TreasureLayer::challengeServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "treasure.challenge");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Only a won fight adds props to the local cache. With "gotMetal" 20 and no "proId", 20 of
    // prop 410 are added and nothing else; the prize needs both its id and a quantity above 0.
    if (eng::vBool(*params, "ifWin")) {
        DataCacheManager* cache = DataCacheManager::getInstance();
        const int metal = eng::vInt(*params, "gotMetal");
        if (metal > 0) cache->buyProperty(kMetalProp, metal);
        const int quantity = eng::vInt(*params, "quantity");
        if (eng::vfind(*params, "proId") && quantity > 0) cache->buyProperty(eng::vInt(*params, "proId"), quantity);
    }
    // Won or lost, the reply is passed on, and only after the winnings are in the cache.
    handOverBattle(reply, *params);
    return true;
}

void TreasureLayer::btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // The argument is evaluated first, so the inner city scene has been requested before
    // `leaveFor` starts.
    leaveFor(sender, InnerCity2::scene(kMilitaryOffice));
}
