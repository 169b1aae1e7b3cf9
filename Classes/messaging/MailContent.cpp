/*
 * Shows one mail and runs the actions its buttons offer. init builds the widgets from the
 * arguments and ends by requesting the body, so the dialog is visible with sender and title before
 * the text arrives. Button taps meet in btnEndTouchEvent, which tells them apart by tag and sends
 * a request, asks a question or opens the compose dialog. Each reply handler first claims its own
 * reply by command name and returns false for others. The kind and gift flag set at creation
 * decide which buttons show, and the gift flag also decides what the reply button does.
 */
#include "messaging/MailContent.h"

#include <new>

#include "city/InnerCity2.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "messaging/EmailSend.h"
#include "messaging/EmailTab.h"
#include "messaging/MailsList.h"
#include "messaging/PlusButton.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

using eng::ui::Button;
using eng::ui::Text;

namespace {

constexpr int kPersonalMail = 1;
constexpr int kBodyFontSize = 24;
constexpr int kAwardTitleSize = 20;
constexpr float kPlusDx = 270;
const eng::Vec2 kCloseHole(585, 150);
// replyTitle compares exactly three characters, so a prefix of another length needs that count
// changed as well.
constexpr const char* kReplyPrefix = "RE:";

} // namespace

MailContent* MailContent::create(int kind, int mailId, const std::string& senderName, const std::string& title,
                                 bool giftFlag) {
    // The nothrow form gives null when memory runs out, which the test below covers; deleting a
    // null pointer is harmless.
    auto* dialog = new (std::nothrow) MailContent();
    if (dialog && dialog->init(kind, mailId, senderName, title, giftFlag)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

MailContent::~MailContent() = default;

std::string MailContent::replyTitle(const std::string& title) {
    // The comparison is case-sensitive: "RE:Hi" stays, "Hi" becomes "RE:Hi" and "re:Hi" becomes
    // "RE:re:Hi". A title shorter than three characters is fine, as compare stops at its end.
    return title.compare(0, 3, kReplyPrefix) == 0 ? title : kReplyPrefix + title;
}

bool MailContent::init(int mailKind, int id, const std::string& senderName, const std::string& title, bool gift) {
    kind = mailKind;
    mailId = id;
    giftFlag = gift;
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = nullptr;
    frame = loadFramedLayout("new/mail_content.json", &root);
    // Failing here makes create delete the half-built dialog and return null.
    if (!frame) return false;

    senderText = g_layoutChild<Text>(root, "txtSender");
    senderText->setString(senderName);
    btnPlus = Button::create("new/public/plus.png", "", "");
    btnPlus->setName("btnPlus");
    btnPlus->setPressedActionEnabled(true);
    // The position is derived from the sender text's own, so the button has to join the same
    // parent; the frame is only the fallback when the text has none.
    btnPlus->setPosition(senderText->getPositionX() + kPlusDx, senderText->getPositionY());
    (senderText->getParent() ? senderText->getParent() : frame)->addChild(btnPlus);
    btnPlus->setVisible(g_showsPlusButton());

    titleText = g_layoutChild<Text>(root, "txtTheme");
    titleText->setString(title);
    bodyList = g_layoutChild<eng::ui::ListView>(root, "listView1");
    // The layout may supply the body text as the list's first item. If that item is missing or of
    // another type, the cast gives null and a text is created, so the code below can rely on
    // bodyText.
    bodyText = dynamic_cast<Text*>(bodyList->getItem(0));
    if (!bodyText) {
        bodyText = Text::create("", "", kBodyFontSize);
        bodyList->pushBackCustomItem(bodyText);
    }
    bodyText->setName("txtBody");
    bodyText->setFontSize(kBodyFontSize);
    const eng::Size size = bodyText->getContentSize();
    // The box is scaled by the same ratio in both directions: at a ratio of 1.5, 200 by 40 becomes
    // 300 by 60.
    bodyText->setContentSize(eng::Size(size.width * gFontRatio, size.height * gFontRatio));
    bodyText->setAnchorPoint(eng::Vec2(0, 1));
    gMakeMoreClear(bodyText);

    // Each entry ties a member to its layout name and tag. The tag is what the touch handler
    // switches on, so a new button needs an entry here and a case there.
    const std::pair<Button**, std::pair<const char*, int>> buttons[] = {
        {&btnReply, {"btnReply", kReplyTag}}, {&btnDelete, {"btnDelete", kDeleteTag}}, {&btnAdd, {"btnAdd", kFriendTag}}};
    for (const auto& b : buttons) {
        Button* button = g_layoutChild<Button>(root, b.second.first);
        button->setTag(b.second.second);
        *b.first = button;
    }
    btnPlus->setTag(kPlusTag);
    for (Button* b : {btnReply, btnDelete, btnAdd, btnPlus})
        b->addTouchEventListener(this, toucheventselector(MailContent::btnEndTouchEvent));

    // Only these two kinds offer the sender as a friend. Another kind shows the reply button only
    // when a gift is attached, and then under the claim label: kind 4 with a gift gets the claim
    // button and no friend button.
    const bool fromPlayer = kind == 1 || kind == 2;
    btnAdd->setVisible(fromPlayer);
    btnReply->setVisible(fromPlayer || giftFlag);
    if (!fromPlayer && giftFlag) {
        btnReply->setTitleText(g_getText("get_mail_award"));
        btnReply->setTitleFontSize(kAwardTitleSize);
    }
    // Sent last, since the reply handler writes to bodyText and bodyList, which must exist by
    // then.
    sendRequest("mail_content", {{"mail_id", eng::Variant(mailId)}}, reply_selector(MailContent::mailContentCallBack));
    return true;
}

bool MailContent::mailContentCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "mail_content");
    if (!params) return false;
    bodyText->setString(eng::vString(*params, "content"));
    // The new text can change the item's height, so the list is laid out again.
    bodyList->refreshView();
    if (GuideStep::isAt("CKYJ") && kind == 4)
        GuideStep::report("CKYJ", this, reply_selector(MailContent::freshCodeCallback));
    // False keeps the slot: the guide's report handler, or this dialog, which ignores other replies.
    return false;
}

void MailContent::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    switch (node->getTag()) {
    case kReplyTag: {
        // With a gift the same button claims it and leaves the dialog open; no compose window is
        // made.
        if (giftFlag) {
            sendRequest("task.get_mail_award", {{"id", eng::Variant(mailId)}},
                        reply_selector(MailContent::getAwardCallBack));
            break;
        }
        // The prefix is written into this dialog's own title label first, and the compose dialog
        // then takes its title from that label.
        titleText->setString(replyTitle(titleText->getString()));
        // A window the guide closed takes no dialog: the main menu does, and nothing reselects a tab.
        EmailTab* window = EmailTab::openWindow();
        eng::Node* parent = window ? static_cast<eng::Node*>(window) : g_runningMainMenu();
        EmailSend* compose =
            parent ? EmailSend::create(kPersonalMail, senderText->getString(), titleText->getString(), window) : nullptr;
        // With no parent there is nothing to compose in, and the step is skipped; this dialog
        // closes either way.
        if (compose) {
            compose->isNested = true;
            parent->addChild(compose, kComposeZOrder);
        }
        // Closing comes last because the lines above still read the sender and title labels.
        btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
        break;
    }
    case kDeleteTag:
        // Nothing is deleted yet: the request leaves from delMails, the callback given to the
        // question.
        g_addWarnBox(g_getText("sure_del_mails"), this, callfuncN_selector(MailContent::delMails), 0);
        break;
    case kFriendTag:
        sendRequest("buddy.add", {{"buddy_name", eng::Variant(senderText->getString())}},
                    reply_selector(MailContent::buddyAddCallback));
        break;
    default: break;
    }
}

void MailContent::delMails(eng::Node*) {
    // The field is named for several ids and takes text, so the single id goes as a string: 57
    // becomes "57".
    sendRequest("delete_mail", {{"mail_ids", eng::Variant(std::to_string(mailId))}},
                reply_selector(MailContent::deleteMailCallBack));
}

void MailContent::reloadOpenPage() {
    EmailTab* window = EmailTab::openWindow();
    // No window or no open page makes this a no-op, so callers need not check first.
    if (MailsList* page = window ? window->openPage() : nullptr) page->updateLayer(1);
}

bool MailContent::getAwardCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "task.get_mail_award");
    if (!params) return false;
    // Returning here leaves the button and the flag as they were, so the claim can be tried again.
    if (showReplyMessage(*params)) return true;
    eng::VariantList gifts = eng::vList(*params, "giftArray");
    g_addPopBox(UserInfo::getInstance()->getGiftByArray(&gifts), false);
    // Hiding the button and clearing the flag go together: the first stops another tap, the second
    // keeps this dialog from treating the mail as holding a gift.
    btnReply->setVisible(false);
    giftFlag = false;
    reloadOpenPage();
    // The page's reload sets its own handler one frame later.
    return false;
}

bool MailContent::deleteMailCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "delete_mail");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // The page is reloaded only after the server's answer has passed both checks, so a failed
    // deletion leaves the list and this dialog alone.
    reloadOpenPage();
    g_addPopBox(g_getText("del_mails_success"), true);
    btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

bool MailContent::buddyAddCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "buddy.add");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("add_success"), {senderText->getString()}), true);
    return true;
}

bool MailContent::freshCodeCallback(eng::VariantMap* reply) {
    // A reply that is not the guide's gives false, a refused report ends handling with true, and
    // only an advanced one goes on to the next step.
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    // The step is tested again because advancing does not by itself mean that closing comes next.
    if (GuideStep::isAt("CKBZ"))
        GuideStep::show(this, kGuideTag, kGuideStep, this, toucheventselector(MailContent::clipCallBack), kCloseHole,
                        "guide_to_close", false, kGuideZOrder);
    return true;
}

void MailContent::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    // The guide is dismissed whatever the sender, but only one tagged with the guide step goes on
    // to close the mail.
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || node->getTag() != kGuideStep) return;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // The city is looked for first and the map only when there is no city. With neither in the
    // running scene, the mail still closes.
    if (auto* city = scene ? dynamic_cast<InnerCity2*>(scene->getChildByTag(kInnerCityTag)) : nullptr)
        city->freshClipGuide();
    else if (auto* map = scene ? dynamic_cast<WorldMap2*>(scene->getChildByTag(kWorldMapTag)) : nullptr)
        map->freshClipGuide();
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
}
