#pragma once
// What the item chooser's two pages share: the bag layout "new/packageprop.json" with the item grid
// over its page view, the detail item of its list and the select button, which opens the selling
// dialog for the chosen cell on the auction window and closes the chooser. SelectProp and SelectEquip
// add their grid's cells and what a touched cell shows.
#include <string>

#include "equipment/ItemGrid.h"
#include "platform/engine/Scene.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListView.h"

class SelectTab;

class SelectPage : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    void onEnter() override { eng::Layer::onEnter(); }
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // The chooser the page lies in; nullptr when it lies elsewhere.
    SelectTab* chooser() const;

    ItemGrid grid;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Widget* detail = nullptr;
    eng::ui::Button* btnUse = nullptr;

protected:
    // kind 10 props, 20 equipment: the selling dialog's kind; the select button gets buttonTag.
    SelectPage(ItemGridMember member, int kind, int buttonTag, const char* chooseFirstKey);
    bool initPage();

private:
    const int kind_;
    const int buttonTag_;
    const char* const chooseFirstKey_;
};
