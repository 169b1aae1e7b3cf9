#pragma once
// The people dialog, opened by the country information page's people button over the main menu:
// the country's people ten to a page ("country.people", "by_rank" false) with their place, name,
// reputation, rank, level, position, army group and head picture, which opens the player window.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

class NationalList : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kPageSize = 10;

    static NationalList* create();
    bool init() override;

    void getNationalList(int page);
    bool countryPeopleCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void nationalTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "NationalList"; }

private:
    NationalList() = default;
};
