#pragma once
// The donation page, tab 4 of the country window: any mix of the six resources, each set by a slider
// or typed, given to the country. The server describes what the donation does (an explanation, one or
// two choices, sent as "add" or "sub", and the value donations move), hints what this one would do
// ("country.donate_inquiry") and, once confirmed, takes it ("country.donate"); the player's totals
// then fall by the amounts given.
#include <string>

#include "core/ReplyHandler.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

class UserInfo;

// One resource of the page: its total label, amount box, slider, wire key, resource type and the
// player's total of it.
struct DonateResource {
    const char* totalLabel;
    int boxTag;
    float boxX;
    float boxY;
    const char* sliderName;
    const char* paramKey;
    int resType;
    int UserInfo::*total;
    int sliderTag() const { return boxTag - 100; }
};
// The six rows in the page's order (food, iron, wood, copper, silver, gold).
const DonateResource (&g_donateResources())[6];

// A box's text as an amount on the wire: leading decimal digits; no number or a negative one reads 0,
// one beyond an int reads the largest int.
int g_donateAmount(const std::string& text);
// The amount a slider at percent gives of total: percent / 100 x total in single precision, truncated.
int g_donateBySlider(int percent, int total);
// A typed amount against total: the slider's percent and the text the box then shows (the typed text
// stays unless it was above the total; with a total of 0 the slider is 0).
struct DonateTyped {
    int percent = 0;
    bool clamped = false;
    int amount = 0;
};
DonateTyped g_donateByTyped(const std::string& text, int total);

class CountryDonate : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kFirstChoiceTag = 207;
    static constexpr int kSecondChoiceTag = 208;
    static constexpr int kBoxZOrder = 10;

    ENG_CREATE_FUNC(CountryDonate)
    bool init() override;

    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void sliderUpPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool donateInfoServerCallBack(eng::VariantMap* reply);
    bool donateInquiryServerCallBack(eng::VariantMap* reply);
    void callBackByPopWin(eng::Node* confirmButton);
    bool donateServerCallBack(eng::VariantMap* reply);

    // The parameters of the inquiry and the donation, read from the boxes and the ticked choice.
    eng::VariantMap donationParams() const;
    // No amount above the player's total of its resource.
    bool withinTotals() const;
    eng::ui::EditBox* amountBox(int row) const;
    eng::ui::Slider* slider(int row) const;

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::Text* txtExplain = nullptr;
    eng::ui::Text* txtChoose1 = nullptr;
    eng::ui::Text* txtChoose2 = nullptr;
    eng::ui::Text* txtValue = nullptr;
    eng::ui::CheckBox* checkBox1 = nullptr;
    eng::ui::CheckBox* checkBox2 = nullptr;
    bool singleChoice = true;

    std::string getTypeName() const override { return "CountryDonate"; }

private:
    CountryDonate() = default;
    int rowOfTag(int tag) const;
};
