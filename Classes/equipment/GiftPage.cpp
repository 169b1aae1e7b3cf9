/*
 * Carries a gift from choosing a friend to charging its price, leaving the item-specific steps to
 * the derived page. setUpPage must run first, since it fills the widget pointers the other methods
 * use; onEnter then finds the window that holds the chosen friend. A gift goes askPrice,
 * getPriceCallback, the page's confirmGift, sendGift, buddySendCallBack and at last the page's
 * giftDone. The reply handlers return false when replyParams finds nothing for their command, and
 * true once they have dealt with the reply.
 */
#include "equipment/GiftPage.h"

#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "equipment/GiveTab.h"
#include "ui/BaseLayer.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

GiftPage::GiftPage(ItemGridMember style) : grid(kItemGridStyles[style]) {}
GiftPage::~GiftPage() = default;

eng::ui::Widget* GiftPage::setUpPage(int chooseTag, int sendTag, eng::ui::SEL_TouchEvent handler) {
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/give_prop_equip.json");
    // Must come before the lookups below: grid.setUp finds contentLayer, and they search under it.
    grid.setUp(root, this, pagevieweventselector(GiftPage::pageViewEvent));
    scrollView1 = g_layoutChild<eng::ui::ScrollView>(grid.contentLayer, "scrollView1");
    txtFriend = g_layoutChild<eng::ui::Text>(grid.contentLayer, "txtFriend");
    txtFriend->setPosition(eng::Vec2(grid.contentLayer->getContentSize().width / 2, 265));
    btnChoose = g_layoutChild<eng::ui::Button>(grid.contentLayer, "btnChoose");
    btnSend = g_layoutChild<eng::ui::Button>(grid.contentLayer, "btnSend");
    btnChoose->setTag(chooseTag);
    btnSend->setTag(sendTag);
    btnChoose->addTouchEventListener(this, handler);
    btnSend->addTouchEventListener(this, handler);
    grid.pageIndex = 0;
    return root;
}

// The window is looked up here because the page has a parent only after it has been added. Showing
// the stored name carries a friend chosen on one tab over to the other; an id of 0 leaves the
// layout's own text.
void GiftPage::onEnter() {
    eng::Layer::onEnter();
    giveTab = findGiveTab();
    if (giveTab && giveTab->chosenFriendId > 0) txtFriend->setString(giveTab->chosenFriendName);
}

GiveTab* GiftPage::findGiveTab() const {
    eng::Node* node = getParent();
    // getParent() above was the first step up, so two more reach the window. The loop stops early
    // at a missing parent, and the cast then gives nullptr.
    for (int up = 0; node && up < 2; ++up) node = node->getParent();
    auto* window = dynamic_cast<GiveTab*>(node);
    if (!window) eng::log("gift page: not inside the gift window");
    return window;
}

int GiftPage::chosenFriendId() const { return giveTab ? giveTab->chosenFriendId : 0; }
std::string GiftPage::chosenFriendName() const { return giveTab ? giveTab->chosenFriendName : std::string(); }

void GiftPage::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) {
    if (grid.turned(type)) selectionCleared();
}

void GiftPage::send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler) {
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

void GiftPage::requestFriends() {
    send("buddy.listLessThan", {}, reply_selector(GiftPage::buddyListCallback));
}

bool GiftPage::buddyListCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "buddy.listLessThan");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    for (const eng::Variant& entry : eng::vList(*params, "buddy_list")) {
        if (entry.getType() != eng::Variant::Type::MAP || entry.asMap().empty()) continue;
        const eng::VariantMap& row = entry.asMap();
        // emplace leaves an existing id alone, so a friend sent again keeps the first name. The
        // map isn't emptied between requests, which is why the "no_match_friend" test below looks
        // at the whole map and not just at this reply.
        friendNames.emplace(eng::vInt(row, "id"), eng::vString(row, "name"));
    }
    if (friendNames.empty()) {
        g_addPopBox(g_getText("no_match_friend"), true);
        return true;
    }
    ChooseBox* chooser = ChooseBox::create();
    if (!chooser) return true;
    chooser->setParams(this, callfuncN_selector(GiftPage::chooseBoxCallBack), g_getText("selected_friend"), friendNames, 0);
    // Inside the window the chooser is a child of the window rather than of the page.
    if (giveTab)
        giveTab->addChild(chooser, kChooserZOrder);
    else
        addChild(chooser, kChooserZOrder);
    return true;
}

void GiftPage::chooseBoxCallBack(eng::Node* node) {
    if (!node || !giveTab) return;
    // The node's tag is the chosen friend's id, the key used in friendNames.
    giveTab->chosenFriendId = node->getTag();
    if (giveTab->chosenFriendId == 0) return;
    auto it = friendNames.find(giveTab->chosenFriendId);
    giveTab->chosenFriendName = it != friendNames.end() ? it->second : std::string();
    txtFriend->setString(giveTab->chosenFriendName);
}

// Only asks; the page's question follows from getPriceCallback once the price arrives.
void GiftPage::askPrice(int type, int goodsId, int num) {
    send("buddy.get_isPrice", {{"type", eng::Variant(type)}, {"goodsId", eng::Variant(goodsId)}, {"num", eng::Variant(num)}},
                            reply_selector(GiftPage::getPriceCallback));
}

bool GiftPage::getPriceCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "buddy.isPrice");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    confirmGift(eng::vInt(*params, "price"));
    return true;
}

// The friend's id is read at the moment of sending and is 0 without a window or a choice, a case
// not checked here.
void GiftPage::sendGift(int type, int goodsId, int num) {
    send("buddy.send", {{"friendId", eng::Variant(chosenFriendId())},
                             {"type", eng::Variant(type)},
                             {"goodsId", eng::Variant(goodsId)},
                             {"num", eng::Variant(num)}},
                            reply_selector(GiftPage::buddySendCallBack));
}

bool GiftPage::buddySendCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "buddy.send");
    if (!params) return false;
    // Returning here leaves the player's money and items as they were. Otherwise a price of 50
    // with unit 2 takes 50 silver, and with another unit 50 gold, before giftDone rebuilds the
    // page.
    if (BaseLayer::showReplyMessage(*params)) return true;
    const int price = eng::vInt(*params, "price");
    UserInfo::getInstance()->pay(eng::vInt(*params, "unit") == kSilverUnit ? RES_SILVER : RES_GOLD, price);
    giftDone();
    return true;
}
