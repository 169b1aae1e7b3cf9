// The post list and the board chooser, driven like a player against the loopback web service.
#include "ForumFixture.h"

#include "platform/engine/Sprite.h"

namespace forumtest {
namespace {

// Opens a board's post list, scrolls or taps it, and compares three things that have to agree: the
// requests the web service recorded, the rows standing in listView1, and the list's own first,
// end, page and label. Replies that differ from the fixture's defaults are put in place before the
// window that asks for them opens. The second fixture builds on the first, because the board
// chooser is reached from an open post list and leads back to one. Cases that loop remove their
// window at the end of a round so that the next lookup finds the new one.
constexpr const char* kPostsPath = "/VeskManager/bbspost!showPostsForClient";

class ForumList : public ForumTest {
protected:
    // Scrolls the post list to its bottom (the next page) or pulls it past its top.
    void toBottom() { dragList(postList()->listView1, 3000); }
    void pastTop() {
        // Jumping to the top first makes the drag start at the top edge wherever the last page
        // left the list. The negative distance drags the opposite way from toBottom().
        postList()->listView1->jumpToTop();
        dragList(postList()->listView1, -400);
    }
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> out;
        // Page numbers stay strings as they were sent, in the order of the recorded requests. The
        // lookup with at() throws when a request carries no pageNo, so such a request fails the
        // test instead of being skipped.
        for (const auto& r : requestsTo(kPostsPath)) out.push_back(r.params.at("pageNo"));
        return out;
    }
    std::string label() const { return postList()->pageLabel->getString(); }
    std::string curPage(int p) const { return g_formatString(text("forum_cur_page"), {p}); }
};

TEST_F(ForumList, OwnBoardShowsItsFirstPageWithTheNewPostButton) {
    ForumLayer* list = openBoard(kOwnServer);
    ASSERT_NE(list, nullptr);
    auto sent = requestsTo(kPostsPath);
    // Stops the test here if the count is wrong, because the next line reads the first element.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "modelId=7&pageNo=1");
    // The layout's sample row is gone; the rows are the ten posts in order.
    EXPECT_EQ(rowTexts(list->listView1, "txtTheme"),
              (std::vector<std::string>{"post 7000", "post 7001", "post 7002", "post 7003", "post 7004", "post 7005",
                                        "post 7006", "post 7007", "post 7008", "post 7009"}));
    // A row's tag is its post id plus 100, so post 7000 gives 7100. The same offset decides which
    // ids are too large for a tag in the range test further down.
    EXPECT_EQ(rowTags(list->listView1).front(), 7100);
    EXPECT_EQ(rowTexts(list->listView1, "txtType").front(), text("forum_type20"));
    EXPECT_EQ(rowTexts(list->listView1, "txtReply").front(), "3");
    EXPECT_EQ(rowTexts(list->listView1, "txtClick").front(), "9");
    EXPECT_EQ(list->end, 10);
    // Twenty-five posts at ten a page make pages of 10, 10 and 5, hence 3. The value end is the
    // position just past the last row shown, here 10.
    EXPECT_EQ(list->pageCount, 3);
    EXPECT_EQ(label(), curPage(1));
    EXPECT_TRUE(list->btnFatx->isVisible());
}

TEST_F(ForumList, TwentyFivePostsPageDownToTheLastPage) {
    ForumLayer* list = openBoard(kOwnServer);
    toBottom();
    EXPECT_EQ(list->end, 20);
    EXPECT_EQ(label(), curPage(2));
    toBottom();
    EXPECT_EQ(list->end, 25);
    EXPECT_EQ(list->listView1->getItemsCount(), 25);
    EXPECT_EQ(label(), text("forum_last_page"));
    // One more drag after the last page must send nothing: the pages asked stay 1, 2, 3 and the
    // label does not change.
    toBottom();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(label(), text("forum_last_page"));
}

TEST_F(ForumList, FortyRowsAndAPageDropTheFirstTenAndAPullBringsThemBackAbove) {
    // Sixty posts make six pages. The usual 25 would end on page 3, before the list reaches the 40
    // rows at which it starts dropping some.
    boardPosts[kOwnServer] = 60;
    ForumLayer* list = openBoard(kOwnServer);
    // Page 1 came with the opening, so three drags bring 4 x 10 = 40 rows. That is still within
    // the limit and nothing has been dropped yet.
    for (int i = 0; i < 3; ++i) toBottom();
    ASSERT_EQ(list->listView1->getItemsCount(), 40);
    toBottom();
    // Page 5 adds posts 40 to 49 while posts 0 to 9 leave the top. The window of rows moves from
    // 0..40 to 10..50 and its length stays 40.
    EXPECT_EQ(list->first, 10);
    EXPECT_EQ(list->end, 50);
    EXPECT_EQ(list->listView1->getItemsCount(), 40);
    EXPECT_EQ(rowTexts(list->listView1, "txtTheme").front(), "post 7010");

    pastTop();
    // With first at 10, the ten posts just above the window are those of page 1, so that page is
    // asked again although it was loaded before.
    EXPECT_EQ(pagesAsked().back(), "1");
    // The page goes above in its own order, 10 rows leave the bottom, and the row before the old
    // first row shows at the top edge.
    EXPECT_EQ(list->first, 0);
    EXPECT_EQ(list->end, 40);
    auto titles = rowTexts(list->listView1, "txtTheme");
    ASSERT_EQ(titles.size(), 40u);
    EXPECT_EQ(titles.front(), "post 7000");
    EXPECT_EQ(titles[9], "post 7009");
    EXPECT_EQ(titles.back(), "post 7039");
    // Ten rows went in above, so the old first row, post 7010, now has index 10 and the row before
    // it has index 9.
    EXPECT_EQ(list->jumpRow, 9);
}

TEST_F(ForumList, PullAtTheTopWithFirstZeroOnlySaysPageOne) {
    ForumLayer* list = openBoard(kOwnServer);
    toBottom();
    pastTop();
    // With first at 0 there is no earlier page to fetch. The pull changes the label from page 2
    // back to page 1 and leaves the requests and the 20 rows as they were.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(label(), curPage(1));
    EXPECT_EQ(list->listView1->getItemsCount(), 20);
}

TEST_F(ForumList, GameMasterRowsAreGreenAndCountryZeroHasNoFlag) {
    // The two posts differ in id, writer name and country. The first covers the green name and the
    // missing flag, the second the white name and the flag.
    web.on("POST", kPostsPath,
           HttpTestServer::Reply{200, "{\"totalCount\":2,\"rows\":[" + postJson(1, 7, "GM", 0) + "," +
                                          postJson(2, 7, "Bob", 4) + "]}"});
    ForumLayer* list = openBoard(kOwnServer);
    ASSERT_EQ(list->listView1->getItemsCount(), 2);
    auto writer = [&](int i) {
        return dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(list->listView1->getItem(i), "txtWriter"));
    };
    EXPECT_EQ(writer(0)->getColor(), eng::Color3B(0, 255, 0));
    EXPECT_EQ(writer(1)->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(list->listView1->getItem(0)->getChildByTag(ForumLayer::kFlagTag), nullptr);
    auto* flag = dynamic_cast<eng::Sprite*>(list->listView1->getItem(1)->getChildByTag(ForumLayer::kFlagTag));
    ASSERT_NE(flag, nullptr);
    // The flag is placed relative to the writer's name, 68 points to its left at the same height,
    // so moving the name in the layout moves the flag too.
    EXPECT_EQ(flag->getPosition(), eng::Vec2(writer(1)->getPositionX() - 68, writer(1)->getPositionY()));
    // Two posts fit on one page, so the first page is also the last, and the label says so instead
    // of naming page 1.
    EXPECT_EQ(label(), text("forum_last_page"));
}

TEST_F(ForumList, EmptyOrMistypedBoardsShowNoRows) {
    // An honest empty board, a reply whose count is text and whose rows are an object, and a reply
    // with neither field. The three must end alike: no rows, page 0 and the last-page label.
    const char* replies[] = {R"({"totalCount":0,"rows":[]})", R"({"totalCount":"many","rows":{"a":1}})", R"({})"};
    for (const char* body : replies) {
        web.on("POST", kPostsPath, HttpTestServer::Reply{200, body});
        ForumLayer* list = openBoard(kOwnServer);
        ASSERT_NE(list, nullptr) << body;
        EXPECT_EQ(list->listView1->getItemsCount(), 0) << body;
        EXPECT_EQ(list->page, 0) << body;
        EXPECT_EQ(label(), text("forum_last_page")) << body;
        list->removeFromParent();
    }
}

TEST_F(ForumList, TransportFailureAsksForTheSamePageAgain) {
    ForumLayer* list = openBoard(kOwnServer);
    toBottom();
    // The failure is set after page 2 has arrived, so it is the request for page 3 that gets the
    // 500 reply.
    web.on("POST", kPostsPath, HttpTestServer::Reply{500, "down"});
    toBottom();
    auto pops = callbackPopups();
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0]->label->getString(), text("http_reconnect_ask"));
    // The normal replies have to be back before the pop-up closes, because closing it is what
    // sends the request again.
    scriptForum();
    pops[0]->removeSelf(pops[0]);
    settle();
    // Page 3 appears twice, once failed and once answered. The page number must not move on after
    // a failure, or posts 7020 to 7024 would be skipped.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3", "3"}));
    EXPECT_EQ(list->end, 25);
}

TEST_F(ForumList, TouchingARowOpensItsPostStacked) {
    addPost(7003, 2);
    ForumLayer* list = openBoard(kOwnServer);
    // Rows follow the post order starting at 7000, so index 3 is post 7003.
    ASSERT_TRUE(driver->tapWidget(list->listView1->getItem(3)));
    settle();
    ForumContent* post = postWindow();
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->isNested);
    EXPECT_EQ(post->getLocalZOrder(), 1000);
    EXPECT_EQ(post->postId, 7003);
    EXPECT_EQ(post->postType, 20);
    EXPECT_EQ(post->txtTheme->getString(), "post 7003");
    EXPECT_TRUE(post->btnReply->isVisible());
    EXPECT_EQ(requestsTo("/VeskManager/bbsreply!showRepliesForClient").back().query, "postId=7003&pageNo=1&order=1");
}

// A post id the row's tag cannot carry: the row is shown but opens nothing; the largest that fits opens.
TEST_F(ForumList, APostIdPastTheRowTagsRangeOpensNothing) {
    // With the offset of 100 the second id becomes 2147483647, the largest 32-bit signed value,
    // and just fits. The first id is already that value, so adding 100 would overflow.
    web.on("POST", kPostsPath,
           HttpTestServer::Reply{200, "{\"totalCount\":2,\"rows\":[" + postJson(2147483647, 7) + "," +
                                          postJson(2147483547, 7) + "]}"});
    ForumLayer* list = openBoard(kOwnServer);
    ASSERT_EQ(list->listView1->getItemsCount(), 2);
    EXPECT_FALSE(driver->tapWidget(list->listView1->getItem(0)));
    settle();
    EXPECT_EQ(postWindow(), nullptr);
    ASSERT_TRUE(driver->tapWidget(list->listView1->getItem(1)));
    settle();
    ASSERT_NE(postWindow(), nullptr);
    EXPECT_EQ(postWindow()->postId, 2147483547);
}

TEST_F(ForumList, NewPostButtonChecksAccountAndRankFirst) {
    struct Case {
        std::string account;
        int rank;
        const char* pop;
    } cases[] = {{"", 30, "bind_email"}, {kAccount, 19, "post_limit_rank"}};
    for (const auto& c : cases) {
        store()->setStringForKey("email_account", c.account);
        UserInfo::getInstance()->rank = c.rank;
        ForumLayer* list = openBoard(kOwnServer);
        ASSERT_TRUE(driver->tapWidget(list->btnFatx));
        EXPECT_EQ(popText(), text(c.pop));
        EXPECT_EQ(newPostWindow(), nullptr);
        // A refused touch must leave reload unset. Otherwise the next page to arrive would throw
        // away the rows the player has already scrolled through.
        EXPECT_FALSE(list->reload);
        list->removeFromParent();
        driver->advance(2.5);  // the self-closing pop-up goes
    }
}

TEST_F(ForumList, OpeningTheNewPostWindowSetsReloadAndClosingItStillStartsAfresh) {
    ForumLayer* list = openBoard(kOwnServer);
    toBottom();
    ASSERT_TRUE(driver->tapWidget(list->btnFatx));
    PostLayer* post = newPostWindow();
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->isNested);
    // The flag is set when the window opens, not when a post is sent, which is why closing the
    // window without posting still has an effect below.
    EXPECT_TRUE(list->reload);
    post->btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    driver->advance(1.0);
    EXPECT_EQ(newPostWindow(), nullptr);
    // The next page that arrives, whichever it is (here page 3), starts the list afresh.
    toBottom();
    EXPECT_EQ(pagesAsked().back(), "3");
    EXPECT_FALSE(list->reload);
    // Page 3 holds posts 7020 to 7024. As the list was emptied first, the five rows count from 0,
    // so first is 0 and end is 5 although they belong to the third page.
    EXPECT_EQ(list->first, 0);
    EXPECT_EQ(list->end, 5);
    EXPECT_EQ(rowTexts(list->listView1, "txtTheme"),
              (std::vector<std::string>{"post 7020", "post 7021", "post 7022", "post 7023", "post 7024"}));
}

TEST_F(ForumList, AnotherServersBoardHasNoNewPostButton) {
    ForumLayer* list = openBoard(9);
    EXPECT_FALSE(list->btnFatx->isVisible());
    EXPECT_EQ(list->listView1->getItemsCount(), 3);
}

TEST_F(ForumList, PendingFetchGoesWithItsWindow) {
    // The list is built by hand and removed before a frame has run, while its first request is
    // still waiting. The settle() that follows gives a leftover request the chance to go out and
    // be recorded.
    ForumLayer* list = ForumLayer::create(kOwnServer);
    menu->addChild(list, 20, forum::kPostListTag);
    list->removeFromParentAndCleanup(true);
    settle();
    EXPECT_TRUE(requestsTo(kPostsPath).empty());
}

// ---- the board chooser ----

class ForumBoards : public ForumList {
protected:
    void SetUp() override {
        ForumList::SetUp();
        web.onJson("/VeskManager/bbsmodel!showBbsZoneForClient", R"({"result":"1,2,3"})");
        boards(5);
    }
    void boards(int n) {
        std::string arr;
        // The first board gets id 9, a board of another server that has posts to show, and the
        // rest get 21, 22 and so on. Calling this again replaces the earlier reply, and n = 0
        // gives an empty array.
        for (int k = 0; k < n; ++k)
            arr += std::string(arr.empty() ? "" : ",") + "{\"id\":" + std::to_string(k == 0 ? 9 : 20 + k) +
                   ",\"name\":\"board " + std::to_string(k) + "\"}";
        web.onJson("/VeskManager/bbsmodel!showBbsmodelsForClientByZone", "[" + arr + "]");
    }
    ForumModel* openChooser() {
        ForumLayer* list = openBoard(kOwnServer);
        // This has to be EXPECT, since gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns a pointer. Callers check the result for null instead.
        EXPECT_TRUE(driver->tapWidget(list->btnAdd));
        settle();
        return childOfType<ForumModel>(menu);
    }
    eng::ui::Button* zoneButton(ForumModel* m, int row) {
        // Takes a row index, so it matches zones in order only while no panel stands between the
        // rows. After a panel has opened, zone() finds the button by its number.
        return dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(m->listView1->getItem(row), "btnFwq"));
    }
    // The button of a zone's row, wherever a panel has put it.
    eng::ui::Button* zone(ForumModel* m, int number) {
        for (auto* row : m->listView1->getItems())
            if (auto* b = dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(row, "btnFwq")))
                if (b->getTag() == number) return b;
        return nullptr;
    }
    eng::ui::Widget* panel(ForumModel* m) {
        for (auto* w : m->listView1->getItems())
            if (w->getTag() == ForumModel::kBoardsPanelTag) return w;
        return nullptr;
    }
    // Gives -1 when no panel is open, a value no real row can have.
    ssize_t panelIndex(ForumModel* m) { return panel(m) ? m->listView1->getIndex(panel(m)) : -1; }
};

TEST_F(ForumBoards, BoardButtonReplacesTheListWithTheZones) {
    ForumModel* m = openChooser();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(postList(), nullptr);
    EXPECT_EQ(m->getLocalZOrder(), 1000);
    EXPECT_FALSE(m->isNested);
    ASSERT_EQ(m->listView1->getItemsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The button's tag is the zone number, counted from 1, while the row index counts from 0.
        EXPECT_EQ(zoneButton(m, i)->getTag(), i + 1);
        EXPECT_EQ(zoneButton(m, i)->getTitleText(), g_formatString(text("server_tab"), {i + 1}));
    }
}

TEST_F(ForumBoards, ZoneListsThatAreNotOneToN) {
    struct Case {
        const char* result;
        std::vector<int> rows;
        int touchRow;
        ssize_t panelAt;
    } cases[] = {{"3", {3}, 0, 1}, {"1,2,2", {1, 2}, 1, 2}, {"2,5", {2, 5}, 1, 2}, {"", {}, -1, -1}};
    for (const auto& c : cases) {
        web.onJson("/VeskManager/bbsmodel!showBbsZoneForClient", std::string("{\"result\":\"") + c.result + "\"}");
        ForumModel* m = openChooser();
        ASSERT_NE(m, nullptr) << c.result;
        std::vector<int> tags;
        for (int i = 0; i < m->listView1->getItemsCount(); ++i) tags.push_back(zoneButton(m, i)->getTag());
        EXPECT_EQ(tags, c.rows) << c.result;
        if (c.touchRow >= 0) {
            ASSERT_TRUE(driver->tapWidget(zoneButton(m, c.touchRow))) << c.result;
            settle();
            EXPECT_EQ(panelIndex(m), c.panelAt) << c.result;
        }
        m->removeFromParent();
    }
}

TEST_F(ForumBoards, FiveBoardsFillAPanelUnderTheTouchedZone) {
    ForumModel* m = openChooser();
    ASSERT_TRUE(driver->tapWidget(zoneButton(m, 1)));
    settle();
    EXPECT_EQ(requestsTo("/VeskManager/bbsmodel!showBbsmodelsForClientByZone").back().query, "zone=2");
    EXPECT_EQ(panelIndex(m), 2);
    eng::ui::Widget* p = panel(m);
    // Two boards stand side by side in a row 50 high, so five boards need three rows and 3 x 50 =
    // 150.
    EXPECT_EQ(p->getContentSize(), eng::Size(m->listView1->getContentSize().width, 150));
    std::vector<eng::Vec2> at;
    for (auto* b : p->getChildren()) at.push_back(b->getPosition());
    // Board k stands at x = 130 + 220 * (k % 2) and y = 30 + 50 * (k / 2), so board 4 is at (130,
    // 130). Heights count from the panel's bottom edge, which puts the first pair lowest.
    EXPECT_EQ(at, (std::vector<eng::Vec2>{{130, 30}, {350, 30}, {130, 80}, {350, 80}, {130, 130}}));

    // Another zone: the first panel goes before the new one comes; no boards give an empty panel.
    boards(0);
    ASSERT_TRUE(driver->tapWidget(zone(m, 1)));
    settle();
    // Three zones and one panel. Five items would mean that the earlier panel had stayed.
    EXPECT_EQ(m->listView1->getItemsCount(), 4);
    EXPECT_EQ(panelIndex(m), 1);
    EXPECT_EQ(panel(m)->getContentSize().height, 0);
}

TEST_F(ForumBoards, FailedBoardsRequestRetriesTheZonesWithoutAPanel) {
    ForumModel* m = openChooser();
    ASSERT_TRUE(driver->tapWidget(zoneButton(m, 0)));
    settle();
    web.on("POST", "/VeskManager/bbsmodel!showBbsmodelsForClientByZone", HttpTestServer::Reply{503, ""});
    // Zone 1's panel now occupies index 1 and pushes zone 2 down to index 2, so the button is
    // looked up by number.
    ASSERT_TRUE(driver->tapWidget(zone(m, 2)));
    settle();
    auto pops = callbackPopups();
    ASSERT_EQ(pops.size(), 1u);
    pops[0]->removeSelf(pops[0]);
    settle();
    // One request from opening the chooser and one from the retry. The retry starts over from the
    // zones instead of repeating the boards request, which is why no panel is left.
    EXPECT_EQ(requestsTo("/VeskManager/bbsmodel!showBbsZoneForClient").size(), 2u);
    EXPECT_EQ(m->listView1->getItemsCount(), 3);
    EXPECT_EQ(panel(m), nullptr);
}

TEST_F(ForumBoards, TouchingABoardOpensItsListUnderTheListsTag) {
    ForumModel* m = openChooser();
    ASSERT_TRUE(driver->tapWidget(zoneButton(m, 0)));
    settle();
    // The panel's first child is the first board of the reply, the one with id 9 that the new list
    // must carry.
    ASSERT_TRUE(driver->tapWidget(dynamic_cast<eng::ui::Widget*>(panel(m)->getChildren().front())));
    settle();
    EXPECT_EQ(childOfType<ForumModel>(menu), nullptr);
    ForumLayer* list = postList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getLocalZOrder(), 1000);
    EXPECT_EQ(list->boardId, 9);
    EXPECT_FALSE(list->btnFatx->isVisible());
    EXPECT_EQ(requestsTo(kPostsPath).back().query, "modelId=9&pageNo=1");
}

} // namespace
} // namespace forumtest
