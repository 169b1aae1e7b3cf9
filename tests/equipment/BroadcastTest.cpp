// The broadcast prop as a player sends one from the bag: the kind chooser, the words, the request,
// the prop leaving the bag on success, and the ways the dialog closes without sending.
#include "BagTestSupport.h"

#include "ui/ChooseBox.h"

using namespace bag_test;

namespace {

// Adds the server connection and the steps shared by the broadcast tests: opening the dialog from
// the bag and choosing a kind in it.
class BroadcastTest : public BagTest {
protected:
    void SetUp() override {
        BagTest::SetUp();
        connect();
    }
    // The bag with count props 510 (and a box before them), prop 510 selected, its use tapped.
    RadioProp* openDialog(int count) {
        // The box takes cell 0, which puts prop 510 in cell 1, the one selected below.
        stack(1, 2);
        stack(510, count);
        // Starts a new main scene on each call, so a test that loops over cases does not reuse the
        // window of the case before.
        menu = runMainScene();
        page = openPropPage();
        EXPECT_TRUE(selectCell(page->grid, 0, 1));
        EXPECT_TRUE(driver.tapWidget(page->useButton));
        // The dialog is a child of the bag and is recognised by its type. If the use button opened
        // none, the test is marked failed and the caller gets nullptr.
        for (eng::Node* child : bag->getChildren())
            if (auto* d = dynamic_cast<RadioProp*>(child)) return d;
        ADD_FAILURE() << "no broadcast dialog";
        return nullptr;
    }
    // With an empty rowText the chooser is confirmed without tapping a row. A failed ASSERT here
    // leaves only this helper, so the calling test still goes on.
    void pickKind(RadioProp* dialog, const std::string& rowText) {
        ASSERT_TRUE(driver.tapWidget(dialog->typeButton));
        ChooseBox* chooser = nullptr;
        for (eng::Node* child : dialog->getChildren())
            if ((chooser = dynamic_cast<ChooseBox*>(child))) break;
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->titleText->getString(), textOf("select_radio_type"));
        EXPECT_EQ(chooser->getLocalZOrder(), 10000);
        // Gives the chooser time to open before a row is tapped.
        driver.advance(0.3);
        if (!rowText.empty()) {
            // Rows are matched by their text, so the helper does not depend on their order.
            for (eng::ui::Widget* item : chooser->itemList->getItems())
                if (text(eng::ui::seekWidgetByName(item, "txtItem")) == rowText) {
                    ASSERT_TRUE(driver.tapWidget(item));
                }
        }
        ASSERT_TRUE(driver.tapWidget(chooser->confirmButton));
        driver.frame();
    }
    PackageProp* page = nullptr;
};

TEST_F(BroadcastTest, TheChosenKindGoesOutWithTheWords) {
    struct Case {
        const char* rowKey;  // the chooser row tapped; nullptr: chooser not opened
        int sent;
        const char* title;
    };
    const Case cases[] = {
        {"radio_wish", 80, "radio_wish"},
        {"radio_confession", 90, "radio_confession"},
        {"radio_common", 20, "radio_common"},
        {nullptr, 20, "radio_common"},  // nothing chosen yet
        {"", 20, "radio_common"},       // the chooser confirmed without a row
    };
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowKey ? c.rowKey : "not chosen");
        // openDialog() adds its stacks again for each case, so the bag is emptied first to keep
        // the counts from growing.
        cache()->userPropertyList.clear();
        RadioProp* dialog = openDialog(3);
        ASSERT_NE(dialog, nullptr);
        // A null rowKey leaves the chooser closed, which checks the kind the dialog starts with.
        if (c.rowKey) pickKind(dialog, *c.rowKey ? textOf(c.rowKey) : "");
        EXPECT_EQ(dialog->typeButton->getTitleText(), textOf(c.title));
        ASSERT_TRUE(driver.typeInto(dialog->wordsBox, "天下太平"));
        ASSERT_TRUE(driver.tapWidget(dialog->confirmButton));
        // No answer is set up in this test, so it waits for the request itself and not for a round
        // trip. Then n moves on, so the next case waits for a newer request.
        ASSERT_TRUE(pumpUntil([&] { return requests("user_pro.use_broad").size() > n; }));
        auto sent = requests("user_pro.use_broad")[n++];
        EXPECT_EQ(sent->getInt("pro_id"), 510);
        EXPECT_EQ(sent->getInt("type"), c.sent);
        EXPECT_EQ(sent->getUtfString("words"), "天下太平");
        // The waiting layer is taken down by hand, so that it does not stand in the way of the
        // next case.
        MyListener::getInstance()->removeWaitingLayer();
    }
}

TEST_F(BroadcastTest, TheWordsBoxTakesTwentyCharacters) {
    RadioProp* dialog = openDialog(1);
    ASSERT_NE(dialog, nullptr);
    // 22 characters are typed and the last two are cut. The limit counts characters, not bytes:
    // twenty of these take 60 bytes in UTF-8.
    ASSERT_TRUE(driver.typeInto(dialog->wordsBox, "一二三四五六七八九十一二三四五六七八九十多余"));
    EXPECT_EQ(dialog->wordsBox->getText(), "一二三四五六七八九十一二三四五六七八九十");
}

TEST_F(BroadcastTest, SuccessTakesOnePropOffRebuildsThePageAndCloses) {
    answer("user_pro.use_broad", nullptr);
    struct Case {
        int count;
        size_t cellsAfter;
    };
    size_t n = 0;
    // From 3 props 2 remain, so both cells stay. From 1 prop none remains, so its cell goes and
    // only the box is left.
    for (const Case& c : {Case{3, 2}, Case{1, 1}}) {
        SCOPED_TRACE(c.count);
        cache()->userPropertyList.clear();
        RadioProp* dialog = openDialog(c.count);
        ASSERT_NE(dialog, nullptr);
        // The dialog closes itself after the reply. This reference keeps it valid for the
        // onStage() check.
        eng::RefPtr<RadioProp> keep(dialog);
        ASSERT_TRUE(driver.typeInto(dialog->wordsBox, "hi"));
        ASSERT_TRUE(driver.tapWidget(dialog->confirmButton));
        ASSERT_TRUE(roundTrip("user_pro.use_broad", ++n));
        UserProPtr left = cache()->getUserPropertyByProId(510);
        EXPECT_EQ(left ? left->count : 0, c.count - 1);
        EXPECT_EQ(cells(page->grid, 0).size(), c.cellsAfter);
        // The count label is read only while the stack exists, because cell 1 is gone once the
        // last prop is used.
        if (left) {
            EXPECT_EQ(text(cell(page->grid, 0, 1)->getChildByTag(104)), std::to_string(c.count - 1));
        }
        // The page was rebuilt, so a selection kept from before would point at a button of the old
        // grid.
        EXPECT_EQ(page->grid.selected(), nullptr);
        driver.advance(0.5);
        EXPECT_FALSE(onStage(dialog));
        EXPECT_TRUE(onStage(page));
    }
}

TEST_F(BroadcastTest, CancelAndCloseSendNothing) {
    for (const char* how : {"cancel", "close"}) {
        SCOPED_TRACE(how);
        cache()->userPropertyList.clear();
        RadioProp* dialog = openDialog(2);
        ASSERT_NE(dialog, nullptr);
        eng::RefPtr<RadioProp> keep(dialog);
        ASSERT_TRUE(driver.tapWidget(std::string(how) == "cancel" ? dialog->cancelButton : dialog->closeButton));
        // No waiting layer right after the tap means that no request was started.
        EXPECT_EQ(scene()->getChildByTag(kWaitingLayerTag), nullptr);
        driver.advance(0.5);
        EXPECT_FALSE(onStage(dialog));
        EXPECT_EQ(cache()->getUserPropertyByProId(510)->count, 2);
    }
    // The condition is never true, so this simply pumps for 0.1 seconds. A request sent by mistake
    // gets time to arrive before the list is checked.
    pumpUntil([] { return false; }, 0.1);
    EXPECT_TRUE(requests("user_pro.use_broad").empty());
}

TEST_F(BroadcastTest, ARefusalKeepsTheDialogTheWordsAndTheProp) {
    // A reply with a message text is a refusal: the text goes to the pop-up and nothing is taken
    // from the bag.
    answer("user_pro.use_broad", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "广播内容不合规"); });
    RadioProp* dialog = openDialog(2);
    ASSERT_NE(dialog, nullptr);
    pickKind(dialog, textOf("radio_wish"));
    ASSERT_TRUE(driver.typeInto(dialog->wordsBox, "再试一次"));
    ASSERT_TRUE(driver.tapWidget(dialog->confirmButton));
    ASSERT_TRUE(roundTrip("user_pro.use_broad"));
    EXPECT_EQ(popupText(), "广播内容不合规");
    driver.advance(0.5);
    EXPECT_TRUE(onStage(dialog));
    EXPECT_EQ(dialog->wordsBox->getText(), "再试一次");
    // The chosen kind, 80 for the wish, is kept along with the words, so the player can send again
    // without choosing anew.
    EXPECT_EQ(dialog->radioType, 80);
    EXPECT_EQ(cache()->getUserPropertyByProId(510)->count, 2);
}

}  // namespace
