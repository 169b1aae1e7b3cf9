/*
 * Types into an edit box as a player would and checks the text it keeps, the text it shows and the
 * events it sends. The fixture puts one box on the scene with a Recorder as its delegate, and the
 * Recorder turns each callback into a string in one list. Most input goes through the driver,
 * which opens the keyboard, types and closes it; the key press test calls the box directly between
 * a tap and closeKeyboard. The last test puts a TextField through similar steps, with its own
 * listener in place of the delegate.
 */
#include "UiTestUtil.h"

using namespace eng;
using namespace eng::ui;

namespace {

// All four callbacks write to one list, so a single comparison checks their order, their texts and
// that nothing else came.
struct Recorder : EditBoxDelegate {
    std::vector<std::string> events;
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("began"); }
    // This callback brings no text, so it is read from the box; the entry shows what the box held
    // at the moment editing ended.
    void editBoxEditingDidEnd(EditBox* b) override { events.push_back("ended:" + b->getText()); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { events.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
};

class EditBoxTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        box = EditBox::create(Size(220, 35), Scale9Sprite::create("pics/frame.png"));
        // The driver can find the box by this name as well as by pointer.
        box->setName("numberEdit");
        box->setPosition(Vec2(320, 500));
        box->setDelegate(&rec);
        scene->addChild(box, 10);
    }
    EditBox* box = nullptr;
    Recorder rec;
};

TEST_F(EditBoxTest, TypingGivesTheFourEventsInOrder) {
    EXPECT_TRUE(driver.typeInto("numberEdit", "hello"));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"began", "changed:hello", "ended:hello", "return"}));
    EXPECT_EQ(box->getText(), "hello");
    EXPECT_FALSE(box->isEditing());
}

TEST_F(EditBoxTest, TypingTheSameTextChangesNothing) {
    // Text set by code sends no event. Typing the same text afterwards still opens and closes the
    // keyboard, but there is no "changed" entry, as the text ends as it began.
    box->setText("abc");
    EXPECT_TRUE(rec.events.empty()) << "text set by code is no event";
    driver.typeInto(box, "abc");
    EXPECT_EQ(rec.events, (std::vector<std::string>{"began", "ended:abc", "return"}));
}

TEST_F(EditBoxTest, KeyboardClosedWithoutReturnKeyGivesNoReturn) {
    // The false leaves out the return key: "ended" still comes, "return" does not.
    driver.typeInto(box, "x", false);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"began", "changed:x", "ended:x"}));
}

TEST_F(EditBoxTest, InputModeAndMaximumLengthFilterTyping) {
    struct Case {
        EditBox::InputMode mode;
        int max;
        std::string typed, expected;
    };
    // A maximum of 0 means no limit, and the limit counts characters, not bytes: three of the four
    // Chinese characters stay. NUMERIC takes a minus only at the front, so "1-2" becomes "12",
    // while NUMBER_PAD takes none. DECIMAL keeps the first point and drops the second. SINGLE_LINE
    // drops a line break that ANY keeps.
    const std::vector<Case> cases = {
        {EditBox::InputMode::ANY, 5, "abcdefg", "abcde"},
        {EditBox::InputMode::ANY, 0, "no limit at all", "no limit at all"},
        {EditBox::InputMode::SINGLE_LINE, 3, "中文字符", "中文字"},
        {EditBox::InputMode::SINGLE_LINE, 0, "a\nb", "ab"},
        {EditBox::InputMode::ANY, 0, "a\nb", "a\nb"},
        {EditBox::InputMode::NUMERIC, 10, "12a3", "123"},
        {EditBox::InputMode::NUMERIC, 10, "-12", "-12"},
        {EditBox::InputMode::NUMERIC, 10, "1-2", "12"},
        {EditBox::InputMode::NUMERIC, 2, "1234", "12"},
        {EditBox::InputMode::NUMBER_PAD, 10, "-12", "12"},
        {EditBox::InputMode::DECIMAL, 10, "1.2.3", "1.23"},
        {EditBox::InputMode::NUMERIC, 10, "abc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // One box serves all cases, so text, mode and limit are set anew each time; a limit left
        // over would cut the next case.
        box->setText("");
        box->setInputMode(c.mode);
        box->setMaxLength(c.max);
        EXPECT_TRUE(driver.typeInto(box, c.typed));
        EXPECT_EQ(box->getText(), c.expected);
    }
}

TEST_F(EditBoxTest, KeyPressesAppendUntilTheMaximum) {
    box->setMaxLength(3);
    box->setText("1");
    driver.tap(box);
    ASSERT_TRUE(box->isEditing());
    box->insertText("2");
    // Only the 3 fits: "12" grows to "123" and the 4 is dropped, with one event for the call.
    box->insertText("34");
    box->deleteBackward();
    box->closeKeyboard();
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"began", "changed:12", "changed:123", "changed:12", "ended:12", "return"}));
}

TEST_F(EditBoxTest, HiddenOrUntouchableBoxCannotBeTypedInto) {
    box->setVisible(false);
    EXPECT_FALSE(driver.typeInto(box, "x"));
    // Shown again so that the second refusal can come only from touch being off.
    box->setVisible(true);
    box->setTouchEnabled(false);
    EXPECT_FALSE(driver.typeInto(box, "x"));
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(box->getText(), "");
}

TEST_F(EditBoxTest, PasswordAndPlaceholderShowInPlaceOfTheText) {
    box->setPlaceHolder("input_mail_account");
    EXPECT_EQ(box->getDisplayedText(), "input_mail_account");
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    driver.typeInto(box, "密码12");
    EXPECT_EQ(box->getText(), "密码12");
    // One star for each character, not each byte: the two Chinese characters and two digits give
    // four.
    EXPECT_EQ(box->getDisplayedText(), "****");
}

TEST_F(EditBoxTest, BackgroundFollowsTheBoxSize) {
    ASSERT_NE(box->getBackground(), nullptr);
    EXPECT_EQ(box->getBackground()->getContentSize(), Size(220, 35));
    // The size of the picture itself, which stays apart from the size it is stretched to.
    EXPECT_EQ(box->getBackground()->getOriginalSize(), Size(300, 200));
    box->setContentSize(Size(100, 40));
    EXPECT_EQ(box->getBackground()->getContentSize(), Size(100, 40));
}

TEST_F(EditBoxTest, TextFieldTypingHonoursItsMaximumLength) {
    TextField* f = TextField::create("placeholder", "", 20);
    f->setMaxLengthEnabled(true);
    f->setMaxLength(4);
    std::vector<TextFiledEventType> seen;
    f->addEventListener([&](Ref*, TextFiledEventType t) { seen.push_back(t); });
    f->attachWithIME();
    f->insertText("abcdef");
    // "abcdef" was cut to "abcd", so the field is full and this call adds nothing and sends no
    // event. That is why one INSERT_TEXT is expected below; the delete then leaves "abc".
    f->insertText("g");
    f->deleteBackward();
    EXPECT_EQ(f->getString(), "abc");
    EXPECT_EQ(seen, (std::vector<TextFiledEventType>{TextFiledEventType::ATTACH_WITH_IME, TextFiledEventType::INSERT_TEXT,
                                                      TextFiledEventType::DELETE_BACKWARD}));
}

} // namespace
