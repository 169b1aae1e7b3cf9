#pragma once
// The market's resource exchange: the player gives food, iron and wood (the sources) and takes the
// same total back spread over the three as he chooses (the targets), paying 100 silver for every
// started million. Sliders and boxes stay in step with the room left to assign; the order goes out
// as "game_user.change_res" only when the whole total is assigned and every source lies within its
// stock. It carries the guide step "ZYDH" and hands over to "CKYJ".
#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/EditBox.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ExchangeRes : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kRows = 3;  // food, iron, wood
    static constexpr int kFirstSourceSliderTag = 100;
    static constexpr int kFirstTargetSliderTag = 103;
    static constexpr int kFirstTargetBoxTag = 106;
    static constexpr int kGuideTag = 109;
    static constexpr int kExchangeTag = 110;
    // Guide steps.
    static constexpr int kStepSource = 100;
    static constexpr int kStepTarget = 104;
    static constexpr int kStepExchange = 110;
    static constexpr int kStepGirl1 = 114;
    static constexpr int kStepGirl2 = 115;
    static constexpr int kStepGirl3 = 111;
    static constexpr int kStepClose = 112;

    static ExchangeRes* create();
    bool init() override;
    void onEnter() override;

    void sliderUpPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void sliderBottomPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void initTimerOnce(float elapsed);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool exchangeServerCallBack(eng::VariantMap* reply);
    bool freshCodeCallback(eng::VariantMap* reply);

    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxReturn(eng::ui::EditBox*) override {}

    struct Row {
        eng::ui::Text* stockText = nullptr;
        eng::ui::EditBox* sourceBox = nullptr;
        eng::ui::Slider* sourceSlider = nullptr;
        eng::ui::EditBox* targetBox = nullptr;
        eng::ui::Slider* targetSlider = nullptr;
        eng::ui::Text* roomText = nullptr;
    };
    std::array<Row, kRows> rows;
    eng::ui::Widget* frame = nullptr;
    eng::ui::Button* exchangeButton = nullptr;
    eng::ui::Text* silverText = nullptr;
    std::int64_t total = 0;
    std::int64_t fee = 0;

    static int resourceOf(int row);
    static int stockOf(int row);
    int source(int row) const;
    int target(int row) const;
    std::int64_t roomOf(int row) const;

    std::string getTypeName() const override { return "ExchangeRes"; }

private:
    ExchangeRes() = default;
    void recomputeTotal();
    void showRooms();
    void showFee();
    void reset();
    void showGuide(int step);
};
