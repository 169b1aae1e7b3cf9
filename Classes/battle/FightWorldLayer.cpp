/*
 * Drives the console from which the player picks a gate and challenges it with a stored formation.
 * init() wires the widgets and asks for the status, whose reply fills the attempts, cool-down and
 * purchase limit. Button taps are sorted by tag: some are refused locally, others open a pop-up or
 * send a request whose handler books the result on this client. The number picked for a purchase
 * waits in buyTimes between request and reply, and currentGate is both shown and kept in the
 * settings. Reply handlers return false when replyParams() yields nothing, and true once the reply
 * is dealt with.
 */
#include "battle/FightWorldLayer.h"

#include "battle/Formation.h"
#include "battle/SelectHero4Fighting.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/LayoutReader.h"
#include "ui/InputNumber.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::ui::Button;

namespace {
const eng::Color3B kCountdownColour(255, 165, 0);
constexpr int kMilitaryOffice = 4;
}  // namespace

FightWorldLayer::~FightWorldLayer() = default;

void FightWorldLayer::onEnter() { BaseLayer::onEnter(); }

bool FightWorldLayer::init() {
    if (!BaseLayer::init()) return false;
    // Not resized: the layout keeps its own size, centred in the console.
    eng::ui::Widget* layout = loadCentredLayout("new/fightworld_layer.json");

    // 0 stands for no gate chosen yet: no gate button lights up, and a challenge is refused until
    // one is tapped.
    currentGate = eng::UserDefault::getInstance()->getIntegerForKey(kGateSetting, 0);

    listView1 = g_layoutChild<eng::ui::ListView>(layout, "listView1");
    listView1->setBounceEnabled(false);
    gatePanel = listView1->getItem(0);
    // The empty panel keeps gatePanel non-null for the lookups below and later in gateButton().
    if (!gatePanel) {
        eng::log("fight world: no gate panel");
        gatePanel = eng::ui::Layout::create();
        listView1->pushBackCustomItem(gatePanel);
    }
    for (int i = 1; i <= kGateCount; ++i) {
        auto* gate = g_layoutChild<Button>(gatePanel, "btn" + std::to_string(i));
        // The tag is the gate number itself, which btnGateTouchEvent() takes over as currentGate
        // and the challenge sends.
        gate->setTag(i);
        gate->setPressedActionEnabled(true);
        gate->addTouchEventListener(this, toucheventselector(FightWorldLayer::btnGateTouchEvent));
        gate->setSelected(i == currentGate);
    }

    layer1 = g_layoutChild<eng::ui::Layout>(layout, "layer1");
    placeControlsLow(layer1, layout);

    txtTimes = g_layoutChild<eng::ui::Text>(layer1, "txtTimes");
    btnAdd = g_layoutChild<Button>(layer1, "btnAdd");
    txtTime = g_layoutChild<eng::ui::Text>(layer1, "txtTime");
    btnTime = g_layoutChild<Button>(layer1, "btnTime");
    btnSelect = g_layoutChild<Button>(layer1, "btnSelect");
    btnCallenge = g_layoutChild<Button>(layer1, "btnCallenge");
    btnQuit = g_layoutChild<Button>(layer1, "btnQuit");
    txtDesc = g_layoutChild<eng::ui::Text>(layer1, "txtDesc");
    // One listener serves these five buttons, so the tag set here is what btnEndTouchEvent() tells
    // them apart by.
    const std::pair<Button*, int> buttons[] = {
        {btnCallenge, kChallenge}, {btnAdd, kBuy}, {btnTime, kClear}, {btnQuit, kQuit}, {btnSelect, kSelect}};
    for (const auto& b : buttons) {
        b.first->setTag(b.second);
        b.first->addTouchEventListener(this, toucheventselector(FightWorldLayer::btnEndTouchEvent));
    }
    txtTime->setColor(kCountdownColour);
    setHelpBtnByFrame(btnTime, 20, -70, g_getText("help_fuben"));

    sendRequest("fightworld.status", {}, reply_selector(FightWorldLayer::getStatusServerCallBack));
    buyTimes = 0;
    coldTime = 0;
    // Until the status reply raises this, a tap on the buy button gets the refusal text instead of
    // a picker.
    canBuyTimes = 0;
    setScale(1);
    startCountdown(txtTime);
    return true;
}

// The range check turns away 0, the value for no choice, and the cast gives nullptr for a widget
// that is absent or not a button. Callers must therefore test the result.
Button* FightWorldLayer::gateButton(int gate) const {
    if (gate < 1 || gate > kGateCount) return nullptr;
    return dynamic_cast<Button*>(eng::ui::seekWidgetByName(gatePanel, "btn" + std::to_string(gate)));
}

// Takes over the server's figures. When a message was shown instead, the fields keep their values.
// The cool-down and description change only if the reply carries them, while the attempts and the
// purchase limit are read without that test.
bool FightWorldLayer::getStatusServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "fightworld.status");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    times = eng::vInt(*params, "times");
    txtTimes->setString(std::to_string(times));
    if (eng::vfind(*params, "cold_time")) coldTime = eng::vInt(*params, "cold_time");
    showCoolDown();
    // Server text shown as it came.
    if (eng::vfind(*params, "desc")) txtDesc->setString(eng::vString(*params, "desc"));
    canBuyTimes = eng::vInt(*params, "can_buy_times");
    return true;
}

// Makes the gates behave like radio buttons. A tap on the gate already chosen ends early, so
// nothing is written. The old button must be unlit before currentGate is overwritten, since that
// field is the sole record of which one was lit. The flush writes the choice out at once.
void FightWorldLayer::btnGateTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button || button->getTag() == currentGate) return;
    if (Button* old = gateButton(currentGate)) old->setSelected(false);
    currentGate = button->getTag();
    auto* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kGateSetting, currentGate);
    store->flush();
    button->setSelected(true);
}

void FightWorldLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    switch (button->getTag()) {
    case kBuy: {
        // Checked before the picker opens, because its range of 1 to canBuyTimes would be empty.
        if (canBuyTimes <= 0) {
            g_addPopBox(g_getText("fw_buy_err"), true);
            return;
        }
        InputNumber* picker = InputNumber::create();
        picker->setParams(this, callfuncN_selector(FightWorldLayer::getNumCallBack),
                          g_formatString(g_getText("fw_buy_ask"), {kAttemptPrice}), canBuyTimes, 1);
        addChild(picker, kPickerZOrder);
        return;
    }
    case kClear:
        // The price follows the seconds left at the tap: 95 seconds give 95 / 10 + 1 = 10 silver,
        // and 100 give 11.
        askClearCoolDown("clear_yellow_time_ask", clearPrice(coldTime), callfuncN_selector(FightWorldLayer::callBackByPopWin));
        return;
    case kSelect:
        if (SelectHero4Fighting* select = SelectHero4Fighting::create(kWarType)) {
            select->isNested = true;
            // Added to the running scene and not to this console, so kSelectionZOrder ranks it
            // among the scene's children.
            eng::Director::getInstance()->getRunningScene()->addChild(select, kSelectionZOrder);
        }
        return;
    case kChallenge: {
        // Both conditions are tested locally, gate first, so an incomplete challenge sends no
        // request. The formation is read anew at the tap, which picks up what the hero selection
        // has stored since the console opened.
        if (currentGate == 0) {
            g_addPopBox(g_getText("fw_challenge_ask"), true);
            return;
        }
        const std::string formation = FormationString::read(kWarType);
        if (formation.empty()) {
            g_addPopBox(g_getText("select_hero_err"), true);
            return;
        }
        sendRequest("fightworld.challenge", {{"rlt_str", eng::Variant(formation)}, {"gate", eng::Variant(currentGate)}},
                    reply_selector(FightWorldLayer::challengeServerCallBack));
        return;
    }
    case kQuit:
        // The type is already touch-ended here, so the check inside btnCloseCallBack() lets it
        // through.
        btnCloseCallBack(sender, type);
        return;
    default:
        return;
    }
}

void FightWorldLayer::getNumCallBack(eng::Node* node) {
    // The picker keeps within 1 .. canBuyTimes; a number outside is nobody's choice.
    if (!node || node->getTag() <= 0 || node->getTag() > canBuyTimes) return;
    // Kept for buyTimesServerCallBack(), which books and charges this number and reads none from
    // the reply.
    buyTimes = node->getTag();
    sendRequest("fightworld.buy", {{"times", eng::Variant(buyTimes)}}, reply_selector(FightWorldLayer::buyTimesServerCallBack));
}

bool FightWorldLayer::buyTimesServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "fightworld.buy");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("buy_fw_times_succ"), {buyTimes}), true);
    g_bookBoughtAttempts(times, canBuyTimes, buyTimes);
    txtTimes->setString(std::to_string(times));
    // Three attempts cost 10 * 3 = 30 gold. The product is formed as long long so that it cannot
    // overflow int before it is clamped.
    UserInfo::getInstance()->pay(RES_GOLD, g_clampedInt(static_cast<long long>(kAttemptPrice) * buyTimes));
    return true;
}

void FightWorldLayer::callBackByPopWin(eng::Node* node) {
    // The tag tells the confirmation apart; a null node or another tag sends nothing.
    if (node && node->getTag() == kClearConfirmTag)
        sendRequest("fightworld.clear_time", {}, reply_selector(FightWorldLayer::clearServerCallBack));
}

bool FightWorldLayer::clearServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "fightworld.clear_time");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("clear_pvp_time_succ"), true);
    // The charge is worked out from coldTime, so it has to come before coolDownCleared(). The
    // negative amount makes it a cost, where the challenge's positive silver is a gain.
    UserInfo::getInstance()->resGetOrConsume(RES_SILVER, -clearPrice(coldTime));
    coolDownCleared();
    return true;
}

bool FightWorldLayer::challengeServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "fightworld.challenge");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // The winnings are booked before the battle is handed over; a lost fight goes straight to the
    // hand-over. The item is optional even after a win.
    if (eng::vBool(*params, "ifWin")) {
        UserInfo::getInstance()->resGetOrConsume(RES_SILVER, eng::vInt(*params, "gotSilver"));
        if (eng::vfind(*params, "proId"))
            DataCacheManager::getInstance()->buyProperty(eng::vInt(*params, "proId"), eng::vInt(*params, "quantity"));
    }
    handOverBattle(reply, *params);
    return true;
}

void FightWorldLayer::btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    leaveFor(sender, InnerCity2::scene(kMilitaryOffice));
}
