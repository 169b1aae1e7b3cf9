#pragma once
// The visit (type 10) and rescue (type 20) pop-up over the hero tab window, opened from a row of
// the captive lists. It asks for the captive's details and both prices
// ("user_swordman.capture_info"), lets the player pay in gold or silver, confirms, sends
// "user_swordman.visit_hero" or ".save_hero" and charges the price whatever the attempt's result.
// After a success the window opens the same list again from page 1 and the pop-up goes.
#include <string>

#include "core/ReplyHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class CaptureOperate : public BaseLayer {
public:
    static constexpr int kVisit = 10;
    static constexpr int kRescue = 20;
    static constexpr int kCancelTag = 0;
    static constexpr int kConfirmTag = 1;
    static constexpr int kGoldTag = 3;
    static constexpr int kSilverTag = 4;

    static CaptureOperate* create();
    ~CaptureOperate() override;
    void onEnter() override;
    bool init() override;

    // Shows the action's picture, titles the confirm button and asks for the captive's details.
    void setParams(int heroId, int type);
    bool captureInfoCallBack(eng::VariantMap* reply);
    // The two boxes are one choice: exactly one is selected after every tap.
    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void callBackByPopWin(eng::Node* sender);
    bool confirmCallBack(eng::VariantMap* reply);

    bool goldChosen() const { return cbxGold && cbxGold->isSelected(); }
    std::string actionName() const;

    int type = kVisit;
    int captiveId = 0;
    int goldPrice = 0;
    int silverPrice = 0;

    eng::ui::Widget* root = nullptr;
    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::Widget* imgHead = nullptr;
    eng::ui::Text* txtName = nullptr;
    eng::ui::Text* txtBelong = nullptr;
    eng::ui::Text* txtCapturer = nullptr;
    eng::ui::Text* txtLoyal = nullptr;
    eng::ui::Text* txtStartTime = nullptr;
    eng::ui::Text* txtEscapeTime = nullptr;
    eng::ui::Text* txtGold = nullptr;
    eng::ui::Text* txtSilver = nullptr;
    eng::ui::CheckBox* cbxGold = nullptr;
    eng::ui::CheckBox* cbxSilver = nullptr;
    eng::ui::Button* btnConfirm = nullptr;
    eng::ui::Button* btnCancel = nullptr;

    std::string getTypeName() const override { return "CaptureOperate"; }
};
