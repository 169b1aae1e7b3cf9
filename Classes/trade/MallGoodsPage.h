#pragma once
// What the mall's props and equipment pages share: the goods of "mall.list" twelve to a page in the
// item grid, the player's gold and silver, the recharge button and the buy dialog of a tapped cell.
// Each page gives its kind (10 props, 30 equipment), its grid style, the currency picture's width,
// the guide cell and its guide step.
#include <string>
#include <vector>

#include "equipment/ItemGrid.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class MallTab;

class MallGoodsPage : public eng::Layer {
public:
    static constexpr int kCellZ = 20;
    static constexpr int kPictureZ = 30;
    static constexpr int kBuyDialogZ = 1000;
    static constexpr int kPayWindowZ = 20;

    // One row of "goods_array"; a missing key reads 0.
    struct Goods {
        int goodsId = 0;
        int price = 0;
        int unit = 0;  // 1 gold, other silver
        int mallId = 0;
        static Goods fromRow(const eng::VariantMap& row);
    };

    bool mallListCallBack(eng::VariantMap* reply);
    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    // The recharge button.
    void btnCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // A goods cell: the buy dialog for its goods.
    void buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // The buy dialog's report: the node's tag is the amount paid. The labels and the guide follow
    // on the next frame, once the dialog has charged the currency.
    void mallBuyCallBack(eng::Node* node);

    // The goods picture of a row, anchored at its bottom-left corner at (x, y), 80 wide; nullptr
    // for goods the catalogue lacks.
    virtual eng::ui::Widget* getPicWithTwoLine(const Goods& row, int x, int y) const = 0;

    ItemGrid grid;
    std::vector<Goods> goods;
    eng::ui::Text* txtGold = nullptr;
    eng::ui::Text* txtSilver = nullptr;
    eng::ui::Button* btnPay = nullptr;
    eng::WeakRef<eng::ui::Button> guideCell;

protected:
    MallGoodsPage(ItemGridMember member, int kind, int guidePlace, float currencyWidth);
    bool initPage();
    void showMoney();
    MallTab* window() const;
    // The catalogue name of a goods id; "" (with a log line) when the catalogue lacks it.
    virtual std::string nameOf(int goodsId) const = 0;
    // The page's guide step after its cells are built, and after a purchase.
    virtual void guideAfterBuild() {}
    virtual void guideAfterPurchase() {}

    const int kind_;
    const int guidePlace_;
    const float currencyWidth_;
};

// A picture scaled uniformly to that width, anchored at its bottom-left corner at (x, y).
eng::ui::Widget* g_mallPicture(const std::string& file, float width, int x, int y);
// A goods cell's price text at (priceX, 15) and its currency picture at (35, 15), that wide.
eng::ui::Text* g_dressMallCell(eng::ui::Button* cell, int price, float priceX, const std::string& currencyPicture,
                               float currencyWidth);
