#pragma once
// The mall's equipment page (its second tab): equipment for gold or silver, twelve to a page. It
// carries the guide step "ZBJD": the first goods cell, then, once bought, the inner city of city
// 20020 with the blacksmith's ring open.
#include <string>

#include "trade/MallGoodsPage.h"

class MallEquip : public MallGoodsPage {
public:
    static constexpr int kKind = 30;
    static constexpr int kGuideTag = 104;
    static constexpr int kGuidePlace = 0;
    static constexpr int kGuideCity = 20020;
    static constexpr int kGuideBuilding = 5;

    ENG_CREATE_FUNC(MallEquip)
    bool init() override { return initPage(); }
    eng::ui::Widget* getPicWithTwoLine(const Goods& row, int x, int y) const override;
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    std::string getTypeName() const override { return "MallEquip"; }

protected:
    MallEquip() : MallGoodsPage(kGridMallEquip, kKind, kGuidePlace, 30) {}
    std::string nameOf(int goodsId) const override;
    void guideAfterBuild() override;
    void guideAfterPurchase() override;
};
