#include "battle/PvpLayer.h"

#include "battle/PvpBattle.h"
#include "core/TextTable.h"
#include "platform/engine/Director.h"
#include "ui/PopupFunctions.h"
#include "ui/StandInScreen.h"
#include "worldmap/WorldMap2.h"

bool PvpLayer::init() {
    if (!BaseLayer::init()) return false;
    g_addStandInFrame(this);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    challengeButton = eng::ui::Button::create("new/battle/pvp/tiaozhan.png", "new/battle/pvp/tiaozhan.png");
    challengeButton->setName("btnChallenge");
    challengeButton->setPressedActionEnabled(true);
    challengeButton->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    challengeButton->addTouchEventListener(this, static_cast<eng::ui::SEL_TouchEvent>(&PvpLayer::challengeTouchEvent));
    addChild(challengeButton, 10);
    return true;
}

void PvpLayer::btnCloseCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::ENDED) return;
    eng::Director::getInstance()->replaceScene(WorldMap2::createScene(0));
}

void PvpLayer::challengeTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::ENDED) return;
    sendRequest("compete.challenge", {{"opp_id", eng::Variant(kOpponentId)}},
                reply_selector(PvpLayer::challengeServerCallBack));
}

bool PvpLayer::challengeServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "compete.challenge");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    if (eng::vfind(*params, "list")) {
        if (auto* battle = dynamic_cast<PvpBattle*>(getParent())) battle->loadNstartPlay(reply);
        BaseLayer::btnCloseCallBack(closeButton, eng::ui::TouchEventType::ENDED);
        return true;
    }
    g_addPopBox(g_getText(eng::vBool(*params, "ifWin") ? "challenge_succ" : "challenge_fail"), true);
    return true;
}
