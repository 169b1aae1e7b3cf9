#pragma once
// The commanders dialog, opened by the country information page's commander button over the main
// menu: the country's heroes ten to a page ("country.swordman") with their number, name coloured by
// grade, four attributes, owner and level; a head picture opens that hero's window.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

class CountryCommander : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kPageSize = 10;

    static CountryCommander* create();
    bool init() override;

    void getCountryCommander(int page);
    bool swordManCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void commanderTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "CountryCommander"; }

private:
    CountryCommander() = default;
    void addHead(eng::ui::Widget* row, const eng::VariantMap& hero, const std::string& channel);
};
