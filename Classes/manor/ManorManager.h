#pragma once
// Renaming or giving up the player's manor in the selected city ("manor.rename", "manor.delete").
// Opened from the palace's ring when the player has a manor there; the manor is looked up again at
// every step. It closes itself after a deletion.
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ManorManager : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kRename = 4, kDelete = 5 };

    ENG_CREATE_FUNC(ManorManager)
    bool init() override;

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // The confirmation box's callback.
    void deleteManor(eng::Node* sender);
    bool manorRenameCallBack(eng::VariantMap* reply);
    bool manorDeleteCallBack(eng::VariantMap* reply);

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::Widget* frame = nullptr;
    eng::ui::Text* txtName = nullptr;
    eng::ui::Button* btnConfirm = nullptr;
    eng::ui::Button* btnDelete = nullptr;
    eng::ui::EditBox* nameBox = nullptr;

    std::string getTypeName() const override { return "ManorManager"; }

private:
    void rename();
    std::string sentName_;  // the name of the rename on its way
};
