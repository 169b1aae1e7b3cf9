/*
 * Exercises a vertical ListView from its item model to its scrolling: rows copied from the model,
 * their order and indexes, their stacking from the top, and the answers to drags, taps, jumps and
 * timed scrolls. The fixture supplies a one-row list, and most tests call fill() to swap that row
 * for numbered copies before acting on the list directly or through driver, which plays touches
 * and runs frames. Y grows upwards, so ten 50-high rows in the 300-high view give an inner y of
 * 300 - 500 = -200 at the top and 0 at the bottom.
 */
#include "UiTestUtil.h"

#include <functional>

using namespace eng;
using namespace eng::ui;
using uitest::TouchLog;

namespace {

// Fixture with the list under test and one touch log. The scene holds the list once it is added,
// so the raw pointer is never released here.
class ListViewTest : public uitest::UiTest {
protected:
    // A 200 x 300 vertical list at (100, 100); the template row is 200 x 50 with a text and a button.
    void SetUp() override {
        UiTest::SetUp();
        list = ListView::create();
        list->setName("listView1");
        list->setContentSize(Size(200, 300));
        list->setPosition(Vec2(100, 100));
        scene->addChild(list);
        Layout* row = Layout::create();
        row->setName("row");
        row->setContentSize(Size(200, 50));
        Text* name = Text::create("template", "", 20);
        name->setName("txtName");
        name->setPosition(Vec2(60, 25));
        row->addChild(name);
        Button* go = Button::create();
        go->setName("btnGo");
        // Without this the button would take its size from its picture, and the 60 x 40 set next
        // would not hold.
        go->ignoreContentAdaptWithSize(false);
        go->setContentSize(Size(60, 40));
        go->setPosition(Vec2(160, 25));
        // Copies of the row carry this handler too, so every row's button writes to the same log
        // under the same name; the log cannot tell rows apart.
        go->addTouchEventListener(log.on("btnGo"));
        row->addChild(go);
        list->pushBackCustomItem(row);
        // The row is both item 0 and the model, so until fill() or a removal runs, a test starts
        // with one item and not with an empty list.
        list->setItemModel(list->getItem(0));
    }

    // Reads the tags in item order, which lets a test compare the whole order of the list with one
    // vector.
    std::vector<int> tags() const {
        std::vector<int> out;
        for (Widget* w : list->getItems()) out.push_back(w->getTag());
        return out;
    }

    // Leaves exactly n fresh copies of the model, tagged 0 to n - 1 from the top. The fixture's
    // own row goes first, so index i is the copy just pushed, and a second call in the same test
    // starts over.
    void fill(int n) {
        list->removeAllItems();
        for (int i = 0; i < n; ++i) {
            list->pushBackDefaultItem();
            list->getItem(i)->setTag(i);
        }
    }

    ListView* list = nullptr;
    TouchLog log;
};

// Item 0 is the fixture's row and items 1 and 2 are copies. Changing the text in one copy must
// reach neither the other copy nor the model, which proves the children are cloned and not shared.
TEST_F(ListViewTest, DefaultItemsAreCopiesOfTheModelWithChildrenAndNames) {
    list->pushBackDefaultItem();
    list->pushBackDefaultItem();
    ASSERT_EQ(list->getItemsCount(), 3);
    auto* t1 = seekWidgetByName<Text>(list->getItem(1), "txtName");
    auto* t2 = seekWidgetByName<Text>(list->getItem(2), "txtName");
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    EXPECT_NE(t1, t2);
    t1->setString("second");
    EXPECT_EQ(t2->getString(), "template");
    EXPECT_EQ(seekWidgetByName<Text>(list->getItem(0), "txtName")->getString(), "template");
    ASSERT_NE(seekWidgetByName<Button>(list->getItem(2), "btnGo"), nullptr);
    EXPECT_EQ(list->getItem(2)->getName(), "row");
}

TEST_F(ListViewTest, CopiedRowButtonsKeepTheHandlerAndReportThemselves) {
    Ref* sender = nullptr;
    auto* model = seekWidgetByName<Button>(list->getItem(0), "btnGo");
    // Set on item 0 after it became the model, so the copy below only gets this handler if the
    // model is that very row and not a snapshot taken by setItemModel.
    model->addTouchEventListener([&](Ref* s, TouchEventType t) {
        if (t == TouchEventType::ENDED) sender = s;
    });
    list->pushBackDefaultItem();
    auto* copyButton = seekWidgetByName<Button>(list->getItem(1), "btnGo");
    EXPECT_TRUE(driver.tapWidget(copyButton));
    // The handler was copied from the model's button, yet the sender must be the button that was
    // tapped, or a row's handler could not find its own row.
    EXPECT_EQ(sender, copyButton);
}

TEST_F(ListViewTest, ItemsStackFromTheTopWithMargins) {
    fill(3);
    list->setItemsMargin(10);
    // Inner height 3 x 50 + 2 x 10 = 170, less than the view: the container is the view's height.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 300));
    // Positions are the rows' bottom-left corners: 300 - 50 = 250, then 250 - 10 - 50 = 190, then
    // 190 - 10 - 50 = 130. The margin lies between rows, with none above the first.
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(0, 250));
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(0, 190));
    EXPECT_EQ(list->getItem(2)->getPosition(), Vec2(0, 130));
}

TEST_F(ListViewTest, InsertAndRemoveKeepOrderAndIndexes) {
    fill(4); // tags 0 1 2 3
    // One change to the list and the tags expected after it. The steps share one list and run in
    // order, so each expectation builds on the one before; adding or moving a step changes all
    // that follow.
    struct Step {
        const char* what;
        std::function<void()> op;
        std::vector<int> expected;
    };
    auto custom = [&](int tag) {
        Widget* w = list->getItemModel()->clone();
        w->setTag(tag);
        return w;
    };
    std::vector<Step> steps = {
        {"insert custom at 1", [&] { list->insertCustomItem(custom(9), 1); }, {0, 9, 1, 2, 3}},
        {"remove first", [&] { list->removeItem(0); }, {9, 1, 2, 3}},
        {"remove last", [&] { list->removeLastItem(); }, {9, 1, 2}},
        {"insert default at 0", [&] { list->insertDefaultItem(0); list->getItem(0)->setTag(7); }, {7, 9, 1, 2}},
        {"insert past the end appends", [&] { list->insertCustomItem(custom(8), 99); }, {7, 9, 1, 2, 8}},
        {"remove out of range", [&] { list->removeItem(-1); list->removeItem(5); }, {7, 9, 1, 2, 8}},
        {"remove middle", [&] { list->removeItem(2); }, {7, 9, 2, 8}},
        {"item removed from its parent", [&] { list->getItem(1)->removeFromParent(); }, {7, 2, 8}},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.op();
        EXPECT_EQ(tags(), s.expected);
        // After every step, each item must map back to its own index and lie strictly below the
        // one before it. No frame runs in between, so the order has to be right as soon as the
        // call returns.
        for (ssize_t i = 0; i < list->getItemsCount(); ++i) {
            EXPECT_EQ(list->getIndex(list->getItem(i)), i);
            if (i > 0) {
                EXPECT_LT(list->getItem(i)->getPositionY(), list->getItem(i - 1)->getPositionY());
            }
        }
    }
    // Three items are left, so index 3 is the first one past the end: it gives null, and a null
    // item gives index -1.
    EXPECT_EQ(list->getItem(3), nullptr);
    EXPECT_EQ(list->getIndex(nullptr), -1);
}

// The row that served as the model is itself removed here, so the list must keep the model alive
// apart from its items.
TEST_F(ListViewTest, ModelSurvivesRemoveAll) {
    list->removeAllItems();
    EXPECT_EQ(list->getItemsCount(), 0);
    list->pushBackDefaultItem();
    ASSERT_EQ(list->getItemsCount(), 1);
    EXPECT_NE(seekWidgetByName(list->getItem(0), "btnGo"), nullptr);
}

TEST_F(ListViewTest, DragReportsScrollingToBottomAndPullingPastTop) {
    fill(10); // inner 500 high in a 300 view
    list->setBounceEnabled(true);
    std::vector<ScrollviewEventType> seen;
    // Starts far above any real edge, so the check against 300 fails if no SCROLL_TO_TOP event
    // arrives at all.
    float lowestTop = 1e9f;
    list->addEventListener([&](Ref*, ScrollviewEventType t) {
        seen.push_back(t);
        if (t == ScrollviewEventType::SCROLL_TO_TOP) {
            Vec2 p = list->getInnerContainerPosition();
            // Position plus height is the content's top edge in the list: -200 + 500 = 300 at
            // rest, and 260 when pulled 40 too far down.
            lowestTop = std::min(lowestTop, p.y + list->getInnerContainerSize().height);
        }
    });
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -200));
    // Finger up by 400: the content goes up, the bottom comes into view.
    driver.scrollBy(list, Vec2(0, 400));
    EXPECT_NE(std::find(seen.begin(), seen.end(), ScrollviewEventType::SCROLL_TO_BOTTOM), seen.end());
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, 0));
    // Finger down by 600: back to the top and pulled past it, then it springs back.
    seen.clear();
    driver.scrollBy(list, Vec2(0, -600));
    EXPECT_NE(std::find(seen.begin(), seen.end(), ScrollviewEventType::SCROLL_TO_TOP), seen.end());
    EXPECT_LT(lowestTop, 300.f) << "the content's top edge went below the list's top edge";
    // Compared with a tolerance because the content comes back by an animated spring, unlike the
    // exact start position above.
    EXPECT_TRUE(list->getInnerContainerPosition().equals(Vec2(0, -200), 0.01f));
}

// Paged lists rely on both edge events and on the content's top edge during a pull, whatever the
// number of rows: also with fewer rows than fill the view.
TEST_F(ListViewTest, EdgeEventsAndThePullAlsoWithContentShorterThanTheView) {
    // The number of rows and the base distance of the drags. A longer list needs a longer pull to
    // cross its content and still go past the edge.
    struct Case {
        int rows;
        float pull;
    };
    // Two rows fill 100 of the 300, six fill it exactly, and ten overflow to 500. In the first two
    // cases the container is 300 high and rests at y = 0, so there is nothing to scroll, yet both
    // events are still expected.
    for (const Case& c : std::vector<Case>{{2, 200}, {6, 200}, {10, 600}}) {
        SCOPED_TRACE(c.rows);
        fill(c.rows);
        list->setBounceEnabled(true);
        // The list is reused from case to case, so each one is put back at the top before events
        // are recorded.
        list->jumpToTop();
        std::vector<ScrollviewEventType> seen;
        float lowestTop = 1e9f;
        list->addEventListener([&](Ref*, ScrollviewEventType t) {
            seen.push_back(t);
            if (t == ScrollviewEventType::SCROLL_TO_TOP)
                lowestTop = std::min(lowestTop, std::min(0.f, list->getInnerContainerPosition().y) +
                                                    list->getInnerContainerSize().height);
        });
        EXPECT_GE(list->getInnerContainerSize().height, 300.f);
        // For two rows this is 500 up and then 800 down; for ten, 900 and 1200. Each is far more
        // than the 200 the longest list can travel, so the content is pushed past both edges.
        driver.scrollBy(list, Vec2(0, c.pull + 300));
        EXPECT_NE(std::find(seen.begin(), seen.end(), ScrollviewEventType::SCROLL_TO_BOTTOM), seen.end());
        seen.clear();
        driver.scrollBy(list, Vec2(0, -(c.pull + 600)));
        EXPECT_NE(std::find(seen.begin(), seen.end(), ScrollviewEventType::SCROLL_TO_TOP), seen.end());
        EXPECT_LT(lowestTop, 300.f) << "pulled down, the content's top edge lies below the list's";
        // The lambda refers to seen and lowestTop, which end with this pass of the loop, so an
        // empty function takes its place before the next case moves the list.
        list->addEventListener(std::function<void(Ref*, ScrollviewEventType)>());
    }
}

TEST_F(ListViewTest, PulledPastTheTopItStaysThereWhileFramesPass) {
    fill(10);
    list->setBounceEnabled(true);
    Vec2 c = list->getWorldCenter();
    driver.touchDown(c);
    for (int i = 1; i <= 4; ++i) {
        // Moves the finger down 20 at a time, 80 in all, with a frame after each move. A spring
        // that ran during the touch would pull the content back to -200 and fail the check below.
        driver.touchMove(c - Vec2(0, 20.f * i));
        driver.frame();
    }
    EXPECT_LT(list->getInnerContainerPosition().y, -200.f) << "still pulled down while the finger holds it";
    driver.touchUp(c - Vec2(0, 80));
    driver.advance(1.0);
    EXPECT_TRUE(list->getInnerContainerPosition().equals(Vec2(0, -200), 0.01f));
}

// Starts at the top, so the first drag has no room and changes nothing; the second has 200 of room
// for a drag of 1000 and stops at 0.
TEST_F(ListViewTest, WithoutBounceTheContentStopsAtTheEdges) {
    fill(10);
    driver.scrollBy(list, Vec2(0, -300));
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -200));
    driver.scrollBy(list, Vec2(0, 1000));
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ListViewTest, DragStartingOnARowButtonScrollsAndIsNoTap) {
    fill(10);
    // Row 4 spans 250 to 300 in the 500-high content. It is in view at both ends of the scroll, so
    // its button can still be tapped at the end wherever the drag and its inertia leave the list.
    Widget* go = seekWidgetByName(list->getItem(4), "btnGo");
    Vec2 start = go->getWorldCenter();
    driver.drag(start, start + Vec2(0, 50), 5);
    driver.advance(1.0);
    EXPECT_TRUE(log.has("btnGo:began"));
    EXPECT_FALSE(log.has("btnGo:ended"));
    // Once the drag becomes a scroll, the button's touch must finish as cancelled; an ended event
    // would count as a tap.
    EXPECT_TRUE(log.has("btnGo:cancelled"));
    EXPECT_GT(list->getInnerContainerPosition().y, -200.f);
    log.lines.clear();
    EXPECT_TRUE(driver.tapWidget(go));
}

TEST_F(ListViewTest, NonSwallowingRowMovesTheListOnlyOnce) {
    fill(10);
    // Inertia would carry the content on after the finger lifts, and the exact distance could not
    // be checked.
    list->setInertiaScrollEnabled(false);
    auto* go = seekWidgetByName(list->getItem(4), "btnGo");
    go->setSwallowTouches(false);
    Vec2 start = go->getWorldCenter();
    driver.drag(start, start + Vec2(0, 60), 6);
    // A button that does not swallow lets the list hear the touch itself as well as through the
    // button. Counted once, 60 gives -200 + 60 = -140; counted twice it would be -80.
    EXPECT_TRUE(list->getInnerContainerPosition().equals(Vec2(0, -140), 0.01f))
        << toString(list->getInnerContainerPosition());
}

TEST_F(ListViewTest, RowsScrolledOutOfTheViewTakeNoTouch) {
    fill(10);
    // The last row spans 0 to 50 in the content, so at the top of the scroll it lies 150 to 200
    // below the list's lower edge.
    Widget* last = seekWidgetByName(list->getItem(9), "btnGo");
    EXPECT_FALSE(driver.tapWidget(last)) << "below the visible part of the list";
    list->jumpToBottom();
    EXPECT_TRUE(driver.tapWidget(last));
}

TEST_F(ListViewTest, JumpToItemAlignsBottomOrTopCentre) {
    fill(10);
    // Row 7 spans 100 to 150 in the content, so its bottom meets the view's at y = -100. Row 2
    // spans 350 to 400, and aligning its top gives 300 - 400 = -100 as well.
    list->jumpToItem(7, Vec2::ANCHOR_MIDDLE_BOTTOM, Vec2::ANCHOR_MIDDLE_BOTTOM);
    Widget* item = list->getItem(7);
    EXPECT_FLOAT_EQ(item->getWorldRect().getMinY(), list->getWorldRect().getMinY());
    list->jumpToItem(2, Vec2::ANCHOR_MIDDLE_TOP, Vec2::ANCHOR_MIDDLE_TOP);
    EXPECT_FLOAT_EQ(list->getItem(2)->getWorldRect().getMaxY(), list->getWorldRect().getMaxY());
    // Past what the edges allow, the list stops at its end.
    list->jumpToItem(9, Vec2::ANCHOR_MIDDLE_TOP, Vec2::ANCHOR_MIDDLE_TOP);
    // Row 9's top is at 50, so aligning it would need y = 300 - 50 = 250, beyond the limit of 0.
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ListViewTest, ScrollToBottomTakesItsTimeAndReportsTheBottom) {
    fill(10);
    bool bottom = false;
    list->addEventListener([&](Ref*, ScrollviewEventType t) {
        if (t == ScrollviewEventType::SCROLL_TO_BOTTOM) bottom = true;
    });
    list->scrollToBottom(0.5f, false);
    driver.advance(0.25);
    float y = list->getInnerContainerPosition().y;
    EXPECT_GT(y, -200.f);
    EXPECT_LT(y, 0.f);
    EXPECT_FALSE(bottom);
    // Makes 0.55 seconds in all, a little past the 0.5 asked for, so the scroll has surely
    // finished.
    driver.advance(0.3);
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_TRUE(bottom);
}

TEST_F(ListViewTest, HorizontalListRunsLeftToRight) {
    ListView* h = ListView::create();
    h->setDirection(ScrollView::Direction::HORIZONTAL);
    h->setContentSize(Size(300, 60));
    for (int i = 0; i < 4; ++i) {
        Button* b = Button::create();
        b->ignoreContentAdaptWithSize(false);
        b->setContentSize(Size(100, 40));
        h->insertCustomItem(b, i);
    }
    // Four widths of 100 exceed the view's 300, so the container grows to 400 while its height
    // stays the view's 60. Buttons are placed by their centres: x = 50, then 100 more for each, at
    // half the height.
    EXPECT_EQ(h->getInnerContainerSize(), Size(400, 60));
    EXPECT_EQ(h->getItem(0)->getPosition(), Vec2(50, 30));
    EXPECT_EQ(h->getItem(3)->getPosition(), Vec2(350, 30));
}

TEST_F(ListViewTest, CopyOfAListHasItsItemsAndModel) {
    fill(3);
    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItemsCount(), 3);
    EXPECT_EQ(copy->getItem(2)->getTag(), 2);
    EXPECT_NE(copy->getItem(0), list->getItem(0));
    // The copy was never given a model of its own, so this only adds a row if clone() carried the
    // model over. The source must keep its three items.
    copy->pushBackDefaultItem();
    EXPECT_EQ(copy->getItemsCount(), 4);
    EXPECT_EQ(list->getItemsCount(), 3);
}

TEST_F(ListViewTest, ARowThatGrowsLaterMovesTheRowsBelow) {
    fill(3);
    list->getItem(0)->setContentSize(Size(200, 80));
    // The new size takes effect in the layout of the next frame. Row 1 then sits at 300 - 80 - 50
    // = 170 instead of the 200 it had below a 50-high row.
    driver.frame();
    EXPECT_EQ(list->getItem(1)->getPositionY(), 300.f - 80.f - 50.f);
}

} // namespace

namespace {

// A frame lays out again only what changed; whatever the change, the frame leaves the rows where a
// full layout puts them.
TEST_F(ListViewTest, AFrameAfterAnyChangeOfARowLeavesTheRowsWhereAFullLayoutPutsThem) {
    // A named change made to a settled list. Rows are altered only on copies that the next fill()
    // discards, so no case leaks into another through the model.
    struct Case {
        const char* what;
        std::function<void(ListView*)> change;
    } cases[] = {
        {"nothing", [](ListView*) {}},
        {"a row grows", [](ListView* l) { l->getItem(1)->setContentSize(Size(200, 90)); }},
        {"a row is scaled", [](ListView* l) { l->getItem(0)->setScaleY(2.f); }},
        {"a row is re-anchored", [](ListView* l) { l->getItem(2)->setAnchorPoint(Vec2(0.5f, 0.5f)); }},
        {"a row is moved away", [](ListView* l) { l->getItem(1)->setPosition(Vec2(30, -400)); }},
        {"the container is resized", [](ListView* l) { l->getInnerContainer()->setContentSize(Size(200, 900)); }},
        {"the view is resized", [](ListView* l) { l->setContentSize(Size(200, 120)); }},
    };
    for (const auto& c : cases) {
        fill(4);
        // The last case shrinks the view, so the size is restored on each pass and the cases can
        // stand in any order. The frame after it settles the list, leaving the change as the only
        // thing to lay out.
        list->setContentSize(Size(200, 300));
        driver.frame();
        c.change(list);
        driver.frame();
        // Positions and inner size are taken before refreshView(), whose full layout then serves
        // as the reference for what the frame alone achieved.
        std::vector<Vec2> framed;
        for (Widget* w : list->getItems()) framed.push_back(w->getPosition());
        Size inner = list->getInnerContainerSize();
        list->refreshView();
        for (size_t i = 0; i < framed.size(); ++i)
            EXPECT_TRUE(framed[i].equals(list->getItems()[i]->getPosition())) << c.what << ": row " << i;
        EXPECT_EQ(inner, list->getInnerContainerSize()) << c.what;
    }
}

TEST_F(ListViewTest, AnUpdateLaysTheRowsOutOnceAtItsEnd) {
    fill(2);
    // Updates nest, and only the end that matches the outermost begin lays the rows out. Items are
    // counted at once, so the list already holds 8 while its container still has the old size.
    list->beginUpdate();
    list->beginUpdate();
    for (int i = 0; i < 6; ++i) list->pushBackDefaultItem();
    EXPECT_EQ(list->getItemsCount(), 8);
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 300)) << "nothing is laid out inside the update";
    list->endUpdate();
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 300)) << "the inner update ends nothing";
    list->endUpdate();
    // Eight rows of 50 make 400, and neighbours must be exactly 50 apart, including the two rows
    // that were there before the update.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 400));
    for (int i = 1; i < 8; ++i)
        EXPECT_FLOAT_EQ(list->getItem(i - 1)->getPositionY() - list->getItem(i)->getPositionY(), 50.f) << i;
    list->endUpdate();  // an end too many changes nothing
    list->pushBackDefaultItem();
    // Nine rows give 450 straight after the push, so the surplus end has not left the list
    // deferring its layout.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 450));
}

} // namespace
