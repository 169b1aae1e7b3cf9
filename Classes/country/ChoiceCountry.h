#pragma once
// The country chooser of a change of country: the six countries ("country.betray_select"), one
// shown with its population class and notice; a country the server marks unavailable is covered by
// a mark. Confirmed (naming the fee when there is one), "country.betray" is sent; a success moves
// the cache to the new country and replaces the running scene with a new world map.
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ChoiceCountry : public BaseLayer {
public:
    enum ButtonTag { kConfirm = 7, kCancel = 8 };
    static constexpr int kCountries = 6;
    static constexpr const char* kUnavailableMark = "new/public/country_unavailable.png";
    static constexpr const char* kMarkName = "unavailableMark";

    ENG_CREATE_FUNC(ChoiceCountry)
    bool init() override;

    bool betraySelectCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void showSelectedCountry(int tag);
    void sureBetrayCountry(eng::Node* confirmButton);
    bool betrayCallBack(eng::VariantMap* reply);
    // The question of the confirmation box for the country shown.
    std::string question() const;

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::Button* countryButtons[kCountries] = {};
    eng::ui::Text* txtCountry = nullptr;
    eng::ui::Text* txtPeople = nullptr;
    eng::ui::TextField* fidNotice = nullptr;
    eng::VariantList countries;
    int countryId = 0;
    int fee = 0;

    std::string getTypeName() const override { return "ChoiceCountry"; }

private:
    ChoiceCountry() = default;
};
