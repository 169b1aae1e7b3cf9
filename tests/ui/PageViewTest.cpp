/*
 * Drives a PageView through swipes, timed scrolls, direct jumps and changes to its pages, and
 * checks which page is current and when a turn is reported. The fixture's listener stores the
 * current index at each event, so turned shows both how many events came and what the view
 * answered at that moment. Swipes and animated turns need driver to run frames before the result
 * can be read, while setCurPageIndex and page insertion or removal take effect at once. The later
 * tests put a button and a list on a page to see who gets the touch.
 */
#include "UiTestUtil.h"

using namespace eng;
using namespace eng::ui;
using uitest::TouchLog;

namespace {

class PageViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        pages = PageView::create();
        pages->setName("pageView");
        pages->setContentSize(Size(300, 200));
        pages->setPosition(Vec2(170, 400));
        // A drag must cover half the page width, 150 of 300, before the page turns on release.
        pages->setAutoScrollStopThreshold(0.5f);
        scene->addChild(pages);
        pages->addEventListener([this](Ref* sender, PageViewEventType) {
            // Asks the sender for its index instead of storing a number from the event, so the
            // view must have updated the index before it reports.
            turned.push_back(static_cast<PageView*>(sender)->getCurPageIndex());
        });
    }

    // Tags start at 1001 on every call, so in a view that was empty the page at index i has tag
    // 1001 + i. The pages get no size here because the view gives them its own.
    void addPages(int n) {
        for (int i = 0; i < n; ++i) {
            Layout* p = Layout::create();
            p->setTag(1001 + i);
            pages->addPage(p);
        }
    }

    PageView* pages = nullptr;
    std::vector<ssize_t> turned;
};

TEST_F(PageViewTest, EmptyViewHasNoCurrentPage) {
    EXPECT_EQ(pages->getCurPageIndex(), -1);
    // With no pages, both requests must be dropped and not remembered: the first page added later
    // becomes current at index 0, and no event is sent.
    pages->scrollToPage(2);
    pages->setCurPageIndex(1);
    driver.advance(1.0);
    EXPECT_EQ(pages->getCurPageIndex(), -1);
    EXPECT_TRUE(turned.empty());
    addPages(1);
    EXPECT_EQ(pages->getCurPageIndex(), 0);
    EXPECT_EQ(pages->getPage(0)->getContentSize(), Size(300, 200)) << "pages take the view's size";
}

TEST_F(PageViewTest, SwipesTurnPagesAndReportTheNewPage) {
    addPages(3);
    EXPECT_TRUE(driver.turnPage("pageView", +1));
    EXPECT_EQ(pages->getCurPageIndex(), 1);
    EXPECT_EQ(turned, (std::vector<ssize_t>{1}));
    EXPECT_EQ(pages->getPage(1)->getPositionX(), 0.f) << "the page sits in the view once at rest";
    driver.turnPage("pageView", +1);
    driver.turnPage("pageView", +1); // already the last page
    EXPECT_EQ(pages->getCurPageIndex(), 2);
    driver.turnPage("pageView", -1);
    // The swipe beyond the last page reports page 2 a second time, so a listener gets one event
    // for each swipe even when the index stays the same.
    EXPECT_EQ(turned, (std::vector<ssize_t>{1, 2, 2, 1}));
    EXPECT_EQ(pages->getPage(pages->getCurPageIndex())->getTag(), 1002);
}

TEST_F(PageViewTest, ShortDragSpringsBack) {
    addPages(3);
    Vec2 c = pages->getWorldCenter();
    // 100 is less than the 150 the threshold asks for, so the first page must return to x = 0.
    driver.drag(c, c + Vec2(-100, 0)); // a third of the page
    driver.advance(1.0);
    EXPECT_EQ(pages->getCurPageIndex(), 0);
    EXPECT_EQ(pages->getPage(0)->getPositionX(), 0.f);
}

TEST_F(PageViewTest, ScrollToPageReportsWhenAtRestButJumpingDoesNot) {
    addPages(3);
    pages->scrollToPage(2);
    // Nothing is reported when the scroll starts; the event comes only after the page has come to
    // rest.
    EXPECT_TRUE(turned.empty());
    driver.advance(0.5);
    EXPECT_EQ(turned, (std::vector<ssize_t>{2}));
    pages->setCurPageIndex(0);
    EXPECT_EQ(pages->getCurPageIndex(), 0);
    // The jump changes the index but adds no event, so code that sets the page itself is not
    // called back.
    EXPECT_EQ(turned.size(), 1u);
}

TEST_F(PageViewTest, SwipeAcrossAButtonOnAPageTurnsWithoutTapping) {
    addPages(2);
    TouchLog log;
    Button* b = Button::create();
    b->ignoreContentAdaptWithSize(false);
    b->setContentSize(Size(200, 100));
    // Centred on the 300 x 200 page, the button covers x from 50 to 250, leaving little of the
    // middle free for a swipe that misses it.
    b->setPosition(Vec2(150, 100));
    b->addTouchEventListener(log.on("btn"));
    pages->addWidgetToPage(b, 0, false);
    driver.turnPage(pages, +1);
    EXPECT_EQ(pages->getCurPageIndex(), 1);
    EXPECT_FALSE(log.has("btn:ended"));
    driver.turnPage(pages, -1);
    // Tapped after turning back, to show that the earlier swipe left the button able to take a
    // normal touch.
    EXPECT_TRUE(driver.tapWidget(b));
}

TEST_F(PageViewTest, InsertAndRemoveKeepTheCurrentPageSensible) {
    addPages(3);
    pages->setCurPageIndex(1);
    Layout* front = Layout::create();
    front->setTag(0);
    // Inserting before the current page moves it from index 1 to 2, and the index follows the
    // page, as tag 1002 confirms. Removing that front page brings the index back to 1.
    pages->insertPage(front, 0);
    EXPECT_EQ(pages->getCurPageIndex(), 2) << "the same page stays current";
    EXPECT_EQ(pages->getPage(2)->getTag(), 1002);
    pages->removePageAtIndex(0);
    EXPECT_EQ(pages->getCurPageIndex(), 1);
    EXPECT_EQ(pages->getPageCount(), 3);
    pages->removeAllPages();
    EXPECT_EQ(pages->getPageCount(), 0);
    EXPECT_EQ(pages->getCurPageIndex(), -1);
}

TEST_F(PageViewTest, TemplatePageMovesOutOfOneViewIntoAnother) {
    addPages(2);
    // Holds a reference of its own, since removeAllPages() drops the view's and the page could be
    // destroyed before the other view takes it.
    RefPtr<Widget> first(pages->getPage(0));
    pages->removeAllPages();
    PageView* other = PageView::create();
    other->setContentSize(Size(300, 200));
    other->addPage(first.get());
    EXPECT_EQ(other->getPageCount(), 1);
    EXPECT_EQ(other->getPage(0)->getTag(), 1001);
}

} // namespace

namespace {

TEST_F(PageViewTest, SidewaysSwipeOnAListRowInsideAPageTurnsThePage) {
    addPages(2);
    ListView* list = ListView::create();
    list->setContentSize(Size(300, 200));
    uitest::TouchLog log;
    for (int i = 0; i < 6; ++i) {
        Button* row = Button::create();
        row->ignoreContentAdaptWithSize(false);
        // Rows as wide as the page leave no gap beside them, so a swipe over the list starts on a
        // button. The touch then concerns three widgets: the row, the list and the page view.
        row->setContentSize(Size(300, 50));
        row->addTouchEventListener(log.on("row"));
        list->pushBackCustomItem(row);
    }
    pages->addWidgetToPage(list, 0, false);
    driver.turnPage(pages, +1);
    EXPECT_EQ(pages->getCurPageIndex(), 1);
    EXPECT_FALSE(log.has("row:ended"));
    // Six rows of 50 in a 200-high list rest at 200 - 300 = -100, so a list that had taken any of
    // the swipe as scrolling would show another y.
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -100)) << "the list did not move";
}

} // namespace
