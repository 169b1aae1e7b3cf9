/*
 * Lays out a list of items as pages of touchable cells and tracks the selected cell and the
 * current page. Everything that differs between the item pages comes from one row of
 * kItemGridStyles, so the code branches on style fields and not on the owner. setUp must run
 * before build, which does nothing without a page view. build asks the owner's CellMaker for each
 * cell, and later page turns go through the owner's handler to turned. The widgets belong to the
 * scene, so the selection and the lasting page label are held as weak references.
 */
#include "equipment/ItemGrid.h"

#include <algorithm>

#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {
// Corner of the top left cell. With a step of 152 the three rows stand at y 304, 152 and 0; the
// gift grid's 310 and 155 likewise end at 0.
const eng::Vec2 kFirst(1, 304);
const eng::Size kBagStep(112, 152);
const eng::Size kGiftStep(110, 155);
// Icon offsets are added to the cell's corner, since an icon is a child of the page and not of the
// cell.
const eng::Vec2 kEquipIcon(16, 36);
const eng::Vec2 kPropIcon(15, 35);
const eng::Vec2 kNoShift(0, 0);
constexpr float kFontSize = 18;
constexpr float kLabelFontSize = 20;
}  // namespace

// clang-format off
const ItemGridStyle kItemGridStyles[kGridMemberCount] = {
    // member        cell tag                     normal / selected picture
    //   first cell, step, icon offset; page tags; page label tag, y, z, made once; name / count tags;
    //   capacity counter, volume label, full above, auto-scroll stop, keep selection on turn, view shift
    {"PackageEquip", CellTagRule::PlaceInList, "new/package/propBox1.png", "new/package/propBox2.png",
     kFirst, kBagStep, kEquipIcon, 10000, 10001, 258, 0, false, -1, -1,
     true, "equip_volume", 99, true, false, eng::Vec2(16, 15)},
    {"PackageProp", CellTagRule::PropId, "new/package/propBox1.png", "new/package/propBox2.png",
     kFirst, kBagStep, kPropIcon, 101, 103, 258, 0, false, -1, 104,
     true, nullptr, 0, true, false, kNoShift},
    {"ResoveEquip", CellTagRule::PieceIdPlus200, "new/package/propBox1.png", "",
     kFirst, kBagStep, kEquipIcon, 101, 102, 258, 0, false, -1, -1,
     true, "equip_volume", 0, true, false, eng::Vec2(16, 15)},
    {"EquipGive", CellTagRule::PieceId, "new/package/propBox1.png", "new/package/propBox2.png",
     eng::Vec2(4, 310), kGiftStep, kEquipIcon, -1, 0, 290, 1000, true, 3, -1,
     false, nullptr, 0, false, true, kNoShift},
    {"PropGive", CellTagRule::PropId, "new/package/propBox1.png", "new/package/propBox2.png",
     kFirst, kBagStep, kPropIcon, 101, 102, 290, 1000, false, 106, 107,
     false, nullptr, 0, true, false, kNoShift},
    {"SelectProp", CellTagRule::PropId, "new/package/propBox1.png", "new/package/propBox2.png",
     kFirst, kBagStep, kPropIcon, 3, 0, 260, 1000, false, 1, 2,
     true, nullptr, 0, true, false, kNoShift, "new/fonts/Marker Felt.ttf"},
    {"SelectEquip", CellTagRule::PieceId, "new/package/propBox1.png", "new/package/propBox2.png",
     eng::Vec2(4, 310), kGiftStep, kEquipIcon, -1, 1, 260, 1000, true, 0, -1,
     true, nullptr, 0, true, true, kNoShift},
};
// clang-format on

int ItemGrid::cellTag(int place, int itemId) const {
    // Owners read this tag back to find the touched item, so a rule must match its owner's
    // handler. Place 3 holding piece 35 gives 3 under PlaceInList, 235 under PieceIdPlus200 and 35
    // under PieceId.
    switch (style.cellTag) {
    case CellTagRule::PlaceInList: return place;
    case CellTagRule::PieceIdPlus200: return itemId + 200;
    case CellTagRule::PropId:
    case CellTagRule::PieceId: break;
    }
    return itemId;
}

// Rows go downwards while y grows upwards, hence the subtraction. With first cell (1, 304) and
// step 112 by 152, cell 6 is column 2, row 1, at (225, 152). The column needs no page remainder
// because a page holds a multiple of four cells: 14 gives column 2, row 0, just as 2 does.
eng::Vec2 ItemGrid::cellCorner(int j) const {
    const int column = j % kColumns;
    const int row = (j % cellsPerPage()) / kColumns;
    return eng::Vec2(style.firstCell.x + column * style.cellStep.width,
                     style.firstCell.y - row * style.cellStep.height);
}

void ItemGrid::setUp(eng::Node* root, eng::Ref* target, eng::ui::SEL_PageViewEvent turnHandler) {
    contentLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    // Only a grid that counts against the capacity has the count label.
    if (style.capacityCounter || style.volumeLabelKey)
        countLabel = g_layoutChild<eng::ui::Text>(contentLayer, "txtContent");
    // The placeholder from the layout only lends its size and position to the page view made in
    // code.
    auto* placeholder = g_layoutChild<eng::ui::Widget>(contentLayer, "pagetView1");

    pageView = eng::ui::PageView::create();
    pageView->setName("pageView");
    pageView->setDirection(eng::ui::PageView::Direction::HORIZONTAL);
    if (style.autoScrollStop) pageView->setAutoScrollStopThreshold(0.5f);
    pageView->setContentSize(placeholder->getContentSize());
    pageView->setPosition(placeholder->getPosition() + style.pageViewShift);
    pageView->removeAllPages();
    pageView->addEventListenerPageView(target, turnHandler);
    contentLayer->addChild(pageView, 1000);

    // countLabel is set here, because the lookup above also runs for a style with a volume label.
    if (style.volumeLabelKey) {
        auto* volume = eng::ui::Text::create(g_getText(style.volumeLabelKey), "", kLabelFontSize);
        volume->setName("volumeLabel");
        volume->setColor(eng::Color3B(200, 200, 0));
        volume->setPosition(eng::Vec2(countLabel->getPositionX() - 60, countLabel->getPositionY()));
        contentLayer->addChild(volume);
    }
    if (style.pageLabelMadeOnce) {
        auto* label = eng::ui::Text::create("", "", kLabelFontSize);
        label->setName("pageLabel");
        label->setColor(eng::Color3B(255, 255, 0));
        label->setTag(style.pageLabelTag);
        label->setPosition(eng::Vec2(contentLayer->getContentSize().width / 2, style.pageLabelY));
        contentLayer->addChild(label, style.pageLabelZ);
        // contentLayer holds the label; this weak reference just lets later builds rewrite it.
        onceLabel_.reset(label);
    }
    pageIndex = 0;
}

// A label made once is reached through its reference. The other kind is replaced by every build,
// so it is looked up by tag each time.
eng::ui::Text* ItemGrid::pageLabel() const {
    if (style.pageLabelMadeOnce) return onceLabel_.get();
    return contentLayer ? dynamic_cast<eng::ui::Text*>(contentLayer->getChildByTag(style.pageLabelTag)) : nullptr;
}

void ItemGrid::writePageLabel(const std::string& text) {
    if (eng::ui::Text* label = pageLabel()) label->setString(text);
}

eng::ui::Button* ItemGrid::firstCell() const {
    eng::ui::Widget* page = pageView ? pageView->getPage(0) : nullptr;
    if (!page) return nullptr;
    // Icons are children of the page too, so the cast picks out the buttons.
    for (eng::Node* child : page->getChildren())
        if (auto* cell = dynamic_cast<eng::ui::Button*>(child)) return cell;
    return nullptr;
}

// Replaces all pages, then writes the labels, then scrolls back to the remembered page. The
// selection goes first, while its button still exists. Owners must call it again whenever their
// list changes, as cells are not updated singly.
void ItemGrid::build(int n, const CellMaker& make, eng::Ref* target, eng::ui::SEL_TouchEvent cellHandler) {
    if (!pageView) return;
    clearSelection();
    n = std::max(n, 0);
    // The limit itself is still allowed: with 99, the warning appears from 100 items on.
    if (style.fullWarningAbove > 0 && n > style.fullWarningAbove) g_addPopBox(g_getText("package_full"), false);

    pageView->removeAllPages();
    const int perPage = cellsPerPage();
    // Rounds up without an empty last page: at twelve to a page, 12 items make 1 page, 24 make 2
    // and 25 make 3.
    pages_ = n > 0 ? (n - 1) / perPage + 1 : 0;
    const eng::Size pageSize = pageView->getContentSize();
    for (int i = 0; i < pages_; ++i) {
        auto* page = eng::ui::Layout::create();
        page->setContentSize(pageSize);
        page->setName("page" + std::to_string(i));
        if (style.pageTagBase >= 0) page->setTag(style.pageTagBase + i);
        pageView->addPage(page);
        // The last page takes what is left: for 25 items, page 2 gets min(12, 25 - 24) = 1 cell.
        const int onPage = std::min(perPage, n - i * perPage);
        for (int j = 0; j < onPage; ++j) {
            const int place = i * perPage + j;
            const eng::Vec2 corner = cellCorner(j);
            // The maker gets the place in the whole list, not on the page, and the point in page
            // coordinates where its icon belongs.
            Cell cell = make(place, corner + style.iconOffset);

            auto* button = eng::ui::Button::create(style.normalPicture, style.selectedPicture);
            // A cell is as large as its box picture; without the picture it keeps the grid's cell.
            if (button->getContentSize().width <= 0 || button->getContentSize().height <= 0) {
                // Size adaptation must be off, or the button would keep following its picture's
                // size. A step of 112 by 152 gives 110 by 150, leaving a gap of 2 between cells.
                button->ignoreContentAdaptWithSize(false);
                button->setContentSize(eng::Size(style.cellStep.width - 2, style.cellStep.height - 2));
            }
            button->setName("cell" + std::to_string(place));
            button->setAnchorPoint(eng::Vec2(0, 0));
            button->setPosition(corner);
            button->setTag(cellTag(place, cell.itemId));
            button->addTouchEventListener(target, cellHandler);
            page->addChild(button, 20);

            const eng::Size cellSize = button->getContentSize();
            auto* name = eng::ui::Text::create(cell.name, "", kFontSize);
            name->setName("nameLabel");
            if (style.nameLabelTag >= 0) name->setTag(style.nameLabelTag);
            name->setPosition(eng::Vec2(cellSize.width / 2, cellSize.height - 18));
            button->addChild(name);
            if (style.countLabelTag >= 0) {
                auto* count = eng::ui::Text::create(std::to_string(cell.count), style.countFont, kFontSize);
                count->setName("countLabel");
                count->setTag(style.countLabelTag);
                count->setPosition(eng::Vec2(cellSize.width / 2, 15));
                button->addChild(count);
            }
            // Added to the page at 30, above the button's 20, so the box picture doesn't cover the
            // icon.
            if (cell.icon) page->addChild(cell.icon, 30);
        }
    }

    if (style.capacityCounter) countLabel->setString(std::to_string(n) + "/" + std::to_string(kCapacity));

    std::string text;
    // An empty list reads "0/0". A negative index means the view has no current page yet, so the
    // first is shown, as in "1/3".
    if (n == 0) text = "0/" + std::to_string(pages_);
    else if (pageView->getCurPageIndex() < 0) text = "1/" + std::to_string(pages_);
    else text = std::to_string(pageView->getCurPageIndex() + 1) + "/" + std::to_string(pages_);
    if (style.pageLabelMadeOnce) {
        writePageLabel(text);
    } else {
        // Without this removal the labels of earlier builds would pile up under the same tag.
        contentLayer->removeChildByTag(style.pageLabelTag);
        auto* label = eng::ui::Text::create(text, "", kLabelFontSize);
        label->setName("pageLabel");
        label->setColor(eng::Color3B(255, 255, 0));
        label->setTag(style.pageLabelTag);
        label->setPosition(eng::Vec2(contentLayer->getContentSize().width / 2, style.pageLabelY));
        contentLayer->addChild(label, style.pageLabelZ);
    }

    // Back to the remembered page, or the one before it when the last page has gone. The turn
    // lands at once and its event rewrites the label.
    if (pages_ >= 1 && pageIndex >= 1) {
        // If page 2 was remembered and 2 pages remain, this gives min(1, 1) = 1. If page 5 was
        // remembered, it gives min(4, 1) = 1, so the target is always an existing page. Page 0
        // needs no scroll.
        const int to = pageIndex < pages_ ? pageIndex : std::min(pageIndex - 1, pages_ - 1);
        pageView->scrollToPage(to, 0.f);
    }
}

// Call before build when the list changed under the player; build scrolls to this index.
void ItemGrid::rememberPage() {
    if (pageView) pageIndex = static_cast<int>(pageView->getCurPageIndex());
}

// An event for the page already remembered keeps the selection. True means the owner should drop
// what it showed for the selected item, even if no cell was selected; styles with
// keepSelectionOnTurn never give true.
bool ItemGrid::turned(eng::ui::PageViewEventType type) {
    if (type != eng::ui::PAGEVIEW_EVENT_TURNING || !pageView) return false;
    const int current = static_cast<int>(pageView->getCurPageIndex());
    bool cleared = false;
    if (current != pageIndex && !style.keepSelectionOnTurn) {
        clearSelection();
        cleared = true;
    }
    pageIndex = current;
    // Indexes start at 0 and the label at 1, so index 1 of 3 pages reads "2/3".
    writePageLabel(std::to_string(pageIndex + 1) + "/" + std::to_string(pages_));
    return cleared;
}

void ItemGrid::select(eng::ui::Button* cell) {
    // Touching the selected cell again leaves it selected. A null cell just unmarks the old one
    // and ends with no selection.
    if (eng::ui::Button* before = selected(); before && before != cell) before->setSelected(false);
    if (cell) cell->setSelected(true);
    selectedButton.reset(cell);
}

void ItemGrid::clearSelection() {
    // The button may already have gone with its page, hence the null test.
    if (eng::ui::Button* before = selected()) before->setSelected(false);
    selectedButton.reset();
}
