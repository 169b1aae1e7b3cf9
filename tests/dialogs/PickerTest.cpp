// The list chooser and the number picker as a player uses them: rows, selection and confirm,
// cancel, the slider and typing with their bounds, and the guided steps.
#include "DialogTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include "platform/ui/Slider.h"
#include "ui/ChooseBox.h"
#include "ui/ClippingGuide.h"
#include "ui/InputNumber.h"

using namespace dialogs_test;

namespace {

// The screen that opened a dialog: records the node each result hands it.
class Caller : public eng::Node {
public:
    ENG_CREATE_FUNC(Caller)
    void chosen(eng::Node* node) { tags.push_back(node ? node->getTag() : -1); }
    // A dialog passes its answer as the tag of the node: the key for the chooser, the number for
    // the picker. A null node is recorded as -1. An empty list means that nothing was reported,
    // which is different from a reported 0.
    std::vector<int> tags;
};

// Tests open a dialog through openChooser or openPicker, work it with taps, and read the answer
// from caller->tags. The scene owns the dialog, so a test that looks at it after it has closed
// holds its own RefPtr.
class PickerTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        menu = runMainScene();
        caller = Caller::create();
        scene()->addChild(caller);
    }
    // An initialKey of 0 stands for no preselected row, unless the items hold a row with key 0.
    ChooseBox* openChooser(const std::map<int, std::string>& items, int initialKey) {
        ChooseBox* box = ChooseBox::create();
        box->setParams(caller, callfuncN_selector(Caller::chosen), "pick one", items, initialKey);
        scene()->addChild(box, 10000);
        driver.advance(0.3);  // past the pop-in
        return box;
    }
    // Maximum comes before initial, as in setParams. Both are passed on unchecked, so tests can
    // hand in values outside the range.
    InputNumber* openPicker(int maximum, int initial) {
        InputNumber* picker = InputNumber::create();
        picker->setParams(caller, callfuncN_selector(Caller::chosen), "how many", maximum, initial);
        scene()->addChild(picker, 2000);
        driver.frame();
        return picker;
    }
    // Finds a row by its visible text and not by its key. The first match is returned, so labels
    // within one list should differ; without a match the result is null.
    eng::ui::Button* row(ChooseBox* box, const std::string& text) {
        for (auto* item : box->itemList->getItems()) {
            auto* label = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(item, "txtItem"));
            if (label && label->getString() == text) return dynamic_cast<eng::ui::Button*>(item);
        }
        return nullptr;
    }
    // Touches the slider where it sets that percent.
    void slideTo(eng::ui::Slider* slider, int percent) {
        const float w = slider->getContentSize().width;
        // Asks the slider itself which percent each place gives, in quarter-point steps, so the
        // test need not know how it rounds. On an evenly divided slider 400 wide, one percent
        // takes 4 points, or 16 steps.
        for (float x = 0; x <= w; x += 0.25f) {
            if (slider->percentAt(x) != percent) continue;
            const Vec2 at = slider->convertToWorldSpace(Vec2(x, slider->getContentSize().height / 2));
            // Down and up at the same place make this a press on the bar and not a drag of the
            // knob.
            driver.touchDown(at);
            driver.touchUp(at);
            return;
        }
        // Marks the test as failed but lets it go on, unlike an ASSERT.
        ADD_FAILURE() << "no place on the slider gives " << percent;
    }
    TopMenu* menu = nullptr;
    Caller* caller = nullptr;
};

TEST_F(PickerTest, ChooserShowsRowsInKeyOrderTopToBottom) {
    // The map sorts by key, so the order written here does not matter and the rows must come out
    // as 1, 2, 3.
    ChooseBox* box = openChooser({{3, "c"}, {1, "a"}, {2, "b"}}, 0);
    const auto& items = box->itemList->getItems();
    // Checked first because the loop below indexes three items.
    ASSERT_EQ(items.size(), 3u);
    const char* texts[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i) {
        auto* label = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(items[i], "txtItem"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), texts[i]);
        EXPECT_EQ(items[i]->getTag(), static_cast<int>(i) + 1);
        if (i > 0) {
            // World y grows upwards, so a later row has a smaller y.
            EXPECT_LT(items[i]->getWorldCenter().y, items[i - 1]->getWorldCenter().y);
        }
    }
    EXPECT_EQ(box->titleText->getString(), "pick one");
}

TEST_F(PickerTest, ChooserReportsTheSelectedKeyOnConfirm) {
    struct Case {
        const char* name;
        std::map<int, std::string> items;
        int initialKey;
        std::vector<std::string> taps;
        int reported;
        const char* selectedRow;  // the row in its selected look before confirming, "" for none
    };
    // A reported 0 can mean that nothing was chosen or that the row with key 0 was. An initial key
    // without a row, such as 5, is reported as given with no row highlighted. In "last tap wins",
    // b sets key 2 and a then sets key 1, so 1 is reported.
    const Case cases[] = {
        {"no tap, no initial key", {{1, "a"}, {2, "b"}}, 0, {}, 0, ""},
        {"initial key shown and reported", {{1, "a"}, {2, "b"}}, 2, {}, 2, "b"},
        {"initial key without a row", {{1, "a"}, {2, "b"}}, 5, {}, 5, ""},
        {"last tap wins", {{1, "a"}, {2, "b"}, {3, "c"}}, 0, {"b", "a"}, 1, "a"},
        {"a tap replaces the initial key", {{1, "a"}, {2, "b"}}, 2, {"a"}, 1, "a"},
        {"a row with key 0", {{0, "zero"}, {4, "four"}}, 4, {"zero"}, 0, "zero"},
    };
    for (const Case& c : cases) {
        // The caller is shared by the cases, so results of the case before must go.
        caller->tags.clear();
        ChooseBox* box = openChooser(c.items, c.initialKey);
        eng::RefPtr<ChooseBox> keep(box);
        for (const std::string& t : c.taps) ASSERT_TRUE(driver.tapWidget(row(box, t))) << c.name;
        for (auto* item : box->itemList->getItems()) {
            auto* b = dynamic_cast<eng::ui::Button*>(item);
            auto* label = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(item, "txtItem"));
            // Every row is checked, so a tap must also clear the row selected before it. An empty
            // selectedRow equals no label here, which requires all rows to be unselected.
            EXPECT_EQ(b->isSelected(), label->getString() == c.selectedRow) << c.name << ": " << label->getString();
        }
        ASSERT_TRUE(driver.tapWidget(box->confirmButton)) << c.name;
        // The result is there as soon as the tap returns, while the box is expected to be gone
        // only after another frame.
        EXPECT_EQ(caller->tags, std::vector<int>{c.reported}) << c.name;
        driver.frame();
        EXPECT_FALSE(onStage(box)) << c.name;
    }
}

TEST_F(PickerTest, CancellingTheChooserSlidesItOutWithoutReporting) {
    // Opens with key 1 preselected, so there is something that cancel must not report.
    ChooseBox* box = openChooser({{1, "a"}, {2, "b"}}, 1);
    eng::RefPtr<ChooseBox> keep(box);
    const bool barBefore = menu->isBottomVisible();
    const float x = box->getPositionX();
    ASSERT_TRUE(driver.tapWidget(box->cancelButton));
    // Part of the way through the slide: the box has moved over 100 to the right but is still in
    // the scene. After 0.5 seconds in all it must be gone.
    driver.advance(0.2);
    EXPECT_GT(box->getPositionX(), x + 100);
    EXPECT_TRUE(onStage(box));
    driver.advance(0.3);
    EXPECT_FALSE(onStage(box));
    EXPECT_TRUE(caller->tags.empty());
    // Opening and cancelling must leave the menu's bottom bar as it was.
    EXPECT_EQ(menu->isBottomVisible(), barBefore);
}

TEST_F(PickerTest, ChooserGuideSelectsTheSecondRowThenConfirms) {
    // Set before the chooser opens, since this value decides whether it puts up its guide.
    UserInfo::getInstance()->fresh_code = "CKBZ";
    // The keys differ from the row positions, so the 12 reported at the end can only be the second
    // row's key and not its index.
    ChooseBox* box = openChooser({{11, "a"}, {12, "b"}, {13, "c"}}, 0);
    eng::RefPtr<ChooseBox> keep(box);
    auto* first = dynamic_cast<ClippingGuide*>(box->getChildByTag(ChooseBox::kGuideTag));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->guidePoint, Vec2(320, 620));
    EXPECT_TRUE(testsupport::holeOn(first, row(box, "b")));
    // This is 80 above the guide point, so the tap shows that the guide accepts touches in an area
    // and not just at that point.
    driver.tapAt(Vec2(330, 700));
    driver.frame();
    EXPECT_TRUE(row(box, "b")->isSelected());
    // The second step uses the same child tag as the first, so it has to be looked up again.
    auto* second = dynamic_cast<ClippingGuide*>(box->getChildByTag(ChooseBox::kGuideTag));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->guidePoint, Vec2(220, 380));
    EXPECT_TRUE(testsupport::holeOn(second, box->confirmButton));
    // The first step only selects the row; the result waits for the confirm step.
    EXPECT_TRUE(caller->tags.empty());
    driver.tapAt(Vec2(220, 380));
    EXPECT_EQ(caller->tags, std::vector<int>{12});
    driver.frame();
    EXPECT_FALSE(onStage(box));
}

TEST_F(PickerTest, ChooserOutsideTheGuideStepShowsNoOverlay) {
    // The picker does show a guide for this value, as PickerGuideConfirmsTheCurrentNumber checks,
    // but the chooser must not.
    UserInfo::getInstance()->fresh_code = "JZJZ";
    ChooseBox* box = openChooser({{1, "a"}, {2, "b"}}, 0);
    EXPECT_EQ(box->getChildByTag(ChooseBox::kGuideTag), nullptr);
}

TEST_F(PickerTest, PickerStartsFromTheInitialValueWithinItsBounds) {
    struct Case {
        int maximum, initial;
        const char* text;
        // A percent of -1 leaves the slider unchecked for that case.
        int number, percent;
    };
    // The percent drops its fraction: 1 of 3 is 33.3 and shows as 33.
    const Case cases[] = {
        {10, 5, "5", 5, 50}, {10, 0, "0", 0, -1}, {7, 7, "7", 7, 100},
        {10, 15, "10", 10, 100},  // clamped to the maximum
        {10, -3, "0", 0, 0},      // never below 0
        {3, 1, "1", 1, 33},
    };
    for (const Case& c : cases) {
        InputNumber* picker = openPicker(c.maximum, c.initial);
        EXPECT_EQ(picker->numberEdit->getText(), c.text) << c.maximum << "/" << c.initial;
        EXPECT_EQ(picker->currentNumber, c.number) << c.maximum << "/" << c.initial;
        if (c.percent >= 0) {
            EXPECT_EQ(picker->numberSlider->getPercent(), c.percent) << c.maximum << "/" << c.initial;
        }
        // Takes the picker away without confirm or cancel, so the next case opens on a scene
        // without it.
        picker->removeFromParent();
    }
}

TEST_F(PickerTest, PickerSliderSetsTheTruncatedShare) {
    struct Case {
        int maximum, percent, number;
    };
    // The number is maximum * percent / 100 with the fraction dropped: 7 at 50 gives 3.5 and so 3,
    // and 3 at 99 gives 2.97 and so 2. Only 100 percent reaches the full 3.
    const Case cases[] = {{7, 50, 3}, {3, 99, 2}, {3, 100, 3}, {10, 0, 0}, {200, 1, 2}};
    for (const Case& c : cases) {
        // Starts at 1, which no case expects, so a slider that did nothing would be noticed.
        InputNumber* picker = openPicker(c.maximum, 1);
        slideTo(picker->numberSlider, c.percent);
        EXPECT_EQ(picker->numberSlider->getPercent(), c.percent);
        EXPECT_EQ(picker->currentNumber, c.number) << c.maximum << " at " << c.percent;
        EXPECT_EQ(picker->numberEdit->getText(), std::to_string(c.number));
        picker->removeFromParent();
    }
}

TEST_F(PickerTest, PickerTypedValuesAreKeptWithinZeroAndTheMaximum) {
    struct Case {
        const char* typed;
        const char* text;
        int number, percent;
    };
    // 15 is cut to the maximum of 10. "-5" loses its sign and counts as 5 instead of being raised
    // to 0. "abc" leaves the field empty while the number becomes 0.
    const Case cases[] = {
        {"15", "10", 10, 100}, {"7", "7", 7, 70}, {"abc", "", 0, 0}, {"-5", "5", 5, 50}, {"0", "0", 0, 0},
        {"10", "10", 10, 100},
    };
    for (const Case& c : cases) {
        caller->tags.clear();
        InputNumber* picker = openPicker(10, 5);
        ASSERT_TRUE(driver.typeInto(picker->numberEdit, c.typed)) << c.typed;
        EXPECT_EQ(picker->numberEdit->getText(), c.text) << c.typed;
        EXPECT_EQ(picker->currentNumber, c.number) << c.typed;
        EXPECT_EQ(picker->numberSlider->getPercent(), c.percent) << c.typed;
        ASSERT_TRUE(driver.tapWidget(picker->confirmButton));
        // Confirm reports the number and not the text, so the empty field left by "abc" reports 0.
        EXPECT_EQ(caller->tags, std::vector<int>{c.number}) << c.typed;
        driver.frame();
    }
}

TEST_F(PickerTest, PickerWithoutAnythingToChooseSaysSoAndCloses) {
    // Zero and a negative maximum are treated alike: there is nothing to pick, even though the
    // initial value is 1.
    for (int maximum : {0, -4}) {
        caller->tags.clear();
        InputNumber* picker = openPicker(maximum, 1);
        eng::RefPtr<InputNumber> keep(picker);
        EXPECT_EQ(popupText(), g_getText("number_err"));
        // No button is tapped; the picker has to leave by itself.
        driver.advance(0.5);
        EXPECT_FALSE(onStage(picker));
        EXPECT_TRUE(caller->tags.empty());
    }
}

TEST_F(PickerTest, PickerCancelReportsNothing) {
    InputNumber* picker = openPicker(10, 4);
    eng::RefPtr<InputNumber> keep(picker);
    ASSERT_TRUE(driver.tapWidget(picker->cancelButton));
    driver.advance(0.5);
    EXPECT_FALSE(onStage(picker));
    EXPECT_TRUE(caller->tags.empty());
}

TEST_F(PickerTest, PickerGuideConfirmsTheCurrentNumber) {
    // Like the chooser's guide, this one depends on a value that is set before the dialog opens.
    UserInfo::getInstance()->fresh_code = "JZJZ";
    InputNumber* picker = openPicker(10, 6);
    eng::RefPtr<InputNumber> keep(picker);
    auto* guide = dynamic_cast<ClippingGuide*>(picker->getChildByTag(InputNumber::kGuideTag));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->guidePoint, Vec2(220, 430));
    driver.tapAt(Vec2(20, 20));  // outside the touch area
    EXPECT_TRUE(caller->tags.empty());
    // Ten to the right of and above the guide point, which is still inside its touch area. The tap
    // confirms the 6 that the picker opened with.
    driver.tapAt(Vec2(230, 440));
    EXPECT_EQ(caller->tags, std::vector<int>{6});
    driver.frame();
    EXPECT_FALSE(onStage(picker));
}

} // namespace
