/*
 * Shows one article with its price and carries a purchase from the tap to the bookkeeping.
 * setParams fills the dialog and, if the mall entry is unknown, requests it; mallSingleCallBack
 * then supplies the id, price and currency. buy checks the typed quantity, stores it in
 * pendingQuantity and sends the request. mallBuyCallBack works from that stored value, not from
 * the edit box, which may have changed meanwhile. After success it tells the owner, charges the
 * player, updates the cache and removes the dialog, in that order.
 */
#include "ui/MallBuy.h"

#include <climits>
#include <cstdlib>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/ui/Scale9Sprite.h"
#include "ui/AmountEntry.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

MallBuy::~MallBuy() = default;

bool MallBuy::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/mallbuy.json");
    frameImage = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    frameImage->setPosition(root->getContentSize().width / 2, root->getContentSize().height / 2);
    moveCloseItemByFrame(frameImage, 50, 50);

    goodsPictureSlot = g_layoutChild<eng::ui::ImageView>(frameImage, "imgProp");
    descriptionText = g_layoutChild<eng::ui::Text>(frameImage, "txtInput");
    priceText = g_layoutChild<eng::ui::Text>(frameImage, "txtPrice");
    nameText = g_layoutChild<eng::ui::Text>(frameImage, "txtName");
    currencyPictureSlot = g_layoutChild<eng::ui::ImageView>(frameImage, "imgMoney");

    quantityEdit = eng::ui::EditBox::create(eng::Size(160, 35), "new/public/inputbox.png");
    quantityEdit->setName("quantityEdit");
    quantityEdit->setPosition(eng::Vec2(311, 252));
    quantityEdit->setDelegate(this);
    quantityEdit->setMaxLength(10);
    amount_entry::digitsOnly(quantityEdit);
    quantityEdit->setText("1");
    frameImage->addChild(quantityEdit, 10);

    buyButton = g_layoutChild<eng::ui::Button>(frameImage, "btnBuy");
    // Both buttons share buttonCallBack, which tells them apart by tag.
    buyButton->setTag(kBuyTag);
    buyButton->addTouchEventListener(this, toucheventselector(MallBuy::buttonCallBack));
    cancelButton = g_layoutChild<eng::ui::Button>(frameImage, "btnConfirm");
    cancelButton->setTag(kCancelTag);
    cancelButton->addTouchEventListener(this, toucheventselector(MallBuy::buttonCallBack));

    currency = 0;
    isNested = true;
    return true;
}

void MallBuy::onEnter() { BaseLayer::onEnter(); }

// Enabled decides whether the button takes touches, bright only how it looks, so the two are set
// together.
void MallBuy::setEntryKnown(bool known) {
    buyButton->setEnabled(known);
    buyButton->setBright(known);
}

void MallBuy::setParams(eng::Ref* t, eng::SEL_CallFuncN cb, int kind, int goods, int currencyKind, int price,
                        int entryId) {
    target.reset(t);
    callback = cb;
    goodsKind = kind;
    goodsId = goods;
    currency = currencyKind;
    mallId = entryId;
    unitPrice = price;
    // The total for the quantity of 1 that init puts in the box.
    totalPrice = price;

    auto* cache = DataCacheManager::getInstance();
    std::string picture;
    if (kind == kKindProp) {
        if (PropertyPtr prop = cache->getProperty(goodsId)) {
            picture = "new/pic/prop/" + std::to_string(goodsId) + ".png";
            nameText->setString(prop->name);
            descriptionText->setString(prop->info);
        } else {
            eng::log("mall buy: prop %d is not in the catalogue", goodsId);
        }
    } else if (kind == kKindEquipment) {
        if (EquipmentPtr equipment = cache->getEquipment(goodsId)) {
            picture = "new/pic/equipment/" + std::to_string(goodsId) + ".png";
            nameText->setString(equipment->name);
            addEquipmentLines(*equipment);
        } else {
            eng::log("mall buy: equipment %d is not in the catalogue", goodsId);
        }
    }
    // Goods missing from the catalogue leave the path empty, and the layout's own picture slot
    // then stays visible.
    if (!picture.empty()) {
        auto* image = eng::ui::ImageView::create(picture);
        image->setName("goodsPicture");
        image->setPosition(goodsPictureSlot->getPosition());
        const float w = image->getContentSize().width;
        // Scales the picture to 100 points wide whatever its file size: a width of 160 gives
        // 0.625. The test avoids dividing by zero for a picture without a size.
        if (w > 0) image->setScale(100.0f / w);
        goodsPictureSlot->setVisible(false);
        frameImage->addChild(image, 2);
    }

    if (mallId != 0) {
        priceText->setString(std::to_string(totalPrice));
        showCurrency();
        setEntryKnown(true);
    } else {
        // Buying stays blocked until mallSingleCallBack has an id; a price shown before that would
        // be only the caller's placeholder.
        setEntryKnown(false);
        VariantMap params;
        params["goodsId"] = eng::Variant(goodsId);
        MyListener::getInstance()->sendExtensionMessage("mall.signle", &params, this,
                                                        reply_selector(MallBuy::mallSingleCallBack), true);
    }

    const std::string& code = GuideStep::code();
    if ((code == "ZBJD" && goodsId == 1) || (code == "JZJZ" && (goodsId == 20 || goodsId == 60)))
        GuideStep::show(this, kGuideTag, kBuyTag, this, toucheventselector(MallBuy::clipCallBack),
                        eng::Vec2(225, 410), "guide_to_buy");
}

void MallBuy::showCurrency() {
    // Removing the earlier picture by name lets this run again without stacking pictures.
    frameImage->removeChildByName("currencyPicture");
    auto* image = eng::ui::ImageView::create(currency == 1 ? "new/public/goldnull.png" : "new/public/silvernull.png");
    image->setName("currencyPicture");
    image->setPosition(currencyPictureSlot->getPosition());
    currencyPictureSlot->setVisible(false);
    frameImage->addChild(image);
}

// Puts two lines where the description stands: level demand and type, then the attribute bonuses.
// The anchor at the lower left makes both start 130 points left of the description's position, 40
// points apart.
void MallBuy::addEquipmentLines(const Equipment& equipment) {
    const eng::Vec2 at = descriptionText->getPosition();
    std::string first = g_formatString("%s%d  %s%s", {g_getText("equip_lvl_demand"), equipment.level_demand,
                                                      g_getText("equip_type"), equipment.getTypeName()});
    std::string second;
    const std::pair<const char*, int> values[] = {{"equip_kungfu", equipment.kungfu},
                                                  {"equip_tough", equipment.tough},
                                                  {"equip_intell", equipment.intell},
                                                  {"equip_leadership", equipment.leadership}};
    for (const auto& v : values) {
        // Attributes of zero or less are left out. With kungfu 5, tough 0 and intell 3, the line
        // holds two entries with two spaces between them.
        if (v.second <= 0) continue;
        if (!second.empty()) second += "  ";
        second += g_getText(v.first) + std::to_string(v.second);
    }
    const std::pair<std::string, eng::Vec2> lines[] = {{first, at + eng::Vec2(-130, 10)},
                                                       {second, at + eng::Vec2(-130, -30)}};
    int n = 0;
    for (const auto& line : lines) {
        auto* text = eng::ui::Text::create(line.first, "", 20);
        text->setName(n++ == 0 ? "equipLine1" : "equipLine2");
        text->setAnchorPoint(eng::Vec2(0, 0));
        text->setPosition(line.second);
        frameImage->addChild(text, 1000);
    }
}

// Returns false for a null reply or another command and true once the reply is dealt with, even
// when it names no entry. In that case mallId stays 0 and the buy button disabled.
bool MallBuy::mallSingleCallBack(eng::VariantMap* reply) {
    if (!reply || eng::vString(*reply, "cmd") != "mall.signle") return false;
    const VariantMap& params = eng::vMap(*reply, "params");
    if (!eng::vfind(params, "id")) {
        eng::log("mall.signle: no mall entry for goods %d", goodsId);
        return true;
    }
    mallId = eng::vInt(params, "id");
    unitPrice = eng::vInt(params, "price");
    totalPrice = unitPrice;
    currency = eng::vInt(params, "unit");
    priceText->setString(std::to_string(unitPrice));
    showCurrency();
    setEntryKnown(mallId != 0);
    return true;
}

int MallBuy::parseQuantity(const std::string& text, int price) {
    // Ten digits are at most 9999999999, which strtoll holds without overflow.
    if (text.empty() || text.size() > 10) return 0;
    // Tested by hand because strtoll would accept a sign or leading spaces and stop quietly at the
    // first other character.
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    const long long q = std::strtoll(text.c_str(), nullptr, 10);
    if (q < 1 || q > INT_MAX) return 0;
    // Guards the int products in buy and mallBuyCallBack. At price 300, a quantity of 7158278
    // totals 2147483400 and passes; 7158279 totals 2147483700, above INT_MAX, and gives 0. The
    // product is formed in 64 bits, where two values of this size cannot overflow.
    if (q * std::llabs(static_cast<long long>(price)) > INT_MAX) return 0;
    return static_cast<int>(q);
}

// Only previews the total: 3 at a unit price of 250 shows 750, and a negative number counts as 0.
// Nothing is rejected here; buy reads the text again and applies the strict check.
void MallBuy::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    if (!box) return;
    const long long q = g_strToInt(box->getText());
    const long long total = (q > 0 ? q : 0) * static_cast<long long>(unitPrice);
    totalPrice = g_clampedInt(total);
    priceText->setString(std::to_string(totalPrice));
}

void MallBuy::buy() {
    if (mallId == 0) return;
    const int quantity = parseQuantity(quantityEdit->getText(), unitPrice);
    if (quantity < 1) {
        g_addPopBox(g_getText("number_err"), true);
        return;
    }
    // Stored before sending, because mallBuyCallBack ignores a reply while this is 0.
    pendingQuantity = quantity;
    totalPrice = quantity * unitPrice;
    priceText->setString(std::to_string(totalPrice));
    VariantMap params;
    params["id"] = eng::Variant(mallId);
    params["quantity"] = eng::Variant(quantity);
    MyListener::getInstance()->sendExtensionMessage("mall.buy", &params, this, reply_selector(MallBuy::mallBuyCallBack),
                                                    true);
}

void MallBuy::buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    if (button->getTag() == kCancelTag) btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    else if (button->getTag() == kBuyTag) buy();
}

// Finishes or refuses the purchase. A reply with a message is a refusal: the text is shown, the
// pending quantity cleared and the dialog left open for another try.
bool MallBuy::mallBuyCallBack(eng::VariantMap* reply) {
    if (!reply || eng::vString(*reply, "cmd") != "mall.buy") return false;
    const VariantMap& params = eng::vMap(*reply, "params");
    const std::string message = eng::vString(params, "message");
    if (!message.empty()) {
        pendingQuantity = 0;
        g_addPopBox(message, true);
        return true;
    }
    const int quantity = pendingQuantity;
    if (quantity < 1) {
        eng::log("mall.buy reply without a purchase under way, ignored");
        return true;
    }
    // Cleared before the owner is called, so a repeated reply finds no purchase and cannot charge
    // twice.
    pendingQuantity = 0;
    const int paid = quantity * unitPrice;
    g_addPopBox(g_formatString(g_getText("mall_buy_success"), {quantity, nameText->getString()}), true);

    // The callback may remove the dialog, yet currency, goodsKind and goodsId are still needed
    // below.
    eng::RefPtr<MallBuy> keep(this);
    // For 3 pieces at 250 the owner reads 750 from the tag and 3 from the z-order, and the charge
    // below is -750.
    buyButton->setTag(paid);
    buyButton->setLocalZOrder(quantity);
    if (callback && target.get()) (target.get()->*callback)(buyButton);

    UserInfo::getInstance()->resGetOrConsume(currency == 1 ? RES_GOLD : RES_SILVER, -paid);
    auto* cache = DataCacheManager::getInstance();
    // Props are added by count, while equipment is entered with the epIds text of the reply.
    if (goodsKind == kKindProp) cache->buyProperty(goodsId, quantity);
    else if (goodsKind == kKindEquipment) cache->buyEquipment(goodsId, eng::vString(params, "epIds"));

    // Keeps the dialog alive past this return, until the autorelease pool is drained, since the
    // caller may still be using it.
    retain();
    autorelease();
    stopAllActions();
    removeFromParentAndCleanup(true);
    return true;
}

void MallBuy::clipCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // Until the mall entry is known the guide waits on the buy button.
    if (mallId == 0) return;
    // The overlay goes first, so that it no longer covers the dialog while the purchase runs or an
    // error box appears.
    GuideStep::dismiss(this, kGuideTag);
    buy();
}
