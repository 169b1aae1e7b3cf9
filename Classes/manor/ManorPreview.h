#pragma once
// The manors of the selected city, page by page, as the server lists them ("city.manor_list"):
// owner, manor name and founding time. Opened from the palace's ring for a city of the player's
// country; it only reads.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ManorPreview : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kLeft = 1, kRight = 2, kGo = 3 };

    ENG_CREATE_FUNC(ManorPreview)
    bool init() override;

    // Makes page current and asks for it.
    void getManorInfo(int page);
    bool manorListCallback(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    // A listed time as the row shows it: "date time" on two lines, the time indented by a blank;
    // any other text unchanged.
    static std::string timeLines(const std::string& time);

    eng::ui::Widget* frame = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "ManorPreview"; }
};
