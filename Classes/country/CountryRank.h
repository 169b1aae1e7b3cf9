#pragma once
// The rank page, tab 3 of the country window: the country's people ordered by rank ("country.people",
// "by_rank" true), ten to a page, found by name, ticked one by one or all at once; the set button
// offers every rank and assigns the chosen one to the ticked people ("country.rank_assign"). Who may
// assign what is the server's decision.
#include <string>

#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"

class CountryRank : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kLeft = 1, kRight = 2, kGo = 3, kSet = 4, kFind = 6 };
    static constexpr int kChooserZOrder = 1000;

    ENG_CREATE_FUNC(CountryRank)
    bool init() override;

    void getRankInfo(int page);
    bool countryPeopleCallBack(eng::VariantMap* reply);
    bool rankAssignCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void rankTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    int countSelected() const;
    void chooseBoxSeeCallBack(eng::Node* confirmButton);
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::CheckBox* checkBox2 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    eng::ui::EditBox* nameBox = nullptr;
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "CountryRank"; }

private:
    CountryRank() = default;
};
