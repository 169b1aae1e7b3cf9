// The army-group window and its information page, the tips box, and the joining and founding
// windows, against the loopback game server: tabs by army job, the depot, notice editing, quitting
// and dismissing, the closing pushes, the "JRJT" guide step and founding a group.
#include "ArmyTestSupport.h"

#include "city/InnerCity2.h"
#include "core/TextTable.h"
#include "country/ApplyList.h"
#include "country/ArmyAdd.h"
#include "country/ArmyCreate.h"
#include "country/ArmyInfo.h"
#include "country/ArmyMember.h"
#include "country/ArmyTips.h"
#include "country/GeneralList.h"
#include "worldmap/WorldMap2.h"

using namespace country_test;

namespace {

// Adds nothing to ArmyTest; the separate name only groups these tests. Joining has its own fixture
// below, because it needs a player without a group and list answers that depend on the page asked
// for.
class ArmyGroupTest : public ArmyTest {};

// Two ways of judging the fourth tab are covered: the job held when the window opens, and a job
// that changes while the window is already up. The second matters because the server can change a
// player's job at any time, so a visibility worked out once at opening would go stale.
TEST_F(ArmyGroupTest, TheApplicantsTabShowsForLeadersOnlyJudgedAtEverySwitch) {
    const std::pair<int, bool> cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        UserInfo::getInstance()->army_job = c.first;
        // The number of information requests already on record goes in, because earlier passes of
        // this loop have left theirs there. On the third pass two are already counted, and a wait
        // for the first request would be met by an old one.
        ArmyTab* w = openArmy(requests("army_group.info").size());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getLocalZOrder(), kArmyTabTag);
        EXPECT_EQ(w->currentTab, 1) << "job " << c.first;
        EXPECT_NE(page<ArmyInfo>(w), nullptr);
        EXPECT_EQ(w->tabButton4->isVisible(), c.second) << "job " << c.first;
        w->removeFromParent();
        // A frame passes after the removal so that the next pass looks for its window in a settled
        // tree and does not meet the old one.
        driver.frame();
    }

    // Opened as a deputy, the window starts with the fourth tab showing. The job is then changed
    // in the profile alone, so the change can only be noticed when a tab is chosen: 2 hides the
    // button on the way to tab 2, and 0 brings it back on the way to tab 3.
    UserInfo::getInstance()->army_job = 1;
    ArmyTab* w = openArmy(requests("army_group.info").size());
    UserInfo::getInstance()->army_job = 2;
    chooseTab(w, 2);
    EXPECT_FALSE(w->tabButton4->isVisible());
    auto* members = page<ArmyMember>(w);
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->getTag(), ArmyTab::kMemberPageTag);
    UserInfo::getInstance()->army_job = 0;
    chooseTab(w, 3);
    EXPECT_TRUE(w->tabButton4->isVisible());
    auto* log = page<GeneralList>(w);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->kind, 620);
    chooseTab(w, 4);
    EXPECT_NE(page<ApplyList>(w), nullptr);
    // Three switches have followed the opening page by now. A count of one shows that choosing a
    // tab replaces the page in the content layer instead of stacking a new one over the old.
    EXPECT_EQ(w->contentLayer->getChildrenCount(), 1u);
    EXPECT_EQ(w->getTag(), kArmyTabTag) << "the pages leave the window's tag alone";
}

// The window keeps its own copy of the depot, apart from the text on the page, and the members
// page's hand-out works from that copy. So the test follows w->depot through three replies: the
// first, a changed one and a refusal.
TEST_F(ArmyGroupTest, TheInformationPageShowsTheReplyAndTheWindowKeepsEachNewDepot) {
    ArmyTab* w = openArmy();
    ArmyInfo* info = page<ArmyInfo>(w);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->txtName->getString(), "青龙军");
    EXPECT_EQ(info->txtChief->getString(), "孙权");
    EXPECT_EQ(info->txtPeopleNum->getString(), "12");
    EXPECT_EQ(info->txtRecruit->getString(), "5000");
    EXPECT_EQ(info->txtFame->getString(), "300");
    EXPECT_EQ(info->txtStorage->getString(), "2000");
    EXPECT_EQ(info->noticeBox->getText(), "团结一心");
    EXPECT_EQ(info->noticeBox->getMaxLength(), ArmyInfo::kNoticeMaxLength);
    EXPECT_EQ(w->depot, 2000);

    // The new answer has to be in place before tab 1 is chosen again, since coming back to the
    // page is what asks the server anew. Going by way of tab 2 makes that a real switch.
    answerWith("army_group.info", armyInfoReply(750));
    chooseTab(w, 2);
    chooseTab(w, 1);
    // The members page's reply comes first and misses the information page's handler.
    EXPECT_TRUE(pumpUntil([&] { return w->depot == 750; }));

    // A reply that carries a message is a refusal and has no group data in it, so a handler that
    // read the depot regardless would overwrite the 750.
    answerWith("army_group.info", {{"message", Variant("军团不存在")}});
    chooseTab(w, 2);
    chooseTab(w, 1);
    // The pop-up is the only sign that the refusal has arrived, as the depot is meant to stay put.
    // Checking the depot without this wait would pass before the reply was handled.
    EXPECT_TRUE(pumpUntil([&] { return popupText() == "军团不存在"; }));
    EXPECT_EQ(w->depot, 750) << "a refusal keeps the last depot";
}

TEST_F(ArmyGroupTest, AnEditedNoticeIsOfferedForSavingToLeadersOncePerEdit) {
    // One edit of the notice: the job of the player typing, the text typed, and whether the
    // question about saving must come up. The text in the first row equals the notice the server
    // sent, so it counts as no edit.
    struct Case {
        const char* what;
        int job;
        const char* typed;
        bool asked;
    };
    const Case cases[] = {
        {"unchanged", 0, "团结一心", false},
        {"an ordinary member's change", 2, "新公告", false},
        {"a commander's change", 0, "新公告", true},
        {"a deputy's change", 1, "新公告", true},
    };
    // An empty reply has no message in it and therefore stands for success. It serves both saving
    // rows of the table.
    answerWith("army_group.modify_anno", {});
    // Running total of the saves sent over all rows. It rises only in the two rows that ask, so it
    // ends at 2, and the last check of the test compares the server's count with it.
    size_t saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserInfo::getInstance()->army_job = c.job;
        ArmyTab* w = openArmy(requests("army_group.info").size());
        ArmyInfo* info = page<ArmyInfo>(w);
        ASSERT_TRUE(driver.typeInto(info->noticeBox, c.typed));
        EXPECT_EQ(warnBox() != nullptr, c.asked);
        if (c.asked) {
            EXPECT_EQ(warnBox()->label->getString(), g_getText("sure_save_notice"));
            confirm();
            // The increment comes first, so the first saving row waits for request 1 and the
            // second for request 2.
            settle("army_group.modify_anno", ++saved);
            EXPECT_EQ(requests("army_group.modify_anno").back()->getUtfString("anno"), c.typed);
            EXPECT_EQ(popupText(), g_getText("change_armyanno_success"));
            // Saved: the same text again asks nothing.
            driver.advance(2.5);
            // Typing the text just saved must count as unchanged, which holds only if the page
            // takes the saved text as its new point of comparison. If it still compared with the
            // notice first received, the question would come up again.
            ASSERT_TRUE(driver.typeInto(info->noticeBox, c.typed));
            EXPECT_EQ(warnBox(), nullptr);
        }
        w->removeFromParent();
        // Time for pop-ups to go, so that one from this row is not read as the answer to the next.
        driver.advance(3);
    }
    // Checked after a pause, so that a late save from a row that asked nothing would still be
    // counted.
    EXPECT_EQ(countAfterPause("army_group.modify_anno"), saved);
}

// One way out of the group: the button's node name, the command it sends, and the text keys of the
// question and of the success message. Quitting and dismissing differ in these four values only,
// so one test body serves both.
struct Leaving {
    const char* button;
    const char* command;
    const char* question;
    const char* success;
};
const Leaving kLeaving[] = {
    {"btnQuit", "army_group.quit", "armyquit_warm", "armyquit_success"},
    {"btnDismiss", "army_group.dismiss", "armydismiss_warm", "armydismiss_success"},
};

// Each way out is tried twice, first refused and then accepted. The refusal has to leave window
// and profile untouched, because the second attempt is made from that same window.
TEST_F(ArmyGroupTest, QuittingOrDismissingLeavesTheGroupAndTheButtonThenShowsTheTips) {
    for (const Leaving& c : kLeaving) {
        SCOPED_TRACE(c.command);
        // The fixture is rebuilt by hand for each row. The row before ends with the player outside
        // any group and with requests on record, while the steps below need a member and counts
        // that start at 1.
        TearDown();
        SetUp();
        ArmyTab* w = openArmy();
        // A weak reference tells whether the window still exists without keeping it alive. The
        // plain pointer w dangles once the window has closed, so only weak is looked at after
        // that.
        eng::WeakRef<ArmyTab> weak(w);
        answerWith(c.command, {{"message", Variant("军团长不能退出")}});
        ASSERT_TRUE(driver.tap(driver.find(c.button, w)));
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_getText(c.question));
        confirm();
        settle(c.command, 1);
        EXPECT_EQ(popupText(), "军团长不能退出");
        // The refusal's pop-up is given time to go before the same button is tapped again.
        driver.advance(2.5);
        ASSERT_TRUE(weak);
        EXPECT_EQ(UserInfo::getInstance()->army_group_id, 7);
        EXPECT_EQ(UserInfo::getInstance()->army_job, 0);

        answerWith(c.command, {});
        ASSERT_TRUE(driver.tap(driver.find(c.button, w)));
        confirm();
        settle(c.command, 2);
        EXPECT_EQ(popupText(), g_getText(c.success));
        // Leaving resets three profile fields together: the group id to 0, the name to empty and
        // the job to -1. Job 0 would not do as a reset value, because it is the commander's.
        EXPECT_EQ(UserInfo::getInstance()->army_group_id, 0);
        EXPECT_EQ(UserInfo::getInstance()->army_group_name, "");
        EXPECT_EQ(UserInfo::getInstance()->army_job, -1);
        settleScreens();
        EXPECT_FALSE(weak) << "the window closed";
        // The menu button chooses by the group id in the profile. With the id now 0 it brings up
        // the tips box, where a member would get the window.
        tapArmyButton();
        EXPECT_EQ(window(), nullptr);
        EXPECT_NE(childOfTypeOn<ArmyTips>(menu), nullptr);
    }
}

// Two pushes times two ways of opening give four passes. The ways differ in where the window sits:
// from the menu it has z-order 108, after founding 200, so a push that looked in one place only
// would miss the other.
TEST_F(ArmyGroupTest, TheKickAndDismissPushesCloseTheWindowHoweverItOpened) {
    answerWith("army_group.create", {{"id", Variant(9)}, {"army_group_name", Variant("白虎军")}});
    for (const char* kind : {"KICK_AWAY_AG", "DISMISS_AG"}) {
        for (bool founded : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (founded ? " after founding" : " from the menu"));
            // The push in the pass before set the id to 0. Without this line the menu button would
            // open the tips box and window() would find nothing.
            UserInfo::getInstance()->army_group_id = 7;
            if (founded) {
                auto* create = ArmyCreate::create();
                scene()->addChild(create, ArmyTips::kWindowZOrder);
                driver.frame();
                ASSERT_TRUE(driver.typeInto(create->nameBox, "白虎军"));
                // Founding happens once for each kind of push, so the second time one request is
                // already on record. The wait is for one more than this count.
                const size_t founded_before = requests("army_group.create").size();
                ASSERT_TRUE(driver.tap(driver.find("btnFound", create)));
                ASSERT_TRUE(roundTrip("army_group.create", founded_before + 1));
                // The reply to founding does not open the window itself; that happens on the frame
                // after it.
                driver.frame();
            } else {
                tapArmyButton();
            }
            ArmyTab* w = window();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->getLocalZOrder(), founded ? 200 : 108);
            eng::WeakRef<ArmyTab> weak(w);
            auto p = sfs::SFSObject::newInstance();
            p->putUtfString("info", kind);
            push("system.info", p);
            // Read before any frame runs, so the profile is already cleared when the push returns.
            // Only the closing of the window needs settleScreens.
            EXPECT_EQ(UserInfo::getInstance()->army_group_id, 0);
            settleScreens();
            EXPECT_FALSE(weak);
        }
    }
}

// ---- tips box ----

TEST_F(ArmyGroupTest, TheTipsBoxButtonsOpenTheWindowsOnTheRunningSceneAndClose) {
    // A player without a group is what makes the army button open the tips box here.
    UserInfo::getInstance()->army_group_id = 0;
    // The joining window asks for its list as soon as it is opened. An empty single page answers
    // that request without adding rows that this test has no use for.
    answerWith("country.army", {{"total_page", Variant(1)}, {"country_army_group_array", rowsOf({})}});
    const std::pair<const char*, std::string> cases[] = {{"btnFound", "ArmyCreate"}, {"btnJoin", "ArmyAdd"}};
    for (const auto& c : cases) {
        tapArmyButton();
        auto* tips = childOfTypeOn<ArmyTips>(menu);
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->getLocalZOrder(), 20);
        EXPECT_EQ(guide(tips, ArmyTips::kGuideTag), nullptr) << "no guide outside JRJT";
        eng::WeakRef<ArmyTips> weak(tips);
        ASSERT_TRUE(driver.tap(driver.find(c.first, tips)));
        eng::Node* opened = nullptr;
        // The search goes through the direct children of the running scene, not of the menu that
        // holds the tips box. A window hung below the box would disappear together with it.
        for (eng::Node* n : scene()->getChildren())
            if (n->getTypeName() == c.second) opened = n;
        ASSERT_NE(opened, nullptr) << c.second;
        EXPECT_EQ(opened->getLocalZOrder(), 200);
        settleScreens();
        EXPECT_FALSE(weak);
        // Taken away by hand, so that the next pass does not begin with this window covering the
        // menu button.
        opened->removeFromParent();
    }
}

// ---- joining and the guide ----

VariantMap legion(int id) {
    // Every text is derived from the id, so a row can be checked from its id alone. For 402 the
    // name ends in 402, the commander's name does too, and the number of people is 402 % 10 = 2.
    return {{"army_group_id", Variant(id)}, {"army_group_name", Variant("军" + std::to_string(id))},
            {"commander_name", Variant("长" + std::to_string(id))}, {"people_no", Variant(id % 10)}};
}

// Ids come from the page number, so a row shows which page it belongs to: page 4 holds 400, 401
// and 402. The total stays at 4 pages whatever is asked, which makes page 4 the last.
VariantMap legionPage(int page, int count = 3) {
    std::vector<VariantMap> list;
    for (int i = 0; i < count; ++i) list.push_back(legion(page * 100 + i));
    return {{"total_page", Variant(4)}, {"country_army_group_array", rowsOf(list)}};
}

// Fixture for a player who has no group yet, with lists that follow the page asked for,
// applications that succeed, and a guide step whose successor is BDWT. Tests override single
// answers after SetUp.
class JoiningTest : public ArmyTest {
protected:
    void SetUp() override {
        ArmyTest::SetUp();
        // This has to follow the base SetUp, which makes the player a member of group 7.
        UserInfo::getInstance()->army_group_id = 0;
        answerBy("country.army", [](const sfs::SFSObjectPtr& p) { return legionPage(p->getInt("page_no")); });
        answerWith("army_group.apply", {});
        answerWith("game_user.submit_fresh_code", {{"next_code", Variant("BDWT")}});
    }
    // Opens the window as the tips box would, at the same z-order, and returns once the first list
    // has been answered. Counting from the requests already made keeps it usable after earlier
    // windows.
    ArmyAdd* openJoining() {
        const size_t before = requests("country.army").size();
        auto* add = ArmyAdd::create();
        scene()->addChild(add, ArmyTips::kWindowZOrder);
        driver.frame();
        settle("country.army", before + 1);
        return add;
    }
    // How many nodes below row carry the tag.
    static int tagged(eng::Node* row, int tag) {
        int n = 0;
        // The comparison and the cast give 0 or 1 for the child itself, and the recursion adds its
        // descendants. The cast leaves out nodes that carry the same number but are not texts.
        for (eng::Node* c : row->getChildren()) n += (c->getTag() == tag && dynamic_cast<eng::ui::Text*>(c)) + tagged(c, tag);
        return n;
    }
    static std::string textOf(eng::Node* row, int tag) {
        // A std::function is needed because the lambda calls itself by name. The search goes depth
        // first and returns the first text with the tag.
        std::function<eng::ui::Text*(eng::Node*)> find = [&](eng::Node* n) -> eng::ui::Text* {
            for (eng::Node* c : n->getChildren()) {
                if (auto* t = dynamic_cast<eng::ui::Text*>(c); t && c->getTag() == tag) return t;
                if (eng::ui::Text* t = find(c)) return t;
            }
            return nullptr;
        };
        eng::ui::Text* t = find(row);
        // A missing text gives a question mark, which matches no expected value, so the check
        // fails with a readable message instead of a crash on null.
        return t ? t->getString() : "?";
    }
};

// Three lists are loaded into the same window: page 1 on opening, page 2 by the arrow and page 4
// by number. Texts that were added on each refill instead of replaced would show up as more than
// one per tag.
TEST_F(JoiningTest, EveryRefillReplacesTheRowTextsAndApplySendsTheRowsGroup) {
    ArmyAdd* add = openJoining();
    ASSERT_EQ(visibleRows(add->listView1), 3);
    ASSERT_TRUE(driver.tap(driver.find("btnRight", add)));
    settle("country.army", 2);
    ASSERT_TRUE(driver.typeInto(add->pageBox, "4"));
    ASSERT_TRUE(driver.tap(driver.find("btnGo", add)));
    settle("country.army", 3);
    ASSERT_TRUE(driver.tap(driver.find("btnRight", add)));
    EXPECT_EQ(countAfterPause("country.army"), 3u) << "nothing after the last page";
    for (int i = 0; i < 3; ++i) {
        eng::ui::Widget* row = add->listView1->getItem(i);
        EXPECT_EQ(row->getTag(), 400 + i);
        // The row's tags run without a gap from kRowId to kRowPeople, so the loop covers all its
        // texts. A count of 1 rules out both a leftover from an earlier page and a text that is
        // missing.
        for (int tag = ArmyAdd::kRowId; tag <= ArmyAdd::kRowPeople; ++tag) EXPECT_EQ(tagged(row, tag), 1) << i << "/" << tag;
        EXPECT_EQ(textOf(row, ArmyAdd::kRowId), std::to_string(400 + i));
        EXPECT_EQ(textOf(row, ArmyAdd::kRowName), "军" + std::to_string(400 + i));
        EXPECT_EQ(textOf(row, ArmyAdd::kRowCommander), "长" + std::to_string(400 + i));
        // The people count is the id modulo 10, so for ids 400 to 402 it equals the row index.
        EXPECT_EQ(textOf(row, ArmyAdd::kRowPeople), std::to_string(i));
    }
    ASSERT_TRUE(driver.tap(driver.find("btnApply", add->listView1->getItem(1))));
    settle("army_group.apply", 1);
    EXPECT_EQ(requests("army_group.apply")[0]->getInt("army_group_id"), 401);
    EXPECT_EQ(popupText(), g_getText("army_add_success"));
    EXPECT_EQ(countAfterPause("game_user.submit_fresh_code"), 0u) << "no guide step to submit";
    EXPECT_FALSE(add->isNested);
}

// The step submits its code once the application has been answered, whether accepted or refused,
// or straight away if there is no row to apply to. Whether a second guide follows at the close
// button depends on the next code the server returns.
TEST_F(JoiningTest, TheJoinStepPointsAtTheFirstApplyAndEndsAtTheCloseButton) {
    struct Case {
        const char* what;
        int rows;
        const char* applyMessage;  // "" for an accepted application
        const char* nextCode;
        bool closeStep;
    };
    const Case cases[] = {
        {"rows", 3, "", "BDWT", true},
        {"a refused application", 3, "已申请过", "BDWT", true},
        {"another next step", 3, "", "XXXX", false},
        {"no rows", 0, "", "BDWT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // A plain copy for the answering lambda to capture by value, so the answer does not depend
        // on the loop variable.
        const int rows = c.rows;
        answerBy("country.army", [rows](const sfs::SFSObjectPtr& p) { return legionPage(p->getInt("page_no"), rows); });
        answerWith("army_group.apply", *c.applyMessage ? VariantMap{{"message", Variant(c.applyMessage)}} : VariantMap{});
        answerWith("game_user.submit_fresh_code", {{"next_code", Variant(c.nextCode)}});
        // Set before the window opens, because the first list's reply is what decides between
        // showing the guide and submitting the step.
        UserInfo::getInstance()->fresh_code = "JRJT";
        ArmyAdd* add = openJoining();
        if (c.rows) {
            ClippingGuide* step1 = guide(add, ArmyAdd::kGuideTag);
            ASSERT_NE(step1, nullptr);
            EXPECT_EQ(step1->step, 1);
            EXPECT_EQ(step1->guidePoint, eng::Vec2(515, 805));
            EXPECT_EQ(step1->getLocalZOrder(), 500);
            // Showing the guide must not count as finishing the step; nothing is submitted until
            // the application is made.
            EXPECT_EQ(countAfterPause("game_user.submit_fresh_code"), 0u);
            // The tap goes to a screen position and not to a button found by name. That way it
            // also shows that the guide's hole lies over the first row's apply button: group 100
            // is page 1 times 100 plus row 0.
            driver.tapAt(eng::Vec2(515, 805));
            settle("army_group.apply", 1);
            EXPECT_EQ(requests("army_group.apply")[0]->getInt("army_group_id"), 100) << "the first row's group";
            if (*c.applyMessage) {
                EXPECT_EQ(popupText(), c.applyMessage);
            }
        } else {
            // With an empty list there is no apply button to point at, so no guide appears and the
            // step is submitted without any tap.
            EXPECT_EQ(guide(add, ArmyAdd::kGuideTag), nullptr);
        }
        driver.frame();
        settle("game_user.submit_fresh_code", 1);
        EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "JRJT");
        // The code from the reply is stored even when this window has no step for it, as with
        // XXXX. Only BDWT brings up the guide at the close button.
        EXPECT_EQ(UserInfo::getInstance()->fresh_code, c.nextCode);
        ClippingGuide* close = guide(add, ArmyAdd::kGuideTag);
        EXPECT_EQ(close != nullptr, c.closeStep);
        if (close) {
            EXPECT_EQ(close->step, 104);
            EXPECT_EQ(close->guidePoint, eng::Vec2(575, 150));
        }
        // Still one submission after a pause, so the second guide does not send the step again.
        EXPECT_EQ(countAfterPause("game_user.submit_fresh_code"), 1u);
        EXPECT_TRUE(onStage(add));
    }
}

// Closing through the guide has to tell whichever main scene lies beneath to look at its own guide
// again. Both kinds are tried, since the window has to find either of them by its tag.
TEST_F(JoiningTest, TheCloseStepHandsTheGuideToTheSceneBeneath) {
    for (bool innerCity : {true, false}) {
        SCOPED_TRACE(innerCity ? "inner city" : "world map");
        TearDown();
        SetUp();
        eng::Node* beneath = nullptr;
        if (innerCity) beneath = InnerCity2::create(0);
        else beneath = WorldMap2::create(0);
        ASSERT_NE(beneath, nullptr);
        scene()->addChild(beneath, 0, innerCity ? kInnerCityTag : kWorldMapTag);
        // The two scenes are separate classes with a counter of the same name, so the lambda casts
        // to the one that was created above.
        auto refreshes = [&] {
            return innerCity ? static_cast<InnerCity2*>(beneath)->guideRefreshes
                             : static_cast<WorldMap2*>(beneath)->guideRefreshes;
        };
        driver.frame();
        // Taken after a frame, so that refreshes made by the scene while it starts up are not
        // counted as the window's.
        const int before = refreshes();
        // An empty list makes the joining step end by itself, which leads to the close guide
        // without an application.
        answerBy("country.army", [](const sfs::SFSObjectPtr&) { return legionPage(1, 0); });
        UserInfo::getInstance()->fresh_code = "JRJT";
        ArmyAdd* add = openJoining();
        driver.frame();
        settle("game_user.submit_fresh_code", 1);
        ASSERT_NE(guide(add, ArmyAdd::kGuideTag), nullptr);
        eng::WeakRef<ArmyAdd> weak(add);
        driver.tapAt(eng::Vec2(575, 150));
        // Read right after the tap: the refresh happens on the tap itself, while the window may
        // still be closing.
        EXPECT_EQ(refreshes(), before + 1);
        settleScreens();
        EXPECT_FALSE(weak) << "the window closed";
    }
}

TEST_F(JoiningTest, TheTipsBoxGuideOpensTheJoiningWindowFromItsHole) {
    UserInfo::getInstance()->fresh_code = "JRJT";
    tapArmyButton();
    auto* tips = childOfTypeOn<ArmyTips>(menu);
    ASSERT_NE(tips, nullptr);
    ClippingGuide* overlay = guide(tips, ArmyTips::kGuideTag);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->step, 2);
    EXPECT_EQ(overlay->guidePoint, eng::Vec2(400, 471));
    eng::WeakRef<ArmyTips> weak(tips);
    driver.tapAt(eng::Vec2(400, 471));
    // The overlay is gone at once, though the box itself is only checked for removal after
    // settleScreens.
    EXPECT_EQ(guide(tips, ArmyTips::kGuideTag), nullptr);
    ArmyAdd* add = nullptr;
    for (eng::Node* n : scene()->getChildren())
        if (auto* a = dynamic_cast<ArmyAdd*>(n)) add = a;
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->getLocalZOrder(), 200);
    settleScreens();
    EXPECT_FALSE(weak);
    settle("country.army", 1);
    EXPECT_NE(guide(add, ArmyAdd::kGuideTag), nullptr) << "the step goes on in the joining window";
}

// ---- founding ----

TEST_F(ArmyGroupTest, FoundingRefusesEmptyOrSensitiveTextsAndSendsWhatWasTyped) {
    UserInfo::getInstance()->army_group_id = 0;
    struct Case {
        const char* name;
        const char* notice;
        const char* refusal;  // nullptr: sent
    };
    // Order matters: the only row that is sent comes last, so the rows before it can all expect a
    // request count of 0. A name of blanks counts as empty, but the blanks in the last name are
    // sent exactly as typed.
    const Case cases[] = {
        {"   ", "", "not_allow_null"},
        {"", "公告", "not_allow_null"},
        {"外挂军", "", "string_illegall"},
        {"青龙", "卖外挂", "string_illegall"},
        {" 青 龙 ", "", nullptr},
    };
    auto* create = ArmyCreate::create();
    scene()->addChild(create, ArmyTips::kWindowZOrder);
    driver.frame();
    EXPECT_EQ(create->nameBox->getPlaceHolder(), g_getText("army_group_name_input"));
    // The one request that goes out is refused, so the window must survive all five rows.
    answerWith("army_group.create", {{"message", Variant("名称已存在")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create->nameBox->setText(c.name);
        create->fldNotice->setString(c.notice);
        ASSERT_TRUE(driver.tap(driver.find("btnFound", create)));
        if (c.refusal) {
            EXPECT_EQ(popupText(), g_getText(c.refusal));
            EXPECT_EQ(countAfterPause("army_group.create"), 0u);
        } else {
            settle("army_group.create", 1);
            EXPECT_EQ(requests("army_group.create")[0]->getUtfString("army_group_name"), c.name);
            EXPECT_EQ(requests("army_group.create")[0]->getUtfString("army_group_anno"), c.notice);
            EXPECT_EQ(popupText(), "名称已存在");
        }
        driver.advance(3);
    }
    EXPECT_TRUE(onStage(create)) << "a refusal leaves the window for another try";
    EXPECT_EQ(UserInfo::getInstance()->army_group_id, 0);
}

// The order is the point here: first the profile, then the window one frame later. The window
// reads the job when it is created, so job 0 has to be stored by then for the fourth tab to show.
TEST_F(ArmyGroupTest, AFoundedGroupIsInTheProfileBeforeItsWindowOpensOnTheNextFrame) {
    UserInfo::getInstance()->army_group_id = 0;
    UserInfo::getInstance()->army_job = -1;
    answerWith("army_group.create", {{"id", Variant(9)}, {"army_group_name", Variant("白虎军")}});
    auto* create = ArmyCreate::create();
    scene()->addChild(create, ArmyTips::kWindowZOrder);
    driver.frame();
    eng::WeakRef<ArmyCreate> weak(create);
    ASSERT_TRUE(driver.typeInto(create->nameBox, "白虎军"));
    ASSERT_TRUE(driver.tap(driver.find("btnFound", create)));
    settle("army_group.create", 1);
    EXPECT_EQ(UserInfo::getInstance()->army_group_id, 9);
    EXPECT_EQ(UserInfo::getInstance()->army_group_name, "白虎军");
    EXPECT_EQ(UserInfo::getInstance()->army_job, 0);
    EXPECT_EQ(popupText(), g_getText("armycreate_success"));
    // The reply has been handled and the profile is filled, yet the window is still missing. The
    // single frame below is what brings it.
    EXPECT_EQ(window(), nullptr);
    driver.frame();
    ArmyTab* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getLocalZOrder(), 200);
    // No settleScreens comes before this check, unlike for windows closed by a button: after a
    // success the founding window goes without any closing time.
    EXPECT_FALSE(weak) << "removed at once";
    EXPECT_TRUE(w->tabButton4->isVisible());
    // Until the window's information reply lifts the waiting layer, that layer takes every tap.
    settle("army_group.info", 1);

    // A second founding window, opened over the new group's window, shows that Cancel closes it
    // too.
    auto* again = ArmyCreate::create();
    scene()->addChild(again, ArmyTips::kWindowZOrder);
    driver.frame();
    eng::WeakRef<ArmyCreate> cancelled(again);
    driver.advance(2.5);  // the success pop-up goes
    ASSERT_TRUE(driver.tap(driver.find("btnCancel", again)));
    settleScreens();
    EXPECT_FALSE(cancelled);
}

} // namespace
