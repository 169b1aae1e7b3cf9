#pragma once
// The share pop-up: a dimmed mask, the share picture with the share text (showing a number) in an
// editable box, and two share buttons that start nothing yet. Only a touch on the mask closes it; no
// screen opens it so far. It stores and sends nothing.
#include <string>

#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"

class ShareLayer : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kShareTag = 15;
    static constexpr int kShareRoundTag = 16;
    static constexpr int kTextBoxTag = 100;

    static ShareLayer* create(int number);
    ~ShareLayer() override;
    void onEnter() override;
    virtual bool init(int number);
    using eng::Layer::init;
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    // The share text for that channel-switch code and number.
    static std::string shareText(const std::string& channelCode, int number);

    int number = 0;
    eng::ui::Layout* mask = nullptr;
    eng::ui::ImageView* picture = nullptr;
    eng::ui::EditBox* textBox = nullptr;
    eng::ui::Button* shareButton = nullptr;
    eng::ui::Button* shareRoundButton = nullptr;

    std::string getTypeName() const override { return "ShareLayer"; }
};
