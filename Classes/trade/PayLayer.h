#pragma once
// The recharge window, opened from the main menu's recharge button (on the main menu at z-order 20,
// tag 44444, never twice) and from the mall's goods pages (on the mall window at z-order 20). It
// lists the products of "product.list"; a product's buy button either hands an order to the channel
// SDK (switch "is_use_sdk_pay" is "true") or sends "product.buy_wish". The window credits nothing:
// gold arrives with the server's pay push, which the dispatcher applies.
#include <map>
#include <string>
#include <vector>

#include "platform/base/Variant.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class UserInfo;
namespace eng {
class UserDefault;
}

class PayLayer : public BaseLayer {
public:
    static constexpr int kPriceTag = 1;
    static constexpr int kQuantityTag = 2;
    static constexpr float kLimitBadgeRise = 45;

    // One product of the list, kept beside its list item (the item's buy button is tagged with its
    // place in products).
    struct Product {
        std::string innerId;
        std::string price;
        std::string quantity;
        std::string gift;
        int limit = 0;   // 0: no limit
        int bought = 0;  // read only under a limit
        bool limitReached() const { return limit >= 1 && bought >= limit; }
        // A row of "goods_array"; a missing key reads 0 or empty.
        static Product fromRow(const eng::VariantMap& row);
    };

    // The order handed to the channel SDK for a product.
    static std::map<std::string, std::string> orderFor(const std::string& channelId, const Product& product,
                                                       const UserInfo& user, eng::UserDefault& store);

    ENG_CREATE_FUNC(PayLayer)
    bool init() override;

    void getProductList();
    bool payListCallback(eng::VariantMap* reply);
    void btnBuyCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The back key is the base screen's: the channel's exit.

    eng::ui::ListView* listView = nullptr;
    std::vector<Product> products;

    std::string getTypeName() const override { return "PayLayer"; }

private:
    void showProduct(eng::ui::Widget* item, size_t place);
};
