/*
 * Shows the state of a gate campaign and turns button presses into server requests. The status
 * reply fills the fields and widgets, and gate is the central one: 0 means no campaign is running,
 * any other value fixes the level and makes the main button continue. All seven buttons share one
 * handler that switches on their tags. Buying, clearing, quitting and starting anew ask first, and
 * the answer comes back under the same tag to a second switch that sends the request. Each reply
 * handler returns false when the reply is not its own, and changes the cached state only when no
 * message came with it.
 */
#include "battle/YellowLayer.h"

#include <cstdio>
#include <ctime>

#include "battle/Formation.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/LayoutReader.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::ui::Button;

namespace {
const eng::Color3B kCountdownColour(255, 165, 0);
constexpr int kMilitaryOffice = 4;
// Eight hours in seconds (8 * 3600), added to a UTC time so that gmtime_r yields the UTC+8
// calendar whatever zone the device is set to.
constexpr int kUtc8 = 28800;
constexpr int kPurchaseLead = 10;  // a purchase counts 10 s later

std::string levelTitle(int level) { return g_getText("yellow_lvl_" + std::to_string(level)); }

// The serial number in the key keeps a separate level for each server. With the longest int the
// key has 29 characters, well inside the buffer.
std::string levelSettingKey() {
    char key[64];
    std::snprintf(key, sizeof key, YellowLayer::kLevelSetting, g_serverSerial);
    return key;
}

// Guide points are design pixels from the bottom of a 1136-high window.
float guideLift() { return (eng::Director::getInstance()->getWinSize().height - 1136) / 2; }
eng::Vec2 girlPoint() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    return eng::Vec2(win.width / 2 + 20, win.height / 2);
}
}  // namespace

YellowLayer::~YellowLayer() = default;

void YellowLayer::onEnter() { BaseLayer::onEnter(); }

bool YellowLayer::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* layout = loadCentredLayout("new/yellow_layer.json");

    listView1 = g_layoutChild<eng::ui::ListView>(layout, "listView1");
    listView1->setBounceEnabled(false);
    gatePanel_ = listView1->getItem(0);
    // The markers and captions are looked up below this panel, so an empty one stands in when the
    // list has no item. The lookups then find nothing and are skipped, and the rest of the console
    // still works.
    if (!gatePanel_) {
        eng::log("campaign: no gate strip");
        gatePanel_ = eng::ui::Layout::create();
        listView1->pushBackCustomItem(gatePanel_);
    }
    layer1 = g_layoutChild<eng::ui::Layout>(layout, "layer1");
    placeControlsLow(layer1, layout);

    btnLevel = g_layoutChild<Button>(layer1, "btnLevel");
    txtTimes = g_layoutChild<eng::ui::Text>(layer1, "txtTimes");
    btnAdd = g_layoutChild<Button>(layer1, "btnAdd");
    txtTime = g_layoutChild<eng::ui::Text>(layer1, "txtTime");
    btnTime = g_layoutChild<Button>(layer1, "btnTime");
    btnSelect = g_layoutChild<Button>(layer1, "btnSelect");
    btnContinue = g_layoutChild<Button>(layer1, "btnContinue");
    btnQuit = g_layoutChild<Button>(layer1, "btnQuit");
    btnClose = g_layoutChild<Button>(layer1, "btnClose");
    // The tag given here is what both switches, the one for presses and the one for confirmations,
    // use to tell the actions apart. A new button needs a row here and a case there.
    const std::pair<Button*, int> buttons[] = {{btnLevel, kLevel}, {btnContinue, kContinue}, {btnAdd, kBuy},
                                               {btnTime, kClear},   {btnQuit, kQuit},         {btnClose, kClose},
                                               {btnSelect, kSelect}};
    for (const auto& b : buttons) {
        b.first->setTag(b.second);
        b.first->addTouchEventListener(this, toucheventselector(YellowLayer::btnEndTouchEvent));
    }
    txtTime->setColor(kCountdownColour);
    // A stored level the console cannot read leaves this one, never a level of no gates.
    setLevel(10);
    setHelpBtnByFrame(btnTime, 20, -70, g_getText("help_fuben"));

    sendRequest("yellow.status", {}, reply_selector(YellowLayer::getStatusServerCallBack));
    buyPrice = 0;
    buyTime = 0;
    buyTimes = 0;
    // Until the status reply arrives, 0 stands for no running campaign.
    gate = 0;
    coldTime = 0;
    setScale(1);
    startCountdown(txtTime);
    return true;
}

// Numbers outside 1 to 15 give nullptr, and so does a panel without that picture, so callers must
// test the result.
eng::ui::Widget* YellowLayer::marker(int i) const {
    if (i < 1 || i > kGatesPerLevel) return nullptr;
    return eng::ui::seekWidgetByName(gatePanel_, "img" + std::to_string(i));
}

int YellowLayer::level() const { return btnLevel->getLocalZOrder(); }

// The z-order is the only place where the level is kept. Reordering btnLevel for drawing reasons
// would therefore change the level that the next campaign starts on.
void YellowLayer::setLevel(int lvl) {
    btnLevel->setLocalZOrder(lvl);
    btnLevel->setTitleText(levelTitle(lvl));
    // The tiles are the same fifteen on every level; their captions name the gates of this one.
    const int first = kGatesPerLevel * (lvl / 10 - 1);
    // Level 20 gives first = 15 * (2 - 1) = 15, so the tiles read 16 to 30. A tile without a
    // caption is skipped.
    for (int i = 1; i <= kGatesPerLevel; ++i)
        if (auto* caption = dynamic_cast<eng::ui::Text*>(
                eng::ui::seekWidgetByName(gatePanel_, "txtGate" + std::to_string(i))))
            caption->setString(g_formatString(g_getText("yellow_gate_no"), {first + i}));
}

// The order of the arguments matters, because only the first gets the 10 s lead. A purchase at
// 57590 becomes 57590 + 28800 + 10 = 86400, the first second of the next day; compared with a
// current time of 57595, which becomes 86395, it is not the same day, but with 57600 it is.
bool YellowLayer::dateIsSameDay(int first, int second) {
    const std::time_t a = static_cast<std::time_t>(first) + kUtc8 + kPurchaseLead;
    const std::time_t b = static_cast<std::time_t>(second) + kUtc8;
    std::tm ta{}, tb{};
    // A time that cannot be converted counts as another day.
    if (!gmtime_r(&a, &ta) || !gmtime_r(&b, &tb)) return false;
    // The day of the year alone would match the same date in different years, so the year is
    // compared too.
    return ta.tm_year == tb.tm_year && ta.tm_yday == tb.tm_yday;
}

bool YellowLayer::getStatusServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "yellow.status");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    times = eng::vInt(*params, "times");
    txtTimes->setString(std::to_string(times));
    // A reply without this key leaves the earlier value in place.
    if (eng::vfind(*params, "cold_time")) coldTime = eng::vInt(*params, "cold_time");
    showCoolDown();
    gate = eng::vInt(*params, "gate");
    showGateSataus(gate);
    buyTimes = eng::vInt(*params, "buy_times");
    if (eng::vfind(*params, "buy_time")) {
        buyTime = eng::vInt(*params, "buy_time");
        // The count belongs to the day of the last purchase, so an older purchase leaves none used
        // today.
        if (!dateIsSameDay(buyTime, g_serverTime_sec)) buyTimes = 0;
    }
    // The guide step is chosen outside this handler, once gate is set, because initTimerOnce reads
    // it.
    scheduleOnce(schedule_selector(YellowLayer::initTimerOnce), 0);
    return true;
}

// Takes the level from a running gate, or from the stored setting when there is none. The button
// title reads the field gate and not the parameter, so callers must assign the field first.
void YellowLayer::showGateSataus(int g) {
    if (g > 0) {
        setLevel(levelOfGate(g));
    } else {
        const std::string stored = eng::UserDefault::getInstance()->getStringForKey(levelSettingKey().c_str(), "10");
        // Only these three exact texts reach std::stoi, so it cannot throw here. Anything else
        // keeps the level already shown.
        if (stored == "10" || stored == "20" || stored == "30") setLevel(std::stoi(stored));
    }
    // Shows one marker at most: gate 20 gives 20 % 15 = 5 and lights img5. Gates 15, 30 and 45
    // leave remainder 0 and are mapped to img15, while gate 0 hides all of them.
    for (int i = 1; i <= kGatesPerLevel; ++i)
        if (eng::ui::Widget* img = marker(i))
            img->setVisible(g % kGatesPerLevel == i || (i == kGatesPerLevel && g > 0 && g % kGatesPerLevel == 0));
    btnContinue->setTitleText(g_getText(gate != 0 ? "continue_challenge" : "start_challenge"));
    btnContinue->setTitleFontSize(20);
}

void YellowLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    switch (button->getTag()) {
    case kBuy: {
        // The day is checked again at the press, since the console may have stayed open past
        // midnight.
        const bool today = dateIsSameDay(buyTime, g_serverTime_sec);
        if (buyTimes >= kPurchasesPerDay && today) {
            g_addPopBox(g_getText("yellow_buy_err"), true);
            return;
        }
        // With no purchase today the price is 80, with one it is 120, and two were refused above.
        // A count of 1 from an earlier day gives 80 again. The price is kept in the field because
        // the success reply charges it.
        buyPrice = buyTimes == 1 && today ? kSecondPrice : kFirstPrice;
        g_addWarnBox(g_formatString(g_getText("buy_pvp_times_ask"), {buyPrice}), this,
                     callfuncN_selector(YellowLayer::callBackByPopWin), kBuy);
        return;
    }
    case kClear:
        askClearCoolDown("clear_yellow_time_ask", clearingPrice(coldTime), callfuncN_selector(YellowLayer::callBackByPopWin), kClear);
        return;
    case kSelect:
        openFormationPicker(kWarType);
        return;
    case kLevel:
        // A running campaign dictates its own level, so the button may change it only between
        // campaigns.
        if (gate != 0) {
            g_addPopBox(g_getText("modify_lvl_err"), true);
            return;
        }
        // Cycles 10, 20, 30 and back to 10.
        setLevel(level() >= 30 ? 10 : level() + 10);
        return;
    case kContinue: {
        if (FormationString::read(kWarType).empty()) {
            g_addPopBox(g_getText("select_hero_err"), true);
            return;
        }
        // Continuing needs no confirmation; only a new campaign asks, since it commits the player
        // to the chosen level.
        if (gate != 0) {
            challenge(gate);
            return;
        }
        g_addWarnBox(g_getText("new_challenge_ask") + levelTitle(level()), this,
                     callfuncN_selector(YellowLayer::callBackByPopWin), kContinue);
        return;
    }
    case kQuit:
        g_addWarnBox(g_getText("quit_challenge_ask"), this, callfuncN_selector(YellowLayer::callBackByPopWin), kQuit);
        return;
    case kClose:
        // During the guide step "XSDL" the city is opened with 0 instead of the office number.
        leaveFor(nullptr, InnerCity2::scene(GuideStep::isAt("XSDL") ? 0 : kMilitaryOffice));
        return;
    default:
        return;
    }
}

// Reads the stored formation at the moment of sending, so a selection changed since the last
// battle takes effect.
void YellowLayer::challenge(int g) {
    sendRequest("yellow.challenge", {{"rlt_str", eng::Variant(FormationString::read(kWarType))}, {"gate", eng::Variant(g)}},
                reply_selector(YellowLayer::challengeServerCallBack));
}

// Runs the confirmed action. The guide also calls it directly with a node tagged kContinue.
void YellowLayer::callBackByPopWin(eng::Node* node) {
    if (!node) return;
    switch (node->getTag()) {
    case kBuy:
        sendRequest("yellow.buy", {{"times", eng::Variant(1)}}, reply_selector(YellowLayer::buyTimesServerCallBack));
        return;
    case kClear:
        sendRequest("yellow.clear_time", {}, reply_selector(YellowLayer::clearServerCallBack));
        return;
    case kContinue:
        // The first gate of the chosen level: 10 gives 1, 20 gives 16 and 30 gives 31.
        challenge(kGatesPerLevel * (level() / 10 - 1) + 1);
        return;
    case kQuit:
        sendRequest("yellow.quit", {}, reply_selector(YellowLayer::quitServerCallBack));
        return;
    default:
        return;
    }
}

bool YellowLayer::buyTimesServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "yellow.buy");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("buy_pvp_times_succ"), true);
    buyTimes = wideSum(buyTimes, 1);
    // Stored together with the count, because the count is valid only for the day of this time.
    buyTime = g_serverTime_sec;
    // Charges the price that was shown in the question, which is why buyPrice must not be
    // recomputed in between.
    UserInfo::getInstance()->resGetOrConsume(RES_GOLD, -buyPrice);
    times = wideSum(times, 1);
    txtTimes->setString(std::to_string(times));
    return true;
}

bool YellowLayer::clearServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "yellow.clear_time");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    chargeClearing();
    return true;
}

bool YellowLayer::quitServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "yellow.quit");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Cleared before the redraw, or the button would still offer to continue. The redraw then
    // returns to the stored level, or to 10 when none is stored.
    gate = 0;
    showGateSataus(0);
    return true;
}

// Books the winnings into the local caches first and then hands the battle over, which happens
// after a defeat as well.
bool YellowLayer::challengeServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "yellow.challenge");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    if (eng::vBool(*params, "ifWin")) {
        const int quantity = eng::vInt(*params, "quantity");
        if (quantity > 0) DataCacheManager::getInstance()->buyProperty(eng::vInt(*params, "proId"), quantity);
        const eng::Variant* gifts = eng::vfind(*params, "giftArray");
        // The type is checked first because asList is meant for a list only.
        if (gifts && gifts->getType() == eng::Variant::Type::VECTOR) {
            // A copy, since the reply is const here and getGiftByArray takes a pointer it may
            // write through.
            eng::VariantList rewards = gifts->asList();
            UserInfo::getInstance()->getGiftByArray(&rewards);
        }
    }
    handOverBattle(reply, *params);
    return true;
}

// Picks the guide step from the player's progress: choose heroes, then start a campaign, and once
// one is running report the step as done.
void YellowLayer::initTimerOnce(float) {
    if (!GuideStep::isAt("HJLZ")) return;
    // Zero on a window 1136 high. At 1336 it is 100, and a guide point at y 45 moves to -55.
    const float d = guideLift();
    if (FormationString::read(kWarType).empty())
        GuideStep::show(this, kGuideTag, kSelect, this, toucheventselector(YellowLayer::clipCallBack),
                        eng::Vec2(110, 45 - d), "guide_to_hjlz2");
    else if (gate == 0)
        GuideStep::show(this, kGuideTag, kContinue, this, toucheventselector(YellowLayer::clipCallBack),
                        eng::Vec2(350, 45 - d), "guide_to_hjlz4");
    else
        GuideStep::report("HJLZ", this, reply_selector(YellowLayer::freshCodeCallback));
}

bool YellowLayer::freshCodeCallback(eng::VariantMap* reply) {
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    // This guide hangs on the running scene and not on the console, so clipCallBack has to look in
    // both places. The tags 108 and 109 are its two talking steps.
    if (GuideStep::isAt("XSDL"))
        GuideStep::show(eng::Director::getInstance()->getRunningScene(), kGuideTag, 108, this,
                        toucheventselector(YellowLayer::clipCallBack), girlPoint(), "guide_to_xsdl2", true);
    return true;
}

// Removes the current guide and carries out the step named by the sender's tag. The closing steps
// run 108, 109, kClose, and then the console is left.
void YellowLayer::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    if (getChildByTag(kGuideTag))
        GuideStep::dismiss(this, kGuideTag);
    else
        GuideStep::dismiss(eng::Director::getInstance()->getRunningScene(), kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
    case kSelect:
        // The type is given as ended because the handler ignores every other one.
        btnEndTouchEvent(btnSelect, eng::ui::TOUCH_EVENT_ENDED);
        return;
    case kContinue:
        // Skips the confirmation box and starts at the first gate of the level. This step is shown
        // only when a formation is stored and no campaign runs, so the checks of the normal press
        // are already met.
        callBackByPopWin(node);
        return;
    case 108:
        GuideStep::show(eng::Director::getInstance()->getRunningScene(), kGuideTag, 109, this,
                        toucheventselector(YellowLayer::clipCallBack), girlPoint(), "guide_to_xsdl", true);
        return;
    case 109:
        GuideStep::show(this, kGuideTag, kClose, this, toucheventselector(YellowLayer::clipCallBack),
                        eng::Vec2(515, 40 - guideLift()), "guide_to_hjlz5");
        return;
    case kClose:
        btnEndTouchEvent(btnClose, eng::ui::TOUCH_EVENT_ENDED);
        return;
    default:
        return;
    }
}

// Unlike the kClose button, this way out opens the city with the office number even during "XSDL".
void YellowLayer::btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    leaveFor(sender, InnerCity2::scene(kMilitaryOffice));
}
