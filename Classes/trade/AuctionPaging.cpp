/*
 * Tracks which stretch of the server's list the rows cover. A scroll sets the direction and the
 * wanted page, and applyReply uses that direction to choose the end that loses rows and the end
 * that gains them. The counters change when the reply is applied, not when the page is requested.
 */
#include "trade/AuctionPaging.h"

#include <algorithm>

#include "messaging/ForumPaging.h"

namespace auction {

void ListingPager::startAfresh() {
    firstLoad_ = true;
    downward_ = true;
    currentPage_ = 1;
}

std::optional<RowOps> ListingPager::applyReply(int pageCount, std::optional<int> listings) {
    if (!listings && !missingListIsEmpty_) return std::nullopt;
    const int n = std::max(0, listings.value_or(0));
    RowOps ops;
    pageCount_ = std::max(0, pageCount);

    // With 40 rows shown, a reply of 10 going down drops the top ten: rows above becomes 10 and 30
    // rows stay.
    if (rowsShown_ + n > forum::kMaxRows) {
        const int gone = std::min(forum::kDropRows, rowsShown_);
        if (downward_) {
            ops.dropTop = gone;
            rowsAbove_ += gone;
        } else {
            ops.dropBottom = gone;
            rowsToEnd_ -= gone;
        }
        rowsShown_ -= gone;
    }
    if (pageCount_ == 0) currentPage_ = 0;
    ops.clear = pageCount_ == 0 || pageCount_ == 1 || firstLoad_;
    firstLoad_ = false;
    if (ops.clear) rowsShown_ = 0;
    ops.label = currentPage_ == pageCount_ ? Label::LastPage : Label::CurPage;
    ops.labelPage = currentPage_;

    ops.append = downward_;
    ops.jumpToBottom = downward_;
    ops.added = n;
    // Read before the new rows are counted: with 30 kept, row 30 is the first new one going down.
    if (n > 0) ops.jumpRow = downward_ ? rowsShown_ : n - 1;
    rowsShown_ += n;

    if (ops.clear) {
        rowsAbove_ = 0;
        rowsToEnd_ = n;
    } else if (downward_) {
        rowsToEnd_ += n;
    } else {
        rowsAbove_ = std::max(0, rowsAbove_ - kPageSize);
    }
    jumpRow_ = ops.jumpRow;
    return ops;
}

ScrollStep ListingPager::scrolledToBottom() {
    downward_ = true;
    // Going by rows, 43 means 4 full pages and a started fifth, so page 6 is next.
    const int loaded = rowsToEnd_ / kPageSize;
    const bool full = rowsToEnd_ % kPageSize == 0;
    const int next = full ? loaded + 1 : loaded + 2;
    const bool exists = pageCount_ > 1 && (full ? loaded : loaded + 1) < pageCount_;
    ScrollStep step;
    if (exists) {
        currentPage_ = next;
        step.requestPage = next;
    } else {
        step.label = Label::LastPage;
    }
    return step;
}

ScrollStep ListingPager::scrolledToTop(bool pulledPastTop) {
    downward_ = false;
    ScrollStep step;
    if (!pulledPastTop) return step;
    if (rowsAbove_ <= 9) {
        step.label = Label::CurPage;
        step.labelPage = 1;
    } else if (currentPage_ != 1) {
        currentPage_ = rowsAbove_ / kPageSize;
        step.requestPage = currentPage_;
    }
    return step;
}

} // namespace auction
