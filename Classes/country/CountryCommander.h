#pragma once
// The commanders dialog, opened by the country information page's commander button over the main
// menu: the country's heroes ten to a page ("country.swordman") with their number, name coloured by
// grade, four attributes, owner and level; a head picture opens that hero's window.
#include <string>

#include "country/PagedDialog.h"

class CountryCommander : public PagedDialog {
public:
    ENG_CREATE_FUNC(CountryCommander)
    bool init() override;

    void getCountryCommander(int page);
    bool swordManCallBack(eng::VariantMap* reply);
    void commanderTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    std::string getTypeName() const override { return "CountryCommander"; }

private:
    CountryCommander() = default;
    void addHead(eng::ui::Widget* row, const eng::VariantMap& hero, const std::string& channel);
};
