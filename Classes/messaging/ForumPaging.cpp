/*
 * Trims, extends and scrolls a list view as pages of rows arrive. Rows are to be dropped before
 * PageInsert adds its own, because the row it remembers is a plain index that a later removal at
 * the top would shift.
 */
#include "messaging/ForumPaging.h"

#include <algorithm>

#include "core/SafeFormat.h"
#include "core/TextTable.h"

namespace forum {

int dropFarEnd(eng::ui::ListView* list, bool next) {
    int removed = 0;
    for (; removed < kDropRows && list->getItemsCount() > 0; ++removed) {
        if (next) list->removeItem(0);
        else list->removeLastItem();
    }
    return removed;
}

void PageInsert::add(eng::ui::Widget* row, int k) {
    if (next_) {
        list_->pushBackCustomItem(row);
        // Only the first appended row is kept: with 39 rows already there it is index 39.
        if (jumpRow_ == -1) jumpRow_ = static_cast<int>(list_->getItemsCount()) - 1;
    } else {
        list_->insertCustomItem(row, k);
        jumpRow_ = k;
    }
}

void PageInsert::jump() {
    if (jumpRow_ < 0 || jumpRow_ >= list_->getItemsCount()) return;
    list_->refreshView();
    if (next_) list_->jumpToItem(jumpRow_, eng::Vec2(0.5f, 0.f), eng::Vec2(0.5f, 0.f));
    else list_->jumpToItem(jumpRow_, eng::Vec2(0.5f, 1.f), eng::Vec2(0.5f, 1.f));
}

bool pulledPastTop(const eng::ui::ListView* list, float cap) {
    // With y -150, inner height 500 and list height 400, 350 < 400 counts as pulled.
    float y = std::min(list->getInnerContainerPosition().y, cap);
    float h = list->getInnerContainerSize().height;
    return y + h < list->getContentSize().height;
}

std::string pageLabelText(int page, int pageCount) {
    if (page == pageCount) return g_getText("forum_last_page");
    return g_formatString(g_getText("forum_cur_page"), {page});
}

} // namespace forum
