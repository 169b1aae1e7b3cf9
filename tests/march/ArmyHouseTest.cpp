// The army camp window and its three pages, driven against the loopback game server: the totals
// first, then tab 1 with its own reply, the rows of each member of the family, and the paging.
#include "tests/march/SupplyTestSupport.h"

#include "march/AHHeros.h"
#include "march/AHMandatedHeros.h"
#include "march/AHMember.h"
#include "march/ArmyHouseTab.h"

namespace {

using namespace supply_test;

using Record = std::vector<std::pair<std::string, Variant>>;

// Turns one test record into the object a reply carries. The Variant's type picks the setter:
// strings go in as UTF strings and every other type through asInt, so {"sNum", 300} becomes an int
// field and a fractional value would lose its fraction.
sfs::SFSObjectPtr object(const Record& r) {
    auto o = sfs::SFSObject::newInstance();
    for (const auto& kv : r) {
        if (kv.second.getType() == Variant::Type::STRING)
            o->putUtfString(kv.first, kv.second.asString());
        else
            o->putInt(kv.first, kv.second.asInt());
    }
    return o;
}

// Fixture for the window. A test first sets the replies with answerTotals and answerPage, then
// calls openCamp, then taps and counts requests. Setting a reply again for the same command
// replaces the earlier one, which is how a test changes the server's mind halfway. Replies must be
// in place before the action that asks for them, and openCamp already asks for tab 1's page.
class ArmyHouseTest : public SupplyTest {
protected:
    void SetUp() override {
        SupplyTest::SetUp();
        picture("new/public/arrow_left.png", 90, 56);
        picture("new/public/arrow_right.png", 90, 56);
        answerTotals();
    }
    // With a message the reply holds nothing but that message, which is the error case; without
    // one it holds the four totals. The message is captured by value because the handler runs long
    // after this call has returned.
    void answerTotals(const std::string& message = "") {
        answer("city.to_army_camp", [message](sfs::SFSObjectPtr& p) {
            if (!message.empty()) {
                p->putUtfString("message", message);
                return;
            }
            // Four different numbers, so a label filled from the wrong field shows up in the
            // comparison.
            p->putInt("total_swordman_num", 12);
            p->putInt("total_swordman_mandted_num", 3);
            p->putInt("total_troops_num", 4500);
            p->putInt("total_troops_mandated_num", 900);
        });
    }
    // The page's command answers with `rows` records under listKey and totalPages pages.
    void answerPage(const std::string& cmd, const std::string& listKey, std::vector<Record> rows, int totalPages,
                    const std::string& message = "") {
        // Captures copies, since the handler outlives the caller's arguments and may serve several
        // requests, building a fresh array each time. It never looks at the page number asked for:
        // a test that wants other rows on page 2 must set a new answer before it turns the page.
        answer(cmd, [rows, listKey, totalPages, message](sfs::SFSObjectPtr& p) {
            if (!message.empty()) {
                p->putUtfString("message", message);
                return;
            }
            auto arr = sfs::SFSArray::newInstance();
            for (const Record& r : rows) arr->addSFSObject(object(r));
            p->putSFSArray(listKey, arr);
            // Independent of how many rows are sent, so three rows can claim two pages and an
            // empty list can claim none.
            p->putInt("total_page", totalPages);
        });
    }
    // Opens the window and waits for the totals and tab 1's first page.
    ArmyHouseTab* openCamp() {
        // Counting from the requests already made keeps the wait below tied to this opening and
        // not to an earlier one.
        const size_t before = requests("city.to_army_camp").size();
        ArmyHouseTab* tab = ArmyHouseTab::create();
        mainMenu()->addChild(tab, 1000);
        EXPECT_TRUE(roundTrip("city.to_army_camp", before + 1));
        // The page exists only after the totals have arrived, hence the null check first. Its
        // label then stays empty until its own reply is applied. An empty camp also ends this
        // wait, because it shows "1/0".
        EXPECT_TRUE(pumpUntil([&] { return pageOf(tab) && !pageOf(tab)->paging.label()->getString().empty(); }));
        return tab;
    }
    // Gives null while no page is in the content layer. Fetch the page again after touching a tab
    // instead of keeping the old pointer, since the touch may put another page there.
    static ArmyHousePage* pageOf(ArmyHouseTab* tab) {
        for (eng::Node* n : tab->contentLayer->getChildren())
            if (auto* p = dynamic_cast<ArmyHousePage*>(n)) return p;
        return nullptr;
    }
    static std::string text(eng::Node* root, const std::string& name) {
        auto* t = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(root, name));
        return t ? t->getString() : "<none>";
    }
    // Counts visible rows only; a hidden item still in the list is left out. Tests that mean an
    // empty list check the size of getItems instead.
    static size_t shownRows(const ArmyHousePage* page) {
        size_t n = 0;
        for (eng::ui::Widget* row : page->list->getItems()) n += row->isVisible();
        return n;
    }
    // True speaks for the tap alone and not for a request: at the first page a tap on btnLeft
    // succeeds and sends nothing.
    bool tapPaging(ArmyHousePage* page, const std::string& button) {
        return driver.tap(eng::ui::seekWidgetByName(page->tempLayer, button));
    }
    // Waits for the n-th request of cmd and its reply.
    bool asked(const std::string& cmd, size_t n) { return roundTrip(cmd, n); }
};

TEST_F(ArmyHouseTest, TotalsOpenTabOneWhosePageGetsItsOwnReply) {
    answerPage("city.army_mandated", "sw_array",
               {{{"id", 7}, {"name", "Zhao"}, {"user", "Ann"}, {"sNum", 300}, {"physical", 80}, {"food", 90},
                 {"remain", 3725}, {"image", "h1"}}},
               1);
    ArmyHouseTab* tab = openCamp();
    EXPECT_EQ(requests("city.to_army_camp")[0]->getInt("city_id"), kCity);
    ASSERT_TRUE(asked("city.army_mandated", 1));
    ArmyHousePage* page = pageOf(tab);
    ASSERT_NE(dynamic_cast<AHMandatedHeros*>(page), nullptr);
    EXPECT_EQ(tab->currentTab, 1);
    EXPECT_EQ(tab->totalTroopsNum, 4500);
    auto sent = requests("city.army_mandated")[0];
    EXPECT_EQ(sent->getInt("page_no"), 1);
    EXPECT_EQ(sent->getInt("city_id"), kCity);
    // The page's reply reached it: its row and page label.
    EXPECT_EQ(page->paging.label()->getString(), "1/1");
    EXPECT_EQ(shownRows(page), 1u);
    EXPECT_EQ((std::vector<std::string>{text(page->tempLayer, "txtArmy1"), text(page->tempLayer, "txtArmy12"),
                                        text(page->tempLayer, "txtTroops1"), text(page->tempLayer, "txtTroops2")}),
              (std::vector<std::string>{"12", "3", "4500", "900"}));
    EXPECT_NE(tab->imageBg->getChildByName("titlePicture"), nullptr);
    // The totals are not asked for again.
    driver.advance(1);
    EXPECT_EQ(requests("city.to_army_camp").size(), 1u);
}

TEST_F(ArmyHouseTest, EveryTabShowsItsRowsAndATouchedTabReloadsPageOne) {
    const struct {
        int tab;
        const char* command;
        const char* listKey;
        Record record;
        std::vector<std::pair<std::string, std::string>> shown;
    } cases[] = {
        {1, "city.army_mandated", "sw_array",
         {{"id", 7}, {"name", "Zhao"}, {"user", "Ann"}, {"sNum", 300}, {"physical", 80}, {"food", 90},
          {"remain", 3725}, {"image", "h1"}},
         {{"txtName", "Zhao"}, {"txtLord", "Ann"}, {"txtTroops3", "300"}, {"txtSpirit", "80"}, {"txtFood", "90"},
          {"txtTime", "01:02:05"}}},
        {2, "city.army_member", "members_array",
         {{"id", 8}, {"name", "Bob"}, {"sol_num", 1200}, {"mandated_num", 2}, {"all_num", 5}, {"head", "h2"}},
         {{"txtName", "Bob"}, {"txtTroops3", "1200"}, {"txtCommit", "2"}, {"txtAll", "5"}}},
        {3, "city.army_all", "sw_array",
         {{"id", 9}, {"name", "Ma"}, {"swordman_id", 3}, {"user", "Cy"}, {"sNum", 40}, {"physical", 60},
          {"food", 10}, {"image", "h3"}},
         {{"txtName", "Ma"}, {"txtLord", "Cy"}, {"txtTroops3", "40"}, {"txtSpirit", "60"}, {"txtFood", "10"}}},
    };
    // All three answers are set before the window opens. Each page gets its record twice, so the
    // checks below also cover a second row.
    for (const auto& c : cases) answerPage(c.command, c.listKey, {c.record, c.record}, 3);
    ArmyHouseTab* tab = openCamp();
    ASSERT_TRUE(asked("city.army_mandated", 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        for (int touch = 1; touch <= 2; ++touch) {  // the second touch of the same tab reloads it
            // Tab 1 was already asked for once by the opening, the other tabs not at all, so the
            // expected count starts from whatever is there.
            const size_t before = requests(c.command).size();
            ASSERT_TRUE(driver.tap(tab->getTabButton(c.tab)));
            ASSERT_TRUE(asked(c.command, before + 1));
            EXPECT_EQ(requests(c.command).back()->getInt("page_no"), 1);
        }
        ArmyHousePage* page = pageOf(tab);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(std::string(page->kind().command), c.command);
        EXPECT_EQ(tab->contentLayer->getChildrenCount(), 1u);
        ASSERT_EQ(shownRows(page), 2u);
        for (eng::ui::Widget* row : page->list->getItems()) {
            // The row's tag is the record's id, so each record in the table must list "id" first.
            EXPECT_EQ(row->getTag(), c.record.front().second.asInt());
            // For tab 1 this includes the time left: 3725 seconds are 1 hour, 2 minutes and 5
            // seconds, shown as "01:02:05".
            for (const auto& [widget, value] : c.shown) EXPECT_EQ(text(row, widget), value) << widget;
            EXPECT_NE(row->getChildByName(TemplateRows::kMadeName), nullptr);  // the head picture
        }
        if (c.tab == 1) {
            auto* tick = eng::ui::seekWidgetByName(page->list->getItem(0), "checkBox1");
            // Without this check a renamed tick box would look the same as a hidden one.
            ASSERT_NE(tick, nullptr);
            EXPECT_FALSE(tick->isVisible());
        }
    }
}

TEST_F(ArmyHouseTest, ATotalsErrorClosesTheWindow) {
    // Replaces the totals set in SetUp. openCamp is of no use here, because it waits for a page
    // that never comes.
    answerTotals("not your camp");
    ArmyHouseTab* tab = ArmyHouseTab::create();
    // Holds a reference, so the tab can still be examined after the window has taken itself off
    // the stage.
    eng::RefPtr<eng::Node> keep(tab);
    mainMenu()->addChild(tab, 1000);
    ASSERT_TRUE(roundTrip("city.to_army_camp"));
    EXPECT_EQ(popupText(), "not your camp");
    EXPECT_EQ(tab->contentLayer->getChildrenCount(), 0u);
    driver.advance(1);
    EXPECT_FALSE(onStage(tab));
    EXPECT_TRUE(requests("city.army_mandated").empty());
}

TEST_F(ArmyHouseTest, PagingStepsWithinThePagesThatCame) {
    const Record r{{"id", 1}, {"name", "A"}, {"image", "h"}};
    answerPage("city.army_mandated", "sw_array", {r, r, r}, 2);
    ArmyHouseTab* tab = openCamp();
    ASSERT_TRUE(asked("city.army_mandated", 1));
    ArmyHousePage* page = pageOf(tab);
    driver.advance(0.5);
    // Requests expected so far. A step that should ask raises it by one; a step that should do
    // nothing compares the total with it unchanged.
    size_t n = 1;

    // First page: left does nothing; a typed 3 of 2 pages does nothing; right asks for page 2.
    ASSERT_TRUE(tapPaging(page, "btnLeft"));
    ASSERT_TRUE(driver.typeInto(page->paging.box(), "3"));
    ASSERT_TRUE(tapPaging(page, "btnGo"));
    driver.advance(0.5);
    EXPECT_EQ(requests("city.army_mandated").size(), n);
    answerPage("city.army_mandated", "sw_array", {r}, 2);
    ASSERT_TRUE(tapPaging(page, "btnRight"));
    ASSERT_TRUE(asked("city.army_mandated", ++n));
    EXPECT_EQ(requests("city.army_mandated").back()->getInt("page_no"), 2);
    EXPECT_EQ(page->paging.label()->getString(), "2/2");
    EXPECT_EQ(shownRows(page), 1u);

    // Last page: right does nothing; a typed 1 goes back.
    ASSERT_TRUE(tapPaging(page, "btnRight"));
    driver.advance(0.5);
    EXPECT_EQ(requests("city.army_mandated").size(), n);
    answerPage("city.army_mandated", "sw_array", {r, r, r}, 2);
    ASSERT_TRUE(driver.typeInto(page->paging.box(), "1"));
    ASSERT_TRUE(tapPaging(page, "btnGo"));
    ASSERT_TRUE(asked("city.army_mandated", ++n));
    EXPECT_EQ(page->paging.label()->getString(), "1/2");
    EXPECT_EQ(shownRows(page), 3u);

    // A refused page leaves rows and paging where they were: right still asks for page 2.
    answerPage("city.army_mandated", "sw_array", {}, 0, "later");
    ASSERT_TRUE(tapPaging(page, "btnRight"));
    ASSERT_TRUE(asked("city.army_mandated", ++n));
    EXPECT_EQ(popupText(), "later");
    dropPopup();
    // The current page moves only with an accepted reply. Had it moved to 2 when page 2 was asked
    // for, the next tap on the right arrow would be at the last page and send nothing.
    EXPECT_EQ(page->paging.current, 1);
    EXPECT_EQ(page->paging.label()->getString(), "1/2");
    EXPECT_EQ(shownRows(page), 3u);
    answerPage("city.army_mandated", "sw_array", {r}, 2);
    ASSERT_TRUE(tapPaging(page, "btnRight"));
    ASSERT_TRUE(asked("city.army_mandated", ++n));
    EXPECT_EQ(requests("city.army_mandated").back()->getInt("page_no"), 2);
}

TEST_F(ArmyHouseTest, AnEmptyCampThenAPageWithRows) {
    answerPage("city.army_member", "members_array", {}, 0);
    answerPage("city.army_mandated", "sw_array", {}, 0);
    ArmyHouseTab* tab = openCamp();
    ASSERT_TRUE(asked("city.army_mandated", 1));
    ArmyHousePage* page = pageOf(tab);
    EXPECT_EQ(page->paging.label()->getString(), "1/0");
    EXPECT_EQ(page->list->getItems().size(), 0u);
    driver.advance(0.5);
    for (const char* b : {"btnRight", "btnLeft", "btnGo"}) ASSERT_TRUE(tapPaging(page, b));
    driver.advance(0.5);
    // The one request is the opening's own; with zero pages none of the three buttons adds
    // another.
    EXPECT_EQ(requests("city.army_mandated").size(), 1u);

    // Rows that come after an empty page still show.
    const Record r{{"id", 4}, {"name", "Lu"}, {"image", "h"}};
    answerPage("city.army_mandated", "sw_array", {r, r}, 1);
    ASSERT_TRUE(driver.tap(tab->getTabButton(1)));
    ASSERT_TRUE(asked("city.army_mandated", 2));
    page = pageOf(tab);
    ASSERT_EQ(shownRows(page), 2u);
    // Looks at the second row, so a fill that stops after the first is caught.
    EXPECT_EQ(text(page->list->getItem(1), "txtName"), "Lu");
    // And an empty page after rows leaves none.
    answerPage("city.army_mandated", "sw_array", {}, 1);
    // Asks through the page itself instead of touching the tab, so the same list goes from rows to
    // empty and, further down, back to rows.
    page->request(1);
    ASSERT_TRUE(asked("city.army_mandated", 3));
    EXPECT_EQ(page->list->getItems().size(), 0u);
    answerPage("city.army_mandated", "sw_array", {r}, 1);
    page->request(1);
    ASSERT_TRUE(asked("city.army_mandated", 4));
    EXPECT_EQ(shownRows(page), 1u);
    EXPECT_EQ(text(page->list->getItem(0), "txtName"), "Lu");
}

}  // namespace
