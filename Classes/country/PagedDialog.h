#pragma once
// What the country's paged dialogs (people, commanders, legions) share: a framed layout over the
// main menu, marked stacked, whose frame "imageBg" holds the list, the page label, the paging
// buttons and the page box; ten rows a page.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

class PagedDialog : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kPageSize = 10;

    // The paging buttons, on touch ended.
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;

protected:
    // The base screen's set-up, the layout with its close button, the paging parts with the page
    // box at boxAt on the frame, the stacked mark; then page 1 is asked for.
    bool initPaged(const std::string& layout, PagedListConfig config, SEL_ReplyHandler handler, const eng::Vec2& boxAt);
    // The place of row i of the current page in the whole list, from 1.
    std::string placeOf(size_t i) const;
};
