#pragma once
// The auction filter, opened by either listing page's filter button on the auction window: the
// item kinds (at least one ticked), four qualities and three price orders stepped by their buttons,
// a name and a level. Confirming stores the five settings the listing pages send and opens the
// bidding tab afresh; cancelling or closing stores nothing.
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

class AuctionFilter : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kPropBoxTag = 0;
    static constexpr int kEquipBoxTag = 1;
    static constexpr int kPriceTag = 2;
    static constexpr int kConfirmTag = 3;
    static constexpr int kCancelTag = 4;
    static constexpr int kQualityTag = 5;

    ENG_CREATE_FUNC(AuctionFilter)
    ~AuctionFilter() override;
    void onEnter() override { BaseLayer::onEnter(); }
    bool init() override;
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    std::string getTypeName() const override { return "AuctionFilter"; }

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::CheckBox* cbxProp = nullptr;
    eng::ui::CheckBox* cbxEquip = nullptr;
    eng::ui::Button* btnColour = nullptr;
    eng::ui::Button* btnPrice = nullptr;
    eng::ui::Button* btnFilter = nullptr;
    eng::ui::Button* btnCancel = nullptr;
    eng::ui::EditBox* nameBox = nullptr;
    eng::ui::EditBox* levelBox = nullptr;
    // The shown choices; the buttons' titles only show them.
    int quality = 10;
    int priceOrder = 2;

private:
    void showQuality();
    void showPriceOrder();
    void confirm();
};
