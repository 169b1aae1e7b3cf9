/*
 * Shows one page of mails of one kind and sends the player's actions on them to the server. init()
 * wires layout, paging and buttons, then asks for page 1; mailListCallBack() turns a reply into
 * rows, and btnEndTouchEvent() routes touches by tag. The row widgets carry state too: checkBox1
 * the tick, btnMail's tag the mail id and its visibility the unread mark, while mails is looked up
 * by row index. Deleting and marking go through question, request and reply, then a reload from
 * initTimerOnce(), so the old rows stay until the new page arrives.
 */
#include "messaging/MailsList.h"

#include <algorithm>
#include <new>

#include "core/MyListener.h"
#include "core/TextTable.h"
#include "messaging/EmailSend.h"
#include "messaging/EmailTab.h"
#include "messaging/MailContent.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "ui/BaseLayer.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/TopMenu.h"

using eng::ui::Button;
using eng::ui::Text;
using eng::ui::Widget;

namespace {

constexpr int kRowFontSize = 20;
constexpr int kSystemMail = 4;
const eng::Vec2 kPageBoxAt(373, 173);
const eng::Vec2 kGuideHole(390, 740);
constexpr const char* kClaimedPicture = "new/menu/libao.png";

// The "mail_list<kind>" a reply of any kind comes under.
bool isListReply(const eng::VariantMap* reply) {
    if (!reply) return false;
    const std::string cmd = eng::vString(*reply, "cmd");
    // "mail_list3" passes; "mail_list" (9 characters) and "mail_list5" do not. The length is
    // tested first, so cmd[9] is in range.
    return cmd.size() == 10 && cmd.compare(0, 9, "mail_list") == 0 && cmd[9] >= '1' && cmd[9] <= '4';
}

template <class T>
T* rowChild(Widget* row, const char* name) {
    return g_layoutChild<T>(row, name);
}

} // namespace

// Returns an autoreleased page, or nullptr when allocation or init() fails; the caller has to add
// it to a parent to keep it.
MailsList* MailsList::create(int kind) {
    auto* page = new (std::nothrow) MailsList();
    if (page && page->init(kind)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

MailsList::~MailsList() = default;

bool MailsList::init(int mailKind) {
    if (!eng::Layer::init()) return false;
    kind = mailKind;
    Widget* root = g_loadScreenLayout(this, "new/mail_list.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    PagedListConfig config;
    config.command = "mail_list";
    config.listKey = "mail_array";
    config.fixedParams = {{"mail_type", eng::Variant(std::to_string(kind))}};
    // btnEndTouchEvent() hands these same tags back to paging.onButton(), so they must match its
    // cases.
    config.previousTag = kLeftTag;
    config.nextTag = kRightTag;
    config.goTag = kGoTag;
    mailList = paging.build(this, reply_selector(MailsList::mailListCallBack), config, tempLayer, kPageBoxAt, this,
                            toucheventselector(MailsList::btnEndTouchEvent));
    pageBox = paging.box();
    rows.attach(mailList, "checkBox1");
    // Until the first reply the template is no mail.
    rows.refill(0);

    checkBoxAll = g_layoutChild<eng::ui::CheckBox>(tempLayer, "checkBoxAll");
    checkBoxAll->addEventListenerCheckBox(this, checkboxselectedeventselector(MailsList::selectedEvent));
    const std::pair<Button**, std::pair<const char*, int>> buttons[] = {
        {&btnSend, {"btnSend", kSendTag}}, {&btnDelete, {"btnDelete", kDeleteTag}}, {&btnMark, {"btnMark", kMarkTag}}};
    // An entry pairs the member to fill with its child's name and tag; without the tag
    // btnEndTouchEvent() could not tell the buttons apart.
    for (const auto& b : buttons) {
        Button* button = g_layoutChild<Button>(tempLayer, b.second.first);
        button->setTag(b.second.second);
        button->addTouchEventListener(this, toucheventselector(MailsList::btnEndTouchEvent));
        *b.first = button;
    }
    btnSend->setVisible(kind == 1 || kind == 2);
    getMails(1);
    return true;
}

// params is taken by value, so the message call gets the address of a map that belongs to this
// call.
void MailsList::send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler) {
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

EmailTab* MailsList::window() const {
    eng::Node* n = getParent();
    // getParent() is the first step and the loop takes two more, three levels in total. A shorter
    // chain or another type of node there gives nullptr, so callers test the result.
    for (int i = 1; n && i < 3; ++i) n = n->getParent();
    return dynamic_cast<EmailTab*>(n);
}

std::vector<Widget*> MailsList::shownRows() const {
    std::vector<Widget*> out;
    for (Widget* row : mailList->getItems())
        if (row->isVisible()) out.push_back(row);
    return out;
}

void MailsList::getMails(int page) { paging.ask(page); }

// Reads the current page when the timer fires, so a step back made in updateLayer() is already
// included.
void MailsList::initTimerOnce(float) { getMails(paging.current); }

bool MailsList::mailListCallBack(eng::VariantMap* reply) {
    if (!isListReply(reply)) return false;
    const eng::VariantMap& params = eng::vMap(*reply, "params");
    const eng::Variant* array = eng::vfind(params, "mail_array");
    if (!array || array->getType() != eng::Variant::Type::VECTOR) {
        // An error reply names no mails: what is shown stays, and the arrows step from it.
        eng::log("mail list: a reply without \"mail_array\" leaves the page as it was");
        // With page 2 shown and page 3 asked for, current is already 3; an error sets it back to
        // 2, so that the next step does not skip a page.
        paging.current = shownPage;
        return true;
    }
    shownPage = paging.current;
    paging.total = eng::vInt(params, "total_page");
    paging.label()->setString(paging.labelText());
    // Points into the reply, which is valid during this call; fillRow() copies what has to last.
    std::vector<const eng::VariantMap*> entries;
    for (const eng::Variant& e : array->asList()) {
        if (e.getType() == eng::Variant::Type::MAP) entries.push_back(&e.asMap());
        else eng::log("mail list: an entry that is no record skipped");
    }
    // Sized from the same entries as the rows, so mails[i], entries[i] and made[i] are one mail.
    // openMail() relies on this match.
    mails.assign(entries.size(), Mail());
    std::vector<Widget*> made = rows.refill(entries.size());
    for (size_t i = 0; i < made.size(); ++i) fillRow(made[i], *entries[i], mails[i]);
    mailList->refreshView();
    // The guide points at the first row, so an empty page has nothing to show it on.
    if (made.empty()) return true;
    if (GuideStep::isAt("CKYJ") && kind == kSystemMail) {
        if (EmailTab* w = window())
            GuideStep::show(w, kGuideTag, kGuideStep, this, toucheventselector(MailsList::clipCallBack), kGuideHole,
                            "guide_to_ckyj3");
    }
    return true;
}

// Fills both the widgets and the Mail record from one entry. The two must agree: getSelectIds()
// reads the widgets, openMail() the record.
void MailsList::fillRow(Widget* row, const eng::VariantMap& entry, Mail& mail) {
    mail.id = eng::vInt(entry, "id");
    mail.read = eng::vInt(entry, "is_readed") != 0;
    rowChild<eng::ui::CheckBox>(row, "checkBox1")->setSelectedState(false);
    Text* sender = rowChild<Text>(row, "txtSender");
    sender->setString(eng::vString(entry, "sender_name"));
    sender->setFontSize(kRowFontSize);
    Button* unread = rowChild<Button>(row, "btnMail");
    // The id travels in the tag of btnMail, even when the button is hidden for a read mail;
    // getSelectIds() takes it from there.
    unread->setTag(mail.id);
    unread->setVisible(!mail.read);
    Text* theme = rowChild<Text>(row, "txtTheme");
    theme->setTag(mail.read ? 1 : 0);
    theme->setString(eng::vString(entry, "title"));
    theme->setFontSize(kRowFontSize);
    const std::string time = eng::vString(entry, "send_time");
    // "2020-01-02 10:30" becomes "2020-01-02" and "10:30". Without a blank, find() gives npos,
    // substr(0, npos) is the whole text and the second field is left empty.
    const size_t blank = time.find(' ');
    rowChild<Text>(row, "txtTime1")->setString(time.substr(0, blank));
    rowChild<Text>(row, "txtTime2")->setString(blank == std::string::npos ? "" : time.substr(blank + 1));
    Button* gift = rowChild<Button>(row, "btnGift");
    const eng::Variant* accepted = eng::vfind(entry, "is_accepted");
    // Three cases: no "is_accepted" field means the mail has no gift, true a claimed one, false
    // one still to claim, and the button shows for the last case alone.
    mail.gift = !accepted ? Gift::NONE : accepted->asBool() ? Gift::CLAIMED : Gift::UNCLAIMED;
    gift->setVisible(mail.gift == Gift::UNCLAIMED);
    if (mail.gift == Gift::CLAIMED) {
        eng::Sprite* claimed = eng::Sprite::create(kClaimedPicture);
        claimed->setName("claimedGift");
        // The picture takes the place of the hidden gift button.
        claimed->setPosition(gift->getPosition());
        TemplateRows::madePart(row)->addChild(claimed);
    }
    row->setTag(kRowTag);
    row->setTouchEnabled(true);
    row->addTouchEventListener(this, toucheventselector(MailsList::btnEndTouchEvent));
}

// Works from the current ticks and starts selectedUnread at 0, so each call describes the
// selection at that moment.
std::string MailsList::getSelectIds() {
    selectedUnread = 0;
    std::string ids;
    for (Widget* row : shownRows()) {
        if (!rowChild<eng::ui::CheckBox>(row, "checkBox1")->getSelectedState()) continue;
        Button* unread = rowChild<Button>(row, "btnMail");
        // Ticked ids 12 and 15 give "12!15!"; the last "!" is cut below, leaving "12!15". No ticks
        // give an empty string, which the delete button tests for.
        ids += std::to_string(unread->getTag()) + "!";
        if (unread->isVisible()) ++selectedUnread;
    }
    if (!ids.empty()) ids.pop_back();
    return ids;
}

void MailsList::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<Widget*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    switch (node->getTag()) {
    case kSendTag: {
        EmailTab* w = window();
        // The compose dialog is added to the window, so without a window none is created.
        EmailSend* compose = w ? EmailSend::create(kind, "", "", true) : nullptr;
        if (!compose) break;
        compose->isNested = true;
        w->addChild(compose, kDialogZOrder);
        break;
    }
    case kLeftTag:
    case kRightTag:
    case kGoTag: paging.onButton(node->getTag()); break;
    case kDeleteTag:
        // The ids are used here just to see whether something is ticked; delMails() collects them
        // again after the question is confirmed.
        if (getSelectIds().empty()) g_addPopBox(g_getText("mail_select_mails"), true);
        else g_addWarnBox(g_getText("sure_del_mails"), this, callfuncN_selector(MailsList::delMails), 0);
        break;
    case kRowTag: openMail(node); break;
    case kMarkTag:
        g_addWarnBox(g_getText("sure_mark_mails"), this, callfuncN_selector(MailsList::markMails), 0);
        break;
    default: break;
    }
}

void MailsList::openMail(Widget* row) {
    const ssize_t index = mailList->getIndex(row);
    // getIndex() may find no such row, and mails may be shorter than the list; both end here
    // before the record is touched.
    if (index < 0 || static_cast<size_t>(index) >= mails.size()) return;
    Mail& mail = mails[static_cast<size_t>(index)];
    const std::string sender = rowChild<Text>(row, "txtSender")->getString();
    const std::string title = rowChild<Text>(row, "txtTheme")->getString();
    TopMenu* menu = g_runningMainMenu();
    // The visibility of btnGift tells the dialog whether a gift is still unclaimed. Without a main
    // menu there is no parent for the dialog, so none is made.
    MailContent* dialog =
        menu ? MailContent::create(kind, mail.id, sender, title, rowChild<Button>(row, "btnGift")->isVisible()) : nullptr;
    if (dialog) {
        dialog->isNested = true;
        menu->addChild(dialog, kDialogZOrder);
    }
    EmailTab* w = window();
    // The guide reads the system mail without its window; the window slides away meanwhile.
    if (GuideStep::isAt("CKYJ") && w) w->btnCloseCallBack(w->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    // mail.read is set along with the count, so opening the same mail again does not lower the
    // window's count twice.
    if (!mail.read) {
        if (w) w->setUnreadCount(kind, w->unreadCount(kind) - 1);
        mail.read = true;
        rowChild<Text>(row, "txtTheme")->setTag(1);
    }
    // getSelectIds() counts visible btnMail buttons as unread, so a mail opened here is not
    // subtracted again when it is deleted later.
    rowChild<Button>(row, "btnMail")->setVisible(false);
}

// Gives each shown row the new state of checkBoxAll, overwriting ticks set by hand.
void MailsList::selectedEvent(eng::Ref*, eng::ui::CheckBoxEventType type) {
    const bool tick = type == eng::ui::CheckBoxEventType::SELECTED;
    for (Widget* row : shownRows()) rowChild<eng::ui::CheckBox>(row, "checkBox1")->setSelectedState(tick);
}

void MailsList::delMails(eng::Node*) {
    send("delete_mail", {{"mail_ids", eng::Variant(getSelectIds())}}, reply_selector(MailsList::delMailsCallBack));
}

bool MailsList::delMailsCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "delete_mail");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The reload has not run yet, so the rows and their ticks can still be read. This call also
    // sets selectedUnread, which the window's count needs below.
    const std::string ids = getSelectIds();
    // Ids are separated by "!", so their number is one more than the separators: "12!15!20" has
    // two and means 3 mails.
    updateLayer(static_cast<int>(std::count(ids.begin(), ids.end(), '!')) + 1);
    g_addPopBox(g_getText("del_mails_success"), true);
    checkBoxAll->setSelectedState(false);
    if (EmailTab* w = window()) w->setUnreadCount(kind, w->unreadCount(kind) - selectedUnread);
    return true;
}

void MailsList::markMails(eng::Node*) {
    send("game_user.mark_mail", {{"mail_type", eng::Variant(std::to_string(kind))}},
         reply_selector(MailsList::markMailsCallBack));
}

bool MailsList::markMailsCallBack(eng::VariantMap* reply) {
    if (!BaseLayer::replyParams(reply, "game_user.mark_mail")) return false;
    // No row is changed here; the reloaded page brings the new read states.
    scheduleOnce(schedule_selector(MailsList::initTimerOnce), 0);
    return true;
}

void MailsList::updateLayer(int removedCount) {
    // On page 3 with 2 rows shown and 2 removed, page 2 is asked for; with 5 shown and 2 removed,
    // page 3 again.
    if (paging.current > 1 && static_cast<int>(shownRows().size()) <= removedCount) --paging.current;
    // The reload's handler must be set after the dispatcher has emptied this reply's slot.
    scheduleOnce(schedule_selector(MailsList::initTimerOnce), 0);
}

void MailsList::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (EmailTab* w = window()) GuideStep::dismiss(w, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    std::vector<Widget*> shown = shownRows();
    // Passes the guide's touch to the first row with its type unchanged, so btnEndTouchEvent()
    // opens the mail when the touch ends.
    if (node && node->getTag() == kGuideStep && !shown.empty()) btnEndTouchEvent(shown.front(), type);
}
