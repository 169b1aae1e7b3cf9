/*
 * Lists the player's friends and sends what is done with them to the server. A "buddy.list" reply
 * goes through buddyListCallback to showFriends, which builds one row per friend and stores the
 * ids in widget tags: the friend's id on the row, the chat id on the name label. The touch
 * handlers later read these tags back instead of keeping a separate friend table. An accepted add
 * or delete does not edit the rows but schedules initTimerOnce, which asks for the whole list
 * again.
 */
#include "player/Friend.h"

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "messaging/ChatTab.h"
#include "messaging/EmailSend.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/Scale9Sprite.h"
#include "platform/ui/Text.h"
#include "player/FriendTab.h"
#include "player/PersonInfo.h"
#include "player/UserTab.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

using eng::ui::Button;
using eng::ui::Text;

namespace {

constexpr int kInputZOrder = 10;
constexpr int kPersonalMail = 1;

// Indexed by tag minus one, so the order must follow ButtonTag: kMailTag is 3 and finds "btnMail"
// at index 2. The gap at index 1 belongs to kAddTag, whose button sits on the page and not in a
// row.
const char* const kRowButtons[] = {"btnDelete", nullptr, "btnMail", "btnQiecuo", "btnChat"};

// Gives an empty string for a null row or one without the label, so callers need no check of their
// own.
std::string rowName(eng::Node* row) {
    auto* t = row ? eng::ui::seekWidgetByName<Text>(row, "txtName") : nullptr;
    return t ? t->getString() : std::string();
}

} // namespace

bool Friend::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/friend.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    friendList = g_layoutChild<eng::ui::ListView>(tempLayer, "ListView1");
    friendList->setBounceEnabled(true);
    btnAdd = g_layoutChild<Button>(tempLayer, "btnAdd");
    btnAdd->setTag(kAddTag);
    btnAdd->addTouchEventListener(this, toucheventselector(Friend::btnEndTouchEvent));

    nameInput = eng::ui::EditBox::create(eng::Size(190, 35), eng::ui::Scale9Sprite::create("new/public/inputbox.png"));
    nameInput->setName("nameInput");
    nameInput->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    nameInput->setPosition(eng::Vec2(264, 158));
    nameInput->setMaxLength(kMaxName);
    // The delegate's methods are all empty: the text is read only when the add button is tapped.
    nameInput->setDelegate(this);
    nameInput->setText("");
    tempLayer->addChild(nameInput, kInputZOrder);

    send("buddy.list", {}, reply_selector(Friend::buddyListCallback));
    return true;
}

// The map is taken by value because the message call wants a pointer to a map it may change;
// callers can so pass a temporary or just {}.
void Friend::send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler) {
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

// Runs through scheduleOnce after an add or a delete; the delay argument is not needed.
void Friend::initTimerOnce(float) { send("buddy.list", {}, reply_selector(Friend::buddyListCallback)); }

bool Friend::buddyListCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "buddy.list");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // A missing "buddy_list", or one that is no list, counts as having no friends and leads to the
    // hint for adding some. A reply with a message has returned before this and leaves the rows as
    // they were.
    const eng::Variant* list = eng::vfind(*params, "buddy_list");
    if (list && list->getType() == eng::Variant::Type::VECTOR) showFriends(list->asList());
    else showFriends({});
    return true;
}

void Friend::showFriends(const eng::VariantList& entries) {
    // Row 0 is both the template and the first friend's row. It must never be removed, or the next
    // reload would have nothing to copy.
    eng::ui::Widget* model = friendList->getItem(0);
    if (!model) {
        eng::log("friends: the list has no row template");
        return;
    }
    while (friendList->getItemsCount() > 1) friendList->removeLastItem();
    // The pointers refer into entries and are used only during this call. Collecting the valid
    // records first keeps row numbers free of gaps when an entry is skipped.
    std::vector<const eng::VariantMap*> friends;
    for (const eng::Variant& e : entries) {
        if (e.getType() == eng::Variant::Type::MAP) friends.push_back(&e.asMap());
        else eng::log("friends: an entry that is no record skipped");
    }
    if (friends.empty()) {
        // The template is hidden, not removed, so that a later reload can show and copy it again.
        model->setVisible(false);
        g_addPopBox(g_getText("add_friend_tip"), true);
        return;
    }
    model->setVisible(true);
    friendList->setItemModel(model);
    // Starts at 1 because row 0 already exists: three friends need two copies, giving rows 0 to 2.
    for (size_t i = 1; i < friends.size(); ++i) friendList->pushBackDefaultItem();
    for (size_t i = 0; i < friends.size(); ++i) {
        const eng::VariantMap& entry = *friends[i];
        eng::ui::Widget* row = friendList->getItem(static_cast<ssize_t>(i));
        // The server's id for the friend travels in the row's tag; the delete question picks it up
        // from there.
        row->setTag(eng::vInt(entry, "id"));
        row->setTouchEnabled(true);
        row->addTouchEventListener(this, toucheventselector(Friend::friendTouchEvent));
        Text* name = g_layoutChild<Text>(row, "txtName");
        name->setString(eng::vString(entry, "name"));
        name->setFontSize(22);
        g_layoutChild<Text>(row, "txtGrade")->setString(std::to_string(g_getUserLevel(eng::vInt(entry, "experience"))));
        // Runs over tags 1 to 5 and skips the add button's empty slot. All these buttons share
        // btnEndTouchEvent with the add button, so the tags must stay distinct.
        for (int tag = kDeleteTag; tag <= kChatTag; ++tag) {
            if (!kRowButtons[tag - 1]) continue;
            Button* b = g_layoutChild<Button>(row, kRowButtons[tag - 1]);
            b->setTag(tag);
            b->setPressedActionEnabled(true);
            b->addTouchEventListener(this, toucheventselector(Friend::btnEndTouchEvent));
        }
        // Each row shows its chat button by its own entry, whatever the template showed last.
        const bool online = eng::vfind(entry, "chat_user_id") != nullptr;
        // The label's tag carries the chat id to the chat button's handler. A friend without one
        // gets 0, which is not used because the chat button is hidden.
        name->setTag(online ? eng::vInt(entry, "chat_user_id") : 0);
        g_layoutChild<Button>(row, "btnChat")->setVisible(online);
    }
    friendList->refreshView();
}

void Friend::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    // Takes the button's direct parent as the row, so the row buttons must lie directly in it in
    // the layout. For the add button this is the page's layer, and neither row nor name is used.
    eng::Node* row = button->getParent();
    const std::string name = rowName(row);
    switch (button->getTag()) {
    case kDeleteTag:
        // The id goes along with the question and comes back as the confirm button's tag in
        // deleteBuddy, so the answer does not depend on the row still being there.
        if (row) g_addWarnBox(g_formatString(g_getText("is_sure_del"), {name}), this,
                              callfuncN_selector(Friend::deleteBuddy), row->getTag());
        break;
    case kAddTag:
        // Kept in a member because the success text needs the name after the reply, when the input
        // has been cleared.
        typedName = nameInput->getText();
        send("buddy.add", {{"buddy_name", eng::Variant(typedName)}}, reply_selector(Friend::buddyAddCallback));
        break;
    case kMailTag: {
        FriendTab* window = nullptr;
        // Climbs from this page to the friends window, since the mail dialog must cover the whole
        // window and not just the tab's content.
        for (eng::Node* n = this; n && !window; n = n->getParent()) window = dynamic_cast<FriendTab*>(n);
        EmailSend* mail = EmailSend::create(kPersonalMail, name, "", false);
        if (!window || !mail) break;
        // Stacked: closing it leaves the bottom bar to the friends window.
        mail->isNested = true;
        window->addChild(mail, kDialogZOrder);
        break;
    }
    case kDuelTag:
        send("compete.compare_challenge", {{"oppName", eng::Variant(name)}},
             reply_selector(Friend::challengeServerCallBack));
        break;
    case kChatTag: {
        // The label itself is needed here, not only its text, because its tag holds the chat id.
        auto* nameText = row ? eng::ui::seekWidgetByName<Text>(row, "txtName") : nullptr;
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!nameText || !scene) break;
        ChatTab* chat = ChatTab::create(name, nameText->getTag());
        chat->isNested = true;
        scene->addChild(chat, kDialogZOrder, kChatTabTag);
        break;
    }
    default: break;
    }
}

// Handles a tap on the row itself. The card is added to the main menu, so without that menu in the
// running scene nothing opens.
void Friend::friendTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* row = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !row) return;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr;
    if (!menu) return;
    UserTab* card = UserTab::create(rowName(row));
    card->isNested = true;
    menu->addChild(card, kDialogZOrder);
}

void Friend::deleteBuddy(eng::Node* confirmButton) {
    if (!confirmButton) return;
    send("buddy.delete", {{"id", eng::Variant(confirmButton->getTag())}}, reply_selector(Friend::buddyDelCallback));
}

bool Friend::buddyAddCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "buddy.add");
    if (!params) return false;
    // A refused add ends here with the typed name still in the field, ready to be corrected.
    if (BaseLayer::showReplyMessage(*params)) return true;
    nameInput->setText("");
    // The reload's request must find the slot emptied after this handler.
    scheduleOnce(schedule_selector(Friend::initTimerOnce), 0);
    g_addPopBox(g_formatString(g_getText("add_success"), {typedName}), true);
    return true;
}

bool Friend::buddyDelCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "buddy.delete");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // Waits a frame for the same reason as after an add: the new request needs the handler slot
    // that this reply still occupies.
    scheduleOnce(schedule_selector(Friend::initTimerOnce), 0);
    g_addPopBox(g_getText("del_success"), true);
    return true;
}

bool Friend::challengeServerCallBack(eng::VariantMap* reply) { return PersonInfo::duelReply(reply); }
