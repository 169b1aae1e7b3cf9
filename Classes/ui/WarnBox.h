#pragma once
// The confirmation box: a question with a confirm and a cancel button. Without a target it is the
// quit question. Made only through g_addWarnBox and g_addWarnBox4Quit.
#include <string>

#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class WarnBox : public eng::Layer {
public:
    ENG_CREATE_FUNC(WarnBox)
    ~WarnBox() override;
    void onEnter() override;
    bool init() override;

    void setWarnBoxLabel(const std::string& text);
    // The tag becomes the confirm button's tag, whatever its value, for the callback to read.
    void setCallBackFunc(eng::Ref* target, eng::SEL_CallFuncN callback, int tag);
    // Confirm button.
    void buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // Cancel button.
    void removeSelf(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::Button* confirmButton = nullptr;
    eng::ui::Button* cancelButton = nullptr;
    eng::ui::Text* label = nullptr;
    eng::Layer* panel = nullptr;
    eng::WeakRef<eng::Ref> target;
    eng::SEL_CallFuncN callback = nullptr;

    std::string getTypeName() const override { return "WarnBox"; }
};
