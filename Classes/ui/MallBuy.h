#pragma once
// The modal buy dialog for one mall prop (kind 10) or equipment (kind 30). Usage: create(),
// setParams(...), add to the running scene. Without a mall entry id it asks "mall.signle" for the entry
// and its price first; the buy button stays disabled until the entry is known.
//
// The quantity is read once when buy is tapped (a whole number from 1 up); that one value goes into
// the request and, after success, into the report, the charge and the cache. The callback's node is
// the buy button: tag = total price paid, local z-order = quantity; it runs before the charge.
// At guide step "ZBJD" (goods 1) or "JZJZ" (goods 20 or 60) it points at the buy button.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

struct Equipment;

class MallBuy : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kBuyTag = 0;
    static constexpr int kCancelTag = 1;
    static constexpr int kGuideTag = 2;
    static constexpr int kKindProp = 10;
    static constexpr int kKindEquipment = 30;

    ENG_CREATE_FUNC(MallBuy)
    ~MallBuy() override;
    void onEnter() override;
    bool init() override;

    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxReturn(eng::ui::EditBox*) override {}

    // kind 10 prop / 30 equipment; currency 1 gold, other silver; mallId 0 when not known (pass 0 for
    // currency and price too).
    void setParams(eng::Ref* target, eng::SEL_CallFuncN callback, int kind, int goodsId, int currency, int price,
                   int mallId);

    void buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool mallSingleCallBack(eng::VariantMap* reply);
    bool mallBuyCallBack(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // The quantity of a typed text: a whole number from 1 up whose total price fits, else 0.
    static int parseQuantity(const std::string& text, int unitPrice);

    eng::ui::ImageView* frameImage = nullptr;
    eng::ui::Widget* goodsPictureSlot = nullptr;
    eng::ui::Text* descriptionText = nullptr;
    eng::ui::EditBox* quantityEdit = nullptr;
    eng::ui::Text* priceText = nullptr;
    eng::ui::Widget* currencyPictureSlot = nullptr;
    eng::ui::Button* buyButton = nullptr;
    eng::ui::Button* cancelButton = nullptr;
    eng::ui::Text* nameText = nullptr;
    eng::WeakRef<eng::Ref> target;
    eng::SEL_CallFuncN callback = nullptr;
    int goodsId = 0;
    int unitPrice = 0;
    int currency = 0;
    int totalPrice = 0;
    int mallId = 0;
    int goodsKind = 0;
    // The quantity of the purchase under way (0 when none).
    int pendingQuantity = 0;

    std::string getTypeName() const override { return "MallBuy"; }

private:
    void showCurrency();
    void addEquipmentLines(const Equipment& equipment);
    void setEntryKnown(bool known);
    // Without a mall entry nothing can be bought: the guide on the buy button lets the dialog go.
    void dropGuideWithoutEntry();
    void buy();
};
