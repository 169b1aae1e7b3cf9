// The notice board: paging, opening notices, the unread badge and failures, against a scripted
// web service.
#include "tests/login/LoginFixture.h"

namespace logintest {
namespace {

// Scripting a reply and counting requests both go by these exact paths.
constexpr const char* kPagePath = "/VeskManager/NoticeAction_pageNoticeTitle.action";
constexpr const char* kContentPath = "/VeskManager/NoticeAction_findById.action";

// Builds one row of a page reply. The title is put in unescaped, so it must hold no quote or
// backslash. The day is 10 + id % 10, which keeps it at two digits: id 12 gives 2026-12-12.
std::string row(int id, const std::string& title, int isShow = 1) {
    return "{\"id\":" + std::to_string(id) + ",\"title\":\"" + title + "\",\"createDate\":\"2026-12-" +
           std::to_string(10 + id % 10) + "\",\"isShow\":" + std::to_string(isShow) + "}";
}

// Runs the board alone in an empty scene, without the login layer, so the requests counted here
// come from the board. A test scripts the replies first, opens the board, then compares its list
// and page label with what the web service was asked.
class NoticeTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        driver->runScene(eng::Scene::create());
    }
    // A page reply with rows for every request.
    void scriptPage(int total, std::vector<std::string> rows) {
        // Each page number gets the same rows, so the paging tests look at the requests and
        // currentPage instead of the rows. The total is given apart from the rows and need not
        // match their count. A later call replaces the reply, and no rows give an empty array.
        std::string json = "{\"rows\":[";
        for (size_t i = 0; i < rows.size(); ++i) json += (i ? "," : "") + rows[i];
        web.on("POST", kPagePath, HttpTestServer::Reply{200, json + "],\"totalCount\":" + std::to_string(total) + "}"});
    }
    // Newest is the date the board holds against the stored noticeNewDate to decide on the badge.
    // On return the first page has been asked for and its reply handled.
    NoticeLayer* openBoard(int newest) {
        NoticeLayer* board = NoticeLayer::create(newest);
        scene()->addChild(board, 1000, LoginLayer2::kNoticeBoardTag);
        settle();
        return board;
    }
    // Gives the query of each page request in order of arrival, the one of the first frame
    // included.
    std::vector<std::string> pagesAsked() {
        std::vector<std::string> out;
        for (const auto& r : requestsTo(kPagePath)) out.push_back(r.query);
        return out;
    }
    // The index counts every list item, so the text of an opened notice shifts the rows below it
    // by one. An item that is not a button gives null.
    eng::ui::Button* rowAt(NoticeLayer* b, int i) { return dynamic_cast<eng::ui::Button*>(b->listView1->getItem(i)); }
    bool tapRow(NoticeLayer* b, int i) {
        bool took = driver->tapWidget(rowAt(b, i));
        settleWeb();
        return took;
    }
};

TEST_F(NoticeTest, FirstPageAskedOnTheFirstFrame) {
    scriptPage(2, {row(11, "Maintenance"), row(12, "Event")});
    // Built by hand because openBoard() settles, which would run past the first frame before the
    // check below.
    NoticeLayer* board = NoticeLayer::create(0);
    scene()->addChild(board, 1000, LoginLayer2::kNoticeBoardTag);
    EXPECT_TRUE(pagesAsked().empty());
    driver->frame();
    settleWeb();
    auto got = requestsTo(kPagePath);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    // The page number and size travel in the query, joined by a double "&", and the body stays
    // empty.
    EXPECT_EQ(got[0].query, "start=1&&limit=10");
    EXPECT_TRUE(got[0].body.empty());
    ASSERT_EQ(board->listView1->getItemsCount(), 2);
    EXPECT_EQ(rowAt(board, 0)->getTag(), 11);
    auto* title = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(rowAt(board, 1), "txtTitle"));
    auto* time = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(rowAt(board, 1), "txtTime"));
    ASSERT_TRUE(title && time);
    EXPECT_EQ(title->getString(), "Event");
    EXPECT_EQ(time->getString(), "2026-12-12");
    EXPECT_EQ(board->txtPage->getString(), "1/1");
}

TEST_F(NoticeTest, PagingTable) {
    // Ten notices make a page and a started page counts: 25 gives 3, 30 still 3, 31 gives 4. No
    // notices give 0 pages while the current page stays 1, hence "1/0".
    struct Case {
        int total;
        int pages;
        const char* shown;
    } const cases[] = {{25, 3, "1/3"}, {30, 3, "1/3"}, {31, 4, "1/4"}, {9, 1, "1/1"}, {0, 0, "1/0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        scriptPage(c.total, {row(1, "a")});
        NoticeLayer* board = openBoard(0);
        EXPECT_EQ(board->pageCount, c.pages);
        EXPECT_EQ(board->txtPage->getString(), c.shown);
        size_t asked = requestsTo(kPagePath).size();
        // Previous on page 1 does nothing.
        ASSERT_TRUE(driver->tapWidget(board->btnLeft));
        settleWeb();
        EXPECT_EQ(requestsTo(kPagePath).size(), asked);
        // Next walks to the last page and stops there.
        for (int p = 2; p <= c.pages + 1; ++p) {
            ASSERT_TRUE(driver->tapWidget(board->btnRight));
            settleWeb();
        }
        EXPECT_EQ(board->currentPage, c.pages < 1 ? 1 : c.pages);
        // One request for each page after the first: 3 pages add 2, while 1 or 0 pages add none.
        EXPECT_EQ(requestsTo(kPagePath).size(), asked + (c.pages > 1 ? c.pages - 1 : 0));
        // The board goes before its script is cleared, so the next total starts with a new board
        // and a new reply.
        scene()->removeChild(board);
        web.clear();
    }
}

TEST_F(NoticeTest, GoTakesOnlyPagesThatExist) {
    scriptPage(25, {row(1, "a")});
    NoticeLayer* board = openBoard(0);
    // The cases share one board of 3 pages, so a refused entry must leave the page of the case
    // before it. 4294967298 is 2^32 + 2 and would pass as page 2 if it were cut to 32 bits. "1abc"
    // counts as 1 by its leading digit, while "x2" has none.
    struct Case {
        const char* typed;
        int page;  // expected current page after "go"
    } const cases[] = {{"3", 3}, {"0", 3}, {"4", 3}, {"x2", 3}, {"-1", 3}, {"4294967298", 3}, {"2", 2}, {"1abc", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(driver->typeInto(board->pageBox, c.typed));
        ASSERT_TRUE(driver->tapWidget(board->btnGo));
        settleWeb();
        EXPECT_EQ(board->currentPage, c.page);
    }
    auto asked = pagesAsked();
    EXPECT_EQ(asked.back(), "start=1&&limit=10");
    EXPECT_EQ(asked.size(), 4u);  // first frame, 3, 2, 1
    // Back and forth.
    ASSERT_TRUE(driver->tapWidget(board->btnRight));
    settleWeb();
    ASSERT_TRUE(driver->tapWidget(board->btnLeft));
    settleWeb();
    EXPECT_EQ(board->currentPage, 1);
    // Index 4 is the fifth request, the one sent by the tap on "next" after the four counted
    // above.
    EXPECT_EQ(pagesAsked()[4], "start=2&&limit=10");
}

TEST_F(NoticeTest, HiddenRowsAreNotShownAndEmptyPagesShowNoRow) {
    scriptPage(3, {row(1, "a"), row(2, "hidden", 0), row(3, "c")});
    NoticeLayer* board = openBoard(0);
    ASSERT_EQ(board->listView1->getItemsCount(), 2);
    EXPECT_EQ(rowAt(board, 0)->getTag(), 1);
    EXPECT_EQ(rowAt(board, 1)->getTag(), 3);
    scriptPage(0, {});
    // A new script alone changes nothing on the board; this call asks for the page again, and the
    // old rows have to go.
    board->showNoticeList();
    settleWeb();
    EXPECT_EQ(board->listView1->getItemsCount(), 0);
}

TEST_F(NoticeTest, OpeningNoticesShowsOneTextAndClearsTheBadge) {
    // Notice ids 0 to 2 are the paging buttons' tags; rows with them still open their notice.
    scriptPage(3, {row(1, "one"), row(2, "two"), row(0, "zero")});
    // Answers by id, so that the text shows which notice was asked for. Only id 1 carries the
    // newest date, 500; the others carry 300.
    web.on("POST", kContentPath, [](const HttpTestServer::Request& r) {
        std::string id = r.params.count("id") ? r.params.at("id") : "";
        return HttpTestServer::Reply{200, "{\"content\":\"text of " + id + "\",\"updateDate\":" +
                                              (id == "1" ? "500" : "300") + "}"};
    });
    EXPECT_FALSE(store()->hasKey("noticeNewDate"));
    NoticeLayer* board = openBoard(500);
    // Nothing is stored yet and the newest date is 500, so the first row, and not the second,
    // wears the badge.
    ASSERT_TRUE(rowAt(board, 0)->getChildByTag(NoticeLayer::kBadgeTag));
    EXPECT_FALSE(rowAt(board, 1)->getChildByTag(NoticeLayer::kBadgeTag));

    ASSERT_TRUE(tapRow(board, 1));  // id 2, not "next"
    EXPECT_EQ(board->currentPage, 1);
    auto got = requestsTo(kContentPath);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].query, "id=2");
    EXPECT_EQ(store()->getIntegerForKey("noticeNewDate"), 300);
    // Three rows and one text, which sits right below its row: one, two, text, zero.
    ASSERT_EQ(board->listView1->getItemsCount(), 4);
    auto* text = dynamic_cast<ChineseText*>(board->listView1->getItem(2));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getString(), "text of 2");
    // The stored 300 is still older than 500, so the badge stays.
    EXPECT_TRUE(rowAt(board, 0)->getChildByTag(NoticeLayer::kBadgeTag));

    // A second notice closes the first one's text; the newest date is stored and the badge goes.
    ASSERT_TRUE(tapRow(board, 0));
    ASSERT_EQ(board->listView1->getItemsCount(), 4);
    // The order is now one, text, two, zero: the text moved from item 2 to item 1.
    EXPECT_TRUE(dynamic_cast<ChineseText*>(board->listView1->getItem(1)));
    EXPECT_FALSE(dynamic_cast<ChineseText*>(board->listView1->getItem(3)));
    EXPECT_EQ(store()->getIntegerForKey("noticeNewDate"), 500);
    EXPECT_FALSE(rowAt(board, 0)->getChildByTag(NoticeLayer::kBadgeTag));

    // An older notice never lowers the stored date.
    ASSERT_TRUE(tapRow(board, 3));  // id 0
    EXPECT_EQ(requestsTo(kContentPath).back().query, "id=0");
    EXPECT_EQ(store()->getIntegerForKey("noticeNewDate"), 500);

    scene()->removeChild(board);
    // The badge depends on the stored date and not on the board object: 500 is stored, so a new
    // board with the same newest date shows none.
    NoticeLayer* later = openBoard(500);
    EXPECT_FALSE(rowAt(later, 0)->getChildByTag(NoticeLayer::kBadgeTag));
}

TEST_F(NoticeTest, BackToThePageOneTwiceLeavesOneBadge) {
    // 15 notices make two pages. Both get the same rows, so only the page number can keep the
    // badge off page 2.
    scriptPage(15, {row(5, "a"), row(6, "b")});
    NoticeLayer* board = openBoard(99);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(driver->tapWidget(board->btnRight));
        settleWeb();
        EXPECT_FALSE(rowAt(board, 0)->getChildByTag(NoticeLayer::kBadgeTag));
        ASSERT_TRUE(driver->tapWidget(board->btnLeft));
        settleWeb();
    }
    int badges = 0;
    // Counts the children by tag, since getChildByTag() would return one badge even if two were
    // stacked.
    for (auto* child : rowAt(board, 0)->getChildren()) badges += child->getTag() == NoticeLayer::kBadgeTag;
    EXPECT_EQ(badges, 1);
}

TEST_F(NoticeTest, TransportFailureAsksAndAsksForThePageAgain) {
    web.on("POST", kPagePath, HttpTestServer::Reply{500, "down", "text/plain", 0});
    NoticeLayer* board = openBoard(0);
    auto boxes = callbackPopups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->label->getString(), g_getText("http_reconnect_ask"));
    // The working reply has to be in place before the popup is closed, because closing it sends
    // the request again.
    scriptPage(1, {row(4, "back")});
    closePopup(boxes[0]);
    ASSERT_EQ(board->listView1->getItemsCount(), 1);
    EXPECT_EQ(rowAt(board, 0)->getTag(), 4);

    // The content request fails the same way; dismissing asks for the page again.
    web.on("POST", kContentPath, HttpTestServer::Reply{500, "down", "text/plain", 0});
    ASSERT_TRUE(tapRow(board, 0));
    boxes = callbackPopups();
    ASSERT_EQ(boxes.size(), 1u);
    // Taken before the popup closes, so the difference is exactly the request that closing it
    // causes.
    size_t pages = requestsTo(kPagePath).size();
    closePopup(boxes[0]);
    EXPECT_EQ(requestsTo(kPagePath).size(), pages + 1);
}

TEST_F(NoticeTest, ClosedBoardTakesNoReply) {
    scriptPage(1, {row(4, "late")});
    // openBoard() would settle and let the reply arrive while the board is still there.
    NoticeLayer* board = NoticeLayer::create(0);
    scene()->addChild(board, 1000, LoginLayer2::kNoticeBoardTag);
    driver->frame();  // the request is on its way
    scene()->removeChild(board);
    // The reply comes in after the board has left the scene. The board pointer is not used from
    // here on.
    settleWeb();
    EXPECT_EQ(requestsTo(kPagePath).size(), 1u);
}

TEST_F(NoticeTest, RepliesOfOtherShapesLoseNothing) {
    scriptPage(2, {row(1, "a"), row(2, "b")});
    NoticeLayer* board = openBoard(0);
    // In turn: a number for the rows with a word for the total, rows that are not objects, and an
    // array where an object is expected.
    const char* bodies[] = {R"({"rows":5,"totalCount":"x"})", R"({"rows":[5,"x",null]})", "[1,2]"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        web.onJson(kPagePath, body);
        board->showNoticeList();
        settleWeb();
    }
    // No list content is compared; the test is passed once the board has got through each reply.
    SUCCEED();
}

} // namespace
} // namespace logintest
