#pragma once
// The paged item grid that every item page of the game shows: twelve cells to a page in four
// columns and three rows, a page view that turns sideways, an icon and a name per cell, the count
// against the bag's capacity and the page label. A page owns one ItemGrid, configured by its row
// of kItemGridStyles, and gives it the cells; the grid keeps the selection and the page to return
// to after a rebuild.
//
// A page, in its init:  grid.setUp(root, this, pagevieweventselector(MyPage::pageViewEvent));
// to (re)build:         grid.build(items.size(), [&](int place, const Vec2& iconAt) { ... });
// in pageViewEvent:     if (grid.turned(type)) ... forget what the selection showed ...
// on a cell's touch:    grid.select(cell);
#include <functional>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PageView.h"
#include "platform/ui/Text.h"

// What a cell's tag carries.
enum class CellTagRule { PlaceInList, PropId, PieceIdPlus200, PieceId };

// How one member of the family builds its grid.
struct ItemGridStyle {
    const char* member;
    CellTagRule cellTag;
    const char* normalPicture;
    const char* selectedPicture;  // "" when the cell has no selected look
    eng::Vec2 firstCell;          // bottom-left corner of cell 0 (the top row)
    eng::Size cellStep;           // column and row spacing
    eng::Vec2 iconOffset;         // icon's corner from the cell's corner
    int pageTagBase;              // page i is tagged base + i; -1 leaves pages untagged
    int pageLabelTag;
    float pageLabelY;             // at (content layer width / 2, y)
    int pageLabelZ;
    bool pageLabelMadeOnce;       // one label made at set-up, rewritten by every build
    int nameLabelTag;             // -1: untagged
    int countLabelTag;            // -1: no count label on the cells
    bool capacityCounter;         // "n/100" in "txtContent"
    const char* volumeLabelKey;   // text shown 60 left of "txtContent"; nullptr for none
    int fullWarningAbove;         // "package_full" when more items than this; 0 for never
    bool autoScrollStop;          // auto-scroll stop threshold 0.5
    bool keepSelectionOnTurn;
    eng::Vec2 pageViewShift;      // from the placeholder's position
    const char* countFont = "";   // font file of the count labels; "" the system font
    int cellsPerPage = 12;        // a multiple of the four columns
};

enum ItemGridMember { kGridPackageEquip, kGridPackageProp, kGridResoveEquip, kGridEquipGive, kGridPropGive,
                      kGridSelectProp, kGridSelectEquip, kGridMemberCount };
extern const ItemGridStyle kItemGridStyles[kGridMemberCount];

class ItemGrid {
public:
    static constexpr int kCellsPerPage = 12;
    static constexpr int kColumns = 4;
    static constexpr int kCapacity = 100;

    explicit ItemGrid(const ItemGridStyle& style) : style(style) {}

    // What a page tells the grid about one item.
    struct Cell {
        int itemId = 0;                     // prop or piece id (for the cell tag)
        eng::ui::Widget* icon = nullptr;    // already placed at the icon point it was given
        std::string name;
        int count = 0;                      // shown when the style has a count label
    };
    using CellMaker = std::function<Cell(int place, const eng::Vec2& iconAt)>;

    // Finds "tempLayer", "txtContent" and the placeholder "pagetView1" below root and puts the page
    // view over the placeholder; turns go to target's handler.
    void setUp(eng::Node* root, eng::Ref* target, eng::ui::SEL_PageViewEvent turnHandler);
    // Forgets the selection and builds every page of n items; cells' touches go to target's
    // handler. Returns to pageIndex (or the page before it when that page has gone).
    void build(int n, const CellMaker& make, eng::Ref* target, eng::ui::SEL_TouchEvent cellHandler);
    // Makes the page on view the one a build returns to.
    void rememberPage();

    // A page-turn event: true when it cleared the selection.
    bool turned(eng::ui::PageViewEventType type);
    // Shows cell selected alone and remembers it.
    void select(eng::ui::Button* cell);
    void clearSelection();
    eng::ui::Button* selected() const { return selectedButton.get(); }

    int cellTag(int place, int itemId) const;
    // Bottom-left corner of cell j on its page.
    eng::Vec2 cellCorner(int j) const;
    int pageCount() const { return pages_; }
    int cellsPerPage() const { return style.cellsPerPage > 0 ? style.cellsPerPage : kCellsPerPage; }
    eng::ui::Text* pageLabel() const;
    // The first cell of the first page, nullptr when there is none.
    eng::ui::Button* firstCell() const;

    const ItemGridStyle& style;
    eng::ui::Layout* contentLayer = nullptr;
    eng::ui::Text* countLabel = nullptr;
    eng::ui::PageView* pageView = nullptr;
    eng::WeakRef<eng::ui::Button> selectedButton;
    int pageIndex = 0;

private:
    void writePageLabel(const std::string& text);

    int pages_ = 0;
    eng::WeakRef<eng::ui::Text> onceLabel_;
};
