// The forum's wire form: addresses, bodies, zone lists, write results, picture names, and the first
// steps every reply handler takes, the requests going over real HTTP to a loopback web service.
#include "ForumFixture.h"

namespace forumtest {
namespace {

// Checks the forum helpers in two ways. The plain tests run small tables through single functions
// and compare the results with literal values. The ForumWireHttp tests send real requests through
// forum::sendAction, let the answer land with settle(), then look at both ends: what the web
// service recorded and what Receiver noted down. Receiver passes its replies to forum::checkReply
// under kPostsTag, so its list of kinds tells how they were sorted.
TEST(ForumWire, AddressesFollowTheBase) {
    const std::string base = "http://h/VeskManager/";
    struct Case {
        std::string got, want;
    } cases[] = {
        {forum::zoneListAddress(base), base + "bbsmodel!showBbsZoneForClient"},
        {forum::boardsAddress(base, 3), base + "bbsmodel!showBbsmodelsForClientByZone?zone=3"},
        {forum::postsAddress(base, 7, 2), base + "bbspost!showPostsForClient?modelId=7&pageNo=2"},
        {forum::entriesAddress(base, 15, 1, 0), base + "bbsreply!showRepliesForClient?postId=15&pageNo=1&order=0"},
        {forum::writePostAddress(base), base + "bbspost!postFromClient"},
        {forum::writeReplyAddress(base), base + "bbsreply!replyFromClient"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ForumWire, BodiesListTheirNamesInByteOrderEncoded) {
    forum::NewPost post;
    post.uuid = "a@b.c";
    post.poster = "Hero";
    post.countryId = 3;
    post.modelId = 7;
    post.type = 20;
    post.title = "T=1";
    post.content = "x&y";  // the filter drops "&"; the builder still may not split the body
    EXPECT_EQ(forum::newPostBody(post),
              "content=x%26y&countryId=3&modelId=7&poster=Hero&title=T%3D1&type=20&uuid=a%40b%2Ec");
    forum::NewReply reply;
    reply.uuid = "u";
    reply.replier = "R";
    reply.countryId = 0;
    reply.content = "hi";
    reply.postId = 15;
    EXPECT_EQ(forum::newReplyBody(reply), "content=hi&countryId=0&postId=15&replier=R&uuid=u");
}

// An empty text gives no zones, not a zone 0, while a piece that is no number reads as 0: "1,x"
// yields 0 and 1, the 0 sorted first.
TEST(ForumWire, ZoneListsGiveEachNumberOnceAscending) {
    struct Case {
        const char* result;
        std::vector<int> zones;
    } cases[] = {
        {"3", {3}}, {"1,2,2", {1, 2}}, {"2,5", {2, 5}}, {"", {}}, {"3,1,2", {1, 2, 3}}, {"1,x", {0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(forum::parseZones(c.result), c.zones) << c.result;
}

// Ten entries fill a page, so 10 gives 1 and 11 gives 2; a negative total counts as no pages.
TEST(ForumWire, PageCountsRoundUp) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {25, 3}, {-4, 0}};
    for (auto [total, pages] : cases) EXPECT_EQ(forum::pageCount(total), pages) << total;
}

// What counts is that a key is present, not its value: success with 0 is accepted and fail with
// false is refused. When both keys come, success wins.
TEST(ForumWire, WriteResultsReadOnlyTheKeys) {
    struct Case {
        VariantMap reply;
        forum::WriteResult result;
    } cases[] = {
        {{{"success", Variant(0)}}, forum::WriteResult::Accepted},
        {{{"success", Variant("")}, {"fail", Variant(1)}}, forum::WriteResult::Accepted},
        {{{"fail", Variant(false)}}, forum::WriteResult::Refused},
        {{{"other", Variant(1)}}, forum::WriteResult::Neither},
    };
    for (const auto& c : cases) EXPECT_EQ(forum::writeResult(c.reply), c.result);
}

// A tab or a line break counts as text, so a field holding just that passes as filled in.
TEST(ForumWire, OnlySpacesAreBlank) {
    const std::pair<const char*, bool> cases[] = {{"", true}, {"   ", true}, {"\t", false}, {"\n", false}, {" a ", false}};
    for (auto [textIn, blank] : cases) EXPECT_EQ(forum::isBlank(textIn), blank) << '"' << textIn << '"';
}

// A slash, ?, # or control byte in the name gives an empty address for both sizes. A good name is
// encoded by its UTF-8 bytes, 图 giving %E5%9B%BE, and the full picture has a B in front.
TEST(ForumWire, PictureNamesAreCheckedAndEncoded) {
    const std::string base = "http://h/VeskManager/";
    struct Case {
        std::string name;
        std::string small, full;
    } cases[] = {
        {"a.png", base + "upload/a.png", base + "upload/Ba.png"},
        {"my pic+1.jpg", base + "upload/my%20pic%2B1.jpg", base + "upload/Bmy%20pic%2B1.jpg"},
        {"图.png", base + "upload/%E5%9B%BE.png", base + "upload/B%E5%9B%BE.png"},
        {"", "", ""},
        {"../web.json", "", ""},
        {"a/b.png", "", ""},
        {"a.png?x=1", "", ""},
        {"a.png#f", "", ""},
        {std::string("a\nb.png"), "", ""},
        {std::string("a\x7f.png"), "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(forum::pictureAddress(base, c.name, false), c.small) << c.name;
        EXPECT_EQ(forum::pictureAddress(base, c.name, true), c.full) << c.name;
    }
}

// A screen-less receiver of web replies.
class Receiver : public eng::Ref {
public:
    // Gives checkReply this object and retry to call after a transport failure. The reply is
    // copied into last for the tests to read later; a null reply leaves last as it was.
    bool onReply(VariantMap* reply) {
        kinds.push_back(forum::checkReply(reply, forum::kPostsTag, this, callfuncN_selector(Receiver::retry)));
        if (reply) last = *reply;
        return kinds.back() == forum::ReplyKind::Own;
    }
    void retry(eng::Node*) { ++retries; }
    std::vector<forum::ReplyKind> kinds;
    VariantMap last;
    int retries = 0;
};

class ForumWireHttp : public ForumTest {
protected:
    // Sends the board-7 page-2 request with the receiver as its handler and lets it land.
    void sendPosts(Receiver* r) {
        forum::sendAction(forum::postsAddress(serverUrl, 7, 2), forum::kPostsTag, nullptr, r,
                          reply_selector(Receiver::onReply));
        settle();
    }
};

TEST_F(ForumWireHttp, ListRequestsArePostsWithTheirParametersInTheAddress) {
    eng::RefPtr<Receiver> r(new Receiver());
    r->release();
    sendPosts(r.get());
    auto sent = requestsTo("/VeskManager/bbspost!showPostsForClient");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].query, "modelId=7&pageNo=2");
    EXPECT_TRUE(sent[0].body.empty());
    ASSERT_EQ(r->kinds, std::vector<forum::ReplyKind>{forum::ReplyKind::Own});
    EXPECT_EQ(eng::vInt(r->last, "totalCount"), 25);
    EXPECT_EQ(eng::vList(r->last, "rows").size(), 10u);
}

TEST_F(ForumWireHttp, WriteBodiesGoOutAsFormsInNameOrder) {
    eng::RefPtr<Receiver> r(new Receiver());
    r->release();
    web.onJson("/VeskManager/bbsreply!replyFromClient", R"({"success":1})");
    forum::NewReply reply;
    reply.uuid = kAccount;
    reply.replier = "名字";
    reply.countryId = 3;
    reply.content = "a=b";
    reply.postId = 15;
    const std::string body = forum::newReplyBody(reply);
    // Sent under the write tag while Receiver checks for kPostsTag, so even this successful reply
    // is sorted as Other.
    forum::sendAction(forum::writeReplyAddress(serverUrl), forum::kWriteReplyTag, &body, r.get(),
                      reply_selector(Receiver::onReply));
    settle();
    auto sent = requestsTo("/VeskManager/bbsreply!replyFromClient");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.at("replier"), "名字");
    EXPECT_EQ(sent[0].params.at("content"), "a=b");
    EXPECT_EQ(sent[0].params.at("uuid"), kAccount);
    // params holds decoded values; the raw body shows that the = inside the content went out as
    // %3D and can't be taken for a separator.
    EXPECT_EQ(sent[0].body.substr(0, 12), "content=a%3D");
    // Another tag's reply: not the receiver's.
    EXPECT_EQ(r->kinds, std::vector<forum::ReplyKind>{forum::ReplyKind::Other});
}

TEST_F(ForumWireHttp, TransportFailureAsksToRetryAndTheRetryRuns) {
    eng::RefPtr<Receiver> r(new Receiver());
    r->release();
    // Nothing listens on this port, so the connection fails. The url must change before sendPosts,
    // which builds the address from it.
    serverUrl = "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/VeskManager/";
    sendPosts(r.get());
    ASSERT_EQ(r->kinds, std::vector<forum::ReplyKind>{forum::ReplyKind::TransportFailure});
    auto pops = callbackPopups();
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0]->label->getString(), text("http_reconnect_ask"));
    // Closing the pop-up runs the callback given to checkReply, here Receiver::retry, which counts
    // without sending anything.
    pops[0]->removeSelf(pops[0]);
    EXPECT_EQ(r->retries, 1);
}

TEST_F(ForumWireHttp, ReplyThatIsNoJsonReachesNoHandler) {
    eng::RefPtr<Receiver> r(new Receiver());
    r->release();
    // The status is 200, so this is no transport failure: the text fails at parsing, data_error is
    // shown and onReply is not called.
    web.on("POST", "/VeskManager/bbspost!showPostsForClient", HttpTestServer::Reply{200, "<html>oops", "text/html"});
    sendPosts(r.get());
    EXPECT_TRUE(r->kinds.empty());
    EXPECT_EQ(popText(), text("data_error"));
}

} // namespace
} // namespace forumtest
