// The paging rule and the template-row refill that every country list shares: which page each
// button asks for, the page box read with a range check, and rows that start clean on every page.
#include <gtest/gtest.h>

#include <climits>

#include "country/PagedList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"

namespace {

// One press of a paging button: the page shown, the total, the text in the page box and the page
// to ask for. An expected 0 means that no request is due, which works because pages count from 1.
struct StepCase {
    const char* what;
    PageStep step;
    int current, total;
    const char* box;
    int expected;
};

// Previous and next stop at the ends: from page 3 back is 2, from page 1 back is 0. Go takes 1 up
// to the total, the current page included. The two huge numbers are 2^32 + 3 and 2^64 + 3: cut
// down to an int they would both become page 3, which is in range, so the check has to come before
// the narrowing.
TEST(PageToAsk, EachButtonAsksOnlyForAPageInRange) {
    const StepCase cases[] = {
        {"previous on page 1", PageStep::PREVIOUS, 1, 5, "", 0},
        {"previous on page 3", PageStep::PREVIOUS, 3, 5, "", 2},
        {"next on the last page", PageStep::NEXT, 5, 5, "", 0},
        {"next on page 2", PageStep::NEXT, 2, 5, "", 3},
        {"next with no pages", PageStep::NEXT, 1, 0, "", 0},
        {"go to 3", PageStep::GO, 1, 5, "3", 3},
        {"go to the current page", PageStep::GO, 2, 5, "2", 2},
        {"go to the total", PageStep::GO, 1, 5, "5", 5},
        {"go above the total", PageStep::GO, 1, 5, "6", 0},
        {"go with 0", PageStep::GO, 1, 5, "0", 0},
        {"go with letters", PageStep::GO, 1, 5, "abc", 0},
        {"go with an empty box", PageStep::GO, 1, 5, "", 0},
        {"go with leading digits", PageStep::GO, 1, 5, "3x", 3},
        {"go with a negative number", PageStep::GO, 1, 5, "-2", 0},
        {"go with a number past an int", PageStep::GO, 1, 5, "4294967299", 0},
        {"go with a huge number that wraps to 3", PageStep::GO, 1, 5, "18446744073709551619", 0},
        {"go with no pages", PageStep::GO, 1, 0, "1", 0},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(g_pageToAsk(c.step, c.current, c.total, c.box), c.expected) << c.what;
}

// A text without leading digits reads as 0 and a number past INT_MAX as -1, the same value "-1"
// itself gives. None of these is a page, so the caller's check for a page from 1 upward refuses
// them alike. 2147483647 still reads as itself; one more gives -1 instead of a wrapped value.
TEST(PageBoxNumber, ReadsLeadingDecimalDigitsWithARangeCheck) {
    const std::pair<const char*, int> cases[] = {
        {"7", 7},          {" 12", 12},       {"+4", 4},         {"0", 0},          {"-0", 0},
        {"x1", 0},         {"", 0},           {"-1", -1},        {"2147483647", INT_MAX},
        {"2147483648", -1}, {"99999999999", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(g_pageBoxNumber(c.first), c.second) << '"' << c.first << '"';
}

// A list whose first row holds a text and a tick, as the layouts have it.
class TemplateRowsTest : public ::testing::Test {
protected:
    // The row goes into the list before attach, since attach takes the list's first row as the
    // template. The tick's name is handed over so that a refill can clear it.
    void SetUp() override {
        list = eng::ui::ListView::create();
        auto* row = eng::ui::Layout::create();
        row->setName("panelRow");
        auto* text = eng::ui::Text::create();
        text->setName("txtName");
        text->setString("layout text");
        row->addChild(text);
        auto* tick = eng::ui::CheckBox::create();
        tick->setName("checkBox1");
        row->addChild(tick);
        list->pushBackCustomItem(row);
        rows.attach(list, "checkBox1");
        keep.reset(list);
    }
    static eng::ui::CheckBox* tickOf(eng::ui::Widget* row) {
        return eng::ui::seekWidgetByName<eng::ui::CheckBox>(row, "checkBox1");
    }
    // Holds the list for the length of the test, as the plain pointer below owns nothing. Declared
    // before rows, it is destroyed after it, so the list outlives the object attached to it.
    eng::RefPtr<eng::ui::ListView> keep;
    eng::ui::ListView* list = nullptr;
    TemplateRows rows;
};

TEST_F(TemplateRowsTest, EveryPageStartsFromTheTemplateAlone) {
    eng::ui::Widget* model = rows.templateRow();
    for (size_t count : {3u, 1u, 0u, 4u}) {
        std::vector<eng::ui::Widget*> shown = rows.refill(count);
        ASSERT_EQ(shown.size(), count);
        // With nothing to show the template stays in the list, hidden: the list then counts one
        // item while refill returns none. Code that counts shown rows cannot go by getItemsCount
        // alone.
        ASSERT_EQ(list->getItemsCount(), count == 0 ? 1 : static_cast<ssize_t>(count)) << count;
        EXPECT_EQ(list->getItem(0), model) << "the template stays the first row";
        EXPECT_EQ(model->isVisible(), count != 0) << count;
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], list->getItem(static_cast<ssize_t>(i)));
    }
}

TEST_F(TemplateRowsTest, CopiesStartUntickedAndWithoutTheTemplatesMadeWidgets) {
    // The first row returned is the template itself, so ticking the rows and giving them made
    // parts marks the template too. The next refill has to clean it before the third row is copied
    // from it.
    std::vector<eng::ui::Widget*> shown = rows.refill(2);
    for (eng::ui::Widget* row : shown) {
        tickOf(row)->setSelectedState(true);
        TemplateRows::madePart(row)->addChild(eng::Node::create());
    }
    shown = rows.refill(3);
    for (eng::ui::Widget* row : shown) {
        EXPECT_FALSE(tickOf(row)->getSelectedState());
        EXPECT_EQ(row->getChildByName(TemplateRows::kMadeName), nullptr);
    }
    // A fresh made part replaces the old one: a row never holds two.
    TemplateRows::madePart(shown[0]);
    TemplateRows::madePart(shown[0]);
    int parts = 0;
    for (eng::Node* n : shown[0]->getChildren()) parts += n->getName() == TemplateRows::kMadeName ? 1 : 0;
    EXPECT_EQ(parts, 1);
    // rowOf leads from a widget inside a row to that row, as a button's handler needs; the list
    // lies in no row and gives null.
    EXPECT_EQ(rows.rowOf(shown[2]->getChildByName("txtName")), shown[2]);
    EXPECT_EQ(rows.rowOf(list), nullptr);
}

// Rows of the last fill are used again: each comes back as a fresh copy in its own place, and a
// row a screen gave another shape is copied anew.
TEST_F(TemplateRowsTest, ARefillOfTheSameCountReusesRowsLaidOutAfresh) {
    // Gives the rows a height, so that rows laid out one below the other get different positions
    // for the checks at the end.
    rows.templateRow()->setContentSize(eng::Size(200, 40));
    std::vector<eng::ui::Widget*> first = rows.refill(3);
    for (size_t i = 1; i < first.size(); ++i) {  // the copies; the first row is the template itself
        eng::ui::Widget* row = first[i];
        row->setTag(7);
        row->setVisible(false);
        eng::ui::seekWidgetByName<eng::ui::Text>(row, "txtName")->setString("old");
    }
    first[2]->addChild(eng::Node::create());  // another shape
    // Keeps the dropped row alive. Were it freed, the new copy could be made at the same address,
    // and the comparison of pointers below would say nothing.
    eng::RefPtr<eng::ui::Widget> reshaped(first[2]);
    const eng::Vec2 placed = first[1]->getPosition();
    std::vector<eng::ui::Widget*> again = rows.refill(3);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[1], first[1]) << "kept";
    EXPECT_NE(again[2], reshaped.get()) << "copied anew";
    for (size_t i = 1; i < again.size(); ++i) {
        EXPECT_NE(again[i]->getTag(), 7) << i;
        EXPECT_TRUE(again[i]->isVisible()) << i;
        EXPECT_EQ(eng::ui::seekWidgetByName<eng::ui::Text>(again[i], "txtName")->getString(), "layout text") << i;
    }
    EXPECT_NE(again[0]->getPosition(), again[1]->getPosition());
    EXPECT_NE(again[1]->getPosition(), again[2]->getPosition());
    EXPECT_EQ(again[1]->getPosition(), placed) << "laid out where it was";
}

// Kept made parts stay on the rows a refill reuses, which still come back as fresh copies
// otherwise; rows copied anew, from the template or for a changed shape, start without one.
TEST_F(TemplateRowsTest, KeptMadePartsStayOnReusedRowsOnly) {
    // Attaches again to switch the mode set up by SetUp; made parts are now kept over a refill.
    rows.attach(list, "checkBox1", TemplateRows::MadeParts::KEPT);
    std::vector<eng::ui::Widget*> first = rows.refill(3);
    std::vector<eng::Node*> parts;
    for (eng::ui::Widget* row : first) {
        tickOf(row)->setSelectedState(true);
        // The template's text is left alone, because new copies take theirs from it and the check
        // below expects "layout text" on them.
        if (row != rows.templateRow()) eng::ui::seekWidgetByName<eng::ui::Text>(row, "txtName")->setString("old");
        parts.push_back(TemplateRows::keptPart(row));
        EXPECT_EQ(TemplateRows::keptPart(row), parts.back()) << "asked again, the same part";
    }
    first[2]->addChild(eng::Node::create());  // another shape
    eng::RefPtr<eng::ui::Widget> reshaped(first[2]);
    std::vector<eng::ui::Widget*> again = rows.refill(4);
    ASSERT_EQ(again.size(), 4u);
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_FALSE(tickOf(again[i])->getSelectedState()) << i;
        EXPECT_EQ(eng::ui::seekWidgetByName<eng::ui::Text>(again[i], "txtName")->getString(), "layout text") << i;
    }
    // Of the four rows, the template and the first copy are reused and show the same part pointers
    // as before. The third was reshaped and the fourth did not exist at a count of 3, so both
    // start without a part.
    EXPECT_EQ(again[0]->getChildByName(TemplateRows::kMadeName), parts[0]);
    EXPECT_EQ(again[1]->getChildByName(TemplateRows::kMadeName), parts[1]);
    EXPECT_NE(again[2], reshaped.get());
    EXPECT_EQ(again[2]->getChildByName(TemplateRows::kMadeName), nullptr) << "copied anew";
    EXPECT_EQ(again[3]->getChildByName(TemplateRows::kMadeName), nullptr) << "a new row";
}

TEST(TemplateRowsWithoutTemplate, AListWithNoRowGetsAnEmptyTemplate) {
    eng::RefPtr<eng::ui::ListView> list(eng::ui::ListView::create());
    TemplateRows rows;
    rows.attach(list.get());
    EXPECT_EQ(rows.refill(2).size(), 2u);
    EXPECT_TRUE(rows.refill(0).empty());
}

} // namespace
