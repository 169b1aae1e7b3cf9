#pragma once
// The modal list chooser: one row per entry of an ordered map (ascending keys, top to bottom), a
// confirm button that reports the selected key through its own tag, and a cancel button that reports
// nothing. Usage: create(), setParams(...), add to the running scene.
// At guide step "CKBZ" it guides the player to the second row and then to the confirm button.
#include <map>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ChooseBox : public BaseLayer {
public:
    static constexpr int kGuideTag = 0;

    ENG_CREATE_FUNC(ChooseBox)
    ~ChooseBox() override;
    void onEnter() override;
    bool init() override;

    // Call once, right after create(). initialKey 0 selects nothing at first; any other key is
    // reported when the player confirms without a tap, even when no row carries it.
    void setParams(eng::Ref* target, eng::SEL_CallFuncN callback, const std::string& title,
                   const std::map<int, std::string>& items, int initialKey);

    void buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnItemCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::ImageView* frameImage = nullptr;
    eng::ui::Text* titleText = nullptr;
    eng::ui::ListView* itemList = nullptr;
    eng::ui::Button* templateRow = nullptr;
    eng::ui::Text* templateRowText = nullptr;
    eng::ui::Button* confirmButton = nullptr;
    eng::ui::Button* cancelButton = nullptr;
    eng::ui::Widget* rootLayout = nullptr;
    eng::WeakRef<eng::Ref> target;
    eng::SEL_CallFuncN callback = nullptr;
    std::map<int, std::string> items;
    int selectedKey = 0;

    std::string getTypeName() const override { return "ChooseBox"; }

private:
    void selectRow(eng::ui::Button* row);
};
