// The emperor election screen and the voting screen against the loopback game server: the status
// texts, both actions refused before and outside an election, standing for emperor, the candidates'
// numbering and paging, and votes added to a candidate's row.
#include "CountryTestSupport.h"

#include <climits>

#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "country/ChoiceEmperor.h"
#include "country/EmperorVote.h"
#include "ui/ScreenLayout.h"

using namespace country_test;

// The table crosses if_electing with three states of new_king: a name, an empty text and no key. A
// named king gives the notice whether or not an election runs. Without one the notice is the
// srtx_xhxj text during an election and empty outside it. The times line follows if_electing
// alone.
TEST(ElectionTexts, NoticeAndTimesFollowTheStatus) {
    struct Case { const char* name; bool electing; const char* king; bool hasKing; std::string notice; const char* timesKey; };
    const Case cases[] = {
        {"king during", true, "刘备", true, g_formatString(g_getText("new_king"), {"刘备", "65%"}), "elect_deadline"},
        {"king outside", false, "刘备", true, g_formatString(g_getText("new_king"), {"刘备", "65%"}), "next_elect_time"},
        {"empty king during", true, "", true, g_getText("srtx_xhxj"), "elect_deadline"},
        {"empty king outside", false, "", true, "", "next_elect_time"},
        {"no king during", true, "", false, g_getText("srtx_xhxj"), "elect_deadline"},
        {"no king outside", false, "", false, "", "next_elect_time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VariantMap status{{"if_electing", Variant(c.electing)}, {"elect_plan_time", Variant("2027-01-01")},
                          {"vote_rate", Variant("65%")}};
        // The key is left out instead of set to an empty text, so the "no king" cases cover a
        // reply that lacks it, apart from the reply that sends it empty.
        if (c.hasKing) status["new_king"] = Variant(c.king);
        const ElectionTexts t = g_electionTexts(status);
        EXPECT_EQ(t.electing, c.electing);
        EXPECT_EQ(t.notice, c.notice);
        EXPECT_EQ(t.times, g_formatString(g_getText(c.timesKey), {"2027-01-01"}));
    }
}

namespace {

// The id goes into the name as well, so the text of a row tells which candidate it shows:
// candidate(300, 10) reads "候选300" with 10 votes.
VariantMap candidate(int id, int poll) {
    return {{"user_id", Variant(id)}, {"name", Variant("候选" + std::to_string(id))},
            {"army_group_name", Variant("青龙军")}, {"experience", Variant(0)},
            {"reputation", Variant(500)}, {"poll", Variant(poll)}, {"image", Variant("h1")}};
}

class ElectionTest : public CountryTest {
protected:
    ChoiceEmperor* openElection() {
        auto* screen = ChoiceEmperor::create();
        menu->addChild(screen, 1000);
        driver.frame();
        return screen;
    }
    // Reaches the voting screen through the election screen, because btnVote opens nothing until a
    // status with a running election has come. The caller has to set the answer to election.list
    // first: the voting screen asks for its first page by itself. That request is number 1, so the
    // tests count their own from 2.
    EmperorVote* openVoting() {
        answerWith("election.elect_status", {{"if_electing", Variant(true)}, {"elect_plan_time", Variant("x")}});
        ChoiceEmperor* screen = openElection();
        settle("election.elect_status", 1);
        EXPECT_TRUE(driver.tap(driver.find("btnVote", screen)));
        auto* voting = childOfTypeOn<EmperorVote>(menu);
        EXPECT_NE(voting, nullptr);
        settle("election.list", 1);
        return voting;
    }
    // The page field takes what is typed after its text: emptied first, as a player would.
    bool typePage(EmperorVote* v, const std::string& text) {
        v->TextFldPage->setString("");
        return driver.typeIntoField(v->TextFldPage, text);
    }
    // A failed ASSERT leaves this helper alone, not the test that called it; the test then goes on
    // to its next check.
    void confirm() {
        ASSERT_NE(warnBox(), nullptr);
        driver.advance(1.0);
        ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    }
    std::string rowText(EmperorVote* v, int i, const char* name) {
        return g_layoutChild<eng::ui::Text>(v->listView1->getItem(i), name)->getString();
    }
};

} // namespace

TEST_F(ElectionTest, BothButtonsRefuseBeforeTheStatusAndOutsideAnElection) {
    for (bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "outside an election" : "before the status reply");
        server->clearReceived();
        // The two passes differ in this answer alone. The null object stands for a status that has
        // not come, so the first pass never settles the request and drives the buttons by their
        // handler.
        if (answered) answerWith("election.elect_status", {{"if_electing", Variant(false)}, {"elect_plan_time", Variant("x")}});
        else server->onExtension("election.elect_status", [](const ts::ExtensionCall&) { return sfs::SFSObjectPtr(); });
        ChoiceEmperor* screen = openElection();
        if (answered) settle("election.elect_status", 1);
        for (const char* button : {"btnElect", "btnVote"}) {
            // Before the reply the waiting overlay covers the screen; the handler is what decides.
            eng::Node* b = driver.find(button, screen);
            if (answered) ASSERT_TRUE(driver.tap(b));
            else screen->btnEndTouchEvent(b, eng::ui::TOUCH_EVENT_ENDED);
            EXPECT_EQ(popupText(), g_getText("vote_err")) << button;
            EXPECT_EQ(warnBox(), nullptr);
            EXPECT_EQ(childOfTypeOn<EmperorVote>(menu), nullptr);
            // Both buttons show the same text, so the first popup gets time to leave; one left
            // over would pass for the second button's refusal.
            driver.advance(3.0);
        }
        // The next pass opens a screen of its own, with no status kept from this one.
        screen->removeFromParent();
    }
}

// The status sends an empty new_king, which counts as no king, so the notice is the srtx_xhxj
// text. The tap opens the question, and the stand_for request is awaited after its confirm button.
TEST_F(ElectionTest, StandingForEmperorIsConfirmedFirst) {
    answerWith("election.elect_status", {{"if_electing", Variant(true)}, {"elect_plan_time", Variant("明日")},
                                         {"new_king", Variant("")}});
    answerWith("election.stand_for", {});
    ChoiceEmperor* screen = openElection();
    settle("election.elect_status", 1);
    EXPECT_EQ(screen->txtNotice->getString(), g_getText("srtx_xhxj"));
    EXPECT_EQ(screen->txtTimes->getString(), g_formatString(g_getText("elect_deadline"), {"明日"}));
    ASSERT_TRUE(driver.tap(driver.find("btnElect", screen)));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("sure_elect"));
    confirm();
    settle("election.stand_for", 1);
    EXPECT_EQ(popupText(), g_getText("elect_success"));
}

TEST_F(ElectionTest, VotingPagesNumberTheCandidatesAndGoOnlyWithinTheTotal) {
    // The answer depends on the page asked for: ids are page * 100 plus the row, so page 3 holds
    // 300 to 302. Page 2 comes back empty although the total is 3, for the last step of the test.
    answerBy("election.list", [](const sfs::SFSObjectPtr& params) {
        const int page = params->getInt("page_no");
        std::vector<VariantMap> list;
        for (int i = 0; i < (page == 2 ? 0 : 3); ++i) list.push_back(candidate(page * 100 + i, 10));
        return VariantMap{{"total_page", Variant(3)}, {"tickets_num", Variant(7)}, {"candidate_array", rowsOf(list)}};
    });
    EmperorVote* v = openVoting();
    EXPECT_EQ(v->txtPage->getString(), "1");
    EXPECT_EQ(rowText(v, 0, "txtNum"), "1");
    ASSERT_TRUE(typePage(v, "3"));
    ASSERT_TRUE(driver.tap(driver.find("btnGo", v)));
    // Read before the second reply is awaited: the page shown changes with the press.
    EXPECT_EQ(v->txtPage->getString(), "3");
    settle("election.list", 2);
    // Places count ten to a page, however many rows the reply holds: page 3 starts at (3 - 1) * 10
    // + 1 = 21, and its third row is 23.
    EXPECT_EQ(rowText(v, 0, "txtNum"), "21");
    EXPECT_EQ(rowText(v, 2, "txtNum"), "23");
    EXPECT_EQ(rowText(v, 0, "txtName"), "候选300");
    EXPECT_EQ(v->listView1->getItem(0)->getTag(), 300);
    // The last page: next does nothing; go with nothing in range does nothing; go with the current page asks again.
    ASSERT_TRUE(driver.tap(driver.find("btnRight", v)));
    for (const char* word : {"0", "-2", "页", "4"}) {
        ASSERT_TRUE(typePage(v, word));
        ASSERT_TRUE(driver.tap(driver.find("btnGo", v)));
    }
    // Two requests so far, the opening one and the go to page 3. The count is taken after a pause,
    // so a request sent late by one of the refused presses would show up here.
    EXPECT_EQ(countAfterPause("election.list"), 2u);
    ASSERT_TRUE(typePage(v, "3"));
    ASSERT_TRUE(driver.tap(driver.find("btnGo", v)));
    settle("election.list", 3);
    ASSERT_TRUE(driver.tap(driver.find("btnLeft", v)));
    settle("election.list", 4);
    // The list of requests counts from 0, so index 3 is the fourth one: left from page 3 asks for
    // page 2, whose empty answer leaves no row of page 3 showing.
    EXPECT_EQ(requests("election.list")[3]->getInt("page_no"), 2);
    EXPECT_EQ(g_shownRows(v->listView1), 0);
}

TEST_F(ElectionTest, AVoteAddsThePlayersVotesEachTime) {
    answerWith("election.list", {{"total_page", Variant(1)}, {"tickets_num", Variant(7)},
                                 {"candidate_array", rowsOf({candidate(11, 10), candidate(12, 4)})}});
    answerWith("election.vote", {});
    EmperorVote* v = openVoting();
    // The votes shown grow by the 7 tickets each round: 4 + 7 = 11, then 18. The question still
    // names 7 the second time, and the other row stays at 10, so the vote lands on the row tapped.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(driver.tap(driver.find("btnVote", v->listView1->getItem(1))));
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("vote_ask"), {7}));
        confirm();
        settle("election.vote", round);
        EXPECT_EQ(requests("election.vote")[round - 1]->getInt("candidate_id"), 12);
        EXPECT_EQ(popupText(), g_getText("vote_success"));
        EXPECT_EQ(rowText(v, 1, "txtVotes"), std::to_string(4 + 7 * round));
        EXPECT_EQ(rowText(v, 0, "txtVotes"), "10");
        driver.advance(3.0);
    }
}

// Places, polls and tickets at the end of the int range: the numbers shown stop there.
TEST_F(ElectionTest, PlacesAndVotesAtTheEdgeOfTheRangeStayInRange) {
    answerWith("election.list", {{"total_page", Variant(INT_MAX)}, {"tickets_num", Variant(INT_MAX)},
                                 {"candidate_array", rowsOf({candidate(11, INT_MAX), candidate(12, 4)})}});
    answerWith("election.vote", {});
    EmperorVote* v = openVoting();
    ASSERT_TRUE(typePage(v, "2147483647"));
    ASSERT_TRUE(driver.tap(driver.find("btnGo", v)));
    settle("election.list", 2);
    EXPECT_EQ(requests("election.list")[1]->getInt("page_no"), INT_MAX);
    // The first place on this page would be 2147483646 * 10 + 1, far past an int. Both rows show
    // the limit, where a wrapped product would show some other or negative number.
    EXPECT_EQ(rowText(v, 0, "txtNum"), "2147483647");
    EXPECT_EQ(rowText(v, 1, "txtNum"), "2147483647");
    ASSERT_TRUE(driver.tap(driver.find("btnVote", v->listView1->getItem(0))));
    confirm();
    settle("election.vote", 1);
    // The row already stands at INT_MAX and the tickets add as many again; the sum stops at the
    // limit.
    EXPECT_EQ(rowText(v, 0, "txtVotes"), "2147483647");
}
