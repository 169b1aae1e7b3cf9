/*
 * Lists the skill offers in a grid and buys the selected one for soul points. A tap on a cell only
 * selects it and shows its description; the buy button then checks the selection and the balance,
 * keeps a copy of the offer in pending_ and sends the request. The balance and the prop cache
 * change only when the server's reply carries no message to show. As on the goods pages, a cell's
 * place is its index into offers.
 */
#include "trade/MallSkill.h"

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "trade/MallGoodsPage.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

MallSkill::MallSkill() : grid(kItemGridStyles[kGridMallSkill]) {}

bool MallSkill::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/mall_skill.json");
    grid.setUp(root, this, pagevieweventselector(MallSkill::pageViewEvent));
    txtSoul = g_layoutChild<eng::ui::Text>(root, "txtSoul");
    txtSoul->setString(std::to_string(UserInfo::getInstance()->soul));
    txtExplan = g_layoutChild<eng::ui::Text>(root, "txtExplan");
    btnBuy = g_layoutChild<eng::ui::Button>(root, "btnBuy");
    btnBuy->setTag(kBuyTag);
    btnBuy->addTouchEventListener(this, toucheventselector(MallSkill::buttonCallBackEvent));
    // Until the list arrives there are no offers either, so an early tap on the buy button ends in
    // the "not_select_skill" message and sends nothing.
    grid.clearSelection();
    MyListener::getInstance()->sendExtensionMessage("user_swordman.skill_list", nullptr, this,
                                                    reply_selector(MallSkill::skillListCallBack), true);
    return true;
}

eng::ui::Widget* MallSkill::getPicWithTwoLine(const Offer& row, int x, int y) {
    if (!DataCacheManager::getInstance()->getProperty(row.propId)) return nullptr;
    return g_mallPicture("new/pic/skill/" + std::to_string(row.propId) + ".png", 80, x, y);
}

bool MallSkill::skillListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.skill_list");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The old offers go before the new rows are read, so a second reply does not double the list.
    // Rows that are not maps are skipped, and the next valid row takes their place.
    offers.clear();
    for (const eng::Variant& row : eng::vList(*params, "skill_array")) {
        if (row.getType() != eng::Variant::Type::MAP) {
            eng::log("skill shop: an offer row is not a map");
            continue;
        }
        offers.push_back(Offer{eng::vInt(row.asMap(), "pro_id"), eng::vInt(row.asMap(), "price")});
    }
    // A rebuilt list starts at its first page, since the page shown before may not exist in a
    // shorter one.
    grid.pageIndex = 0;
    grid.build(
        static_cast<int>(offers.size()),
        [this](int place, const eng::Vec2& at) {
            const Offer o = offers[static_cast<size_t>(place)];
            PropertyPtr prop = DataCacheManager::getInstance()->getProperty(o.propId);
            if (!prop) eng::log("skill shop: prop %d is not in the catalogue", o.propId);
            // A prop missing from the catalogue keeps its cell, without picture or name, so that
            // places and indexes into offers go on matching.
            return ItemGrid::Cell{o.propId, getPicWithTwoLine(o, static_cast<int>(at.x), static_cast<int>(at.y)),
                                  prop ? prop->name : "", 0};
        },
        this, toucheventselector(MallSkill::buttonCallBackEvent), [this](int place, eng::ui::Button* button) {
            const Offer& o = offers[static_cast<size_t>(place)];
            // The helper returns the price text, not the button, so the tag lands on the text and
            // the cell's own tag is left alone.
            g_dressMallCell(button, o.price, 75, "new/menu/other/jianghun.png", 30)->setTag(kPriceTag);
        });
    return true;
}

void MallSkill::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) {
    // The description belongs to the selected offer, so it is emptied when the grid reports a real
    // turn and stays for other page events.
    if (grid.turned(type)) txtExplan->setString("");
}

const MallSkill::Offer* MallSkill::selectedOffer() const {
    const int place = ItemGrid::placeOf(grid.selected());
    // The place is checked against both ends of offers. The pointer returned points into that
    // vector and holds only until the next list reply refills it.
    return place >= 0 && static_cast<size_t>(place) < offers.size() ? &offers[static_cast<size_t>(place)] : nullptr;
}

void MallSkill::buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    // A cell's tag is its prop id, as the catalogue lookup below shows, so prop 1 would share
    // kBuyTag. Comparing the pointer as well keeps such a cell from starting a purchase.
    if (button->getTag() == kBuyTag && button == btnBuy) {
        buy();
        return;
    }
    grid.select(button);
    PropertyPtr prop = DataCacheManager::getInstance()->getProperty(button->getTag());
    txtExplan->setString(prop ? prop->info : "");
}

void MallSkill::buy() {
    const Offer* offer = selectedOffer();
    if (!offer) {
        g_addPopBox(g_getText("not_select_skill"), true);
        return;
    }
    // A price below 0 would raise the soul points: refused like one above them.
    if (offer->price < 0 || UserInfo::getInstance()->soul < offer->price) {
        g_addPopBox(g_getText("not_enough_soul"), true);
        return;
    }
    // Copied, because the player may select another offer or turn the page before the reply comes,
    // and the reply handler reads the price and prop from here.
    pending_ = *offer;
    eng::VariantMap params{{"id", eng::Variant(offer->propId)}, {"consume", eng::Variant(offer->price)}};
    MyListener::getInstance()->sendExtensionMessage("user_swordman.buy_skill", &params, this,
                                                    reply_selector(MallSkill::mallBuyCallBack), true);
}

bool MallSkill::mallBuyCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.buy_skill");
    if (!params) return false;
    // A reply with a message ends here, with the soul points and the prop count untouched.
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("buy_skill_success"), true);
    UserInfo* user = UserInfo::getInstance();
    // The subtraction runs in long long so it cannot overflow before the result is brought back
    // into int range. With 500 points and a price of 120, 380 remain.
    user->soul = g_clampedInt(static_cast<long long>(user->soul) - pending_.price);
    txtSoul->setString(std::to_string(user->soul));
    // Adds one piece to the local cache, so the purchase shows there without asking the server for
    // the props again.
    DataCacheManager::getInstance()->buyProperty(pending_.propId, 1);
    return true;
}
