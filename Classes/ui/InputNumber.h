#pragma once
// The modal number picker: a whole number from 0 to a maximum, set with a slider or typed; confirm
// reports it through the tag of the node handed to the callback. Usage: create(), setParams(...), add to
// the running scene. Typed and initial values are kept within 0 .. maximum.
// At guide step "JZJZ" it points at the confirm button.
#include <string>

#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class InputNumber : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kConfirmTag = 1;
    static constexpr int kGuideTag = 2;

    ENG_CREATE_FUNC(InputNumber)
    ~InputNumber() override;
    void onEnter() override;
    bool init() override;

    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxReturn(eng::ui::EditBox*) override {}

    // Call once, right after create(). A maximum below 1 shows "number_err" and closes the picker.
    void setParams(eng::Ref* target, eng::SEL_CallFuncN callback, const std::string& title, int maximum, int initial);

    void buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::ImageView* frameImage = nullptr;
    eng::ui::Text* titleText = nullptr;
    eng::ui::EditBox* numberEdit = nullptr;
    eng::ui::Slider* numberSlider = nullptr;
    eng::ui::Button* confirmButton = nullptr;
    eng::ui::Button* cancelButton = nullptr;
    eng::WeakRef<eng::Ref> target;
    eng::SEL_CallFuncN callback = nullptr;
    int currentNumber = 0;
    int maximumNumber = 0;

    std::string getTypeName() const override { return "InputNumber"; }

private:
    // Sets the number and shows it in the box.
    void showNumber(int value);
};
