/*
 * Shows the name of the player's manor in the selected city and asks the server to rename or
 * delete it. A touch on the confirm button goes straight to rename(), while the delete button
 * first raises a warning box whose callback is deleteManor(). Both requests change nothing
 * locally; the cached record and the label change in the reply callbacks, after showReplyMessage()
 * has found nothing to show. No manor pointer is held between the steps, only the sent name in
 * sentName_.
 */
#include "manor/ManorManager.h"

#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "ui/Filter.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

// Null when the cache has no manor for the selected city, so each caller tests the result.
ManorPtr ownManorHere() { return DataCacheManager::getInstance()->getManorByCityId(g_currentSelectedCity.id()); }

// The manor the step works on; a manor gone meanwhile is said so.
ManorPtr manorOrSay() {
    ManorPtr manor = ownManorHere();
    if (!manor) g_addPopBox(g_getText("manor_not_exist"), true);
    return manor;
}

} // namespace

bool ManorManager::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/manormanager.json");
    txtName = g_layoutChild<eng::ui::Text>(frame, "txtName");
    // Without a manor the screen still opens, and the label keeps the text of the layout.
    if (ManorPtr manor = ownManorHere()) txtName->setString(manor->name);
    nameBox = eng::ui::EditBox::create(eng::Size(180, 35), "new/public/inputbox.png");
    nameBox->setName("nameBox");
    nameBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    nameBox->setMaxLength(10);
    nameBox->setDelegate(this);
    nameBox->setPosition(eng::Vec2(355, 294));
    frame->addChild(nameBox, 10);
    btnConfirm = g_layoutChild<eng::ui::Button>(frame, "btnConfirm");
    btnDelete = g_layoutChild<eng::ui::Button>(frame, "btnDelete");
    btnConfirm->setTag(kRename);
    btnDelete->setTag(kDelete);
    for (eng::ui::Button* b : {btnConfirm, btnDelete})
        b->addTouchEventListener(this, toucheventselector(ManorManager::btnEndTouchEvent));
    return true;
}

void ManorManager::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (sender == btnConfirm) {
        rename();
    } else if (sender == btnDelete) {
        ManorPtr manor = manorOrSay();
        if (!manor) return;
        // Nothing is sent yet. deleteManor() looks the manor up again, since it may have gone
        // while the box was open.
        g_addWarnBox(g_formatString(g_getText("is_sure_del_maner"), {manor->name}), this,
                     callfuncN_selector(ManorManager::deleteManor), 0);
    }
}

void ManorManager::rename() {
    const std::string typed = nameBox->getText();
    // The filter drops blanks, so a name of blanks alone is as empty as no name.
    const std::string filtered = Filter::wordFilter(typed);
    if (filtered.empty()) {
        g_addPopBox(g_getText("not_allow_null"), true);
        return;
    }
    // The filtered copy is only tested; the request carries the name as typed.
    if (filtered.find('*') != std::string::npos) {
        g_addPopBox(g_getText("string_illegall"), true);
        return;
    }
    ManorPtr manor = manorOrSay();
    if (!manor) return;
    // Kept for the reply handler, because the player can edit the box again before the answer
    // comes.
    sentName_ = typed;
    eng::VariantMap p;
    p["new_name"] = eng::Variant(typed);
    p["manor_id"] = eng::Variant(manor->id);
    sendRequest("manor.rename", p, reply_selector(ManorManager::manorRenameCallBack));
}

void ManorManager::deleteManor(eng::Node*) {
    ManorPtr manor = manorOrSay();
    if (!manor) return;
    eng::VariantMap p;
    p["manor_id"] = eng::Variant(manor->id);
    sendRequest("manor.delete", p, reply_selector(ManorManager::manorDeleteCallBack));
}

bool ManorManager::manorRenameCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "manor.rename");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("manor_rename_success"), true);
    // The record may have gone since the request; the label and the box are brought up to date
    // either way.
    if (ManorPtr manor = ownManorHere()) manor->name = sentName_;
    txtName->setString(sentName_);
    nameBox->setText("");
    return true;
}

bool ManorManager::manorDeleteCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "manor.delete");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("del_maner_success"), true);
    if (ManorPtr manor = ownManorHere()) DataCacheManager::getInstance()->destoryManor(manor->id);
    // A null sender with the ended event runs the close handler without a real touch. The record
    // is dropped from the cache before that.
    btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}
