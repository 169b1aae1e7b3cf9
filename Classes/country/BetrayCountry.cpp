/*
 * Shows the player's rank, army post, current fighting and remaining changes of country, and leads
 * on to the country chooser. init loads the layout and asks for the state, and betrayState fills
 * the four texts when the reply comes. The button opens the chooser and closes this window without
 * sending a request itself.
 */
#include "country/BetrayCountry.h"

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/ChoiceCountry.h"
#include "login/CodeMaps.h"
#include "platform/ui/Button.h"
#include "ui/ScreenLayout.h"

// Any job other than 0 and 1 reads as an ordinary member.
std::string g_armyPostText(int job) {
    return g_getText(job == 0 ? "army_colonel" : job == 1 ? "deputy_leader" : "ordinary_member");
}

bool BetrayCountry::init() {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/betraycountry.json"));
    if (!imageBg) return false;
    txtPosition = g_layoutChild<eng::ui::Text>(imageBg, "txtPosition");
    txtPost = g_layoutChild<eng::ui::Text>(imageBg, "txtPost");
    txtBattle = g_layoutChild<eng::ui::Text>(imageBg, "txtBattle");
    txtTimes = g_layoutChild<eng::ui::Text>(imageBg, "txtTimes");
    auto* button = g_layoutChild<eng::ui::Button>(imageBg, "btnBetray");
    button->setTag(kBetrayTag);
    button->addTouchEventListener(this, toucheventselector(BetrayCountry::btnEndTouchEvent));
    isNested = true;
    MyListener::getInstance()->sendExtensionMessage("country.betray_state", nullptr, this,
                                                    reply_selector(BetrayCountry::betrayState), true);
    return true;
}

bool BetrayCountry::betrayState(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "country.betray_state");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    txtPosition->setString(g_codeText(g_rankMap, eng::vInt(*params, "rank")));
    // The reply's field for the army job is not settled with the server: the profile's own job.
    txtPost->setString(g_armyPostText(UserInfo::getInstance()->army_job));
    txtBattle->setString(eng::vString(*params, "onway_fighting"));
    // Three changes are allowed, so a betray_times of 1 shows 2. The subtraction is done in long
    // long, where no int value can overflow it, and is then brought back to int.
    txtTimes->setString(g_formatString("%d", {g_clampedInt(3LL - eng::vInt(*params, "betray_times"))}));
    return true;
}

void BetrayCountry::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button || button->getTag() != kBetrayTag) return;
    // The chooser is hung two levels up, outside this window and its parent, because this window
    // closes straight after. Without a grandparent nothing happens and the window stays open.
    eng::Node* above = getParent() ? getParent()->getParent() : nullptr;
    if (!above) return;
    if (ChoiceCountry* chooser = ChoiceCountry::create()) above->addChild(chooser, kChooserZOrder);
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
}
