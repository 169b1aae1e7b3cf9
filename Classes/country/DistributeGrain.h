#pragma once
// The army group's food hand-out, opened by the members page over the army-group window (z-order
// 1000) with the ticked members: one row per member with its supply and an amount set by a slider or
// typed, or one amount for everyone through the number picker; a member's supply stays within
// 5,000,000 and the sum within the group's depot. Confirm sends every row ("army_group.dispatch_food",
// "dipsatch_array" as the server spells it); after a success the window's depot falls, the members
// page reloads and the dialog goes.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "ui/BaseLayer.h"

// A member's supply plus what it is handed may reach this and no more.
constexpr long long kSupplyCap = 5000000;

// A row's amount and its slider's percent; adjusted: a cap changed what the player set.
struct GrainShare {
    long long amount = 0;
    int percent = 0;
    bool adjusted = false;
};
// From a slider at percent, with the depot, the row's supply and the other rows' sum.
GrainShare g_shareBySlider(int percent, long long depot, long long supply, long long others);
// From a typed amount, likewise.
GrainShare g_shareByTyped(long long typed, long long depot, long long supply, long long others);
// A box's text as an amount: leading decimal digits; no number, or a negative one, reads 0; a number
// too long for any depot saturates rather than wraps.
long long g_readAmount(const std::string& text);
// The picker's maximum for rows sharing the depot evenly, at most the cap (0 without rows).
int g_pickerMaximum(long long depot, int rows);
// A row's slider for the picker's number n: n / depot x 100 in single precision, truncated.
int g_pickerPercent(int n, long long depot);

class DistributeGrain : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kConfirm = 1, kSet = 2 };
    static constexpr int kAmountBoxTag = 3;
    static constexpr int kPickerZOrder = 10000;

    static DistributeGrain* create(const eng::VariantList& members);
    virtual bool init(const eng::VariantList& members);
    using BaseLayer::init;
    void onEnter() override;

    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;

    void showMember(const eng::VariantList& members);
    void sliderEvent(eng::Ref* sender, eng::ui::SliderEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void volumeSetCallBack(eng::Node* sender);
    bool dispatchFoodCallback(eng::VariantMap* reply);
    void initTimerOnce(float dt);

    // The amount box and the slider of a row.
    static eng::ui::EditBox* amountBox(eng::ui::Widget* row);
    static eng::ui::Slider* slider(eng::ui::Widget* row);

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtFood = nullptr;
    eng::ui::Text* txtDispatch = nullptr;
    TemplateRows rows;
    long long depot = 0;
    long long handedOut = 0;

    std::string getTypeName() const override { return "DistributeGrain"; }

private:
    // The sum of the amounts of the rows whose tag is not row's.
    long long othersThan(eng::ui::Widget* row) const;
    void showTotal(long long total);
};
