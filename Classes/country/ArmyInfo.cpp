/*
 * Shows the player's own army group and lets its notice be edited and the group be quit or
 * dismissed. The data request goes out at the end of init and its reply fills the texts. The
 * notice member holds the last text known to be saved, and edits are compared with it to tell
 * whether there is anything to save. Saving, quitting and dismissing each pass through a warning
 * box whose callback sends the request. A successful quit or dismissal clears the group from
 * UserInfo and closes the surrounding ArmyTab window.
 */
#include "country/ArmyInfo.h"

#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/ArmyTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::ui::Text;

bool ArmyInfo::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/armyinfo.json");
    temLayer = g_layoutChild<eng::ui::Layout>(root, "temLayer");
    auto* imgHead = g_layoutChild<eng::ui::Widget>(temLayer, "imgHead");
    txtName = g_layoutChild<Text>(temLayer, "txtName");
    txtChief = g_layoutChild<Text>(temLayer, "txtChief");
    txtPeopleNum = g_layoutChild<Text>(temLayer, "txtPeopleNum");
    txtRecruit = g_layoutChild<Text>(temLayer, "txtRecruit");
    txtFame = g_layoutChild<Text>(temLayer, "txtFame");
    txtStorage = g_layoutChild<Text>(temLayer, "txtStorage");
    auto* fidNotice = g_layoutChild<eng::ui::TextField>(temLayer, "fidNotice");

    // The country id picks the picture: country 2 loads new/public/flag_big2.png.
    auto* flag = eng::Sprite::create(g_formatString("new/public/flag_big%d.png", {UserInfo::getInstance()->country_id}));
    flag->setName("groupFlag");
    flag->setPosition(imgHead->getPosition());
    temLayer->addChild(flag, 1000);

    // The layout's text field only lends its size and place to the edit box laid over it: a field
    // of 300 by 80 gives a box of 345 by 105, shifted 10 to the right.
    const eng::Size field = fidNotice->getContentSize();
    noticeBox = eng::ui::EditBox::create(eng::Size(field.width + 45, field.height + 25), "new/public/inputbox.png");
    noticeBox->setName("noticeBox");
    noticeBox->setFontSize(22);
    noticeBox->setMaxLength(kNoticeMaxLength);
    noticeBox->setDelegate(this);
    noticeBox->setPosition(eng::Vec2(fidNotice->getPositionX() + 10, fidNotice->getPositionY()));
    temLayer->addChild(noticeBox, 1000, kNoticeBoxTag);

    const std::pair<const char*, int> buttons[] = {{"btnQuit", kQuit}, {"btnDismiss", kDismiss}};
    for (const auto& b : buttons) {
        auto* button = g_layoutChild<eng::ui::Button>(temLayer, b.first);
        button->setTag(b.second);
        button->addTouchEventListener(this, toucheventselector(ArmyInfo::btnEndTouchEvent));
    }
    // Sent last, when the widgets that the reply fills have been found or created.
    MyListener::getInstance()->sendExtensionMessage("army_group.info", nullptr, this,
                                                    reply_selector(ArmyInfo::armyInfoCallBack), true);
    return true;
}

// Fills the page from one reply. If the reply brings a message instead, the texts and the notice
// stay as they are.
bool ArmyInfo::armyInfoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "army_group.info");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    txtName->setString(eng::vString(*params, "name"));
    txtChief->setString(eng::vString(*params, "commander"));
    txtPeopleNum->setString(eng::vString(*params, "pepoleno"));
    txtRecruit->setString(eng::vString(*params, "troops"));
    txtFame->setString(eng::vString(*params, "reputation"));
    txtStorage->setString(eng::vString(*params, "depot"));
    // The depot is shown as text here and also kept as a number on the surrounding window, outside
    // this page.
    if (ArmyTab* window = ArmyTab::windowOf(this)) window->depot = eng::vInt(*params, "depot");
    else eng::log("army info: not in an army-group window, depot not kept");
    // Setting both from the same text makes the box start out unchanged, so leaving it without
    // typing asks nothing.
    notice = eng::vString(*params, "anno");
    noticeBox->setText(notice);
    return true;
}

// Runs when typing ends and asks for confirmation only if the text differs from the saved notice.
// Nothing is sent yet; that is left to sureSaveNotice.
void ArmyInfo::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    if (box != noticeBox || box->getText() == notice) return;
    // An ordinary member may type, but only the leaders save.
    if (UserInfo::getInstance()->army_job == 2) return;
    g_addWarnBox(g_getText("sure_save_notice"), this, callfuncN_selector(ArmyInfo::sureSaveNotice), 0);
}

// Reads the box again when called, so it sends the text as it stands then, not a copy from when
// the question was asked.
void ArmyInfo::sureSaveNotice(eng::Node*) {
    eng::VariantMap params;
    params["anno"] = eng::Variant(noticeBox->getText());
    MyListener::getInstance()->sendExtensionMessage("army_group.modify_anno", &params, this,
                                                    reply_selector(ArmyInfo::armyChangeAnnoCallBack), true);
}

bool ArmyInfo::armyChangeAnnoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "army_group.modify_anno");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The saved notice moves on only after success. After a refusal the box still differs from it,
    // so the next end of editing asks again.
    notice = noticeBox->getText();
    g_addPopBox(g_getText("change_armyanno_success"), true);
    return true;
}

// Both buttons only open a warning box; quitArmy or dismissArmy, handed over as its callback,
// sends the request.
void ArmyInfo::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return;
    if (button->getTag() == kDismiss)
        g_addWarnBox(g_getText("armydismiss_warm"), this, callfuncN_selector(ArmyInfo::dismissArmy), 0);
    else if (button->getTag() == kQuit)
        g_addWarnBox(g_getText("armyquit_warm"), this, callfuncN_selector(ArmyInfo::quitArmy), 0);
}

void ArmyInfo::quitArmy(eng::Node*) {
    // The request has no parameters, so neither the group nor the player is named in it;
    // dismissArmy sends its request the same way.
    MyListener::getInstance()->sendExtensionMessage("army_group.quit", nullptr, this,
                                                    reply_selector(ArmyInfo::armyQuitCallBack), true);
}

void ArmyInfo::dismissArmy(eng::Node*) {
    MyListener::getInstance()->sendExtensionMessage("army_group.dismiss", nullptr, this,
                                                    reply_selector(ArmyInfo::armyDismissCallBack), true);
}

bool ArmyInfo::armyQuitCallBack(eng::VariantMap* reply) {
    return leaveGroup(reply, "army_group.quit", "armyquit_success");
}

bool ArmyInfo::armyDismissCallBack(eng::VariantMap* reply) {
    return leaveGroup(reply, "army_group.dismiss", "armydismiss_success");
}

// Common end of quitting and dismissing; the command tells which reply to accept and the key which
// success text to show. A reply with a message leaves UserInfo untouched and the window open.
bool ArmyInfo::leaveGroup(eng::VariantMap* reply, const std::string& cmd, const char* successKey) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, cmd);
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    UserInfo* user = UserInfo::getInstance();
    user->army_group_id = 0;
    user->army_group_name.clear();
    // -1 stands for no post at all, since 0 is already the commander's.
    user->army_job = -1;
    g_addPopBox(g_getText(successKey), true);
    ArmyTab* window = ArmyTab::windowOf(this);
    // Closes the whole tab window, not just this page, by calling its close handler as if the
    // close button had been touched. Both pointers are checked because the page may not sit in
    // such a window; then only the log tells of it.
    if (window && window->closeButton) window->btnCloseCallBack(window->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    else eng::log("army info: no army-group window to close");
    return true;
}
