// The five paged lists of the country (people, ranks, positions, commanders, legions) against the
// loopback game server: one paging run for each, then what each list does of its own: ticks and
// rank assignment, titles, name colours, head pictures and flags.
#include "CountryTestSupport.h"

#include <climits>
#include <functional>

#include "core/Helpers.h"
#include "core/TextTable.h"
#include "country/CountryCommander.h"
#include "country/CountryLegion.h"
#include "country/CountryPosition.h"
#include "country/CountryRank.h"
#include "country/CountryRows.h"
#include "country/NationalList.h"
#include "hero/HeroInfoTab.h"
#include "player/UserTab.h"
#include "ui/ChooseBox.h"

using namespace country_test;

namespace {

// One entry with every key any of the five lists reads; the optional army group only where asked.
VariantMap entry(int page, int i, bool withArmy) {
    // The entry's place in the whole list at ten per page: page 3, index 0 gives 21. Id, names and
    // reputation are built from it, so a test can tell from a shown name which page and row it
    // came from.
    const int n = (page - 1) * 10 + i + 1;
    VariantMap e = {{"id", Variant(1000 + n)},         {"name", Variant("将" + std::to_string(n))},
                    {"reputation", Variant(n * 10)},   {"experience", Variant(0)},
                    {"rank", Variant(30)},             {"official_position", Variant(10)},
                    {"head", Variant("h1")},           {"image", Variant("h2")},
                    {"position", Variant(20)},         {"salary", Variant(500)},
                    {"swordman_id", Variant(0)},       {"intell", Variant(60)},
                    {"kungfu", Variant(70)},           {"leadership", Variant(80)},
                    {"tough", Variant(90)},            {"owner", Variant("主" + std::to_string(n))},
                    {"level", Variant(12)},            {"commander_name", Variant("长" + std::to_string(n))},
                    {"people_no", Variant(8)},         {"sNum", Variant(4000)}};
    // The key is left out otherwise, not sent as empty text, so the lists must cope with its
    // absence.
    if (withArmy) e["army_group_name"] = Variant("青龙军");
    return e;
}

// Pages 1 to 3 full, 4 empty, 5 with four entries; only page 1's first entry has an army group.
VariantMap pageReply(const std::string& listKey, int page, int total = 5) {
    // Pages 4 and 5 are decided before the total is looked at, so their sizes hold for whatever
    // total is passed. Other pages past the total come back empty.
    const int count = page == 4 ? 0 : page == 5 ? 4 : page > total ? 0 : 10;
    std::vector<VariantMap> list;
    for (int i = 0; i < count; ++i) list.push_back(entry(page, i, page == 1 && i == 0));
    return {{"total_page", Variant(total)}, {listKey, rowsOf(list)}};
}

// What the paging run needs of a screen, however it is built.
struct Opened {
    // These pointers only refer to widgets that belong to the opened screen, so they are good only
    // while that screen is open.
    eng::Node* screen = nullptr;
    eng::ui::ListView* list = nullptr;
    PagedList* paging = nullptr;
    eng::ui::EditBox* box = nullptr;
    eng::ui::Text* label = nullptr;
};

class CountryListsTest : public CountryTest {
protected:
    // Fills in only the screen; the other fields stay null. Callers cast the screen to the page
    // they expect and, where they need the rest, pass it to parts.
    Opened openTabPage(int tab) {
        eng::UserDefault::getInstance()->setIntegerForKey(CountryTab::kTabSettingsKey, tab);
        window = openWindow();
        Opened o;
        // The page of the chosen tab is the first child of the content layer.
        o.screen = window->contentLayer->getChildren().front();
        return o;
    }
    // For the lists that are dialogs on the main menu and not tabs of the country window. The
    // frame lets the dialog start before a test looks at it.
    template <class D>
    D* openDialog() {
        D* d = D::create();
        menu->addChild(d, 1000);
        driver.frame();
        return d;
    }
    // The screens need no common base class for this: it works for any type with members called
    // listView1, paging, pageBox and txtPage. Renaming one of them in a screen breaks the build
    // here.
    template <class S>
    static Opened parts(S* s) {
        return {s, s->listView1, &s->paging, s->pageBox, s->txtPage};
    }
    // Any name not matched above the last line opens the rank page, so a list added to kLists
    // needs its own branch here.
    Opened open(const std::string& which) {
        if (which == "people") return parts(openDialog<NationalList>());
        if (which == "commanders") return parts(openDialog<CountryCommander>());
        if (which == "legions") return parts(openDialog<CountryLegion>());
        if (which == "positions") return parts(dynamic_cast<CountryPosition*>(openTabPage(2).screen));
        return parts(dynamic_cast<CountryRank*>(openTabPage(3).screen));
    }
    // Searches only below this list's screen, because widgets on other open screens may have the
    // same name.
    bool tapButton(const Opened& o, const char* name) {
        return driver.tap(eng::ui::seekWidgetByName(o.screen, name));
    }
    CountryTab* window = nullptr;
};

struct ListConfig {
    const char* which;
    const char* command;
    const char* listKey;
    const char* numberWidget;    // "" when rows are not numbered
    const char* optionalWidget;  // the army group's text, "" when it is no optional key here
};

// People and ranks share one command and one list key, so the screen has to be chosen by the first
// field and not by the command.
const ListConfig kLists[] = {
    {"people", "country.people", "country_people_array", "txtNum", "txtCorps"},
    {"ranks", "country.people", "country_people_array", "", "txtArmy"},
    {"positions", "country.position", "country_position_array", "", "txtArmy"},
    {"commanders", "country.swordman", "country_swordman_array", "txtNum", ""},
    {"legions", "country.army", "country_army_group_array", "txtNum", ""},
};

TEST_F(CountryListsTest, EveryListPagesTheSameWay) {
    for (const ListConfig& c : kLists) {
        SCOPED_TRACE(c.which);
        // Each list gets a fresh server and menu, so its request count starts at zero. The
        // framework's own TearDown then ends the last of these set-ups.
        TearDown();
        SetUp();
        const std::string listKey = c.listKey;
        // The answer keeps its own copy of the key and builds whichever page the client asks for.
        answerBy(c.command, [listKey](const sfs::SFSObjectPtr& p) { return pageReply(listKey, p->getInt("page_no")); });
        Opened o = open(c.which);
        ASSERT_NE(o.screen, nullptr);
        settle(c.command, 1);
        // The number of requests expected so far. settle and countAfterPause compare against the
        // running total, so each step that should send something raises it by one first.
        size_t sent = 1;
        auto lastPage = [&] { return requests(c.command).back()->getInt("page_no"); };
        EXPECT_EQ(lastPage(), 1);
        EXPECT_EQ(o.label->getString(), "1/5");
        EXPECT_EQ(visibleRows(o.list), 10);
        // Tests the first character: an empty name in the table means that this list has no such
        // widget.
        if (*c.numberWidget) {
            EXPECT_EQ(column(o.list, c.numberWidget).front(), "1");
        }
        if (*c.optionalWidget) {
            EXPECT_EQ(column(o.list, c.optionalWidget).front(), "青龙军");
        }

        // Nothing to ask for: previous on page 1, go with no page in range.
        ASSERT_TRUE(tapButton(o, "btnLeft"));
        // One below the first page, no number, too large for an int, negative, and one past the
        // last page of five.
        for (const char* box : {"0", "abc", "99999999999", "-3", "6"}) {
            ASSERT_TRUE(driver.typeInto(o.box, box));
            ASSERT_TRUE(tapButton(o, "btnGo"));
        }
        // One check covers the previous button and all five entries: none of them may have added a
        // request.
        EXPECT_EQ(countAfterPause(c.command), sent);

        // Go: the page is current as soon as it is asked for.
        ASSERT_TRUE(driver.typeInto(o.box, "3"));
        ASSERT_TRUE(tapButton(o, "btnGo"));
        // Must be read before settle: once the reply is in, this could no longer show that the
        // page was set on asking.
        EXPECT_EQ(o.paging->current, 3);
        settle(c.command, ++sent);
        EXPECT_EQ(lastPage(), 3);
        EXPECT_EQ(o.label->getString(), "3/5");
        if (*c.numberWidget) {
            // Ten rows a page, so page 3 starts at (3 - 1) * 10 + 1 = 21.
            EXPECT_EQ(column(o.list, c.numberWidget).front(), "21");
        }
        if (*c.numberWidget) {
            EXPECT_EQ(column(o.list, c.numberWidget).back(), "30");
        }
        if (*c.optionalWidget) {
            // Page 1 put a legion name in its first row, and the entry for this row has no such
            // key. The text must be emptied, not left as it was.
            EXPECT_EQ(column(o.list, c.optionalWidget).front(), "") << "copied from a row with a name";
        }
        // The box still holds 3, which is also the current page. Asking again has to send a
        // request, since this is how a player refreshes the list.
        ASSERT_TRUE(tapButton(o, "btnGo"));
        settle(c.command, ++sent);
        EXPECT_EQ(lastPage(), 3) << "the current page may be asked again";

        ASSERT_TRUE(tapButton(o, "btnLeft"));
        settle(c.command, ++sent);
        EXPECT_EQ(lastPage(), 2);
        if (*c.numberWidget) {
            EXPECT_EQ(column(o.list, c.numberWidget).front(), "11");
        }

        // An empty page, then a full one, then nothing after the last.
        ASSERT_TRUE(tapButton(o, "btnRight"));
        // From page 2 to page 3, which is full; the next step reaches the empty page 4.
        settle(c.command, ++sent);
        ASSERT_TRUE(tapButton(o, "btnRight"));
        settle(c.command, ++sent);
        EXPECT_EQ(lastPage(), 4);
        // An empty page is still a valid answer: the rows go, yet the label moves on to 4/5.
        EXPECT_EQ(visibleRows(o.list), 0);
        EXPECT_EQ(o.label->getString(), "4/5");
        ASSERT_TRUE(tapButton(o, "btnRight"));
        settle(c.command, ++sent);
        // Rows must come back after a page that showed none, so the list may not lose what it
        // makes rows from.
        EXPECT_EQ(visibleRows(o.list), 4);
        if (*c.numberWidget) {
            EXPECT_EQ(column(o.list, c.numberWidget), (std::vector<std::string>{"41", "42", "43", "44"}));
        }
        ASSERT_TRUE(tapButton(o, "btnRight"));
        // Page 5 is the last, so the next button sends nothing.
        EXPECT_EQ(countAfterPause(c.command), sent);

        // A refusal leaves label and rows; the page asked for is already current.
        answerWith(c.command, {{"message", Variant("稍后再试")}});
        ASSERT_TRUE(tapButton(o, "btnLeft"));
        settle(c.command, ++sent);
        EXPECT_EQ(popupText(), "稍后再试");
        // The label follows accepted replies while the current page follows requests, so after a
        // refusal they differ: the label says 5 and the current page is 4.
        EXPECT_EQ(o.label->getString(), "5/5");
        EXPECT_EQ(visibleRows(o.list), 4);
        EXPECT_EQ(o.paging->current, 4);
    }
}

// The last page of a list as long as the int range: its places stop at the end instead of overflowing.
TEST_F(CountryListsTest, PlacesOnTheLastPageOfTheRangeStayInRange) {
    for (const ListConfig& c : kLists) {
        // Lists without numbered rows have no place that could overflow.
        if (!*c.numberWidget) continue;
        SCOPED_TRACE(c.which);
        TearDown();
        SetUp();
        const std::string listKey = c.listKey;
        // Every page brings the first page's ten entries; the places are the client's own.
        answerBy(c.command, [listKey](const sfs::SFSObjectPtr&) {
            std::vector<VariantMap> list;
            for (int i = 0; i < 10; ++i) list.push_back(entry(1, i, false));
            // With this total any positive int is a valid page, so the go button accepts the two
            // huge pages below.
            return VariantMap{{"total_page", Variant(INT_MAX)}, {listKey, rowsOf(list)}};
        });
        Opened o = open(c.which);
        ASSERT_NE(o.screen, nullptr);
        settle(c.command, 1);
        // The first place is 214748364 * 10 + 1 = 2147483641. The seventh row reaches 2147483647,
        // the largest int, and the last three rows stay there.
        ASSERT_TRUE(driver.typeInto(o.box, "214748365"));
        ASSERT_TRUE(tapButton(o, "btnGo"));
        settle(c.command, 2);
        EXPECT_EQ(column(o.list, c.numberWidget).front(), "2147483641");
        EXPECT_EQ(column(o.list, c.numberWidget).back(), "2147483647");
        ASSERT_TRUE(driver.typeInto(o.box, "2147483647"));
        ASSERT_TRUE(tapButton(o, "btnGo"));
        settle(c.command, 3);
        // On this page even the first place lies past the int range, so the limit must already
        // hold for the start of the page and not just while counting down the rows.
        EXPECT_EQ(column(o.list, c.numberWidget).front(), "2147483647");
    }
}

TEST_F(CountryListsTest, ThePeopleListAsksUnrankedAndTheRankPageByRank) {
    answerBy("country.people", [](const sfs::SFSObjectPtr& p) { return pageReply("country_people_array", p->getInt("page_no")); });
    // The dialog's request is waited for before the rank page opens, which fixes the order of the
    // two entries read below.
    openDialog<NationalList>();
    settle("country.people", 1);
    openTabPage(3);
    settle("country.people", 2);
    auto sent = requests("country.people");
    EXPECT_FALSE(sent[0]->getBool("by_rank"));
    EXPECT_TRUE(sent[1]->getBool("by_rank"));
    // The name key belongs to a search only. Opening the page must leave it out, whereas a search
    // sends it even when it is empty.
    EXPECT_FALSE(sent[1]->containsKey("name_condi"));
}

// Every test here starts on page 1 of the rank page with one country.people request already sent,
// so the next one is number 2.
class RankPageTest : public CountryListsTest {
protected:
    void SetUp() override {
        CountryListsTest::SetUp();
        answerBy("country.people", [](const sfs::SFSObjectPtr& p) {
            VariantMap reply = pageReply("country_people_array", p->getInt("page_no"));
            // A search is answered with a single page, so its effect on the label can be told from
            // the usual five.
            if (p->containsKey("name_condi")) reply["total_page"] = Variant(1);
            return reply;
        });
        page = dynamic_cast<CountryRank*>(openTabPage(3).screen);
        settle("country.people", 1);
    }
    // The tick boxes have the same name in every row, so the search has to start at the row
    // itself.
    eng::ui::CheckBox* tick(int row) {
        return eng::ui::seekWidgetByName<eng::ui::CheckBox>(page->listView1->getItem(row), "checkBox1");
    }
    std::vector<bool> ticks() {
        std::vector<bool> out;
        for (eng::ui::Widget* row : page->listView1->getItems())
            out.push_back(eng::ui::seekWidgetByName<eng::ui::CheckBox>(row, "checkBox1")->getSelectedState());
        return out;
    }
    ChooseBox* openChooser() {
        // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(driver.tap(eng::ui::seekWidgetByName(page, "btnSet")));
        return screens_chooser();
    }
    ChooseBox* screens_chooser() {
        // The chooser hangs directly on the scene, not on the country window or the menu.
        for (eng::Node* n : scene()->getChildren())
            if (auto* c = dynamic_cast<ChooseBox*>(n)) return c;
        return nullptr;
    }
    // Confirms the chooser with that rank chosen (0: none).
    void confirmRank(int rank) {
        ChooseBox* chooser = openChooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->items, g_rankMap);
        // With 0 no item is touched, which leaves the chooser confirmed without a choice.
        if (rank) {
            eng::ui::Widget* item = nullptr;
            // The items carry the rank id as their tag, and that id is what the assignment later
            // sends.
            for (eng::ui::Widget* w : chooser->itemList->getItems())
                if (w->getTag() == rank) item = w;
            ASSERT_NE(item, nullptr) << rank;
            chooser->btnItemCallBack(item, eng::ui::TOUCH_EVENT_ENDED);
        }
        chooser->buttonCallBack(chooser->confirmButton, eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
    CountryRank* page = nullptr;
};

TEST_F(RankPageTest, TickAllTicksEveryRowAndEveryNewPageStartsUnticked) {
    ASSERT_EQ(page->countSelected(), 0);
    // The first tap ticks all ten rows and the second clears them, so the box works both ways.
    ASSERT_TRUE(driver.tap(page->checkBox2));
    EXPECT_EQ(page->countSelected(), 10);
    ASSERT_TRUE(driver.tap(page->checkBox2));
    EXPECT_EQ(page->countSelected(), 0);
    ASSERT_TRUE(driver.tap(tick(0)));
    ASSERT_TRUE(driver.tap(tick(4)));
    EXPECT_EQ(page->countSelected(), 2);
    ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page, "btnRight")));
    settle("country.people", 2);
    EXPECT_EQ(ticks(), std::vector<bool>(10, false));
    // Ticks every row of page 2 by way of the page's handler. Whichever row the next page is
    // copied from was therefore ticked, and the tick must not spread to the copies.
    page->checkBox2->setSelectedState(true);
    page->selectedEvent(page->checkBox2, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
    ASSERT_TRUE(driver.typeInto(page->pageBox, "3"));
    ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page, "btnGo")));
    settle("country.people", 3);
    EXPECT_EQ(ticks(), std::vector<bool>(10, false)) << "the template's tick was cleared before the copies";
}

TEST_F(RankPageTest, TheTickAllCaptionThePagerAndThePageBoxStandSideBySide) {
    // A longer text than the replies here produce, so that the label is checked at a width with
    // two digits on each side.
    page->txtPage->setString("99/99");
    driver.frame();
    std::vector<eng::Rect> line;
    // Listed from left to right as they stand on the line; the loop compares neighbours only, so
    // the order matters.
    for (const char* name : {"checkBox2", "lblAll", "btnLeft", "txtPage", "btnRight"})
        line.push_back(g_worldBox(eng::ui::seekWidgetByName(page, name)));
    line.push_back(g_worldBox(page->pageBox));
    line.push_back(g_worldBox(eng::ui::seekWidgetByName(page, "btnGo")));
    // Each widget must end where the next begins or before it; edges that touch are allowed.
    for (size_t i = 0; i + 1 < line.size(); ++i)
        EXPECT_LE(line[i].getMaxX(), line[i + 1].getMinX()) << "widget " << i << " reaches over the next";
}

TEST_F(RankPageTest, AssigningNeedsATickedRowAndAChosenRank) {
    // A rank is chosen but no row is ticked, so the page asks for a row.
    confirmRank(30);
    EXPECT_EQ(popupText(), g_getText("selected_rank"));
    // Waits for the first hint to go, so that the next check reads the second one.
    driver.advance(2.5);
    ASSERT_TRUE(driver.tap(tick(0)));
    // Now the other way round: a ticked row and no rank.
    confirmRank(0);
    EXPECT_EQ(popupText(), g_getText("choose_rank"));
    EXPECT_EQ(countAfterPause("country.rank_assign"), 0u);
}

TEST_F(RankPageTest, TheTickedIdsGetTheRankAndTheCurrentPageIsShownAgain) {
    // Works on page 2, so that a refresh which fell back to page 1 would be noticed.
    ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page, "btnRight")));
    settle("country.people", 2);
    ASSERT_TRUE(driver.typeInto(page->pageBox, "2"));
    // Page 2 holds 1001 and 1002 for now; after the assignment it shows another person: the
    // refresh must reach the page.
    int assigned = 0;
    server->onExtension("country.people", [&assigned](const ts::ExtensionCall& call) {
        VariantMap reply = pageReply("country_people_array", call.params->getInt("page_no"));
        // Before the assignment the page holds ids 1001 to 1003. After it there is one entry with
        // place (9 - 1) * 10 + 1 = 81, so old rows cannot pass for new ones.
        reply["country_people_array"] =
            assigned ? rowsOf({entry(9, 0, true)}) : rowsOf({entry(1, 0, true), entry(1, 1, false), entry(1, 2, false)});
        return toSfs(reply);
    });
    // The box holds 2, so this asks for the current page again and brings in the three rows set up
    // above.
    ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page, "btnGo")));
    settle("country.people", 3);
    ASSERT_TRUE(driver.tap(tick(0)));
    ASSERT_TRUE(driver.tap(tick(1)));
    server->onExtension("country.rank_assign", [&assigned](const ts::ExtensionCall&) {
        ++assigned;
        // A reply without a message means the assignment was accepted.
        return sfs::SFSObject::newInstance();
    });
    confirmRank(30);
    settle("country.rank_assign", 1);
    auto sent = requests("country.rank_assign");
    ASSERT_EQ(sent.size(), 1u);
    // The ids go out as one text joined by commas, in row order. The third row was not ticked and
    // must be missing.
    EXPECT_EQ(sent[0]->getUtfString("assignee_ids"), "1001,1002");
    EXPECT_EQ(sent[0]->getInt("rank_id"), 30);
    EXPECT_EQ(popupText(), g_getText("rank_success"));
    // The page asks for its list again by itself once the assignment is accepted; no button is
    // tapped for it.
    settle("country.people", 4);
    EXPECT_EQ(requests("country.people").back()->getInt("page_no"), 2);
    // Waits until the three rows have become one, so the checks below read the refreshed list.
    ASSERT_TRUE(pumpUntil([&] { return visibleRows(page->listView1) == 1; }));
    EXPECT_EQ(column(page->listView1, "txtName"), (std::vector<std::string>{"将81"}));
    // The first row was ticked before the refresh, and the tick must not pass to the person now
    // shown in it.
    EXPECT_EQ(ticks(), std::vector<bool>{false});
}

TEST_F(RankPageTest, ARefusedAssignmentShowsTheReasonAndKeepsThePage) {
    ASSERT_TRUE(driver.tap(tick(1)));
    answerWith("country.rank_assign", {{"message", Variant("无权授予")}});
    confirmRank(40);
    settle("country.rank_assign", 1);
    EXPECT_EQ(popupText(), "无权授予");
    // Still the single request made on opening: a refusal does not reload the list, and the
    // player's tick stays for another try.
    EXPECT_EQ(countAfterPause("country.people"), 1u);
    EXPECT_EQ(page->countSelected(), 1);
}

TEST_F(RankPageTest, ASearchSendsTheNameEvenEmptyAndKeepsTheCurrentPage) {
    ASSERT_TRUE(driver.typeInto(page->pageBox, "3"));
    // Leaves page 1 first, so that the page sent by the search can be told from the current one.
    ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page, "btnGo")));
    settle("country.people", 2);
    ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page, "btnFind")));
    settle("country.people", 3);
    auto sent = requests("country.people");
    ASSERT_TRUE(sent[2]->containsKey("name_condi"));
    // An empty name is sent as an empty text, not left out.
    EXPECT_EQ(sent[2]->getUtfString("name_condi"), "");
    EXPECT_EQ(sent[2]->getInt("page_no"), 1);
    EXPECT_TRUE(sent[2]->getBool("by_rank"));
    // The search itself asks for page 1 but does not move the current page. The label therefore
    // joins the current 3 with the total of 1 from the search reply.
    EXPECT_EQ(page->paging.current, 3);
    EXPECT_EQ(page->txtPage->getString(), "3/1");
    ASSERT_TRUE(driver.typeInto(page->nameBox, "将1"));
    ASSERT_TRUE(driver.tap(eng::ui::seekWidgetByName(page, "btnFind")));
    settle("country.people", 4);
    EXPECT_EQ(requests("country.people")[3]->getUtfString("name_condi"), "将1");
}

TEST_F(CountryListsTest, RowsShowTitlesAndAnUnknownCodeShowsNone) {
    // Both entries leave out the legion name. Position 90 has a title and 15 has none, so the
    // second text must be empty.
    answerWith("country.position",
               {{"total_page", Variant(1)},
                {"country_position_array", rowsOf({{{"name", Variant("甲")}, {"position", Variant(90)}},
                                                   {{"name", Variant("乙")}, {"position", Variant(15)}}})}});
    auto* positions = dynamic_cast<CountryPosition*>(openTabPage(2).screen);
    settle("country.position", 1);
    EXPECT_EQ(column(positions->listView1, "txtPosition"), (std::vector<std::string>{g_getText("bm_zhubu"), ""}));
    EXPECT_EQ(column(positions->listView1, "txtArmy"), (std::vector<std::string>{"", ""}));

    VariantMap king = entry(1, 0, false), unknown = entry(1, 1, false);
    king["rank"] = Variant(65);
    unknown["rank"] = Variant(66);
    unknown["official_position"] = Variant(11);
    // The king has no position key at all, while the other entry has a code without a title. Both
    // must end up as empty text.
    king.erase("official_position");
    answerWith("country.people", {{"total_page", Variant(1)}, {"country_people_array", rowsOf({king, unknown})}});
    auto* people = openDialog<NationalList>();
    settle("country.people", 1);
    EXPECT_EQ(column(people->listView1, "txtKnighthood"), (std::vector<std::string>{g_getText("bm_guowang"), ""}));
    EXPECT_EQ(column(people->listView1, "txtPosition"), (std::vector<std::string>{"", ""}));
    // The entries carry level 12 and experience 0, so a grade of 1 shows that the level is not
    // what this column prints.
    EXPECT_EQ(column(people->listView1, "txtGrade"), (std::vector<std::string>{"1", "1"}));
}

TEST_F(CountryListsTest, CommanderNamesAreColouredByTheHerosGrade) {
    auto purple = std::make_shared<Swordman>();
    purple->id = 77;
    purple->level = 20;
    // The hero has to be in the cache before the dialog opens, because its level is not in the
    // reply and the entry refers to it by id only.
    DataCacheManager::getInstance()->swordmanMap[77] = purple;
    VariantMap a = entry(1, 0, false), b = entry(1, 1, false);
    a["swordman_id"] = Variant(77);
    answerWith("country.swordman", {{"total_page", Variant(1)}, {"country_swordman_array", rowsOf({a, b})}});
    auto* dialog = openDialog<CountryCommander>();
    settle("country.swordman", 1);
    auto colour = [&](int row) {
        return eng::ui::seekWidgetByName<eng::ui::Text>(dialog->listView1->getItem(row), "txtHeadName")->getColor();
    };
    // The first entry points to the cached hero of level 20 and gets purple. The second keeps hero
    // id 0 and gets green.
    EXPECT_EQ(colour(0), eng::Color3B(220, 70, 255));
    EXPECT_EQ(colour(1), eng::Color3B(0, 255, 0));
    // The two name columns are easy to mix up: txtHeadName is the hero's name and txtName the name
    // of its owner.
    EXPECT_EQ(column(dialog->listView1, "txtHeadName"), (std::vector<std::string>{"将1", "将2"}));
    EXPECT_EQ(column(dialog->listView1, "txtName"), (std::vector<std::string>{"主1", "主2"}));
}

TEST_F(CountryListsTest, HeadPicturesOpenTheHeroOrThePlayerStackedOnTheMainMenu) {
    answerBy("country.swordman", [](const sfs::SFSObjectPtr&) { return pageReply("country_swordman_array", 1); });
    answerBy("country.position", [](const sfs::SFSObjectPtr&) { return pageReply("country_position_array", 1); });
    auto* commanders = openDialog<CountryCommander>();
    settle("country.swordman", 1);
    // The second row's head: hero 1002, first tab, no arena record.
    auto* head = eng::ui::seekWidgetByName(commanders->listView1->getItem(1), "headButton");
    // The button is created in code for each row and found by its name, so this lookup fails if
    // that name changes.
    ASSERT_NE(head, nullptr);
    commanders->commanderTouchEvent(head, eng::ui::TOUCH_EVENT_ENDED);
    HeroInfoTab* hero = childOfTypeOn<HeroInfoTab>(menu);
    ASSERT_NE(hero, nullptr);
    // Row index 1 is place 2, and the entry's id is 1000 + 2.
    EXPECT_EQ(hero->heroId, 1002);
    EXPECT_EQ(hero->firstPage, 1);
    EXPECT_EQ(hero->opponentId, 0);
    // The window is stacked on the menu at the same order as the dialogs and is marked as nested.
    EXPECT_EQ(hero->getLocalZOrder(), 1000);
    EXPECT_TRUE(hero->isNested);
    // Every head has one frame and one badge, however often the template was refilled.
    for (eng::ui::Widget* row : commanders->listView1->getItems()) {
        EXPECT_EQ(driver.findAll("headButton", row).size(), 1u);
        EXPECT_EQ(driver.findAll("levelBadge", row).size(), 1u);
    }

    auto* positions = dynamic_cast<CountryPosition*>(openTabPage(2).screen);
    settle("country.position", 1);
    auto* holderHead = eng::ui::seekWidgetByName(positions->listView1->getItem(3), "headButton");
    ASSERT_NE(holderHead, nullptr);
    positions->positionTouchEvent(holderHead, eng::ui::TOUCH_EVENT_ENDED);
    UserTab* player = childOfTypeOn<UserTab>(menu);
    ASSERT_NE(player, nullptr);
    // Row index 3 is place 4. The player's window is opened by name, unlike the hero's, which
    // takes an id.
    EXPECT_EQ(player->playerName, "将4");
    EXPECT_EQ(player->getLocalZOrder(), 1000);
    EXPECT_TRUE(player->isNested);
}

// Rows kept from page to page keep their head widgets, set again for the new people: one of each
// per row, the new picture, and a tap on the head that opens the player now in the row. Rows copied anew (page
// 2 after page 5's four) get their own.
TEST_F(CountryListsTest, HeadsOfRowsKeptFromPageToPageFollowTheNewPeople) {
    // Every page names its own head picture, such as h5 for page 5, so a picture left from an
    // earlier page is noticed.
    answerBy("country.people", [](const sfs::SFSObjectPtr& p) {
        const int page = p->getInt("page_no");
        VariantMap reply = pageReply("country_people_array", page);
        // This is a copy of the list, so the changed entries have to be put back into the reply
        // below.
        VariantList people = reply["country_people_array"].asList();
        for (Variant& person : people) person.map()["head"] = Variant("h" + std::to_string(page));
        reply["country_people_array"] = Variant(people);
        return reply;
    });
    const std::string channel = g_currentChannelId();
    auto* people = openDialog<NationalList>();
    settle("country.people", 1);
    // Opening a player's window asks the server for that player, so the answer must be in place
    // before the first tap.
    answerWith("game_user.get_info_by_name", {});
    // The fetches are counted over both pages and start from none, while the list has already been
    // asked for once.
    size_t sent = 1, fetches = 0;
    // Page 5 cuts the ten rows to four. Page 2 then reuses those four and needs six more.
    for (int page : {5, 2}) {
        SCOPED_TRACE(page);
        people->getNationalList(page);
        settle("country.people", ++sent);
        const int shown = page == 5 ? 4 : 10;
        ASSERT_EQ(visibleRows(people->listView1), shown);
        for (int i = 0; i < shown; ++i) {
            eng::ui::Widget* row = people->listView1->getItem(i);
            // These widgets are added to the row in code. Adding them again on a refill would
            // leave two of each, with the old one possibly still taking the tap.
            for (const char* made : {"headButton", "headFrame", "nameBacking"})
                EXPECT_EQ(driver.findAll(made, row).size(), 1u) << made << " in row " << i;
            auto* head = dynamic_cast<eng::ui::Button*>(driver.find("headButton", row));
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(head->getNormalPicture().name, g_smallHead("h" + std::to_string(page), channel)) << i;
        }
        // The first row and a later one (on page 2 a row copied anew).
        for (int i : {0, shown == 4 ? 3 : 5}) {
            ASSERT_TRUE(driver.tap(driver.find("headButton", people->listView1->getItem(i)))) << i;
            UserTab* player = childOfTypeOn<UserTab>(menu);
            ASSERT_NE(player, nullptr) << i;
            // The tap must open the person now in the row: page 5, index 3 is place 44, and page
            // 2, index 5 is place 16.
            EXPECT_EQ(player->playerName, "将" + std::to_string((page - 1) * 10 + i + 1));
            // Its fetch answered, the waiting overlay is gone; then the window is closed.
            ASSERT_TRUE(roundTrip("game_user.get_info_by_name", ++fetches));
            // The window may already be gone by now, hence the test. If it is still open it must
            // go, or the next lookup could find this player instead of the new one.
            if (UserTab* left = childOfTypeOn<UserTab>(menu)) left->removeFromParent();
        }
    }
}

TEST_F(CountryListsTest, EveryLegionShowsThePlayersOwnFlagAndNoLegionsShowOneOfNothing) {
    answerBy("country.army", [](const sfs::SFSObjectPtr&) { return pageReply("country_army_group_array", 1); });
    auto* legions = openDialog<CountryLegion>();
    settle("country.army", 1);
    // The entries carry no flag, so every row shows the same picture at half size.
    for (eng::ui::Widget* row : legions->listView1->getItems()) {
        auto* flag = dynamic_cast<eng::Sprite*>(driver.find("legionFlag", row));
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->getFileName(), "new/public/flag_big5.png");
        EXPECT_FLOAT_EQ(flag->getScale(), 0.5f);
    }
    EXPECT_EQ(column(legions->listView1, "txtChief").front(), "长1");
    EXPECT_EQ(column(legions->listView1, "txtTroops").front(), "4000");

    // No legions at all: the total is 0 and the list is empty, unlike the empty page 4 within a
    // list of five.
    answerWith("country.army", {{"total_page", Variant(0)}, {"country_army_group_array", rowsOf({})}});
    auto* none = openDialog<CountryLegion>();
    settle("country.army", 2);
    // The current page stays at 1 even though there is none, so the label reads 1/0.
    EXPECT_EQ(none->txtPage->getString(), "1/0");
    EXPECT_EQ(visibleRows(none->listView1), 0);
}

} // namespace
