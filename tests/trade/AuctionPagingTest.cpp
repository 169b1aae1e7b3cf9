// The auction's endless listing pages as a model: runs of replies and scrolls, each checked against
// the rows it leaves shown, the counters and the page it asks for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "trade/AuctionPaging.h"

namespace {

using auction::Label;
using auction::ListingPager;

// One event of a run: a reply of `rows` listings (nullopt: without its list) with `pages` pages,
// a scroll to the bottom ('B'), or to the top ('T', pulled past the top or not).
struct Event {
    char kind;
    int pages = 0;
    std::optional<int> rows = 0;
    bool pulled = true;
};
Event reply(int pages, std::optional<int> rows) { return {'R', pages, rows}; }
Event bottom() { return {'B'}; }
Event top(bool pulled = true) { return {'T', 0, 0, pulled}; }

// Replays a run, answering every page asked for with a full page unless the run says otherwise,
// and records the pages asked for.
struct Replay {
    explicit Replay(bool missingListIsEmpty = false) : pager(missingListIsEmpty) {}
    void play(const std::vector<Event>& events) {
        for (const Event& e : events) {
            if (e.kind == 'R') {
                last = pager.applyReply(e.pages, e.rows);
                if (last) shown = shown - last->dropTop - last->dropBottom;
                if (last && last->clear) shown = 0;
                if (last) shown += last->added;
            } else {
                auction::ScrollStep s = e.kind == 'B' ? pager.scrolledToBottom() : pager.scrolledToTop(e.pulled);
                lastScroll = s;
                if (s.requestPage) asked.push_back(s.requestPage);
            }
        }
    }
    ListingPager pager;
    std::optional<auction::RowOps> last;
    auction::ScrollStep lastScroll;
    std::vector<int> asked;
    int shown = 0;
};

std::vector<Event> fullPagesDown(int pages, int total) {
    std::vector<Event> out{reply(total, 10)};
    for (int p = 2; p <= pages; ++p) {
        out.push_back(bottom());
        out.push_back(reply(total, 10));
    }
    return out;
}

TEST(AuctionPaging, RepliesAndScrollsKeepTheWindowAndCounters) {
    struct Case {
        std::string name;
        bool missingListIsEmpty;
        std::vector<Event> events;
        int shown, above, toEnd, page;
        std::vector<int> asked;
        Label label; // of the last scroll when the run ends on one, else of the last reply
    };
    std::vector<Case> cases = {
        {"page count 0 empties and shows the last page", true, {reply(6, 10), reply(0, 0)}, 0, 0, 0, 0, {},
         Label::LastPage},
        {"page count 1 rebuilds from the reply alone", true, {reply(6, 10), bottom(), reply(1, 4)}, 4, 0, 4, 2, {2},
         Label::CurPage},
        {"fifth page down drops the first ten", false, fullPagesDown(5, 6), 40, 10, 50, 5, {2, 3, 4, 5},
         Label::CurPage},
        {"then the top asks for page 1", false,
         [] { auto e = fullPagesDown(5, 6); e.push_back(top()); return e; }(), 40, 10, 50, 1, {2, 3, 4, 5, 1},
         Label::Keep},
        {"the top with rows above 9 or less shows page 1", false, {reply(6, 10), bottom(), reply(6, 10), top()}, 20,
         0, 20, 2, {2}, Label::CurPage},
        {"the top not pulled past does nothing", false,
         [] { auto e = fullPagesDown(5, 6); e.push_back(top(false)); return e; }(), 40, 10, 50, 5, {2, 3, 4, 5},
         Label::Keep},
        {"rows to end 25 of 3 pages is the last", false,
         {reply(3, 10), bottom(), reply(3, 10), bottom(), reply(3, 5), bottom()}, 25, 0, 25, 3, {2, 3},
         Label::LastPage},
        {"rows to end 25 of 4 pages asks for page 4", false,
         {reply(4, 10), bottom(), reply(4, 10), bottom(), reply(4, 5), bottom()}, 25, 0, 25, 4, {2, 3, 4},
         Label::Keep},
        {"a short last page ends the run", false,
         [] { auto e = fullPagesDown(5, 6); e.push_back(bottom()); e.push_back(reply(6, 5)); e.push_back(bottom());
              return e; }(), 45, 10, 55, 6, {2, 3, 4, 5, 6}, Label::LastPage},
        {"one page of many never pages on", false, {reply(1, 10), bottom()}, 10, 0, 10, 1, {}, Label::LastPage},
        {"bidding ignores a reply without its list", false, {reply(6, 10), reply(6, std::nullopt)}, 10, 0, 10, 1, {},
         Label::CurPage},
        {"fixed-price takes a missing list as empty", true, {reply(6, 10), bottom(), reply(6, std::nullopt)}, 10, 0, 10,
         2, {2}, Label::CurPage},
        // Down to 6, back up to 1 and down again: each page once, the window always four pages.
        {"down to 6, up to 1, down again", false,
         [] { auto e = fullPagesDown(6, 8);
              for (int i = 0; i < 2; ++i) { e.push_back(top()); e.push_back(reply(8, 10)); }
              e.push_back(top());
              e.push_back(bottom()); e.push_back(reply(8, 10));
              return e; }(), 40, 10, 50, 5, {2, 3, 4, 5, 6, 2, 1, 5}, Label::CurPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replay run(c.missingListIsEmpty);
        run.play(c.events);
        EXPECT_EQ(run.shown, c.shown);
        EXPECT_EQ(run.pager.rowsShown(), c.shown);
        EXPECT_EQ(run.pager.rowsAbove(), c.above);
        EXPECT_EQ(run.pager.rowsToEnd(), c.toEnd);
        EXPECT_EQ(run.pager.currentPage(), c.page);
        EXPECT_EQ(run.asked, c.asked);
        const bool endedOnScroll = c.events.back().kind != 'R';
        EXPECT_EQ(endedOnScroll ? run.lastScroll.label : run.last->label, c.label);
    }
}

TEST(AuctionPaging, FiftyRowsDropTenAtTheFarEnd) {
    struct Case {
        std::string name;
        int shownBefore, added;
        bool down;
        int dropTop, dropBottom;
    };
    const std::vector<Case> cases = {
        {"45 + 5 downward drops the top ten", 45, 5, true, 10, 0},
        {"44 + 5 downward drops none", 44, 5, true, 0, 0},
        {"45 + 5 upward drops the bottom ten", 45, 5, false, 0, 10},
        {"40 + 10 downward drops the top ten", 40, 10, true, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListingPager pager(false);
        pager.applyReply(9, c.shownBefore);
        ASSERT_EQ(pager.rowsShown(), c.shownBefore);
        pager.scrolledToBottom();
        if (!c.down) pager.scrolledToTop(false);
        auto ops = pager.applyReply(9, c.added);
        ASSERT_TRUE(ops);
        EXPECT_EQ(ops->dropTop, c.dropTop);
        EXPECT_EQ(ops->dropBottom, c.dropBottom);
        EXPECT_FALSE(ops->clear);
        EXPECT_EQ(ops->append, c.down);
        EXPECT_EQ(ops->jumpToBottom, c.down);
        // Downward the first new row comes into view at the bottom, upward the last inserted one at the top.
        EXPECT_EQ(ops->jumpRow, c.down ? c.shownBefore - c.dropTop : c.added - 1);
    }
}

TEST(AuctionPaging, AFriendChoiceStartsTheCountersFromItsReply) {
    ListingPager pager(true);
    pager.applyReply(6, 10);
    for (int p = 2; p <= 5; ++p) {
        pager.scrolledToBottom();
        pager.applyReply(6, 10);
    }
    ASSERT_EQ(pager.rowsAbove(), 10);
    pager.startAfresh();
    EXPECT_EQ(pager.currentPage(), 1);
    EXPECT_TRUE(pager.downward());
    auto ops = pager.applyReply(3, 10);
    ASSERT_TRUE(ops);
    EXPECT_TRUE(ops->clear);
    EXPECT_EQ(ops->jumpRow, 0);
    EXPECT_EQ(pager.rowsAbove(), 0);
    EXPECT_EQ(pager.rowsToEnd(), 10);
    EXPECT_EQ(pager.scrolledToBottom().requestPage, 2);
    pager.applyReply(3, 10);
    EXPECT_EQ(pager.scrolledToBottom().requestPage, 3);
    pager.applyReply(3, 3);
    EXPECT_EQ(pager.scrolledToBottom().label, Label::LastPage);
    EXPECT_EQ(pager.scrolledToTop(true).label, Label::CurPage);
}

} // namespace
