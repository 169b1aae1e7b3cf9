#pragma once
// The market's buying screen: the player spends gold on food, iron, wood and copper at the day's
// rates, which grow with the age of the game server. Each row's gold is set with its slider or
// typed into its box; "game_user.buy_res" buys, the cache takes the goods and the screen closes.
#include <array>
#include <string>

#include "platform/ui/EditBox.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ResBuy : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kRows = 4;  // food, iron, wood, copper
    static constexpr int kFirstSliderTag = 100;
    static constexpr int kFirstBoxTag = 104;

    static ResBuy* create();
    bool init() override;

    void sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool resBuyCallback(eng::VariantMap* reply);

    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxReturn(eng::ui::EditBox*) override {}

    struct Row {
        eng::ui::Text* rateText = nullptr;
        eng::ui::EditBox* goldBox = nullptr;
        eng::ui::Slider* slider = nullptr;
        eng::ui::Text* resultText = nullptr;
    };
    std::array<Row, kRows> rows;
    eng::ui::Widget* frame = nullptr;
    eng::ui::Text* spendText = nullptr;
    eng::ui::Button* buyButton = nullptr;
    int foodRate = 0;
    int copperRate = 0;
    long long spend = 0;

    // The resource number and request key of row i.
    static int resourceOf(int row);
    static const char* keyOf(int row);
    int rateOf(int row) const;
    int goldOf(int row) const;

    std::string getTypeName() const override { return "ResBuy"; }

private:
    ResBuy() = default;
    // The player's gold less what the other rows hold (never below 0).
    int freeGold(int row) const;
    void showResult(int row);
    void showSpend();
};
