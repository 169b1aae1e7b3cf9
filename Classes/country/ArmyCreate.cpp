/*
 * Takes a name and a notice, checks them locally and asks the server to found the group. Only
 * input that passes both checks is sent, so the player gets those refusals without a round trip. A
 * successful reply first updates UserInfo and then schedules the change of windows, so the
 * player's group data is already in place when the army-group window is created.
 */
#include "country/ArmyCreate.h"

#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/ArmyTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "ui/Filter.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

bool ArmyCreate::init() {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/armycreate.json"));
    if (!imageBg) return false;
    nameBox = eng::ui::EditBox::create(eng::Size(200, 35), "new/public/inputbox.png");
    nameBox->setName("nameBox");
    nameBox->setPosition(eng::Vec2(270, 510));
    nameBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    nameBox->setDelegate(this);
    // Limits what can be typed, so btnEndTouchEvent does not check the name's length itself.
    nameBox->setMaxLength(10);
    nameBox->setPlaceHolder(g_getText("army_group_name_input"));
    imageBg->addChild(nameBox, 10);

    fldNotice = g_layoutChild<eng::ui::TextField>(imageBg, "fldNotice");
    fldNotice->setPlaceHolder("");
    const std::pair<const char*, int> buttons[] = {{"btnFound", kFound}, {"btnCancel", kCancel}};
    for (const auto& b : buttons) {
        auto* button = g_layoutChild<eng::ui::Button>(imageBg, b.first);
        button->setTag(b.second);
        button->addTouchEventListener(this, toucheventselector(ArmyCreate::btnEndTouchEvent));
    }
    return true;
}

// Cancel closes through the same handler as the close button. Found checks the name for content
// and then both texts for forbidden words, stopping with a message box at the first failure.
void ArmyCreate::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return;
    if (button->getTag() == kCancel) {
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    if (button->getTag() != kFound) return;
    const std::string name = nameBox->getText();
    const std::string notice = fldNotice->getString();
    // npos comes back both for an empty name and for one made of spaces alone, so "" and "   " are
    // refused while " a" passes. An empty notice is allowed.
    if (name.find_first_not_of(' ') == std::string::npos) {
        g_addPopBox(g_getText("not_allow_null"), true);
        return;
    }
    // The filtered texts only judge; the request carries what was typed.
    if (Filter::wordFilter(name).find('*') != std::string::npos ||
        Filter::wordFilter(notice).find('*') != std::string::npos) {
        // An asterisk in the filtered text is the sign of a hit, so one the player typed and the
        // filter left in place is refused too.
        g_addPopBox(g_getText("string_illegall"), true);
        return;
    }
    eng::VariantMap params;
    params["army_group_anno"] = eng::Variant(notice);
    params["army_group_name"] = eng::Variant(name);
    MyListener::getInstance()->sendExtensionMessage("army_group.create", &params, this,
                                                    reply_selector(ArmyCreate::armyCreateCallBack), true);
}

// A reply that carries a message ends here with the window still open and the input kept, so the
// player can correct it and try again.
bool ArmyCreate::armyCreateCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "army_group.create");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    UserInfo* user = UserInfo::getInstance();
    user->army_group_id = eng::vInt(*params, "id");
    user->army_group_name = eng::vString(*params, "army_group_name");
    // Job 0 is the commander, the post a founder holds.
    user->army_job = 0;
    g_addPopBox(g_getText("armycreate_success"), true);
    scheduleOnce(schedule_selector(ArmyCreate::initTimerOnce), 0);
    return true;
}

// The new window is added before this one goes. Without a running scene there is nothing to add it
// to, but this window is removed all the same.
void ArmyCreate::initTimerOnce(float) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene) {
        if (ArmyTab* window = ArmyTab::create()) scene->addChild(window, kArmyTabZOrder, kArmyTabTag);
    } else {
        eng::log("army create: no running scene for the army-group window");
    }
    // At once, without the slide: the new window covers the main menu's bottom bar.
    removeFromParent();
}
