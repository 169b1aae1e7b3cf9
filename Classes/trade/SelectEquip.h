#pragma once
// The item chooser's equipment page: the identified pieces no hero wears in the grid, and the level
// demand, type and attributes of the touched one. The choice stays when the page turns.
#include <string>

#include "core/PlayerRecords.h"
#include "trade/SelectPage.h"

class SelectEquip : public SelectPage {
public:
    static constexpr int kSelectTag = 2;

    ENG_CREATE_FUNC(SelectEquip)
    bool init() override;
    // Builds every page from the cache.
    void showEquipmentInfo();
    static eng::ui::Widget* getPicWithTwoLine(const EquipmentProduct* piece, int x, int y);
    void btnShowContentTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    std::string getTypeName() const override { return "SelectEquip"; }

protected:
    SelectEquip() : SelectPage(kGridSelectEquip, 20, kSelectTag, "public_pls_select_eq") {}
};
