// The army group's members, applicants and food hand-out against the loopback game server: the
// management buttons by their rule table, removing, transferring, appointing and firing, the
// ordinary member's view, the reloads, the applicants' decisions and the hand-out's caps.
#include "ArmyTestSupport.h"

#include <climits>

#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "country/ApplyList.h"
#include "country/ArmyMember.h"
#include "country/DistributeGrain.h"
#include "login/CodeMaps.h"
#include "player/UserTab.h"
#include "ui/InputNumber.h"

using namespace country_test;

namespace {

// Fixture for the members page and what hangs on it. Rows are addressed by index, and the members
// in the default list have the ids 11 to 14 from top to bottom.
class MembersTest : public ArmyTest {
protected:
    // Opens the window, switches to the members tab and returns once that tab's list has been
    // answered. It stores the window in w, which dialog() and the depot checks rely on, so it has
    // to run before them.
    ArmyMember* openMembers() {
        w = openArmy();
        const size_t before = requests("army_group.memberlist").size();
        chooseTab(w, ArmyTab::kTabMembers);
        settle("army_group.memberlist", before + 1);
        return page<ArmyMember>(w);
    }
    eng::ui::CheckBox* tick(ArmyMember* p, int row) {
        return eng::ui::seekWidgetByName<eng::ui::CheckBox>(p->listView1->getItem(row), "checkBox1");
    }
    // Clears all ticks before setting those asked for, so the result does not depend on earlier
    // selections. The state is set directly, without a touch on the box.
    void tickRows(ArmyMember* p, std::initializer_list<int> which) {
        for (int i = 0; i < static_cast<int>(p->listView1->getItemsCount()); ++i) tick(p, i)->setSelectedState(false);
        for (int i : which) tick(p, i)->setSelectedState(true);
    }
    // Calls the page's handler directly instead of tapping, then runs a frame so that whatever the
    // handler opened is in place.
    void press(ArmyMember* p, int tag) {
        // Button tags start at 1 while the array starts at 0.
        eng::ui::Widget* button = p->actionButtons[tag - 1];
        p->btnEndTouchEvent(button, eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
    // Null until openMembers has set the window, and null again once the dialog has closed.
    DistributeGrain* dialog() const { return w ? childOfTypeOn<DistributeGrain>(w) : nullptr; }
    ArmyTab* w = nullptr;
};

// Rows: 0 the commander, 1 a deputy, 2 and 3 ordinary members.
TEST_F(MembersTest, EveryButtonFollowsItsRuleForTheTickedMembers) {
    ArmyMember* p = openMembers();
    ASSERT_NE(p, nullptr);
    using Count = MemberButtonRule::Count;
    using Then = MemberButtonRule::Then;
    // One row for each job: the commander in row 0, a deputy in row 1 and the first ordinary
    // member in row 2.
    const int rowOfJob[] = {0, 1, 2};
    for (const MemberButtonRule& rule : ArmyMember::buttonRules()) {
        // A situation the rule fits and no earlier rule of its button does.
        std::vector<int> ticked;
        // Looks for a selection that leads to exactly this rule. A one-member rule is tried with
        // the row of each job in turn, the Some and Any rules with rows 0 and 2 together, and a
        // None rule with nothing ticked.
        for (int job : {0, 1, 2}) {
            std::vector<int> candidate;
            if (rule.count == Count::One) candidate = {rowOfJob[job]};
            else if (rule.count == Count::Some || rule.count == Count::Any) candidate = {0, 2};
            // The job is passed only when a single member is ticked; otherwise it is -1. The
            // comparison is by address, so it holds only if ruleFor returns an element of the
            // table itself. A rule hidden behind an earlier one would not be returned and would
            // leave ticked empty.
            if (ArmyMember::ruleFor(rule.tag, static_cast<int>(candidate.size()), candidate.size() == 1 ? job : -1) ==
                &rule) {
                ticked = candidate;
                break;
            }
        }
        SCOPED_TRACE(std::to_string(rule.tag) + " " + (rule.textKey ? rule.textKey : ""));
        // For a None rule the empty selection is the situation wanted, so emptiness says something
        // only about the others.
        if (rule.count != Count::None) {
            ASSERT_FALSE(ticked.empty()) << "a rule nothing reaches";
        }
        tickRows(p, {});
        for (int i : ticked) tick(p, i)->setSelectedState(true);
        press(p, rule.tag);
        switch (rule.then) {
        case Then::Popup:
            EXPECT_EQ(popupText(), g_getText(rule.textKey));
            EXPECT_EQ(warnBox(), nullptr);
            break;
        case Then::Confirm: {
            ASSERT_NE(warnBox(), nullptr);
            std::string text = g_getText(rule.textKey);
            const std::string names[] = {"孙权", "周瑜", "鲁肃", "吕蒙"};
            // A question about one member has the name put into its text; with several ticked the
            // text is used as it stands.
            if (ticked.size() == 1) text = g_formatString(text, {names[ticked[0]]});
            EXPECT_EQ(warnBox()->label->getString(), text);
            // The box is taken away unanswered, so no command goes out. The check after the loop
            // that all four commands were sent 0 times depends on this.
            warnBox()->removeFromParent();
            break;
        }
        case Then::Dispatch:
            ASSERT_NE(dialog(), nullptr);
            EXPECT_EQ(dialog()->getLocalZOrder(), 1000);
            // The dialog has to show one row for each ticked member, no more.
            EXPECT_EQ(g_shownRows(dialog()->listView1), static_cast<int>(ticked.size()));
            dialog()->removeFromParent();
            break;
        }
        driver.advance(3);
    }
    // Guards the loop above: a rule dropped from the table would otherwise just mean one pass
    // fewer.
    EXPECT_EQ(ArmyMember::buttonRules().size(), 12u) << "the rules of the five buttons";
    for (const char* cmd : {"army_group.kick_away", "army_group.change", "army_group.set_vice", "army_group.fire_vice"})
        EXPECT_EQ(countAfterPause(cmd), 0u) << cmd;
    // Two ticked: the one-member buttons only answer.
    tickRows(p, {2, 3});
    const std::pair<int, const char*> two[] = {
        {ArmyMember::kTransfer, "select_army_colonel"},
        {ArmyMember::kAssign, "selected_deputy_leader"},
        {ArmyMember::kCancel, "select_deputy_leader"}};
    // Transferring, appointing and firing act on one member at a time. With two ticked, each only
    // explains itself in a pop-up and asks no question.
    for (const auto& c : two) {
        press(p, c.first);
        EXPECT_EQ(popupText(), g_getText(c.second));
        EXPECT_EQ(warnBox(), nullptr);
    }
}

TEST_F(MembersTest, RowsShowTheMembersAndTheHeadOpensThePlayerOnTheScene) {
    ArmyMember* p = openMembers();
    EXPECT_EQ(column(p->listView1, "txtName"), (std::vector<std::string>{"孙权", "周瑜", "鲁肃", "吕蒙"}));
    EXPECT_EQ(column(p->listView1, "txtJob"),
              (std::vector<std::string>{g_getText("army_colonel"), g_getText("deputy_leader"),
                                        g_getText("ordinary_member"), g_getText("ordinary_member")}));
    // The fame is compared in its shortened form, in contrast to the applicants' page, which shows
    // the number in full.
    EXPECT_EQ(column(p->listView1, "txtFame").front(), g_simplifyDigital(12345));
    EXPECT_EQ(column(p->listView1, "txtPosition").front(), g_codeText(g_countryJobEnumMap, 10));
    EXPECT_EQ(p->txtPage->getString(), "1/1");
    // The header's box sets all rows at once. The last row is looked at in both states, as it
    // would be the first to be missed by a loop that ends too early.
    ASSERT_TRUE(driver.tap(p->checkBox2));
    EXPECT_EQ(tick(p, 3)->getSelectedState(), true);
    ASSERT_TRUE(driver.tap(p->checkBox2));
    EXPECT_EQ(tick(p, 3)->getSelectedState(), false);

    auto* head = eng::ui::seekWidgetByName(p->listView1->getItem(2), "headButton");
    ASSERT_NE(head, nullptr);
    // The touch is handed straight to the page's handler with the head button of row 2.
    p->armyTouchEvent(head, eng::ui::TOUCH_EVENT_ENDED);
    UserTab* card = childOfTypeOn<UserTab>(scene());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getLocalZOrder(), 1000);
    EXPECT_TRUE(card->isNested);
}

// All four rows are ticked through the header's box, yet the request names only three: the
// commander's id 11 is filtered out on sending. The question is the general one, as more than one
// member is ticked.
TEST_F(MembersTest, RemovingLeavesATickedCommanderOutAndReloadsOneFrameLater) {
    ArmyMember* p = openMembers();
    ASSERT_TRUE(driver.tap(p->checkBox2));
    answerWith("army_group.kick_away", {});
    press(p, ArmyMember::kOut);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("out_warm"));
    confirm();
    settle("army_group.kick_away", 1);
    EXPECT_EQ(requests("army_group.kick_away")[0]->getUtfString("members"), "12,13,14");
    EXPECT_EQ(popupText(), g_getText("out_success"));
    // The count is still the one list from opening the page. The reload waits for the next frame,
    // so it must not be expected together with the success message.
    EXPECT_EQ(requests("army_group.memberlist").size(), 1u) << "not before the next frame";
    driver.frame();
    settle("army_group.memberlist", 2);
    EXPECT_EQ(requests("army_group.memberlist")[1]->getInt("page_no"), 1);
}

// First the page calculation by itself, then the same thing through the window. Without the step
// back, removing the only member of page 3 would ask for a page that no longer exists.
TEST_F(MembersTest, TheReloadAfterRemovingTheOnlyRowGoesBackAPage) {
    const struct {
        int page;
        int rows;
        int reloaded;
    } cases[] = {{3, 1, 2}, {1, 1, 1}, {3, 2, 3}, {2, 0, 1}};
    // The page goes back by one when it held at most one row, and stops at 1. So page 3 with one
    // row gives 2, page 3 with two rows stays 3, and page 1 with one row stays 1.
    for (const auto& c : cases) EXPECT_EQ(g_memberReloadPage(c.page, c.rows), c.reloaded) << c.page << "/" << c.rows;

    // Page 3 has a single member and the other pages have two, with a total of 3 pages. Answering
    // by page keeps the reply in step with whichever page is reloaded.
    answerBy("army_group.memberlist", [](const sfs::SFSObjectPtr& q) {
        const int page = q->getInt("page_no");
        return memberPage(page == 3 ? std::vector<VariantMap>{member(31, 2, "甘宁")}
                                    : std::vector<VariantMap>{member(21, 2, "黄盖"), member(22, 2, "程普")},
                          3);
    });
    ArmyMember* p = openMembers();
    ASSERT_TRUE(driver.typeInto(p->pageBox, "3"));
    ASSERT_TRUE(driver.tap(driver.find("btnGo", p)));
    settle("army_group.memberlist", 2);
    tickRows(p, {0});
    answerWith("army_group.kick_away", {});
    press(p, ArmyMember::kOut);
    confirm();
    settle("army_group.kick_away", 1);
    driver.frame();
    // The third list request: the first came from opening, the second from the jump to page 3.
    // This one must ask for page 2.
    settle("army_group.memberlist", 3);
    EXPECT_EQ(requests("army_group.memberlist")[2]->getInt("page_no"), 2);
}

// Both commands change only one member's job, so the page updates its own record and the row in
// place. The final count of one list request shows that nothing was fetched again.
TEST_F(MembersTest, AppointingAndFiringADeputyChangeTheRowsWithoutAReload) {
    ArmyMember* p = openMembers();
    answerWith("army_group.set_vice", {});
    answerWith("army_group.fire_vice", {});
    tickRows(p, {2});
    press(p, ArmyMember::kAssign);
    confirm();
    settle("army_group.set_vice", 1);
    EXPECT_EQ(requests("army_group.set_vice")[0]->getInt("target_id"), 13);
    EXPECT_EQ(popupText(), g_getText("mandate_success"));
    EXPECT_EQ(column(p->listView1, "txtJob")[2], g_getText("deputy_leader"));
    // The tick is cleared after the change, so the next button pressed does not act on the same
    // member by accident.
    EXPECT_FALSE(tick(p, 2)->getSelectedState());
    // The page's record says deputy now: firing is offered.
    tickRows(p, {2});
    press(p, ArmyMember::kCancel);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("sure_annul"), {"鲁肃"}));
    confirm();
    settle("army_group.fire_vice", 1);
    EXPECT_EQ(column(p->listView1, "txtJob")[2], g_getText("ordinary_member"));
    EXPECT_EQ(popupText(), g_getText("fire_vice_success"));
    EXPECT_EQ(countAfterPause("army_group.memberlist"), 1u);
}

// Handing over command takes the player's own rights away. The profile changes with the reply, the
// list is asked for on the next frame, and its answer then lays the page out for an ordinary
// member.
TEST_F(MembersTest, ATransferMakesThePlayerAnOrdinaryMemberAndReloadsInThatView) {
    ArmyMember* p = openMembers();
    // Remembered before the transfer, while the page still has the commander's layout, so the
    // shift can be measured against it.
    const float bottomY = p->imgBottom->getPositionY();
    answerWith("army_group.change", {});
    tickRows(p, {3});
    press(p, ArmyMember::kTransfer);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("sure_transfer"), {"吕蒙"}));
    confirm();
    settle("army_group.change", 1);
    EXPECT_EQ(requests("army_group.change")[0]->getInt("target_id"), 14);
    EXPECT_EQ(UserInfo::getInstance()->army_job, 2);
    EXPECT_EQ(column(p->listView1, "txtJob")[3], g_getText("army_colonel"));
    EXPECT_EQ(popupText(), g_getText("transfer_success"));
    driver.frame();
    settle("army_group.memberlist", 2);
    for (eng::ui::Button* b : p->actionButtons) EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(p->checkBox2->isVisible());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(tick(p, i)->isVisible()) << i;
    // With the buttons gone the list takes a height of 580. Its anchor is the top left corner, so
    // the y of 765 is its upper edge and the list extends downwards from there.
    EXPECT_EQ(p->listView1->getContentSize().height, 580);
    EXPECT_EQ(p->listView1->getPositionY(), 765);
    EXPECT_EQ(p->listView1->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(p->imgBottom->getPositionY(), bottomY - 130);
    // Once only, however many replies follow.
    driver.advance(2.5);
    ASSERT_TRUE(driver.tap(driver.find("btnGo", p)));
    settle("army_group.memberlist", 3);
    // A further reply runs through the same layout code. If the shift were applied again, the
    // image would end up 260 lower instead of 130.
    EXPECT_EQ(p->imgBottom->getPositionY(), bottomY - 130);
}

// The same layout, but reached without a transfer: the job is already 2 when the page is created.
TEST_F(MembersTest, AnOrdinaryMemberSeesTheListAloneFromTheStart) {
    UserInfo::getInstance()->army_job = 2;
    ArmyMember* p = ArmyMember::create();
    // The page is created for an ordinary member, so its image has already moved down by 130.
    // Adding that back gives the position in the design, which the page in the window is then
    // measured against.
    const float designBottom = p->imgBottom->getPositionY() + 130;
    // This page has no parent to hold it, so the reference keeps it alive while openMembers runs
    // frames.
    eng::RefPtr<ArmyMember> keep(p);
    ArmyMember* shown = openMembers();
    // Exactly one shift, although creating the page and the list's reply could each have applied
    // it.
    EXPECT_EQ(shown->imgBottom->getPositionY(), designBottom - 130);
    EXPECT_EQ(shown->listView1->getContentSize().height, 580);
    for (eng::ui::Button* b : shown->actionButtons) EXPECT_FALSE(b->isVisible());
    // No header or caption is left over the ticks that are gone; the other headers stay.
    const struct {
        const char* name;
        bool visible;
    } labels[] = {{"hdr0", false}, {"lblAll", false}, {"hdr1", true}, {"hdr4", true}};
    for (const auto& l : labels) {
        auto* label = driver.find(l.name, shown);
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->isVisible(), l.visible) << l.name;
    }
}

// The list changes its height while it already holds rows. A scroll position kept from the former
// height would leave the first row away from the upper edge, and that shows only when there are
// more rows than fit.
TEST_F(MembersTest, AMemberWhoLosesCommandSeesThePageFromItsFirstRowAtTheListsTop) {
    // Seven rows are more than either view holds, so the list scrolls in both.
    std::vector<VariantMap> seven;
    for (int i = 0; i < 7; ++i) seven.push_back(member(40 + i, i == 0 ? 0 : 2, "员" + std::to_string(i)));
    answerWith("army_group.memberlist", memberPage(seven));
    ArmyMember* p = openMembers();
    ASSERT_EQ(p->listView1->getItemsCount(), 7u);
    // Only the profile changes here, with no command sent. The layout follows when the list
    // requested on the next line is answered.
    UserInfo::getInstance()->army_job = 2;
    p->getMemberInfo(1);
    settle("army_group.memberlist", 2);
    ASSERT_EQ(p->listView1->getContentSize().height, 580);
    eng::ui::Widget* first = p->listView1->getItem(0);
    // Both edges are converted to world space, because the row sits inside the scrolled container
    // and the list does not. Node space starts at the bottom left, so the height of each gives its
    // top edge.
    const float rowTop = first->convertToWorldSpace(eng::Vec2(0, first->getContentSize().height)).y;
    const float listTop = p->listView1->convertToWorldSpace(eng::Vec2(0, 580)).y;
    EXPECT_FLOAT_EQ(rowTop, listTop);
}

// ---- applicants ----

VariantMap applicant(int id, int job, bool withJob = true) {
    VariantMap a = {{"applicant_id", Variant(id)}, {"name", Variant("申" + std::to_string(id))},
                    {"experience", Variant(0)},     {"rank", Variant(30)},
                    {"reputation", Variant(123456)}};
    // Leaving the key out is a different case from sending 0, and the page has to show an empty
    // post for both.
    if (withJob) a["job"] = Variant(job);
    return a;
}

// Accepting and refusing go through the same command and then reload the list on the next frame.
// One decision is made on a page of three and one on a page with a single applicant, as the page
// to reload differs.
TEST_F(MembersTest, ApplicantsAreAcceptedOrRefusedAndThePageReloadsAfterwards) {
    // The rule is the same as for members: one page back when at most one row was there, but not
    // below 1. So page 2 with one row gives 1, and page 3 with none gives 2.
    const struct {
        int page;
        int rows;
        int reloaded;
    } reloads[] = {{2, 1, 1}, {2, 2, 2}, {1, 1, 1}, {1, 0, 1}, {3, 0, 2}};
    for (const auto& c : reloads)
        EXPECT_EQ(g_applicantReloadPage(c.page, c.rows), c.reloaded) << c.page << "/" << c.rows;

    // Counts the replies, so that page 1 can look different after the first decision. The lambda
    // holds it by reference, which is fine as long as it is called only while this test runs.
    int served = 0;
    answerBy("army_group.applicantlist", [&served](const sfs::SFSObjectPtr& q) {
        ++served;
        const int page = q->getInt("page_no");
        std::vector<VariantMap> list;
        // The reload puts an applicant without a post into the first row, where a post was shown
        // before. A refill that skipped the text for a missing post would leave the old one
        // standing.
        if (page == 1) list = served == 1 ? std::vector<VariantMap>{applicant(1, 10), applicant(2, 0), applicant(3, 0, false)}
                                          : std::vector<VariantMap>{applicant(3, 0, false), applicant(1, 0)};
        else list = {applicant(9, 20)};
        return VariantMap{{"total_page", Variant(2)}, {"army_group_applicants_array", rowsOf(list)}};
    });
    w = openArmy();
    chooseTab(w, ArmyTab::kTabApplicants);
    settle("army_group.applicantlist", 1);
    ApplyList* p = page<ApplyList>(w);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(column(p->listView1, "txtPosition"), (std::vector<std::string>{g_codeText(g_countryJobEnumMap, 10), "", ""}));
    EXPECT_EQ(column(p->listView1, "txtFame").front(), "123456") << "in full";
    EXPECT_EQ(column(p->listView1, "txtGrade").front(), "1");

    answerWith("army_group.approve", {});
    // Row 1 belongs to applicant 2, which the checks on the sent requests at the end rely on.
    ASSERT_TRUE(driver.tap(driver.find("btnAgree", p->listView1->getItem(1))));
    settle("army_group.approve", 1);
    EXPECT_EQ(popupText(), g_getText("applicant_agree"));
    driver.frame();
    settle("army_group.applicantlist", 2);
    EXPECT_EQ(requests("army_group.applicantlist")[1]->getInt("page_no"), 1) << "one of several: the same page";
    EXPECT_EQ(column(p->listView1, "txtPosition"), (std::vector<std::string>{"", ""}))
        << "a post of 0 or none shows empty, also where a post was shown";

    driver.advance(2.5);
    ASSERT_TRUE(driver.tap(driver.find("btnRight", p)));
    settle("army_group.applicantlist", 3);
    // The second page has applicant 9 alone, so after the refusal the list has to go back to page
    // 1.
    ASSERT_TRUE(driver.tap(driver.find("btnRefuse", p->listView1->getItem(0))));
    settle("army_group.approve", 2);
    EXPECT_EQ(popupText(), g_getText("applicant_refuse"));
    driver.frame();
    settle("army_group.applicantlist", 4);
    EXPECT_EQ(requests("army_group.applicantlist")[3]->getInt("page_no"), 1) << "the last on page 2";

    auto sent = requests("army_group.approve");
    EXPECT_EQ(sent[0]->getInt("applicant_id"), 2);
    EXPECT_TRUE(sent[0]->getBool("result"));
    EXPECT_EQ(sent[1]->getInt("applicant_id"), 9);
    EXPECT_FALSE(sent[1]->getBool("result"));
    // Equal key counts mean that a refusal also sends its result explicitly, as false, instead of
    // leaving the key out.
    EXPECT_EQ(sent[0]->getKeys().size(), sent[1]->getKeys().size()) << "the same request but for the result";
}

// ---- the hand-out ----

TEST(GrainShareTest, TheCapsKeepEachSupplyAndTheSumWithinBounds) {
    // One calculation of a row's share. The others field is what the remaining rows already take
    // from the depot; amount and percent are the results expected after the caps.
    struct Case {
        const char* what;
        bool slider;
        long long set;  // percent or typed amount
        long long depot, supply, others;
        long long amount;
        int percent;
    };
    // Two caps apply: supply plus share may reach 5,000,000, and all shares together the depot.
    // Half of 10,000,000 is 5,000,000, but a supply of 4,000,000 leaves room for 1,000,000, which
    // is 10 %. At 30,000,000 the share is 4,999,000, or 16.66 %, cut to 16. With 800 given out of
    // 1,000, a typed 500 becomes 200.
    const Case cases[] = {
        {"half of 10,000,000 on 4,000,000", true, 50, 10000000, 4000000, 0, 1000000, 10},
        {"a full supply, slider", true, 30, 10000000, 5000000, 0, 0, 0},
        {"a fuller supply, typed", false, 100, 10000000, 7000000, 0, 0, 0},
        {"800 of 1,000", false, 800, 1000, 0, 0, 800, 80},
        {"500 on top of 800", false, 500, 1000, 0, 800, 200, 20},
        {"30,000,000 at 100 %", true, 100, 30000000, 1000, 0, 4999000, 16},
        {"uncapped slider", true, 25, 1000, 0, 0, 250, 25},
        {"an empty depot, slider", true, 60, 0, 0, 0, 0, 0},
        {"an empty depot, typed", false, 60, 0, 0, 0, 0, 0},
        {"a negative depot", false, 60, -5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GrainShare s = c.slider ? g_shareBySlider(static_cast<int>(c.set), c.depot, c.supply, c.others)
                                : g_shareByTyped(c.set, c.depot, c.supply, c.others);
        EXPECT_EQ(s.amount, c.amount) << c.what;
        EXPECT_EQ(s.percent, c.percent) << c.what;
    }
    // The picker's upper limit is an even share of the depot, capped as well: 12,000,000 for two
    // rows would be 6,000,000 and becomes 5,000,000. Division rounds down, so 1000 for three gives
    // 333, and zero rows give 0 instead of a division by zero.
    EXPECT_EQ(g_pickerMaximum(12000000, 2), 5000000);
    EXPECT_EQ(g_pickerMaximum(1000, 3), 333);
    EXPECT_EQ(g_pickerMaximum(1000, 0), 0);
    EXPECT_EQ(g_pickerPercent(300, 1000), 30);
    EXPECT_EQ(g_pickerPercent(INT_MAX, 1), INT_MAX);  // a share past the range stops at its end
    // Reading takes the leading digits and gives 0 for text without any and for negative numbers.
    // A number too long for the type ends at a fixed upper limit instead of overflowing.
    const std::pair<const char*, long long> texts[] = {
        {"700", 700}, {"abc", 0}, {"-40", 0}, {"", 0}, {"12x", 12}, {"99999999999999999999999", 1000000000000000LL}};
    for (const auto& t : texts) EXPECT_EQ(g_readAmount(t.first), t.second) << t.first;
}

// Adds the hand-out dialog to the members fixture. Its rows follow the order of the ticked
// members, so row 0 of the dialog is the first one ticked and not row 0 of the page.
class HandOutTest : public MembersTest {
protected:
    // The hand-out dialog for the rows ticked, the window's depot set first.
    DistributeGrain* openHandOut(int depot, std::initializer_list<int> ticked) {
        ArmyMember* p = openMembers();
        // Overwrites the depot the information reply left in the window. It has to happen before
        // the button is pressed, because the dialog opens with the window's value.
        w->depot = depot;
        tickRows(p, ticked);
        press(p, ArmyMember::kDispatch);
        return dialog();
    }
    eng::ui::Widget* row(DistributeGrain* d, int i) { return d->listView1->getItem(i); }
    std::string amount(DistributeGrain* d, int i) { return DistributeGrain::amountBox(row(d, i))->getText(); }
    // Moves the slider and then reports the change to the dialog itself, as a finger on the bar
    // would. Only the handler applies the caps and may set the bar back.
    void slide(DistributeGrain* d, int i, int percent) {
        eng::ui::Slider* bar = DistributeGrain::slider(row(d, i));
        bar->setPercent(percent);
        d->sliderEvent(bar, eng::ui::SLIDER_PERCENTCHANGED);
    }
    // Goes through the edit box like a player's input. A failed assertion here ends only this
    // helper, not the test that called it.
    void type(DistributeGrain* d, int i, const std::string& text) {
        ASSERT_TRUE(driver.typeInto(DistributeGrain::amountBox(row(d, i)), text));
    }
};

TEST_F(HandOutTest, SlidersAndTypedAmountsStayWithinTheCaps) {
    // The supplies are chosen for the cap of 5,000,000: the first member has room for 1,000,000,
    // the second for none and the third for all of it.
    answerWith("army_group.memberlist",
               memberPage({member(11, 0, "孙权", 4000000), member(12, 1, "周瑜", 5000000), member(13, 2, "鲁肃", 0)}));
    DistributeGrain* d = openHandOut(10000000, {0, 1, 2});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtFood->getString(), "10000000");
    EXPECT_EQ(d->txtDispatch->getString(), "0");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(amount(d, i), "0");
    slide(d, 0, 50);
    EXPECT_EQ(amount(d, 0), "1000000");
    // The bar was set to 50 and jumps back to 10, the share that the capped 1,000,000 makes of the
    // 10,000,000 in the depot.
    EXPECT_EQ(DistributeGrain::slider(row(d, 0))->getPercent(), 10);
    slide(d, 1, 40);
    EXPECT_EQ(amount(d, 1), "0");
    EXPECT_EQ(DistributeGrain::slider(row(d, 1))->getPercent(), 0);
    type(d, 1, "300");
    EXPECT_EQ(amount(d, 1), "0");
    // The text reads as 300, which needs no cap, so the box is not rewritten and keeps its leading
    // zero. As a share of 10,000,000 it rounds down to 0 %, which is why the slider stays at 0
    // although something is given.
    type(d, 2, "0300");
    EXPECT_EQ(amount(d, 2), "0300") << "uncapped, the text stays as typed";
    EXPECT_EQ(DistributeGrain::slider(row(d, 2))->getPercent(), 0);
    // The sum goes by the amounts and not by the sliders: 1,000,000 + 0 + 300.
    EXPECT_EQ(d->txtDispatch->getString(), "1000300");
}

// Supplies are 0, so only the depot of 1,000 limits the amounts. The row typed later gives way:
// 800 stays as it is and the 500 is cut to the 200 that remain.
TEST_F(HandOutTest, TypedAmountsShareTheDepotAndConfirmSendsEveryRow) {
    answerWith("army_group.memberlist", memberPage({member(11, 0, "孙权", 0), member(12, 1, "周瑜", 0), member(13, 2, "鲁肃", 0)}));
    DistributeGrain* d = openHandOut(1000, {0, 1, 2});
    type(d, 0, "800");
    type(d, 1, "500");
    EXPECT_EQ(amount(d, 0), "800");
    EXPECT_EQ(amount(d, 1), "200");
    EXPECT_EQ(DistributeGrain::slider(row(d, 1))->getPercent(), 20);
    EXPECT_EQ(d->txtDispatch->getString(), "1000");
    answerWith("army_group.dispatch_food", {{"message", Variant("军粮不足")}});
    ASSERT_TRUE(driver.tap(driver.find("btnConfirm", d)));
    settle("army_group.dispatch_food", 1);
    EXPECT_EQ(popupText(), "军粮不足");
    // The refusal leaves the dialog open with its depot and its amounts as they were, so the
    // player can change them and try again.
    EXPECT_EQ(d->depot, 1000);
    EXPECT_EQ(d->txtDispatch->getString(), "1000");
    auto entries = requests("army_group.dispatch_food")[0]->getSFSArray("dipsatch_array");
    ASSERT_EQ(entries->size(), 3u);
    // The third member got nothing and is still in the request, with food 0. The key read above
    // has to be spelled exactly as it is sent.
    const std::pair<int, int> expected[] = {{11, 800}, {12, 200}, {13, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries->getSFSObject(i)->getInt("member_id"), expected[i].first);
        EXPECT_EQ(entries->getSFSObject(i)->getInt("food"), expected[i].second);
    }
}

// After a success the window's depot goes down without asking for the information page again: 2000
// - 700 = 1300. The members are fetched anew, because their supplies have changed.
TEST_F(HandOutTest, ASuccessLowersTheWindowsDepotReloadsTheMembersAndCloses) {
    DistributeGrain* d = openHandOut(2000, {2, 3});
    eng::WeakRef<DistributeGrain> weak(d);
    type(d, 0, "700");
    answerWith("army_group.dispatch_food", {});
    // In place before the confirming tap, since the success itself sets off the reload. The new
    // supply of 1700 marks the reply as the second one.
    answerWith("army_group.memberlist", memberPage({member(13, 2, "鲁肃", 1700)}));
    ASSERT_TRUE(driver.tap(driver.find("btnConfirm", d)));
    settle("army_group.dispatch_food", 1);
    EXPECT_EQ(popupText(), g_getText("depot_success"));
    EXPECT_EQ(w->depot, 1300);
    driver.frame();
    EXPECT_FALSE(weak) << "gone at once";
    settle("army_group.memberlist", 2);
    // The members page is fetched from the window again; the dialog pointer d is no longer valid
    // here.
    ArmyMember* p = page<ArmyMember>(w);
    EXPECT_EQ(column(p->listView1, "txtSupply"), (std::vector<std::string>{g_simplifyDigital(1700)}));
}

// The picker sets one amount for all rows together, so its limit has to be one that every row can
// take without exceeding the depot.
TEST_F(HandOutTest, ThePickerSetsEveryRowWithinAnEvenShare) {
    DistributeGrain* d = openHandOut(12000000, {1, 2});
    ASSERT_TRUE(driver.tap(driver.find("btnSet", d)));
    auto* picker = childOfTypeOn<InputNumber>(d);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->maximumNumber, 5000000);
    EXPECT_EQ(picker->getLocalZOrder(), 10000);
    EXPECT_EQ(picker->titleText->getString(), g_getText("volume_set_armyfood"));
    ASSERT_TRUE(driver.typeInto(picker->numberEdit, "3000000"));
    ASSERT_TRUE(driver.tapWidget(picker->confirmButton));
    driver.frame();
    EXPECT_EQ(childOfTypeOn<InputNumber>(d), nullptr) << "the picker closes on its confirm";
    EXPECT_EQ(amount(d, 0), "3000000");
    EXPECT_EQ(amount(d, 1), "3000000");
    // 3,000,000 of a depot of 12,000,000 is 25 %, so the picker moves the sliders as well as the
    // amounts.
    EXPECT_EQ(DistributeGrain::slider(row(d, 1))->getPercent(), 25);
    EXPECT_EQ(d->txtDispatch->getString(), "6000000");
}

// A depot of 0 has to be caught in three places: the percentage, which would otherwise divide by
// it, the picker, which would have nothing to offer, and the confirm button, which answers with a
// pop-up and sends nothing.
TEST_F(HandOutTest, AnEmptyDepotSendsNothingAndOffersNoPicker) {
    DistributeGrain* d = openHandOut(0, {2});
    slide(d, 0, 80);
    EXPECT_EQ(amount(d, 0), "0");
    EXPECT_EQ(DistributeGrain::slider(row(d, 0))->getPercent(), 0);
    type(d, 0, "50");
    EXPECT_EQ(amount(d, 0), "0");
    ASSERT_TRUE(driver.tap(driver.find("btnSet", d)));
    EXPECT_EQ(childOfTypeOn<InputNumber>(d), nullptr);
    ASSERT_TRUE(driver.tap(driver.find("btnConfirm", d)));
    EXPECT_EQ(popupText(), g_getText("not_depot"));
    EXPECT_EQ(countAfterPause("army_group.dispatch_food"), 0u);
}

} // namespace
