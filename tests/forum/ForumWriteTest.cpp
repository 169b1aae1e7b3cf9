// The new-post and reply windows: their checks, what they send, and what a success, a refusal or a
// transport failure does, against the loopback web service.
#include "ForumFixture.h"

#include "platform/engine/Sprite.h"
#include "ui/ChooseBox.h"

namespace forumtest {
namespace {

// Drives the two writing windows as a player would, then checks the requests the web service
// recorded, the pop-up text and whether the window is still open. The fixture's helpers open a
// window under the menu, fill its boxes, tap its button and settle. A test sets the service's
// answer first, since the request is sent and answered inside publish or sendReply. Recorded
// requests pile up within a test, so expected counts are running totals.
constexpr const char* kPostPath = "/VeskManager/bbspost!postFromClient";
constexpr const char* kReplyPath = "/VeskManager/bbsreply!replyFromClient";

class ForumWrite : public ForumTest {
protected:
    PostLayer* openNewPost() {
        PostLayer* p = PostLayer::create();
        p->isNested = true;
        menu->addChild(p, 1000, forum::kNewPostTag);
        driver->frame();
        return newPostWindow();
    }
    // The post is fixed as number 15 of type 20, which the tests expect back in the request and in
    // the header. A writer country of 0 gives the header the gm.png flag.
    ForumReply* openReply(int writerCountry = 1) {
        ForumReply* r = ForumReply::create(15, "title 15", 20, "Author", writerCountry, "t0");
        r->isNested = true;
        menu->addChild(r, 1100, forum::kReplyWindowTag);
        driver->frame();
        return replyWindow();
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
    // checks.
    void publish(PostLayer* p, const std::string& title, const std::string& content) {
        p->titleBox->setText(title);
        p->contentBox->setText(content);
        ASSERT_TRUE(driver->tapWidget(p->btnPublish));
        settle();
    }
    void sendReply(ForumReply* r, const std::string& content) {
        r->replyBox->setText(content);
        ASSERT_TRUE(driver->tapWidget(r->btnReply));
        settle();
    }
    ChooseBox* chooser() const { return childOfType<ChooseBox>(scene()); }
    // Runs the clock past the life of the timed pop-ups, so that the next popText() can't read an
    // old one.
    void dropPopups() { driver->advance(2.5); }
};

TEST_F(ForumWrite, BlankTitleOrContentSendsNothing) {
    struct Case {
        std::string title, content;
        bool sent;
    } cases[] = {{"   ", "text", false}, {"title", "", false}, {"", "", false}, {"\t", "text", true}, {"t", "\n", true}};
    PostLayer* p = openNewPost();
    size_t sent = 0;
    for (const auto& c : cases) {
        // A refusal keeps the window open, so one window serves all five cases; a success would
        // close it at the fourth.
        web.onJson(kPostPath, R"({"fail":1})");
        publish(p, c.title, c.content);
        if (c.sent) ++sent;
        EXPECT_EQ(requestsTo(kPostPath).size(), sent) << '"' << c.title << "\" / \"" << c.content << '"';
        EXPECT_EQ(popText(), text(c.sent ? "post_fail" : "forum_not_null"));
        dropPopups();
    }
}

TEST_F(ForumWrite, NoWebAccountAsksToBindAtOpeningAndOnPublish) {
    store()->setStringForKey("email_account", "");
    PostLayer* p = openNewPost();
    auto* pop = dynamic_cast<PopBox*>(scene()->getChildByTag(kPopBoxTag));
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->label->getString(), text("bind_email"));
    // Longer than the 2.5 seconds dropPopups() uses, so a timed pop-up would be gone by now.
    driver->advance(3.0);
    EXPECT_NE(scene()->getChildByTag(kPopBoxTag), nullptr);  // stays until touched
    pop->removeSelf(pop);
    // Both boxes are filled, so the missing account alone stops the post.
    publish(p, "title", "content");
    EXPECT_EQ(popText(), text("bind_email"));
    EXPECT_TRUE(requestsTo(kPostPath).empty());
}

TEST_F(ForumWrite, TypeChooserOffersFourTypesAndKeepsTheCurrentOne) {
    PostLayer* p = openNewPost();
    EXPECT_EQ(p->txtSort->getString(), text("forum_type10"));
    ASSERT_TRUE(driver->tapWidget(p->btnSort));
    ChooseBox* box = chooser();
    ASSERT_NE(box, nullptr);
    std::vector<int> keys;
    for (auto* item : box->itemList->getItems()) keys.push_back(item->getTag());
    EXPECT_EQ(keys, (std::vector<int>{10, 20, 30, 50}));
    // Confirming without touching an item keeps type 10: "type" 0 is never sent.
    ASSERT_TRUE(driver->tapWidget("btnConfirm"));
    EXPECT_EQ(p->chosenType, 10);
    ASSERT_TRUE(driver->tapWidget(p->btnSort));
    // Index 3 is the fourth item, with tag 50; on confirming, that tag becomes chosenType and the
    // label changes to match.
    ASSERT_TRUE(driver->tapWidget(chooser()->itemList->getItem(3)));
    ASSERT_TRUE(driver->tapWidget("btnConfirm"));
    EXPECT_EQ(p->chosenType, 50);
    EXPECT_EQ(p->txtSort->getString(), text("forum_type50"));
}

// The open board is 9, yet modelId must be the player's own server. The filter drops spaces and &,
// turning "a & b" into "ab", and touches only what is sent: the title box still reads "my title"
// after the refusal.
TEST_F(ForumWrite, PostGoesToTheOwnServersBoardFiltered) {
    web.onJson(kPostPath, R"({"fail":1})");
    openBoard(9);  // another server's board is open
    PostLayer* p = openNewPost();
    publish(p, "my title", "a & b");
    auto sent = requestsTo(kPostPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].params.at("modelId"), std::to_string(kOwnServer));
    EXPECT_EQ(sent[0].params.at("title"), "mytitle");
    EXPECT_EQ(sent[0].params.at("content"), "ab");
    EXPECT_EQ(sent[0].params.at("type"), "10");
    EXPECT_EQ(sent[0].params.at("uuid"), kAccount);
    EXPECT_EQ(sent[0].params.at("poster"), "Hero");
    EXPECT_EQ(sent[0].params.at("countryId"), "3");
    EXPECT_EQ(sent[0].body.substr(0, 8), "content=");
    // Refused: the window stays with its texts.
    EXPECT_EQ(popText(), text("post_fail"));
    EXPECT_EQ(newPostWindow(), p);
    EXPECT_EQ(p->titleBox->getText(), "my title");
}

// Seventeen characters go in and sixteen stay. The limit counts characters, not bytes, as those
// sixteen take 48 bytes in UTF-8.
TEST_F(ForumWrite, TitleBoxTakesSixteenCharacters) {
    PostLayer* p = openNewPost();
    ASSERT_TRUE(driver->typeInto(p->titleBox, "一二三四五六七八九十一二三四五六七"));
    EXPECT_EQ(p->titleBox->getText(), "一二三四五六七八九十一二三四五六");
}

TEST_F(ForumWrite, AcceptedPostClosesAndRebuildsTheListFromPageOne) {
    web.onJson(kPostPath, R"({"success":"ok"})");
    ForumLayer* list = openBoard(kOwnServer);
    // Brings in page two, so end is 20 before the post. Without this, end would be 10 all along
    // and the last checks would prove no rebuild.
    dragList(list->listView1, 3000);
    ASSERT_EQ(list->end, 20);
    ASSERT_TRUE(driver->tapWidget(list->btnFatx));
    PostLayer* p = newPostWindow();
    ASSERT_NE(p, nullptr);
    publish(p, "title", "content");
    EXPECT_EQ(popText(), text("post_success"));
    EXPECT_EQ(newPostWindow(), nullptr);
    EXPECT_EQ(requestsTo("/VeskManager/bbspost!showPostsForClient").back().query, "modelId=7&pageNo=1");
    EXPECT_EQ(list->end, 10);
    EXPECT_EQ(list->listView1->getItemsCount(), 10);
}

// No ForumLayer is opened here, so closing the window must not depend on finding a list to
// rebuild.
TEST_F(ForumWrite, AcceptedPostClosesAlsoWithoutTheList) {
    web.onJson(kPostPath, R"({"success":1})");
    PostLayer* p = openNewPost();
    publish(p, "title", "content");
    EXPECT_EQ(popText(), text("post_success"));
    EXPECT_EQ(newPostWindow(), nullptr);
}

TEST_F(ForumWrite, TransportFailureSendsThePostAgainAfterTheSameChecks) {
    // A 502 answer is treated like a failed connection: the window asks to reconnect instead of
    // showing post_fail.
    web.on("POST", kPostPath, HttpTestServer::Reply{502, ""});
    PostLayer* p = openNewPost();
    publish(p, "title", "content");
    auto pops = callbackPopups();
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0]->label->getString(), text("http_reconnect_ask"));
    EXPECT_EQ(newPostWindow(), p);
    // The answer is changed before the pop-up closes, because closing it sends the post again. Two
    // requests in all then mean one failure and one retry.
    web.on("POST", kPostPath, HttpTestServer::Reply{200, R"({"success":1})"});
    pops[0]->removeSelf(pops[0]);
    settle();
    EXPECT_EQ(requestsTo(kPostPath).size(), 2u);
    EXPECT_EQ(newPostWindow(), nullptr);
}

TEST_F(ForumWrite, ReplyWindowShowsThePostsHeader) {
    ForumReply* r = openReply(0);
    auto* flag = dynamic_cast<eng::Sprite*>(r->postHeader->getChildByName("imgFlag"));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getFileName(), "new/battle/gm.png");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(r->postHeader->getChildByName("txtType"))->getString(), text("forum_type20"));
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(r->postHeader->getChildByName("txtWriter"))->getString(), "Author");
    EXPECT_EQ(r->listView1->getItem(0), r->postHeader);
    EXPECT_EQ(r->listView1->getItem(1), r->replyBox);
    // No pop-up at opening, even without a web account.
    EXPECT_EQ(scene()->getChildByTag(kPopBoxTag), nullptr);
}

// One window goes through every case, as neither a failed check nor a refusal closes it. The
// request count goes 0, 1, 2 and stays at 2 once the account is missing, which shows that this
// check stops a reply that has text.
TEST_F(ForumWrite, ReplyChecksAndBody) {
    web.onJson(kReplyPath, R"({"fail":1})");
    ForumReply* r = openReply();
    sendReply(r, "   ");
    EXPECT_EQ(popText(), text("reply_not_null"));
    EXPECT_TRUE(requestsTo(kReplyPath).empty());
    dropPopups();
    sendReply(r, "\n");
    EXPECT_EQ(requestsTo(kReplyPath).size(), 1u);
    EXPECT_EQ(popText(), text("reply_fail"));
    EXPECT_EQ(replyWindow(), r);
    dropPopups();
    sendReply(r, "good post");
    auto sent = requestsTo(kReplyPath).back();
    EXPECT_EQ(sent.params.at("content"), "goodpost");
    EXPECT_EQ(sent.params.at("postId"), "15");
    EXPECT_EQ(sent.params.at("replier"), "Hero");
    EXPECT_EQ(sent.params.at("uuid"), kAccount);
    dropPopups();
    store()->setStringForKey("email_account", "");
    sendReply(r, "text");
    EXPECT_EQ(popText(), text("bind_email"));
    EXPECT_EQ(requestsTo(kReplyPath).size(), 2u);
}

TEST_F(ForumWrite, ReplyBoxTakesFifteenHundredCharacters) {
    ForumReply* r = openReply();
    // Plain ASCII, one byte a character, so size() can stand in for the character count.
    ASSERT_TRUE(driver->typeInto(r->replyBox, std::string(1501, 'x')));
    EXPECT_EQ(r->replyBox->getText().size(), 1500u);
}

TEST_F(ForumWrite, AcceptedReplyClosesAndRefetchesThePost) {
    web.onJson(kReplyPath, R"({"success":1})");
    addPost(15, 3);
    ForumContent* post = ForumContent::create(15, 1, "title 15", 20, kOwnServer, kOwnServer);
    post->isNested = true;
    menu->addChild(post, 1000, forum::kPostWindowTag);
    // Lets the post's first fetch land, so that it is complete before the new entry is added.
    settle();
    ASSERT_TRUE(driver->tapWidget(post->btnReply));
    ForumReply* r = replyWindow();
    ASSERT_NE(r, nullptr);
    // The canned success stores nothing, so the test adds the entry to the service's data itself.
    // Row 4 can then appear only if the accepted reply makes the post fetch again.
    posts[15].push_back(Entry{"Hero", 3, "new reply", ""});
    sendReply(r, "new reply");
    EXPECT_EQ(popText(), text("reply_success"));
    EXPECT_EQ(replyWindow(), nullptr);
    EXPECT_EQ(rowTags(post->listView1), (std::vector<int>{1, 2, 3, 4}));
}

// With no ForumContent opened there is nothing to refetch, and the window must still close.
TEST_F(ForumWrite, AcceptedReplyClosesAlsoWithoutThePost) {
    web.onJson(kReplyPath, R"({"success":1})");
    ForumReply* r = openReply();
    sendReply(r, "text");
    EXPECT_EQ(popText(), text("reply_success"));
    EXPECT_EQ(replyWindow(), nullptr);
}

TEST_F(ForumWrite, ReplyTransportFailureSendsAgainWhenTouched) {
    web.on("POST", kReplyPath, HttpTestServer::Reply{502, ""});
    ForumReply* r = openReply();
    sendReply(r, "text");
    auto pops = callbackPopups();
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(r->replyBox->getText(), "text");
    // Set before the touch, since closing the pop-up sends the reply again; the text kept in the
    // box need not be typed a second time.
    web.on("POST", kReplyPath, HttpTestServer::Reply{200, R"({"success":1})"});
    pops[0]->removeSelf(pops[0]);
    settle();
    EXPECT_EQ(requestsTo(kReplyPath).size(), 2u);
    EXPECT_EQ(replyWindow(), nullptr);
}

} // namespace
} // namespace forumtest
