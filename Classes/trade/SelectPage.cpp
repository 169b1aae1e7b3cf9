/*
 * Loads the shared layout, hands it to the grid and turns a press of the select button into a
 * selling dialog. A derived page calls initPage before it builds cells, because that sets up the
 * grid, detail and btnUse. The selected cell's tag carries the chosen item's id into the dialog.
 */
#include "trade/SelectPage.h"

#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "trade/AuctionSellSubmit.h"
#include "trade/SelectTab.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

SelectPage::SelectPage(ItemGridMember member, int kind, int buttonTag, const char* chooseFirstKey)
    : grid(kItemGridStyles[member]), kind_(kind), buttonTag_(buttonTag), chooseFirstKey_(chooseFirstKey) {}

bool SelectPage::initPage() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/packageprop.json");
    grid.setUp(root, this, pagevieweventselector(SelectPage::pageViewEvent));
    listView1 = g_layoutChild<eng::ui::ListView>(grid.contentLayer, "listView1");
    detail = listView1->getItem(0);
    // A Text stands in for a missing item, so the touch handlers can use detail without a null
    // check.
    if (!detail) {
        eng::log("layout new/packageprop.json: listView1 has no detail item");
        detail = eng::ui::Text::create();
        listView1->pushBackCustomItem(detail);
    }
    btnUse = g_layoutChild<eng::ui::Button>(grid.contentLayer, "btnUse");
    btnUse->setTitleText(g_getText("auction_select"));
    btnUse->setTag(buttonTag_);
    btnUse->addTouchEventListener(this, toucheventselector(SelectPage::btnEndTouchEvent));
    grid.pageIndex = 0;
    return true;
}

void SelectPage::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) { grid.turned(type); }

SelectTab* SelectPage::chooser() const {
    eng::Node* n = getParent();
    // Takes the third ancestor exactly: the parent, then two steps up. A chooser at another depth
    // gives nullptr.
    for (int up = 0; n && up < 2; ++up) n = n->getParent();
    return dynamic_cast<SelectTab*>(n);
}

void SelectPage::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED || sender != btnUse) return;
    eng::ui::Button* cell = grid.selected();
    if (!cell) {
        g_addPopBox(g_getText(chooseFirstKey_), true);
        return;
    }
    SelectTab* window = chooser();
    auto* auction = window ? dynamic_cast<BaseLayer*>(window->getParent()) : nullptr;
    if (!auction) {
        eng::log("auction: the item chooser does not lie on a window");
        return;
    }
    // Must precede the removal, which may release the chooser together with this page and the cell
    // whose tag is read here.
    auction->addNestedScreen(AuctionSellSubmit::create(kind_, cell->getTag(), 0, 1, 0), 0);
    window->removeFromParent();
}
