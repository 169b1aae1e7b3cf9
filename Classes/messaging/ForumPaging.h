#pragma once
// Paging shared by the forum's post list and post-reading window: a list of at most 49 rows that
// grows by pages of 10 below (scrolled to the bottom) or above (pulled down past its top), drops 10
// rows at the far end when it would grow too long, and jumps so the new page meets the edge it came
// from. Each window keeps its own bookkeeping of which rows it holds.
#include <string>

#include "platform/ui/ListView.h"

namespace forum {

constexpr int kMaxRows = 49;
constexpr int kDropRows = 10;

// Removes up to 10 rows: the first ones when the new page goes below (next), the last ones when it
// goes above. Returns how many went.
int dropFarEnd(eng::ui::ListView* list, bool next);

// Places the rows of one arriving page and remembers the row to jump to.
class PageInsert {
public:
    PageInsert(eng::ui::ListView* list, bool next) : list_(list), next_(next) {}
    // Row k of the page, from 0: appended below, or inserted at k above.
    void add(eng::ui::Widget* row, int k);
    // Scrolls at once: the first new row's bottom to the list's bottom (next), or the last new row's
    // top to the list's top (above). Nothing when no row came.
    void jump();
    int jumpRow() const { return jumpRow_; }

private:
    eng::ui::ListView* list_;
    bool next_;
    int jumpRow_ = -1;
};

// Whether the list's content has been pulled down past the list's top: its top edge, with the
// container's position capped at cap, lies below the list's top edge.
bool pulledPastTop(const eng::ui::ListView* list, float cap);

// The page label: "forum_last_page" on the last page, else "forum_cur_page" filled with the page.
std::string pageLabelText(int page, int pageCount);

} // namespace forum
