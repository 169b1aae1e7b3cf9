#pragma once
// The message pop-up: a text that goes when tapped anywhere or, when it closes by itself, 2 s after
// it entered the scene. Made only through g_addPopBox.
#include <string>

#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Text.h"

class PopBox : public eng::Layer {
public:
    ENG_CREATE_FUNC(PopBox)
    ~PopBox() override;
    void onEnter() override;
    bool init() override;

    void setPopBoxLabel(const std::string& text);
    // Receiver of the closing callback; the int is kept with it.
    void setCallBackFunc(eng::Ref* target, eng::SEL_CallFuncN callback, int tag);
    // Closes the pop-up, calling the closing callback once.
    void removeSelf(eng::Ref* sender);

    eng::MenuItem* tapItem = nullptr;
    eng::ui::Text* label = nullptr;
    eng::Layer* panel = nullptr;
    bool isAutoClose = true;
    int callbackTag = 0;
    eng::WeakRef<eng::Ref> target;
    eng::SEL_CallFuncN callback = nullptr;

    std::string getTypeName() const override { return "PopBox"; }

private:
    bool closed_ = false;
};
