#pragma once
// The positions page, tab 2 of the country window: who holds the country's offices, ten to a page
// ("country.position"), with reputation, salary, title and army group; a holder's head picture opens
// the player window.
#include <string>

#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Layout.h"

class CountryPosition : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    ENG_CREATE_FUNC(CountryPosition)
    bool init() override;

    void getCountryPosition(int page);
    bool countryPositionCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void positionTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "CountryPosition"; }

private:
    CountryPosition() = default;
};
