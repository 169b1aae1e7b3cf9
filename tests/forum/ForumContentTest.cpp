// The post-reading window against the loopback web service: floors in both orders, paging, pictures
// small and full size under reused file names, the reply button, and the post that is gone.
#include "ForumFixture.h"

#include "core/Helpers.h"
#include "messaging/ForumImageLayer.h"
#include "platform/engine/Sprite.h"
#include "platform/testing/LayoutCheck.h"
#include "core/BaseListener.h"
#include "ui/WaitingLayer.h"

namespace forumtest {
namespace {

// Must be the same path that scriptForum answers, as tests both count requests to it and replace
// its reply.
constexpr const char* kEntriesPath = "/VeskManager/bbsreply!showRepliesForClient";

// Adds the reading side to the forum fixture: opening a post, and helpers that turn list rows into
// plain strings so that a test can compare a whole list at once.
class ForumRead : public ForumTest {
protected:
    // Settles before returning, so the first page has landed. The window is looked up again by its
    // tag and not returned directly, so the result is nullptr if it has closed itself. A test that
    // opens several posts must remove each window before the next, as they share the tag.
    ForumContent* openPost(int id, int board = kOwnServer, int postBoard = kOwnServer) {
        ForumContent* w = ForumContent::create(id, 1, "title " + std::to_string(id), 20, board, postBoard);
        w->isNested = true;
        menu->addChild(w, 1000, forum::kPostWindowTag);
        settle();
        return postWindow();
    }
    // The drag is far longer than needed, so it passes the bottom whatever the row heights are.
    // One call brings in one page.
    void toBottom(ForumContent* w) { dragList(w->listView1, 6000); }
    // The reply is a PNG header with the wanted size, which is all that layout checks need.
    void servePicture(const std::string& name, int w, int h) {
        web.on("POST", "/VeskManager/upload/" + name,
               HttpTestServer::Reply{200, testsupport::pngHeader(w, h), "image/png"});
    }
    // The row of the post itself has no floor label and is given as "post", so the result keeps
    // one entry per row and its indexes match the list's.
    static std::vector<std::string> floors(ForumContent* w) {
        std::vector<std::string> out;
        for (auto* row : w->listView1->getItems()) {
            auto* f = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(row, "txtFloor"));
            out.push_back(f ? f->getString() : "post");
        }
        return out;
    }
    static eng::ui::Widget* header(eng::ui::Widget* row) {
        return dynamic_cast<eng::ui::Widget*>(row->getChildByTag(ForumContent::kHeaderTag));
    }
    // Empty when the row's header is not a picture, so a wrong header fails as a comparison and
    // not as a crash.
    static std::string headerPicture(eng::ui::Widget* row) {
        auto* h = dynamic_cast<eng::ui::ImageView*>(header(row));
        return h ? h->getPicture().name : "";
    }
    static std::string badge(eng::ui::Widget* row) {
        auto* s = dynamic_cast<eng::Sprite*>(header(row)->getChildByName("imgBadge"));
        return s ? s->getFileName() : "";
    }
    eng::ui::Button* pictureButton(eng::ui::Widget* row) {
        return dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(row, "btnPicture"));
    }
    // The queries stand in the order they came in, so back() is the latest request.
    std::vector<std::string> entryQueries() const {
        std::vector<std::string> out;
        for (const auto& r : requestsTo(kEntriesPath)) out.push_back(r.query);
        return out;
    }
};

TEST_F(ForumRead, ThreeRepliesOldestFirst) {
    addPost(15, 4);
    // Entry 0 is the post and the rest are replies, so its user and country are what the window
    // must keep as the author's.
    posts[15][0].user = "Author";
    posts[15][0].country = 5;
    ForumContent* w = openPost(15);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(entryQueries(), std::vector<std::string>{"postId=15&pageNo=1&order=1"});
    // A row's tag is its entry's place in the post plus one. It stays with the row when others are
    // dropped, which the paging test below relies on.
    EXPECT_EQ(rowTags(w->listView1), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(floors(w), (std::vector<std::string>{"post", "2", "3", "4"}));
    EXPECT_EQ(headerPicture(w->listView1->getItem(0)), "new/menu/louzhu.png");
    EXPECT_EQ(headerPicture(w->listView1->getItem(1)), "new/menu/zuozhe.png");
    EXPECT_EQ(w->authorName, "Author");
    EXPECT_EQ(w->authorCountry, 5);
    // The fixture gives the entry at place i the time "t" plus i.
    EXPECT_EQ(w->authorTime, "t0");
    EXPECT_EQ(w->pageLabel->getString(), text("forum_last_page"));
    EXPECT_EQ(w->txtTheme->getString(), "title 15");
}

TEST_F(ForumRead, NewestFirstNumbersFloorsDownFromTheCount) {
    addPost(15, 25);
    ForumContent* w = openPost(15);
    ASSERT_TRUE(driver->tapWidget(w->checkBox1));
    settle();
    EXPECT_EQ(entryQueries().back(), "postId=15&pageNo=1&order=0");
    // Newest first, the floor is the total plus one less the row's place: place 1 gives 25 and
    // place 9 gives 17. The second page begins at place 10 with 16.
    EXPECT_EQ(floors(w), (std::vector<std::string>{"post", "25", "24", "23", "22", "21", "20", "19", "18", "17"}));
    toBottom(w);
    EXPECT_EQ(entryQueries().back(), "postId=15&pageNo=2&order=0");
    ASSERT_EQ(w->listView1->getItemsCount(), 20);
    EXPECT_EQ(floors(w)[10], "16");
    // The first row of a later page is a reply and must not get the header of the post.
    EXPECT_EQ(headerPicture(w->listView1->getItem(10)), "new/menu/zuozhe.png");
}

// A count at the end of the int range: newest first, the floors count down from the end of the range.
TEST_F(ForumRead, FloorsOfACountAtTheEndOfTheRangeStayInRange) {
    // The rows are written by hand because the fixture takes its total from the entries it really
    // holds. Adding one to this total before subtracting would overflow an int; place 1 must show
    // 2147483647 and place 2 one less.
    std::string rows;
    for (int i = 0; i < 3; ++i)
        rows += std::string(i ? "," : "") + "{\"userName\":\"u\",\"countryId\":1,\"replyTime\":\"t\",\"content\":\"e" +
                std::to_string(i) + "\",\"image\":\"\"}";
    web.on("POST", kEntriesPath, HttpTestServer::Reply{200, "{\"totalCount\":2147483647,\"rows\":[" + rows + "]}"});
    ForumContent* w = openPost(15);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(driver->tapWidget(w->checkBox1));
    settle();
    EXPECT_EQ(floors(w), (std::vector<std::string>{"post", "2147483647", "2147483646"}));
}

TEST_F(ForumRead, TogglingTheOrderEmptiesTheListAndAsksPageOne) {
    addPost(15, 25);
    ForumContent* w = openPost(15);
    toBottom(w);
    ASSERT_EQ(w->page, 2);
    ASSERT_TRUE(driver->tapWidget(w->checkBox1));
    // Checked before any reply can land: the tap itself empties the list, so rows of the two
    // orders never stand together.
    EXPECT_EQ(w->listView1->getItemsCount(), 0);
    settle();
    EXPECT_EQ(entryQueries().back(), "postId=15&pageNo=1&order=0");
    EXPECT_EQ(w->listView1->getItemsCount(), 10);
}

TEST_F(ForumRead, RowHeightFollowsTheContentsBytes) {
    addPost(15, 3);
    // Plain ASCII, so bytes and characters are the same number. The 70 bytes need a row of 248,
    // while 34 fit in one of 200.
    posts[15][1].content = std::string(70, 'x');
    posts[15][2].content = std::string(34, 'x');
    ForumContent* w = openPost(15);
    EXPECT_EQ(w->listView1->getItem(1)->getContentSize().height, 248);
    EXPECT_EQ(w->listView1->getItem(2)->getContentSize().height, 200);
}

TEST_F(ForumRead, LongBodiesWrapInsideTheirRows) {
    addPost(15, 4);
    std::string line;
    for (int i = 0; i < 40; ++i) line += "攻";
    std::string book;  // 2100 bytes: past the length that is laid out at twice the size
    for (int i = 0; i < 700; ++i) book += "攻";
    // The character takes three bytes in UTF-8 and substr counts bytes, so the last body holds 666
    // whole characters (1998 bytes) and two bytes of another. It must be laid out all the same.
    const std::string bodiesOf[] = {line, line + "\n" + line, book, book.substr(0, 2000)};
    for (size_t k = 0; k < 4; ++k) posts[15][k].content = bodiesOf[k];
    ForumContent* w = openPost(15);
    // Layout findings about the bodies are gathered in one string, so a failure prints them all.
    std::string bodies;
    for (const auto& f : eng::checkLayout())
        if (f.paths.front().find("txtContent") != std::string::npos) bodies += f.line() + "\n";
    EXPECT_EQ(bodies, "");
    // Every body, whatever its length, is drawn at the list's width less 20, at the font size 24 on screen.
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(bodiesOf[k].size());
        auto* body = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(w->listView1->getItem(k), "txtContent"));
        ASSERT_NE(body, nullptr);
        // The content size is measured before scaling. A body laid out at size 48 and scaled by
        // 0.5 still has to come out at 24 and at the same width as the others.
        EXPECT_FLOAT_EQ(body->getContentSize().width * body->getScaleX(), w->listView1->getContentSize().width - 20);
        EXPECT_FLOAT_EQ(body->getFontSize() * body->getScaleX(), 24.f);
    }
}

TEST_F(ForumRead, FiftyRowsDropTenBeforeAPageArrives) {
    addPost(15, 70);
    ForumContent* w = openPost(15);
    // The first page and four more make 50 rows. The fifth drag drops tags 1 to 10 and adds 51 to
    // 60, so the count stays the same while the window of rows moves.
    for (int i = 0; i < 4; ++i) toBottom(w);
    ASSERT_EQ(w->listView1->getItemsCount(), 50);
    toBottom(w);
    EXPECT_EQ(w->listView1->getItemsCount(), 50);
    EXPECT_EQ(rowTags(w->listView1).front(), 11);
    EXPECT_EQ(rowTags(w->listView1).back(), 60);
    // Pulled past the top, the page above comes back in order and 10 rows leave the bottom.
    w->listView1->jumpToTop();
    dragList(w->listView1, -400);
    // Rows that were dropped are not kept anywhere in the list, so the page is asked for again.
    EXPECT_EQ(entryQueries().back(), "postId=15&pageNo=1&order=1");
    EXPECT_EQ(rowTags(w->listView1).front(), 1);
    EXPECT_EQ(rowTags(w->listView1).back(), 50);
    // Index 9 is the last of the ten rows put back at the top; the row that was first before now
    // stands at 10.
    EXPECT_EQ(w->jumpRow, 9);
}

TEST_F(ForumRead, BadgesByCountry) {
    addPost(15, 4);
    // Country 0 has the GM badge, 4 a badge of its own and -1 none. The last entry differs by its
    // user name, which turns the writer's label green.
    posts[15][0].country = 0;
    posts[15][1].country = 4;
    posts[15][2].country = -1;
    posts[15][3].user = "GM";
    ForumContent* w = openPost(15);
    EXPECT_EQ(badge(w->listView1->getItem(0)), "new/battle/gm.png");
    EXPECT_EQ(badge(w->listView1->getItem(1)), "new/battle/country4.png");
    EXPECT_EQ(badge(w->listView1->getItem(2)), "");
    auto* writer = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(w->listView1->getItem(3), "txtWriter"));
    EXPECT_EQ(writer->getColor(), eng::Color3B(0, 255, 0));
}

TEST_F(ForumRead, PlusButtonHiddenForSdkLoginOnSomeChannels) {
    addPost(15, 2);
    struct Case {
        const char* sdk;
        const char* channel;
        bool shown;
    } cases[] = {{"true", "160136", false}, {"true", "000550", false}, {"true", "000012", true}, {"false", "160136", true}};
    for (const auto& c : cases) {
        globalString["is_use_sdk_login"] = Variant(c.sdk);
        // Copied into a string that the lambda holds by value, so the source does not depend on
        // the loop variable.
        std::string channel = c.channel;
        g_setChannelIdSource([channel] { return channel; });
        ForumContent* w = openPost(15);
        for (auto* row : w->listView1->getItems())
            EXPECT_EQ(eng::ui::seekWidgetByName(header(row), "btnPlus") != nullptr, c.shown) << c.sdk << c.channel;
        w->removeFromParent();
    }
    // The channel source is global and outlives the test, so it is emptied again here.
    g_setChannelIdSource({});
}

TEST_F(ForumRead, ReplyButtonOnlyOnTheOwnBoardForAPostWithABoard) {
    addPost(15, 2);
    struct Case {
        int board, postBoard;
        // The button needs both conditions: the board being read is the own server's, and the post
        // has a board other than 0.
        bool shown;
    } cases[] = {{kOwnServer, kOwnServer, true}, {9, 9, false}, {kOwnServer, 0, false}};
    for (const auto& c : cases) {
        ForumContent* w = openPost(15, c.board, c.postBoard);
        EXPECT_EQ(w->btnReply->isVisible(), c.shown) << c.board << "/" << c.postBoard;
        w->removeFromParent();
    }
}

TEST_F(ForumRead, ReplyButtonPicksThePageThatWillHoldTheReply) {
    addPost(15, 25);
    posts[15][0].user = "Author";
    ForumContent* w = openPost(15);
    ASSERT_TRUE(driver->tapWidget(w->btnReply));
    // With 25 entries the reply becomes number 26, which belongs to page 3 when the oldest come
    // first, though the window has only read page 1.
    EXPECT_EQ(w->page, 3);
    ForumReply* r = replyWindow();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isNested);
    EXPECT_EQ(r->getLocalZOrder(), 1100);
    EXPECT_EQ(r->postId, 15);
    r->removeFromParent();
    ASSERT_TRUE(driver->tapWidget(w->checkBox1));
    settle();
    // Reading on to page 2 first makes the 1 below a real change. Newest first, the new reply
    // stands at the top, so page 1 will hold it.
    toBottom(w);
    ASSERT_TRUE(driver->tapWidget(w->btnReply));
    EXPECT_EQ(w->page, 1);
}

TEST_F(ForumRead, PostThatIsGoneSaysSoAndCloses) {
    // No entries were added for 99, so the service answers with its fail reply. The window is
    // still there after settling and closes within the second that follows.
    ForumContent* w = openPost(99);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(popText(), text("forum_already_del"));
    driver->advance(1.0);
    EXPECT_EQ(postWindow(), nullptr);
}

TEST_F(ForumRead, PictureAtPositionThreeOfPageTwoAndItsFullSize) {
    addPost(15, 20);
    // Entry 13 is at place 3 of the second page and its row has tag 14. The file is stored locally
    // under the entry's place, "13", and not under the server's name. The full-size picture has a
    // B in front in both places: "Bp13.png" there, "B13" here.
    posts[15][13].image = "p13.png";
    servePicture("p13.png", 120, 90);
    servePicture("Bp13.png", 1280, 720);
    ForumContent* w = openPost(15);
    toBottom(w);
    eng::ui::Widget* row = w->listView1->getItem(13);
    ASSERT_EQ(row->getTag(), 14);
    EXPECT_EQ(web.lastRequest("/VeskManager/upload/p13.png").method, "POST");
    EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(forum::picturePath("13")));
    eng::ui::Button* pic = pictureButton(row);
    ASSERT_NE(pic, nullptr);
    // The button's tag is 100 plus the entry's place, which tells a tap which picture to open.
    EXPECT_EQ(pic->getTag(), 113);
    EXPECT_EQ(pic->getNormalPicture().fullPath, forum::picturePath("13"));
    EXPECT_EQ(pic->getContentSize(), eng::Size(120, 90));
    EXPECT_EQ(row->getChildByTag(ForumContent::kContentTextTag), nullptr);
    auto* body = dynamic_cast<eng::ui::Text*>(row->getChildByTag(ForumContent::kBodyTag));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getString(), "e13");
    // The text hangs below the picture: the row's height less the picture's 90 and a further 65.
    EXPECT_EQ(body->getPositionY(), row->getContentSize().height - 90 - 65);

    // The row has to be in view before the tap, or the tap would not reach the button.
    w->listView1->jumpToItem(13, eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f));
    driver->frame();
    ASSERT_TRUE(driver->tapWidget(pic));
    EXPECT_NE(scene()->getChildByTag(kWaitingLayerTag), nullptr);
    settle();
    EXPECT_EQ(web.requestCount() > 0, true);
    EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(forum::picturePath("B13")));
    auto* viewer = childOfType<ForumImageLayer>(w);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getLocalZOrder(), ForumContent::kViewerZOrder);
    // The scale of 0.5 brings 1280 by 720 down to 640 by 360.
    EXPECT_FLOAT_EQ(viewer->scale, 0.5f);
    EXPECT_EQ(scene()->getChildByTag(kWaitingLayerTag), nullptr);
    EXPECT_FALSE(w->listView1->isVisible());
}

TEST_F(ForumRead, SecondPostShowsItsOwnPicturesUnderTheReusedNames) {
    addPost(15, 2);
    posts[15][1].image = "a.png";
    addPost(16, 2);
    posts[16][1].image = "b.png";
    servePicture("a.png", 100, 80);
    servePicture("b.png", 200, 150);
    ForumContent* first = openPost(15);
    EXPECT_EQ(pictureButton(first->listView1->getItem(1))->getContentSize(), eng::Size(100, 80));
    first->removeFromParent();
    ForumContent* second = openPost(16);
    // Both pictures are entry 1 of their post and so land in the same local file. A file or a
    // cached size left from the first post would show here as 100 by 80.
    EXPECT_EQ(pictureButton(second->listView1->getItem(1))->getContentSize(), eng::Size(200, 150));
    EXPECT_EQ(pictureButton(second->listView1->getItem(1))->getNormalPicture().fullPath, forum::picturePath("1"));
}

TEST_F(ForumRead, UnsafePictureNamesFetchNothingAndShowAsText) {
    addPost(15, 3);
    // The first name would climb out of the upload folder and the second would add a query to the
    // address. Neither may be requested, and the entry falls back to its text.
    posts[15][1].image = "../web.json";
    posts[15][2].image = "x?y=1";
    ForumContent* w = openPost(15);
    for (int i : {1, 2}) {
        eng::ui::Widget* row = w->listView1->getItem(i);
        EXPECT_EQ(pictureButton(row), nullptr);
        auto* body = dynamic_cast<eng::ui::Text*>(row->getChildByTag(ForumContent::kBodyTag));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getString(), "e" + std::to_string(i));
    }
    for (const auto& r : web.requests()) EXPECT_EQ(r.path.find("upload"), std::string::npos) << r.path;
}

TEST_F(ForumRead, FailedFullSizeDownloadTakesTheOverlayAway) {
    addPost(15, 2);
    posts[15][1].image = "a.png";
    servePicture("a.png", 100, 80);
    // Only the full-size picture fails; the small one is served, since without it there would be
    // no button to tap.
    web.on("POST", "/VeskManager/upload/Ba.png", HttpTestServer::Reply{404, ""});
    ForumContent* w = openPost(15);
    ASSERT_TRUE(driver->tapWidget(pictureButton(w->listView1->getItem(1))));
    EXPECT_NE(scene()->getChildByTag(kWaitingLayerTag), nullptr);
    settle();
    EXPECT_EQ(scene()->getChildByTag(kWaitingLayerTag), nullptr);
    EXPECT_EQ(childOfType<ForumImageLayer>(w), nullptr);
}

TEST_F(ForumRead, PendingFetchGoesWithItsWindow) {
    addPost(15, 2);
    // Does not use openPost, which settles and would let the request go out. The window is removed
    // before a frame runs, and the request it had waiting for the next frame must go with it.
    ForumContent* w = ForumContent::create(15, 1, "t", 20, kOwnServer, kOwnServer);
    menu->addChild(w, 1000, forum::kPostWindowTag);
    w->removeFromParentAndCleanup(true);
    settle();
    EXPECT_TRUE(requestsTo(kEntriesPath).empty());
}

} // namespace
} // namespace forumtest
