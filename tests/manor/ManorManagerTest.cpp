// Renaming and giving up the manor of the selected city as the player does it from the palace's
// ring: names the word filter passes, marks or leaves empty, the reply of each order, and a
// deletion sent only once its confirmation is confirmed.
#include "ManorListsSupport.h"

#include "manor/ManorManager.h"

using namespace manor_test;

namespace {

// Drives the rename and delete controls of the screen through taps and typed text, then compares
// the requests that left, the pop-up text, the screen and the cached manor. A test registers its
// reply first, opens the screen, acts, and then waits for the round trip. Requests pile up over a
// test while the base class counts the ones already awaited, so each request sent needs one
// matching next() or later waits fall out of step.
class ManorManagerTest : public ManorListsTest {
public:
    ManorManager* openManager() {
        ManorManager* s = ManorManager::create();
        scene()->addChild(s, 107);
        driver.frame();
        return s;
    }
    // Types the name and taps rename; a request that leaves is answered before this returns.
    void rename(ManorManager* s, const std::string& name) {
        // The count taken before the tap tells a sent request from a name stopped on the client:
        // if nothing leaves within 0.3, the helper returns without failing, and the caller has to
        // check the count. A failed ASSERT here ends this helper, not the calling test.
        const size_t before = asked("manor.rename");
        driver.typeInto(s->nameBox, name);
        ASSERT_TRUE(driver.tapWidget(s->btnConfirm));
        if (pumpUntil([&] { return asked("manor.rename") > before; }, 0.3)) {
            ASSERT_TRUE(next("manor.rename"));
        }
    }
};

TEST_F(ManorManagerTest, ShowsTheManorOfTheSelectedCity) {
    ManorManager* s = openManager();
    EXPECT_EQ(s->txtName->getString(), "Pine Hill");
    EXPECT_EQ(s->nameBox->getText(), "");
    EXPECT_EQ(s->nameBox->getMaxLength(), 10);
}

TEST_F(ManorManagerTest, TheNameSentIsTheOneTypedUnlessTheFilterMarksOrEmptiesIt) {
    struct Case {
        const char* typed;
        bool sent;
        const char* popup;
    };
    // The first name is 10 characters with its two blanks, exactly the box's maximum length. Three
    // blanks count as empty, although blanks inside a name are sent as typed.
    const Case cases[] = {
        {"Pine  Lake", true, "庄园改名成功"},    // blanks kept, though the filter drops them
        {"松 涛 园", true, "庄园改名成功"},
        {"外挂山庄", false, "名称含有非法字符，请重新输入。"},
        {"", false, "名称不能为空"},
        {"   ", false, "名称不能为空"},
    };
    answer("manor.rename", nullptr);
    ManorManager* s = openManager();
    // Carries the last accepted name from case to case: after the second case it stays "松 涛 园"
    // through the three refused ones, on the screen and in the cache alike.
    std::string shownName = "Pine Hill";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t before = asked("manor.rename");
        rename(s, c.typed);
        EXPECT_EQ(popupText(), c.popup);
        // Must stop the test on a mismatch, since back() below would otherwise read an older
        // request or an empty list.
        ASSERT_EQ(asked("manor.rename"), before + (c.sent ? 1 : 0));
        if (c.sent) {
            auto sent = requests("manor.rename").back();
            EXPECT_EQ(sent->getUtfString("new_name"), c.typed);
            EXPECT_EQ(sent->getInt("manor_id"), kManor);
            shownName = c.typed;
            EXPECT_EQ(s->nameBox->getText(), "");
        }
        EXPECT_EQ(s->txtName->getString(), shownName);
        EXPECT_EQ(manor()->name, shownName);
        driver.advance(3.0);
    }
}

TEST_F(ManorManagerTest, ASecondConfirmAfterARenameSendsNothing) {
    answer("manor.rename", nullptr);
    ManorManager* s = openManager();
    rename(s, "New Hill");
    driver.advance(3.0);
    // The accepted rename emptied the box, so this tap meets the empty-name check.
    ASSERT_TRUE(driver.tapWidget(s->btnConfirm));
    driver.frame();
    EXPECT_EQ(popupText(), "名称不能为空");
    EXPECT_EQ(asked("manor.rename"), 1u);
    EXPECT_EQ(manor()->name, "New Hill");
}

TEST_F(ManorManagerTest, ARefusedRenameChangesNothing) {
    answer("manor.rename", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "name taken"); });
    ManorManager* s = openManager();
    rename(s, "Taken");
    EXPECT_EQ(popupText(), "name taken");
    EXPECT_EQ(s->txtName->getString(), "Pine Hill");
    EXPECT_EQ(manor()->name, "Pine Hill");
    // A refusal keeps the typed text in the box, while a success clears it.
    EXPECT_EQ(s->nameBox->getText(), "Taken");
}

TEST_F(ManorManagerTest, TheDeletionLeavesOnlyOnceConfirmed) {
    struct Case {
        bool confirm;
        const char* message;  // the server's refusal, or nullptr
        bool gone;
    };
    // The confirmed deletion without a refusal comes last because it removes the manor the other
    // cases need.
    const Case cases[] = {{false, nullptr, false}, {true, "at war", false}, {true, nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.confirm) + (c.message ? c.message : ""));
        const char* message = c.message;
        answer("manor.delete", [message](sfs::SFSObjectPtr& p) {
            if (message) p->putUtfString("message", message);
        });
        ManorManager* s = openManager();
        eng::WeakRef<ManorManager> held(s);  // the pop-up is freed once it has closed
        const size_t before = asked("manor.delete");
        ASSERT_TRUE(driver.tapWidget(s->btnDelete));
        driver.frame();
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), "确定要放弃庄园 Pine Hill 吗？放弃后无法恢复。");
        answerWarnBox(c.confirm);
        if (c.confirm) {
            ASSERT_TRUE(next("manor.delete"));
            EXPECT_EQ(requests("manor.delete").back()->getInt("manor_id"), kManor);
            EXPECT_EQ(popupText(), c.message ? c.message : "庄园已放弃");
        } else {
            driver.advance(0.5);
            EXPECT_EQ(asked("manor.delete"), before);
        }
        EXPECT_EQ(manor() == nullptr, c.gone);
        driver.advance(1.0);
        EXPECT_EQ(onStage(held.get()), !c.gone);
        // A screen that survived its case is taken down here, so the next case starts with just
        // its own.
        if (held) held->removeFromParent();
        driver.advance(3.0);
    }
}

}  // namespace
