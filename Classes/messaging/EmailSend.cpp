/*
 * Fills a compose form from the caller's presets, checks that its three boxes hold text and sends
 * them as one request. The boxes are the only store of the mail: a touch on the send button reads
 * them back, so a preset travels the same way as typed text. The reply leads either to the message
 * it carries or to a success pop-up and the closing of the dialog. With refreshParent set, success
 * also touches a tab of the parent window a frame later.
 */
#include "messaging/EmailSend.h"

#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/ui/Scale9Sprite.h"
#include "ui/CommonTab.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

namespace {

constexpr int kBoxZOrder = 10;
constexpr int kFontSize = 24;

eng::ui::EditBox* makeBox(eng::Node* parent, EmailSend* delegate, const eng::Size& size, const eng::Vec2& at,
                          int maxLength, int zOrder, const char* name) {
    auto* box = eng::ui::EditBox::create(size, eng::ui::Scale9Sprite::create("new/public/inputbox.png"));
    box->setName(name);
    box->setDelegate(delegate);
    box->setPosition(at);
    box->setMaxLength(maxLength);
    box->setText("");
    parent->addChild(box, zOrder);
    return box;
}

} // namespace

EmailSend* EmailSend::create(int kind, const std::string& receiver, const std::string& title, bool refresh) {
    return g_createScreen<EmailSend>(kind, receiver, title, refresh);
}

bool EmailSend::init(int mailKind, const std::string& receiver, const std::string& title, bool refresh) {
    refreshParent = refresh;
    // Personal (1) and army mail (2) fit the narrow type; initTimerOnce checks the range again
    // before it uses the value as an index.
    kind = static_cast<signed char>(mailKind);
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = nullptr;
    frame = loadFramedLayout("new/send_mail.json", &root);
    if (!frame) return false;

    receiverBox = makeBox(frame, this, eng::Size(216, 36), eng::Vec2(255, 645), kMaxReceiver, kBoxZOrder, "receiverBox");
    receiverBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    std::string to = receiver;
    // Army mail has no single receiver, so the box is locked on a fixed text. That text is also
    // what the request carries as "receiver", since the send button reads the box.
    if (kind == kArmyMail) {
        to = g_getText("army_all_members");
        receiverBox->setTouchEnabled(false);
    }
    // Presets longer than the typing limits are shown and sent whole.
    if (!to.empty()) receiverBox->setText(to);

    titleBox = makeBox(frame, this, eng::Size(400, 36), eng::Vec2(330, 604), kMaxTitle, kBoxZOrder, "titleBox");
    titleBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    titleBox->setFontSize(kFontSize);
    if (!title.empty()) titleBox->setText(title);

    bodyList = g_layoutChild<eng::ui::ListView>(root, "listView1");
    // The cast skips the styling when the layout's first list item is missing or is no text field.
    if (auto* field = dynamic_cast<eng::ui::TextField*>(bodyList->getItem(0))) {
        field->setCursorEnabled(true);
        field->setFontSize(kFontSize);
    }
    const eng::Size listSize = bodyList->getContentSize();
    // The typing box lies over the layout's list and is larger by 25 each way: a list of 400 x 300
    // gives a box of 425 x 325.
    bodyBox = makeBox(frame, this, eng::Size(listSize.width + 25, listSize.height + 25),
                      eng::Vec2(bodyList->getPositionX() - 10, bodyList->getPositionY() - 10), kMaxBody, kBodyTag,
                      "bodyBox");
    bodyBox->setTag(kBodyTag);
    // With this anchor the position given above means the lower left corner, as the offset of -10
    // from the list expects.
    bodyBox->setAnchorPoint(eng::Vec2(0, 0));
    bodyBox->setFontSize(kFontSize);

    sendButton = g_layoutChild<eng::ui::Button>(root, "btnSend");
    sendButton->setTag(kSendTag);
    sendButton->addTouchEventListener(this, toucheventselector(EmailSend::btnEndTouchEvent));
    return true;
}

void EmailSend::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button || button->getTag() != kSendTag) return;
    const std::string receiver = receiverBox->getText();
    const std::string title = titleBox->getText();
    const std::string body = bodyBox->getText();
    if (receiver.empty() || title.empty() || body.empty()) {
        // Each pop-up replaces the one before: the last empty box's is left showing.
        if (receiver.empty()) g_addPopBox(g_getText("reveiver_is_null"), true);
        if (title.empty()) g_addPopBox(g_getText("mailtitle_is_null"), true);
        if (body.empty()) g_addPopBox(g_getText("mailcontent_is_null"), true);
        return;
    }
    // The signed char is promoted to int in std::to_string, so kind 2 is sent as the text "2" and
    // not as a character code.
    sendRequest("send_mail",
                {{"receiver", eng::Variant(receiver)},
                 {"title", eng::Variant(title)},
                 {"content", eng::Variant(body)},
                 {"mail_type", eng::Variant(std::to_string(kind))}},
                reply_selector(EmailSend::sendEmailCallBack));
}

bool EmailSend::sendEmailCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "send_mail");
    if (!params) return false;
    // A reply with a message to show ends here: the dialog is not closed and the boxes keep their
    // text for another try.
    if (showReplyMessage(*params)) return true;
    // The parent's tab switch sends its own request: from the next frame, after this slot empties.
    if (refreshParent) scheduleOnce(schedule_selector(EmailSend::initTimerOnce), 0);
    g_addPopBox(g_formatString(g_getText("mail_send_success"), {receiverBox->getText()}), true);
    btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

void EmailSend::initTimerOnce(float) {
    auto* window = dynamic_cast<CommonTab*>(getParent());
    // Kind 1 takes buttons[0], so kMaxFixedTabs must not exceed the four entries of the array
    // below. A parent that is no tab window, or none at all, is left alone.
    if (!window || kind < 1 || kind > CommonTab::kMaxFixedTabs) return;
    eng::ui::Button* buttons[] = {window->tabButton1, window->tabButton2, window->tabButton3, window->tabButton4};
    if (eng::ui::Button* b = buttons[kind - 1]) window->tabEndTouchEvent(b, eng::ui::TOUCH_EVENT_ENDED);
}
