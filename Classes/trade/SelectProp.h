#pragma once
// The item chooser's props page: every prop stack of the bag in the grid, with its count, and the
// description of the touched one. Turning the page drops the choice.
#include <string>

#include "core/PlayerRecords.h"
#include "trade/SelectPage.h"

class SelectProp : public SelectPage {
public:
    static constexpr int kSelectTag = 4;

    ENG_CREATE_FUNC(SelectProp)
    bool init() override;
    // Builds every page from the cache.
    void showProp();
    static eng::ui::Widget* getPicWithTwoLine(UserPro* stack, int x, int y);
    void btnShowContentTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    std::string getTypeName() const override { return "SelectProp"; }

protected:
    SelectProp() : SelectPage(kGridSelectProp, 10, kSelectTag, "public_pls_select_pro") {}
};
