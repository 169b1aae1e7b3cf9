#pragma once
// The food transfer of the market: moves food from the player's stock into the supply balance that
// feeds heroes before a fight ("game_user.transfer_food", 100 silver a transfer). The amount is set
// by the slider as a share of the food or typed into the box. Opened by the market's ring and by the
// food supply dialog, whose balance it refreshes on success. It carries the guide step "BDBG", which
// the food supply dialog continues once its balance is refreshed.
#include <string>

#include "platform/ui/EditBox.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class TransferFood : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kGuideTag = 0;
    static constexpr int kGuideSliderStep = 0;
    static constexpr int kGuideTransferStep = 1;

    static TransferFood* create();
    bool init() override;
    void onEnter() override;

    void sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool transferServerCallBack(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::Widget* frame = nullptr;
    eng::ui::Text* foodLabel = nullptr;
    eng::ui::Text* supplyLabel = nullptr;
    eng::ui::Slider* slider = nullptr;
    eng::ui::EditBox* amountBox = nullptr;
    eng::ui::Button* transferButton = nullptr;

    std::string getTypeName() const override { return "TransferFood"; }

private:
    TransferFood() = default;
};
