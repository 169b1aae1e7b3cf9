#pragma once
// The endless listing pages of the auction house, without widgets: which page to ask for when the
// list is scrolled to an edge, and what a list reply does to the rows shown (at most 49, dropping ten
// at the far end before a page would make 50). The page applies the row operations to its list view.
//
// The two row counters always describe the rows shown: rows above = listings of the server's list
// above the first row, rows to end = listings up to and including the last row. Every reply that
// empties the list starts them afresh from that reply's rows, and every page fetched upward lowers
// rows above by a page, page 1 included, so scrolling never asks for a page twice or skips one.
#include <optional>

namespace auction {

constexpr int kPageSize = 10;

// The page label after a reply or a scroll.
enum class Label { Keep, LastPage, CurPage };

// What one list reply does to the list, in this order: drop rows at one end, empty the list, add
// `added` copies of the model row (appended at the end, or inserted at index k for the k-th
// listing), then bring `jumpRow` into view, its bottom centre at the view's bottom centre
// (jumpToBottom) or its top centre at the top centre.
struct RowOps {
    int dropTop = 0;
    int dropBottom = 0;
    bool clear = false;
    bool append = true;
    int added = 0;
    int jumpRow = -1;
    bool jumpToBottom = true;
    Label label = Label::Keep;
    int labelPage = 0;
};

// The answer to a scroll to an edge: a page to request (0 none) or a label to show.
struct ScrollStep {
    int requestPage = 0;
    Label label = Label::Keep;
    int labelPage = 0;
};

class ListingPager {
public:
    // missingListIsEmpty: a reply without its list counts as an empty list (fixed-price page);
    // otherwise such a reply changes nothing (bidding page).
    explicit ListingPager(bool missingListIsEmpty) : missingListIsEmpty_(missingListIsEmpty) {}

    // A friend choice: the next reply replaces the list and the list goes on downward from page 1.
    void startAfresh();

    // A list reply with `listings` entries (nullopt: the reply lacked its list). Nothing to do when
    // the reply is ignored.
    std::optional<RowOps> applyReply(int pageCount, std::optional<int> listings);

    ScrollStep scrolledToBottom();
    // pulledPastTop: the top edge of the list's content lies below the list's top edge.
    ScrollStep scrolledToTop(bool pulledPastTop);

    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    bool downward() const { return downward_; }
    bool firstLoad() const { return firstLoad_; }
    int rowsAbove() const { return rowsAbove_; }
    int rowsToEnd() const { return rowsToEnd_; }
    int rowsShown() const { return rowsShown_; }
    int jumpRow() const { return jumpRow_; }

private:
    bool missingListIsEmpty_;
    int currentPage_ = 1;
    int pageCount_ = 0;
    bool downward_ = true;
    bool firstLoad_ = true;
    int rowsAbove_ = 0;
    int rowsToEnd_ = 0;
    int rowsShown_ = 0;
    int jumpRow_ = -1;
};

} // namespace auction
