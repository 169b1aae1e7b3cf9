#pragma once
// The people dialog, opened by the country information page's people button over the main menu:
// the country's people ten to a page ("country.people", "by_rank" false) with their place, name,
// reputation, rank, level, position, army group and head picture, which opens the player window.
#include <string>

#include "country/PagedDialog.h"

class NationalList : public PagedDialog {
public:
    ENG_CREATE_FUNC(NationalList)
    bool init() override;

    void getNationalList(int page);
    bool countryPeopleCallBack(eng::VariantMap* reply);
    void nationalTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    std::string getTypeName() const override { return "NationalList"; }

private:
    NationalList() = default;
};
