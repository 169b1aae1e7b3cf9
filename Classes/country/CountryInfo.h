#pragma once
// The country information page, tab 1 of the country window: the country's name, ruler, cities,
// size, population and food depot ("country.info"), the internal and external notices, which a
// king or an emperor edits ("country.modify_anno"), and the buttons of the people, legion,
// commander, election and change-of-country dialogs, opened on the window's parent (the main menu).
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

class CountryInfo : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kInternal = 1, kExternal, kNational, kArmy, kGeneral, kElect, kBetray };
    static constexpr int kNoticeBoxTag = 1000;
    static constexpr int kDialogZOrder = 1000;

    ENG_CREATE_FUNC(CountryInfo)
    bool init() override;

    bool countryInfoCallBack(eng::VariantMap* reply);
    bool modifyAnnoCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void sureSaveNotic(eng::Node* confirmButton);
    void textFieldEvent(eng::Ref*, int) {}

    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxReturn(eng::ui::EditBox*) override {}

    bool isInternalShown() const { return currentKind == btnInternal; }

    eng::ui::Layout* temLayer = nullptr;
    eng::ui::ImageView* imgCountry = nullptr;
    eng::ui::Text* txtName = nullptr;
    eng::ui::Text* txtEmperor = nullptr;
    eng::ui::Text* txtCityNum = nullptr;
    eng::ui::Text* txtScale = nullptr;
    eng::ui::Text* txtPeople = nullptr;
    eng::ui::Text* txtStorage = nullptr;
    eng::ui::TextField* fidNotice = nullptr;
    eng::ui::Button* btnInternal = nullptr;
    eng::ui::Button* btnExternal = nullptr;
    eng::ui::EditBox* noticeBox = nullptr;
    eng::ui::Button* currentKind = nullptr;
    std::string insideNotice;
    std::string outsideNotice;

    std::string getTypeName() const override { return "CountryInfo"; }

private:
    CountryInfo() = default;
    void showKind(eng::ui::Button* kind);
    void openDialog(int tag);
};
