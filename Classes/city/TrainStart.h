#pragma once
// Starting a training for the heroes chosen in the training hall (at most 20, idle, of level 59 or
// lower): normal training for copper, at most 12 hours, or high training for silver, at most 24
// hours and 1.2 times the experience. A slider or the hours box sets the hours; every row shows
// its hero's experience and price and the ticked kind's total shows the sum. The order goes out as
// "train_swordman.begin_train"; on success the price of the hours sent is taken off, the hall is
// rebuilt and the screen goes at once.
//
// Hours, levels, prices and totals are kept here as numbers; the texts only show them.
#include <cstdint>
#include <string>
#include <vector>

#include "city/TrainRules.h"
#include "country/PagedList.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class TrainStart : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kNormalTag = 0;
    static constexpr int kHighTag = 1;
    static constexpr int kConfirmTag = 2;

    // ids: the chosen heroes' ids joined by ","; none when it names no cached hero or more than 20.
    static TrainStart* create(const std::string& ids);
    virtual bool init(const std::string& ids);
    void onEnter() override;

    // Parses the ids and rebuilds the rows; the hours go back to 1.
    void showTrainList();
    void selectEventCallBack(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void sliderEvent(eng::Ref* sender, eng::ui::SliderEventType type);
    void btnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool trainStartCallback(eng::VariantMap* reply);

    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxReturn(eng::ui::EditBox* box) override;

    bool isHigh() const { return highBox && highBox->isSelected(); }
    int unitPrice() const { return isHigh() ? prices.high : prices.normal; }

    std::string idText;
    std::vector<int> heroIds;  // the heroes of the rows, in order
    std::vector<int> levels;
    train_rules::Prices prices;
    int hours = 1;
    train_rules::Order order = train_rules::Order::TYPED;
    std::int64_t total = 0;
    std::int64_t sentTotal = 0;  // the price of the order on its way
    bool sentHigh = false;

    eng::ui::Widget* frame = nullptr;
    eng::ui::ListView* listView = nullptr;
    eng::ui::Slider* slider = nullptr;
    eng::ui::CheckBox* normalBox = nullptr;
    eng::ui::CheckBox* highBox = nullptr;
    eng::ui::Text* normalTotal = nullptr;
    eng::ui::Text* highTotal = nullptr;
    eng::ui::Button* confirmButton = nullptr;
    eng::ui::EditBox* hoursBox = nullptr;
    TemplateRows rows;

    std::string getTypeName() const override { return "TrainStart"; }

private:
    TrainStart() = default;
    // The cached heroes the id text names, at most 20; false when there are none or more.
    bool takeIds();
    void hoursTyped();
    void showHours();
    eng::ui::Text* totalText(bool high) const { return high ? highTotal : normalTotal; }
};
