/*
 * Lets the player choose a number by slider or by typing, with currentNumber as the one value both
 * controls write and confirm reports. setParams supplies the maximum, which every later conversion
 * between percent and number depends on. Confirming, by the button or through the guide, ends in
 * buttonCallBack, which calls the owner and then removes the picker.
 */
#include "ui/InputNumber.h"

#include <algorithm>

#include "core/TextTable.h"
#include "ui/AmountEntry.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

InputNumber::~InputNumber() = default;

bool InputNumber::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/InputNumber.json");
    frameImage = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    frameImage->setPosition(root->getContentSize().width / 2, root->getContentSize().height / 2);
    moveCloseItemByFrame(frameImage, 50, 50);
    titleText = g_layoutChild<eng::ui::Text>(frameImage, "txtInput");

    numberEdit = eng::ui::EditBox::create(eng::Size(220, 35), "new/public/inputbox.png");
    numberEdit->setName("numberEdit");
    numberEdit->setPosition(eng::Vec2(278, 301));
    amount_entry::digitsOnly(numberEdit);
    numberEdit->setDelegate(this);
    numberEdit->setMaxLength(10);
    numberEdit->setText("1");
    frameImage->addChild(numberEdit, 10);

    numberSlider = g_layoutChild<eng::ui::Slider>(frameImage, "slider1");
    numberSlider->addEventListenerSlider(this, sliderpercentchangedselector(InputNumber::sliderPercentChanged));
    confirmButton = g_layoutChild<eng::ui::Button>(frameImage, "btnConfirm");
    // buttonCallBack ignores a sender without this tag.
    confirmButton->setTag(kConfirmTag);
    confirmButton->addTouchEventListener(this, toucheventselector(InputNumber::buttonCallBack));
    cancelButton = g_layoutChild<eng::ui::Button>(frameImage, "btnCannel");
    cancelButton->addTouchEventListener(this, toucheventselector(BaseLayer::btnCloseCallBack));

    currentNumber = 0;
    isNested = true;
    return true;
}

void InputNumber::onEnter() { BaseLayer::onEnter(); }

void InputNumber::showNumber(int value) {
    currentNumber = value;
    numberEdit->setText(std::to_string(value));
}

void InputNumber::setParams(eng::Ref* t, eng::SEL_CallFuncN cb, const std::string& title, int maximum, int initial) {
    target.reset(t);
    callback = cb;
    maximumNumber = maximum;
    titleText->setString(title);
    // Leaving here also keeps a zero maximum out of the division below.
    if (maximumNumber < 1) {
        g_addPopBox(g_getText("number_err"), true);
        btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    if (initial != 0) {
        // An initial 50 with maximum 40 becomes 40 and puts the slider at 100; an initial 30 gives
        // 75.
        const int value = std::clamp(initial, 0, maximumNumber);
        showNumber(value);
        numberSlider->setPercent(static_cast<int>(value * 100.0 / maximumNumber));
    } else {
        numberEdit->setText("0");
    }
    if (GuideStep::isAt("JZJZ"))
        GuideStep::show(this, kGuideTag, 1, this, toucheventselector(InputNumber::clipCallBack), eng::Vec2(220, 430),
                        "guide_to_sure");
}

void InputNumber::sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* slider = dynamic_cast<eng::ui::Slider*>(sender);
    if (!slider) slider = numberSlider;
    const int percent = std::clamp(slider->getPercent(), 0, 100);
    // The fraction is cut off: 50 percent of a maximum of 7 gives 3.
    showNumber(static_cast<int>(percent / 100.0 * maximumNumber));
}

// Brings the slider and currentNumber in line with the typed text. With maximum 200, typing 250
// shows 200 at 100 percent, while 25 stays as typed and sets the slider to 12, the whole part of
// 12.5.
void InputNumber::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    if (!box || maximumNumber < 1) return;
    const int value = g_strToInt(box->getText());
    if (value > maximumNumber) {
        numberSlider->setPercent(100);
        showNumber(maximumNumber);
    } else if (value < 0) {
        numberSlider->setPercent(0);
        showNumber(0);
    } else {
        numberSlider->setPercent(static_cast<int>(static_cast<float>(value) / maximumNumber * 100));
        currentNumber = value;
    }
}

void InputNumber::buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button || button->getTag() != kConfirmTag) return;
    // The tag carries the number to the owner, so it must be set before the callback.
    button->setTag(currentNumber);
    // The callback may remove the picker; this reference keeps the members usable until the
    // function ends.
    eng::RefPtr<InputNumber> keep(this);
    if (callback && target.get()) (target.get()->*callback)(button);
    // Puts off the final release until after this return, as the touch that led here may still be
    // using the button.
    retain();
    autorelease();
    stopAllActions();
    removeFromParentAndCleanup(true);
}

void InputNumber::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    GuideStep::dismiss(this, kGuideTag);
    // The sender is passed on, so it has to carry kConfirmTag for the number to be reported.
    buttonCallBack(sender, eng::ui::TOUCH_EVENT_ENDED);
}
