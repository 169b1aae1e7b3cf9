#pragma once
// The country's food allotment log ("country.dispatch_food_list"), opened from the allotment page
// over the country window; one line a record, no paging.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

class ViewRecords : public BaseLayer {
public:
    ENG_CREATE_FUNC(ViewRecords)
    bool init() override;
    bool getRecordsCallBack(eng::VariantMap* reply);

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    TemplateRows rows;

    std::string getTypeName() const override { return "ViewRecords"; }

private:
    ViewRecords() = default;
};
