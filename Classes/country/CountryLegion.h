#pragma once
// The legion list, opened by the country information page's legion button over the main menu: the
// country's army groups ten to a page ("country.army") with place, name, commander, members,
// reputation and troops, each under the player's own flag. It only shows and pages.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

class CountryLegion : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kPageSize = 10;

    static CountryLegion* create();
    bool init() override;

    void getCountryLegion(int page);
    bool countryArmyCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "CountryLegion"; }

private:
    CountryLegion() = default;
};
