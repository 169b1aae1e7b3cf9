/*
 * Turns an election status into two texts and a flag, and lets the flag decide whether the two
 * buttons act. Opening the screen requests the status, and its reply sets the flag through
 * g_electionTexts. Standing for emperor goes through a confirmation box before the request is
 * sent, while voting opens a separate screen beside this one.
 */
#include "country/ChoiceEmperor.h"

#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "country/EmperorVote.h"
#include "platform/ui/Button.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

// A named new king takes precedence over a running election in the notice, while the time line
// depends on the flag alone. With if_electing true and no king, the notice is the "srtx_xhxj" text
// and the time uses "elect_deadline"; with neither, the notice stays empty and the time uses
// "next_elect_time".
ElectionTexts g_electionTexts(const eng::VariantMap& params) {
    ElectionTexts out;
    out.electing = eng::vBool(params, "if_electing");
    const std::string king = eng::vString(params, "new_king");
    if (!king.empty())
        out.notice = g_formatString(g_getText("new_king"), {king, eng::vString(params, "vote_rate")});
    else if (out.electing)
        out.notice = g_getText("srtx_xhxj");
    out.times = g_formatString(g_getText(out.electing ? "elect_deadline" : "next_elect_time"),
                               {eng::vString(params, "elect_plan_time")});
    return out;
}

bool ChoiceEmperor::init() {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/choiceemperor.json"));
    if (!imageBg) return false;
    txtNotice = g_layoutChild<eng::ui::Text>(imageBg, "txtNotice");
    txtTimes = g_layoutChild<eng::ui::Text>(imageBg, "txtTimes");
    const std::pair<const char*, int> buttons[] = {{"btnElect", kElect}, {"btnVote", kVote}};
    for (const auto& b : buttons) {
        auto* button = g_layoutChild<eng::ui::Button>(imageBg, b.first);
        button->setTag(b.second);
        button->addTouchEventListener(this, toucheventselector(ChoiceEmperor::btnEndTouchEvent));
    }
    isNested = true;
    MyListener::getInstance()->sendExtensionMessage("election.elect_status", nullptr, this,
                                                    reply_selector(ChoiceEmperor::electStatusCallBack), true);
    return true;
}

bool ChoiceEmperor::electStatusCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "election.elect_status");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    const ElectionTexts texts = g_electionTexts(*params);
    // Opens or closes both buttons; a reply that ended above with a message leaves the flag false.
    electing = texts.electing;
    if (!texts.notice.empty()) txtNotice->setString(texts.notice);
    txtTimes->setString(texts.times);
    for (eng::ui::Text* t : {txtNotice, txtTimes}) t->setTextHorizontalAlignment(eng::ui::TextHAlignment::CENTER);
    return true;
}

void ChoiceEmperor::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return;
    if (!electing) {
        g_addPopBox(g_getText("vote_err"), true);
        return;
    }
    if (button->getTag() == kElect) {
        g_addWarnBox(g_getText("sure_elect"), this, callfuncN_selector(ChoiceEmperor::sureElect), 0);
    } else if (button->getTag() == kVote && getParent()) {
        // The voting screen becomes a sibling under this screen's parent, so it needs a parent to
        // attach to and isn't a child that goes away with this screen.
        if (EmperorVote* vote = EmperorVote::create()) getParent()->addChild(vote, kVoteZOrder);
    }
}

void ChoiceEmperor::sureElect(eng::Node*) {
    MyListener::getInstance()->sendExtensionMessage("election.stand_for", nullptr, this,
                                                    reply_selector(ChoiceEmperor::standForCallBack), true);
}

// Success only shows a box; the notice, the time and the flag stay as the status reply left them.
bool ChoiceEmperor::standForCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "election.stand_for");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("elect_success"), true);
    return true;
}
