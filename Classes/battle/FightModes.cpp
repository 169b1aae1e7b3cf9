#include "battle/FightModes.h"

#include "battle/FightConsole.h"

bool FightTeamBase::init() {
    if (!BaseLayer::init()) return false;
    btnLook = eng::ui::Button::create("new/public/btn_blue.png");
    btnLook->setName("btnLook");
    btnLook->setTag(kLookButtonTag);
    btnLook->addTouchEventListener(this, toucheventselector(FightTeamBase::btnEndTouchEvent));
    addChild(btnLook, 1);
    return true;
}

void FightTeamBase::getTeamDetials() {
    sendRequest(detailsCommand(), {}, reply_selector(FightTeamBase::teamReplyCallBack), true);
}

void FightTeamBase::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node && node->getTag() == kLookButtonTag)
        sendRequest(lookCommand(), {}, reply_selector(FightTeamBase::teamReplyCallBack), true);
}

bool FightTeamBase::teamReplyCallBack(eng::VariantMap* reply) {
    if (const eng::VariantMap* params = replyParams(reply, detailsCommand())) {
        if (!showReplyMessage(*params)) lastTeamDetails = *params;
        return true;
    }
    if (const eng::VariantMap* params = replyParams(reply, lookCommand())) {
        showReplyMessage(*params);
        return true;
    }
    return false;
}

bool NorthFightTeam::init() {
    if (!FightTeamBase::init()) return false;
    cooldownText = eng::ui::Text::create("", "", 22);
    cooldownText->setName("txtCooldown");
    addChild(cooldownText, 1);
    return true;
}

void NorthFightTeam::clearTimeNotice() {
    unschedule(schedule_selector(NorthFightTeam::cooldownTick));
    cooldown = 0;
    cooldownText->setString("");
}

void NorthFightTeam::startCooldown(int seconds) {
    cooldown = seconds;
    cooldownText->setString(g_coolDownText(cooldown));
    schedule(schedule_selector(NorthFightTeam::cooldownTick), 1.f);
}

void NorthFightTeam::cooldownTick(float) {
    if (--cooldown <= 0) {
        clearTimeNotice();
        return;
    }
    cooldownText->setString(g_coolDownText(cooldown));
}
