/*
 * Lists the recharge products the server offers and starts a payment for the one tapped. The reply
 * to "product.list" fills products once, and each row's buy button carries its index there as its
 * tag, which is how a tap finds its product. Depending on a text table entry, the tap then either
 * hands an order to the plugin channel or only sends the server a wish and shows a message.
 * Nothing here adds gold: the window's part ends when the order is handed over.
 */
#include "trade/PayLayer.h"

#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

std::string textOf(const eng::VariantMap& row, const char* key) {
    const eng::Variant* v = eng::vfind(row, key);
    // A missing key gives an empty string, so an incomplete row still becomes a product with blank
    // texts.
    return v ? v->asString() : "";
}

std::string currencyWord(const std::string& channelId) { return channelId == "500002" ? "gold" : "黄金"; }

} // namespace

PayLayer::Product PayLayer::Product::fromRow(const eng::VariantMap& row) {
    Product p;
    p.innerId = textOf(row, "inner_id");
    p.price = textOf(row, "price");
    p.quantity = textOf(row, "quantity");
    p.gift = textOf(row, "gift_nums");
    // A negative limit counts as 0, which stands for no limit: the row gets no badge, and the
    // bought count is not read at all but set to 0.
    p.limit = std::max(eng::vInt(row, "limit"), 0);
    p.bought = p.limit >= 1 ? eng::vInt(row, "bought") : 0;
    return p;
}

std::map<std::string, std::string> PayLayer::orderFor(const std::string& channelId, const Product& product,
                                                      const UserInfo& user, eng::UserDefault& store) {
    const std::string word = currencyWord(channelId);
    // Channels other than the one below get inner_id unchanged. For "000065" the id
    // "ABCDEFGHIJKL678" becomes "678", a 13-character id leaves one character, and one of 12 or
    // fewer leaves an empty string.
    std::string productId = product.innerId;
    // This channel knows its products by three characters from the 13th on; a shorter id gives
    // what it has.
    if (channelId == "000065") productId = product.innerId.size() > 12 ? product.innerId.substr(12, 3) : "";
    // Name and description join quantity and currency word without a space: a quantity of "60" on
    // channel "500002" gives "60gold". Channel "001082" gets the bare word as its name, while its
    // description still carries the quantity. Grade and balance are fixed at "1" for every player.
    return {
        {"Product_Id", productId},
        {"Product_Name", channelId == "001082" ? word : product.quantity + word},
        {"Product_Desc", product.quantity + word},
        {"Product_Price", product.price},
        {"Server_Name", store.getStringForKey("server_name")},
        {"Server_Id", std::to_string(store.getIntegerForKey("server_id"))},
        {"Role_Id", std::to_string(user.id)},
        {"Role_Name", user.name},
        {"roleCTime", std::to_string(user.create_time)},
        {"Role_Grade", "1"},
        {"Role_Balance", "1"},
    };
}

bool PayLayer::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/paylayer.json");
    listView = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    getProductList();
    return true;
}

void PayLayer::getProductList() { sendRequest("product.list", {}, reply_selector(PayLayer::payListCallback)); }

bool PayLayer::payListCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "product.list");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Built once: the template is the first item of the layout.
    if (!products.empty() || listView->getItemsCount() == 0) return true;
    for (const eng::Variant& row : eng::vList(*params, "goods_array")) {
        if (row.getType() == eng::Variant::Type::MAP) products.push_back(Product::fromRow(row.asMap()));
        else eng::log("recharge: a product row is not a map");
    }
    // With no product the layout's template row would stay visible with its placeholder texts, so
    // it is removed. The list is then empty, and a later reply stops at the item count check
    // above.
    if (products.empty()) {
        listView->removeItem(0);
        return true;
    }
    listView->beginUpdate();
    // Item 0 serves as the model and also stays as the first product's row, so five products need
    // only four copies. The model is taken before showProduct fills any row, which keeps the first
    // product's texts, tag and badge out of the copies.
    listView->setItemModel(listView->getItem(0));
    while (static_cast<size_t>(listView->getItemsCount()) < products.size()) listView->pushBackDefaultItem();
    for (size_t i = 0; i < products.size(); ++i) showProduct(listView->getItem(static_cast<ssize_t>(i)), i);
    listView->endUpdate();
    return true;
}

void PayLayer::showProduct(eng::ui::Widget* item, size_t place) {
    if (!item) return;
    const Product& p = products[place];
    item->setName("product" + std::to_string(place));
    auto* buy = g_layoutChild<eng::ui::Button>(item, "btnBuy");
    // The tag is the index btnBuyCallBack reads back. It stays valid because products is not
    // refilled once it holds rows.
    buy->setTag(static_cast<int>(place));
    buy->addTouchEventListener(this, toucheventselector(PayLayer::btnBuyCallBack));
    auto* price = g_layoutChild<eng::ui::Text>(item, "txtPrice2");
    price->setTag(kPriceTag);
    price->setString(p.price);
    auto* quantity = g_layoutChild<eng::ui::Text>(item, "txtGoldNum");
    quantity->setTag(kQuantityTag);
    quantity->setString(p.quantity);
    g_layoutChild<eng::ui::Text>(item, "txtGive")->setString(p.gift);
    if (p.limit >= 1) {
        auto* badge = eng::Sprite::create("new/menu/other/xiangou.png");
        badge->setName("limitBadge");
        // Placed relative to the buy button but added to the row, so the badge shares the button's
        // coordinates only while the button is a direct child of the row.
        badge->setPosition(buy->getPosition() + eng::Vec2(0, kLimitBadgeRise));
        item->addChild(badge);
    }
}

void PayLayer::btnBuyCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* buy = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !buy) return;
    const int place = buy->getTag();
    if (place < 0 || static_cast<size_t>(place) >= products.size()) return;
    const Product& p = products[static_cast<size_t>(place)];
    // Checked before either way of paying, so a product at its limit sends neither an order nor a
    // wish.
    if (p.limitReached()) {
        g_addPopBox(g_getText("buy_gold_err"), true);
        return;
    }
    // Only the exact text "true" opens the plugin payment; any other value of the entry takes the
    // wish branch and returns before an order is built.
    if (g_getText("is_use_sdk_pay") != "true") {
        // The wish names no reply handler: no waiting overlay, and the pending handler stays.
        eng::VariantMap params{{"gold_num", eng::Variant(p.quantity)}};
        MyListener::getInstance()->sendExtensionMessage("product.buy_wish", &params, false);
        g_addPopBox(g_getText("buy_gold_err"), true);
        return;
    }
    PluginChannel* channel = PluginChannel::getInstance();
    // The order is put together at the moment of the tap, from the current player and the server
    // name and id kept in UserDefault.
    channel->pay(orderFor(channel->getChannelId(), p, *UserInfo::getInstance(), *eng::UserDefault::getInstance()));
}
