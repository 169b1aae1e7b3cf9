#pragma once
// The food allotment page, tab 7 of the country window (king and emperor): the country's legions a
// page at a time ("country.army") with each group's depot; an amount per group by slider or typed,
// or one for every group of the page through the number picker, the sum kept within the country's
// depot; confirm sends them in one request ("country.dispatch_food", "dipsatch_array" as the server
// spells it). The depot travels on the window's page container's tag. The records button opens
// ViewRecords on the window.
#include <string>

#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"

// A row's whole amount from its slider at percent: depot x 0.01 x percent, cut to what the other rows
// leave, at the nearest whole number; nothing without a depot.
long long g_allotBySlider(int percent, long long depot, long long others);
// A row's whole amount from its typed text (leading digits; no number or a negative one reads 0),
// cut likewise.
long long g_allotByTyped(const std::string& text, long long depot, long long others);
// The slider of a row holding amount: amount / depot x 100, truncated; 0 without a depot.
int g_allotPercent(long long amount, long long depot);
// The picker's maximum for rows sharing the depot: depot / rows, 0 without rows or depot.
int g_allotPickerMaximum(long long depot, int rows);

class DistributeCoutryFood : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kConfirm = 1, kSet = 2, kCheck = 3, kLeft = 4, kRight = 5, kGo = 6 };
    static constexpr int kSliderTag = 7;
    static constexpr int kAmountBoxTag = 8;
    static constexpr int kPickerZOrder = 10000;
    static constexpr int kRecordsZOrder = 1000;

    ENG_CREATE_FUNC(DistributeCoutryFood)
    bool init() override;
    void onEnter() override;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override;
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void getArmy(int page);
    bool getArmyCallBack(eng::VariantMap* reply);
    void sliderEvent(eng::Ref* sender, eng::ui::SliderEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void volumeSetCallBack(eng::Node* sender);
    bool dispatchFoodCallBack(eng::VariantMap* reply);

    static eng::ui::EditBox* amountBox(eng::ui::Widget* row);
    static eng::ui::Slider* slider(eng::ui::Widget* row);
    // The sum of the whole amounts the shown rows' boxes hold.
    long long boxesTotal() const;

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtFood = nullptr;
    eng::ui::Text* txtDispatch = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;
    long long depot = 0;
    long long allotted = 0;

    std::string getTypeName() const override { return "DistributeCoutryFood"; }

private:
    DistributeCoutryFood() = default;
    long long othersThan(eng::ui::Widget* row) const;
    void showTotal();
    // The country window this page lies in, or nullptr.
    eng::Node* window() const;
    long long sent_ = 0;  // the sum of the last request's entries
};
