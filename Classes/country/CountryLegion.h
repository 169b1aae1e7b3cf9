#pragma once
// The legion list, opened by the country information page's legion button over the main menu: the
// country's army groups ten to a page ("country.army") with place, name, commander, members,
// reputation and troops, each under the player's own flag. It only shows and pages.
#include <string>

#include "country/PagedDialog.h"

class CountryLegion : public PagedDialog {
public:
    ENG_CREATE_FUNC(CountryLegion)
    bool init() override;

    void getCountryLegion(int page);
    bool countryArmyCallBack(eng::VariantMap* reply);

    std::string getTypeName() const override { return "CountryLegion"; }

private:
    CountryLegion() = default;
};
