/*
 * Runs the cool-down and the shared ways out of a console. A derived console sets coldTime, then
 * hands its text to startCountdown; the timer draws the value and lowers it each second. Clearing
 * goes through a question first, and the charge is made only once the console reports success. A
 * reply with a battle is passed to the parent replay scene before the console closes.
 */
#include "battle/FightConsole.h"

#include <cstdio>

#include "battle/PvpBattle.h"
#include "battle/SelectHero4Fighting.h"
#include "core/UserInfo.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutReader.h"
#include "ui/PopupFunctions.h"

// For example, 3725 seconds give "01:02:05" and 125 give "02:05".
std::string g_coolDownText(int seconds) {
    if (seconds <= 0) return "";
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

eng::ui::Widget* FightConsole::loadCentredLayout(const std::string& file) {
    eng::ui::Widget* layout = eng::ui::LayoutReader::getInstance()->widgetFromJsonFile(file, false);
    if (!layout) {
        eng::log("console: no layout %s", file.c_str());
        layout = eng::ui::Layout::create();
    }
    const eng::Size own = getContentSize();
    const eng::Size size = layout->getContentSize();
    layout->setPosition(eng::Vec2((own.width - size.width) / 2, (own.height - size.height) / 2));
    addChild(layout);
    moveCloseItemByFrame(layout, 50, 50);
    return layout;
}

void FightConsole::placeControlsLow(eng::ui::Widget* panel, eng::ui::Widget* layout) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Size size = layout->getContentSize();
    const eng::Size own = panel->getContentSize();
    // The offset scales with the window: 465 below the centre at a height of 1136, half that at
    // 568.
    panel->setPosition(eng::Vec2((size.width - own.width) / 2, (size.height - own.height) / 2 - win.height * 465 / 1136));
}

FightConsole::~FightConsole() { unschedule(schedule_selector(FightConsole::showColdTimeTimer)); }

void FightConsole::startCountdown(eng::ui::Text* text) {
    countdownText_ = text;
    showCoolDown();
    schedule(schedule_selector(FightConsole::showColdTimeTimer), 1.f);
}

void FightConsole::showCoolDown() {
    if (!countdownText_) return;
    countdownText_->setString(g_coolDownText(coldTime));
    if (coldTime > 0 && runningColour_) countdownText_->setColor(*runningColour_);
}

// Drawing comes before counting down, so at 1 the text still shows "00:01" and the next tick
// empties it.
void FightConsole::showColdTimeTimer(float) {
    showCoolDown();
    if (coldTime > 0) --coldTime;
}

bool FightConsole::askClearCoolDown(const std::string& askKey, int price, eng::SEL_CallFuncN onConfirm, int confirmTag) {
    if (coldTime <= kRefuseClearAtOrBelow) {
        g_addPopBox(g_getText("clear_time_err"), true);
        return false;
    }
    g_addWarnBox(g_formatString(g_getText(askKey), {price}), this, onConfirm, confirmTag);
    return true;
}

void FightConsole::coolDownCleared() {
    coldTime = 0;
    if (countdownText_) countdownText_->setString("");
}

void FightConsole::chargeClearing() {
    g_addPopBox(g_getText("clear_pvp_time_succ"), true);
    // The price must be taken before coolDownCleared sets coldTime to 0. With 95 seconds left it
    // is 95 / 10 + 1 = 10 silver, passed as a negative amount to consume it.
    UserInfo::getInstance()->resGetOrConsume(RES_SILVER, -clearingPrice(coldTime));
    coolDownCleared();
}

void FightConsole::openFormationPicker(int warType) {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    SelectHero4Fighting* select = running ? SelectHero4Fighting::create(warType) : nullptr;
    if (!select) return;
    select->isNested = true;
    running->addChild(select, kFormationPickerZOrder);
}

bool FightConsole::handOverBattle(eng::VariantMap* reply, const eng::VariantMap& params) {
    if (!eng::vfind(params, "list")) return false;
    // The replay scene gets the whole reply, not just params. Under any other parent the battle is
    // not played, yet the console still closes.
    if (auto* battle = dynamic_cast<PvpBattle*>(getParent())) battle->loadNstartPlay(reply);
    // Named with its class so that a console's own override of the closing is bypassed.
    BaseLayer::btnCloseCallBack(closeButton, eng::ui::TouchEventType::ENDED);
    return true;
}

void FightConsole::leaveFor(eng::Ref* sender, eng::Scene* scene) {
    if (auto* node = dynamic_cast<eng::Node*>(sender)) node->setVisible(false);
    eng::Director::getInstance()->replaceScene(scene);
}
