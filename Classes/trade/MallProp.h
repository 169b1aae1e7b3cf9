#pragma once
// The mall's props page (its first tab): props for gold or silver, twelve to a page. It carries the
// guide step "JZJZ": the girl's word, the second goods cell, then the mall's close button, after
// which the guide goes on in the manor.
#include <string>

#include "trade/MallGoodsPage.h"

class MallProp : public MallGoodsPage {
public:
    static constexpr int kKind = 10;
    static constexpr int kGuideTag = 0;
    static constexpr int kGuidePlace = 1;

    ENG_CREATE_FUNC(MallProp)
    bool init() override { return initPage(); }
    // Skill books show their skill picture.
    eng::ui::Widget* getPicWithTwoLine(const Goods& row, int x, int y) const override;
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // After a guided purchase: the overlay on the close button.
    void initTimerOnce(float dt);

    std::string getTypeName() const override { return "MallProp"; }

protected:
    MallProp() : MallGoodsPage(kGridMallProp, kKind, kGuidePlace, 40) {}
    std::string nameOf(int goodsId) const override;
    void guideAfterBuild() override;
    void guideAfterPurchase() override;
};
