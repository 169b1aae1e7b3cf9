/*
 * Builds a mall page from its layout, asks the server for the goods of the page's kind and turns
 * the reply into grid cells. A cell's place in the grid is its index into goods, and that link
 * carries a tap from the cell to the buy dialog. The dialog reports back to mallBuyCallBack, which
 * refreshes the money labels and runs the page's purchase hook. Derived pages supply pictures,
 * names and guide steps through virtual methods, called only once the list has arrived or a
 * purchase is reported.
 */
#include "trade/MallGoodsPage.h"

#include "core/MyListener.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ImageView.h"
#include "trade/MallTab.h"
#include "trade/PayLayer.h"
#include "ui/BaseLayer.h"
#include "ui/MallBuy.h"
#include "ui/ScreenLayout.h"

namespace {
constexpr float kPictureWidth = 80;
constexpr float kCellFontSize = 20;
}  // namespace

eng::ui::Widget* g_mallPicture(const std::string& file, float width, int x, int y) {
    auto* picture = eng::ui::ImageView::create(file);
    picture->setName("picture");
    picture->setAnchorPoint(eng::Vec2(0, 0));
    picture->setPosition(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
    // A missing picture has no width to scale by.
    const float w = picture->getContentSize().width;
    // One factor scales both axes: a picture 160 wide asked for at 80 gets 0.5, so its height
    // halves too. A width of 0 keeps scale 1 and avoids a division by zero.
    picture->setScale(w > 0 ? width / w : 1.0f);
    return picture;
}

eng::ui::Text* g_dressMallCell(eng::ui::Button* cell, int price, float priceX, const std::string& currencyPicture,
                               float currencyWidth) {
    auto* text = eng::ui::Text::create(std::to_string(price), "", kCellFontSize);
    text->setName("priceLabel");
    text->setPosition(eng::Vec2(priceX, 15));
    cell->addChild(text);
    eng::ui::Widget* currency = g_mallPicture(currencyPicture, currencyWidth, 0, 0);
    currency->setName("currencyPicture");
    // g_mallPicture anchors at the bottom-left corner; the anchor moves to the middle so that (35,
    // 15) is the picture's centre and currencies of different widths stay centred on one point.
    currency->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    currency->setPosition(eng::Vec2(35, 15));
    cell->addChild(currency);
    return text;
}

MallGoodsPage::Goods MallGoodsPage::Goods::fromRow(const eng::VariantMap& row) {
    return Goods{eng::vInt(row, "goods_id"), eng::vInt(row, "price"), eng::vInt(row, "unit"), eng::vInt(row, "id")};
}

MallGoodsPage::MallGoodsPage(ItemGridMember member, int kind, int guidePlace, float currencyWidth)
    : grid(kItemGridStyles[member]), kind_(kind), guidePlace_(guidePlace), currencyWidth_(currencyWidth) {}

MallTab* MallGoodsPage::window() const { return MallTab::ofPage(this); }

bool MallGoodsPage::initPage() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/mall_prop_equip.json");
    grid.setUp(root, this, pagevieweventselector(MallGoodsPage::pageViewEvent));
    btnPay = g_layoutChild<eng::ui::Button>(root, "btnPay");
    btnPay->setPressedActionEnabled(true);
    btnPay->setVisible(true);
    btnPay->addTouchEventListener(this, toucheventselector(MallGoodsPage::btnCallBackEvent));
    txtGold = g_layoutChild<eng::ui::Text>(root, "txtGold");
    txtSilver = g_layoutChild<eng::ui::Text>(root, "txtSilver");
    // Writes into both labels, so it has to follow their lookup above.
    showMoney();
    eng::VariantMap params{{"type", eng::Variant(kind_)}};
    MyListener::getInstance()->sendExtensionMessage("mall.list", &params, this,
                                                    reply_selector(MallGoodsPage::mallListCallBack), true);
    return true;
}

void MallGoodsPage::showMoney() {
    const UserInfo* user = UserInfo::getInstance();
    txtGold->setString(std::to_string(user->gold));
    txtSilver->setString(std::to_string(user->silver));
}

bool MallGoodsPage::mallListCallBack(eng::VariantMap* reply) {
    // The reply is looked up under the command with the kind appended: "mall.list10" for props,
    // "mall.list30" for equipment. The request itself goes out as plain "mall.list" with the kind
    // in "type".
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "mall.list" + std::to_string(kind_));
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // Emptied first, so a repeated reply replaces the goods instead of appending to them. Rows
    // that are not maps are skipped and leave no gap in the places.
    goods.clear();
    for (const eng::Variant& row : eng::vList(*params, "goods_array")) {
        if (row.getType() == eng::Variant::Type::MAP) goods.push_back(Goods::fromRow(row.asMap()));
        else eng::log("mall: a goods row is not a map");
    }
    grid.build(
        static_cast<int>(goods.size()),
        [this](int place, const eng::Vec2& at) {
            const Goods& g = goods[static_cast<size_t>(place)];
            // Goods the catalogue lacks still get a cell, with a null picture and an empty name.
            // Dropping them here would shift later cells against their index in goods.
            return ItemGrid::Cell{g.goodsId, getPicWithTwoLine(g, static_cast<int>(at.x), static_cast<int>(at.y)),
                                  nameOf(g.goodsId), 0};
        },
        this, toucheventselector(MallGoodsPage::buttonCallBackEvent), [this](int place, eng::ui::Button* button) {
            const Goods& g = goods[static_cast<size_t>(place)];
            g_dressMallCell(button, g.price, 70, g.unit == 1 ? "new/public/goldnull.png" : "new/public/silvernull.png",
                            currencyWidth_);
        });
    // Set before the hook runs, because the overlay that the hook may put up reads guideCell when
    // it is tapped.
    guideCell.reset(grid.cellAt(guidePlace_));
    guideAfterBuild();
    return true;
}

void MallGoodsPage::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) { grid.turned(type); }

void MallGoodsPage::btnCallBackEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // The window is found through the page's parents; a page outside a mall window creates no
    // recharge screen, as there would be nothing to hold it.
    MallTab* mall = window();
    PayLayer* pay = mall ? PayLayer::create() : nullptr;
    if (pay) mall->addNestedScreen(pay, kPayWindowZ);
}

void MallGoodsPage::buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* cell = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !cell) return;
    const int place = ItemGrid::placeOf(cell);
    // Rejects a button without a valid place before it is used as an index; the cast is harmless
    // because negative places are ruled out first.
    if (place < 0 || static_cast<size_t>(place) >= goods.size()) return;
    const Goods& g = goods[static_cast<size_t>(place)];
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    MallBuy* dialog = scene ? MallBuy::create() : nullptr;
    if (!dialog) return;
    // The dialog gets the kind, goods id, unit, price and mall id as they are now, and is added to
    // the running scene rather than to this page, so it lies outside the page's own node tree.
    dialog->setParams(this, callfuncN_selector(MallGoodsPage::mallBuyCallBack), kind_, g.goodsId, g.unit, g.price,
                      g.mallId);
    scene->addChild(dialog, kBuyDialogZ);
}

void MallGoodsPage::mallBuyCallBack(eng::Node* node) {
    // A tag of 0 or below means nothing was paid, so neither the labels nor the guide move.
    if (!node || node->getTag() <= 0) return;
    // The dialog charges the currency after its report: the labels are read on the next frame.
    scheduleOnce(
        [this](float) {
            showMoney();
            guideAfterPurchase();
        },
        0, "afterPurchase");
}
