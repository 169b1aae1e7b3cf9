/*
 * Shows one captive's details with a gold and a silver price, and carries out a visit or a rescue
 * paid in the chosen one. The caller must follow creation with setParams, which fixes the action
 * and requests the details. That reply fills the labels and stores the id and prices which the
 * later steps rely on. Confirming asks a question first, and its callback sends the action. The
 * last reply charges the stored price and, on success, has the parent window reopen the list
 * before the pop-up removes itself.
 */
#include "hero/CaptureOperate.h"

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "hero/HeroTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

namespace {
const char* const kDateFormat = "%Y-%m-%d %H:%M:%S";
const char* const kInfoCommand = "user_swordman.capture_info";
const char* const kVisitCommand = "user_swordman.visit_hero";
const char* const kRescueCommand = "user_swordman.save_hero";
const char* const kBoxOff = "new/gui/selected01.png";
const char* const kBoxOn = "new/gui/selected02.png";
}  // namespace

CaptureOperate* CaptureOperate::create() { return g_createScreen<CaptureOperate>(); }

CaptureOperate::~CaptureOperate() = default;

void CaptureOperate::onEnter() { BaseLayer::onEnter(); }

bool CaptureOperate::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/capture_operate.json", &root);
    imageBg = dynamic_cast<eng::ui::ImageView*>(frame);
    // Used when the returned frame is not an image view: the background is then looked up by name
    // under the root.
    if (!imageBg) imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    imgHead = g_layoutChild<eng::ui::Widget>(imageBg, "imgHead");
    txtName = g_layoutChild<eng::ui::Text>(imageBg, "txtName");
    txtBelong = g_layoutChild<eng::ui::Text>(imageBg, "txtBelong");
    txtCapturer = g_layoutChild<eng::ui::Text>(imageBg, "txtCapturer");
    txtLoyal = g_layoutChild<eng::ui::Text>(imageBg, "txtLoyal");
    txtStartTime = g_layoutChild<eng::ui::Text>(imageBg, "txtStartTime");
    txtEscapeTime = g_layoutChild<eng::ui::Text>(imageBg, "txtEscapeTime");
    txtGold = g_layoutChild<eng::ui::Text>(imageBg, "txtGold");
    txtSilver = g_layoutChild<eng::ui::Text>(imageBg, "txtSilver");
    cbxGold = g_layoutChild<eng::ui::CheckBox>(imageBg, "cbxGold");
    cbxSilver = g_layoutChild<eng::ui::CheckBox>(imageBg, "cbxSilver");
    btnConfirm = g_layoutChild<eng::ui::Button>(imageBg, "btnConfirm");
    btnCancel = g_layoutChild<eng::ui::Button>(imageBg, "btnCancel");
    cbxGold->setTag(kGoldTag);
    cbxSilver->setTag(kSilverTag);
    for (eng::ui::CheckBox* box : {cbxGold, cbxSilver}) {
        box->loadTextures(kBoxOff, kBoxOn, kBoxOn, kBoxOff, kBoxOff, eng::ui::TextureResType::LOCAL);
        box->addEventListenerCheckBox(this, checkboxselectedeventselector(CaptureOperate::selectedEvent));
    }
    // Starts with exactly one box selected, the state that selectedEvent then preserves.
    cbxGold->setSelectedState(true);
    cbxSilver->setSelectedState(false);
    btnConfirm->setTag(kConfirmTag);
    btnCancel->setTag(kCancelTag);
    for (eng::ui::Button* b : {btnConfirm, btnCancel})
        b->addTouchEventListener(this, toucheventselector(CaptureOperate::buttonCallBack));
    isNested = true;
    return true;
}

// Treats every type but kVisit as a rescue, as the other type checks here do. The text goes into
// the question and both result messages.
std::string CaptureOperate::actionName() const { return g_getText(type == kVisit ? "visit_hero" : "save_hero"); }

// Call it once per pop-up, since each call adds another picture and sends another request. The
// type is stored first because the picture, the title and the later command depend on it.
void CaptureOperate::setParams(int heroId, int t) {
    type = t;
    auto* picture = eng::Sprite::create(type == kVisit ? "new/menu/other/baifang.png" : "new/menu/other/jiuyuan.png");
    picture->setName("actionPicture");
    const eng::Size bg = imageBg->getContentSize();
    picture->setPosition(eng::Vec2(bg.width / 2, bg.height - 48));
    imageBg->addChild(picture);
    // A rescue keeps the title that the layout gives the button.
    if (type == kVisit) btnConfirm->setTitleText(g_getText("visit_hero"));
    sendRequest(kInfoCommand, {{"id", eng::Variant(heroId)}, {"type", eng::Variant(type)}},
                reply_selector(CaptureOperate::captureInfoCallBack));
}

bool CaptureOperate::captureInfoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, kInfoCommand);
    if (!params) return false;
    if (!eng::vfind(*params, "id")) {
        // Without the captive there is nothing to confirm: say why and leave.
        if (!showReplyMessage(*params)) g_addPopBox(g_getText("data_error"), true);
        // No button was tapped here, so the close handler gets a null sender with an ended touch,
        // as for Cancel.
        btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
        return true;
    }
    // The confirmation later sends this id from the reply, not the one given to setParams. The two
    // prices serve both the question and the charge.
    captiveId = eng::vInt(*params, "id");
    goldPrice = eng::vInt(*params, "need_gold");
    silverPrice = eng::vInt(*params, "need_silver");
    txtGold->setString(std::to_string(goldPrice));
    txtSilver->setString(std::to_string(silverPrice));
    txtLoyal->setString(eng::vString(*params, "loyal"));

    auto* frame = eng::ui::ImageView::create("new/public/herobg.png");
    frame->setName("headFrame");
    // The layout's imgHead only marks the place: frame and portrait are put at its position, the
    // portrait added second so that it lies on top, and imgHead is then hidden.
    frame->setPosition(imgHead->getPosition());
    imageBg->addChild(frame);
    auto* head = eng::Sprite::create(gGetHeroHeadPath(eng::vString(*params, "image"), true));
    head->setName("headPicture");
    head->setPosition(imgHead->getPosition());
    imageBg->addChild(head);
    imgHead->setVisible(false);

    txtName->setString(eng::vString(*params, "name"));
    if (eng::vfind(*params, "swordman_id"))
        DataCacheManager::getInstance()->setHeroColor(eng::vInt(*params, "swordman_id"), txtName);
    txtBelong->setString(eng::vString(*params, "belong"));
    // Ownership is decided by user id here, while the list rows compare names. The key is tested
    // first, so a reply without it never turns the label green.
    if (eng::vfind(*params, "user_id") && eng::vInt(*params, "user_id") == UserInfo::getInstance()->id)
        txtBelong->setColor(eng::Color3B::GREEN);
    txtStartTime->setString(g_dateToString(eng::vInt(*params, "capture_time"), kDateFormat));
    txtEscapeTime->setString(g_dateToString(eng::vInt(*params, "escape_time"), kDateFormat));
    txtCapturer->setString(eng::vString(*params, "capturername"));
    return true;
}

// The other box always gets the opposite state, so a tap on the selected box switches the choice
// instead of clearing it: gold on and tapped arrives as unselected, which turns gold off and
// silver on.
void CaptureOperate::selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType event) {
    auto* box = dynamic_cast<eng::ui::CheckBox*>(sender);
    if (!box || (box != cbxGold && box != cbxSilver)) return;
    eng::ui::CheckBox* other = box == cbxGold ? cbxSilver : cbxGold;
    const bool selected = event == eng::ui::CheckBoxEventType::SELECTED;
    box->setSelectedState(selected);
    other->setSelectedState(!selected);
}

void CaptureOperate::buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType event) {
    if (event != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    if (node->getTag() == kConfirmTag) {
        // The choice picks both the question's text and its price: with gold at 50 and silver at
        // 900, a selected gold box asks about 50.
        const bool gold = goldChosen();
        const std::string question = g_formatString(g_getText(gold ? "capture_gold_ask" : "capture_silver_ask"),
                                                    {gold ? goldPrice : silverPrice, actionName()});
        // Nothing is sent yet; the request goes out from callBackByPopWin.
        g_addWarnBox(question, this, callfuncN_selector(CaptureOperate::callBackByPopWin), kConfirmTag);
    } else if (node->getTag() == kCancelTag) {
        btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    }
}

// Sends consume as 2 for gold and 1 for silver, reading the boxes at this moment.
void CaptureOperate::callBackByPopWin(eng::Node*) {
    sendRequest(type == kVisit ? kVisitCommand : kRescueCommand,
                {{"id", eng::Variant(captiveId)}, {"consume", eng::Variant(goldChosen() ? 2 : 1)}},
                reply_selector(CaptureOperate::confirmCallBack));
}

// One handler serves both commands, so it tries the visit first and then the rescue. It returns
// false for a foreign reply, but also at the end of a success, for the reason given there.
bool CaptureOperate::confirmCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, kVisitCommand);
    if (!params) params = replyParams(reply, kRescueCommand);
    if (!params) return false;
    // A reply with a message stops before the charge, and the pop-up stays open.
    if (showReplyMessage(*params)) return true;
    // The server has made the attempt: it costs the price whatever its result.
    if (goldChosen()) UserInfo::getInstance()->pay(RES_GOLD, goldPrice);
    else UserInfo::getInstance()->pay(RES_SILVER, silverPrice);
    // A failed attempt has already been charged above. The pop-up stays open, so the player may
    // try again and pay again.
    if (eng::vInt(*params, "result") != 1) {
        g_addPopBox(g_formatString(g_getText("capture_failure"), {actionName()}), true);
        return true;
    }
    g_addPopBox(g_formatString(g_getText("capture_success"), {actionName()}), true);
    // The parent is read while the pop-up is still attached. If it is not a HeroTab, no list is
    // reopened but the pop-up still goes.
    auto* window = dynamic_cast<HeroTab*>(getParent());
    // The tab handler may drop the last other reference to this pop-up: go at the frame's end.
    retain();
    autorelease();
    // Simulates a tap on the tab the pop-up came from: 3 after a visit, 2 after a rescue, the same
    // numbers as the list kinds.
    if (window) window->tabEndTouchEvent(window->getTabButton(type == kVisit ? 3 : 2), eng::ui::TOUCH_EVENT_ENDED);
    stopAllActions();
    removeFromParent();
    // The new list page's request now holds the pending reply slot.
    return false;
}
