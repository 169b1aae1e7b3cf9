// Web requests end to end over real HTTP: the reply shapes a handler receives, the waiting
// overlay, and how replies are routed over the one pending slot.
#include "tests/services/ServicesFixture.h"

#include <set>

#include "platform/base/Log.h"

namespace svctest {
namespace {

// Adds two helpers for driving MyListener, a singleton that keeps one pending reply handler at a
// time. A test reads the routing from which probe's got list grew and from what getReplyHandler
// still holds afterwards.
class WebRequestTest : public ServicesTest {
protected:
    // Makes target, with Probe::onReply, the pending handler and returns before the reply is in,
    // so a test has to call settleWeb or run frames before it looks at target->got.
    void send(const std::string& path, const std::string& tag, Probe* target, bool post = true,
              const char* body = nullptr) {
        MyListener::getInstance()->sendHttpRequest(web.url(path), tag, post, body, target,
                                                   reply_selector(Probe::onReply));
    }
    // claims decides what the probe answers from onReply: with true the pending slot is emptied
    // after the reply, with false the probe stays in it. The scene holds the probe, so the
    // returned pointer should not be used once the probe is removed and a frame has run.
    Probe* addProbe(bool claims = true) {
        Probe* p = Probe::make(claims);
        scene()->addChild(p);
        return p;
    }
};

TEST_F(WebRequestTest, ReplyShapes) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        std::function<void(const VariantMap&)> check;
    } cases[] = {
        {"object", 200, R"({"res":0,"name":"n1"})",
         [](const VariantMap& m) {
             // A JSON number arrives as DOUBLE even when it is written as an integer, so handlers
             // have to convert with asInt.
             ASSERT_EQ(Variant::Type::DOUBLE, m.at("res").getType());
             EXPECT_EQ(0, m.at("res").asInt());
             EXPECT_EQ("n1", m.at("name").asString());
             // res, name and the added http_char_tag make three.
             EXPECT_EQ(3u, m.size());
         }},
        {"array", 200, "[1,2]",
         [](const VariantMap& m) {
             // A top-level array has no keys of its own, so it is stored under "array", next to
             // the tag.
             EXPECT_EQ(2u, m.size());
             const VariantList& a = eng::vList(m, "array");
             ASSERT_EQ(2u, a.size());
             EXPECT_EQ(Variant::Type::DOUBLE, a[0].getType());
             EXPECT_DOUBLE_EQ(1.0, a[0].asDouble());
             EXPECT_DOUBLE_EQ(2.0, a[1].asDouble());
         }},
        {"null member", 200, R"({"a":null})",
         [](const VariantMap& m) {
             // A null member is present with a null value, which is different from a key that is
             // missing.
             ASSERT_NE(nullptr, eng::vfind(m, "a"));
             EXPECT_TRUE(m.at("a").isNull());
         }},
        {"duplicate member", 200, R"({"a":1,"a":2})", [](const VariantMap& m) { EXPECT_EQ(1, m.at("a").asInt()); }},
        {"own tag member", 200, R"({"http_char_tag":"theirs"})",
         [](const VariantMap& m) { EXPECT_EQ("theirs", m.at("http_char_tag").asString()); }},
        {"http error", 500, R"({"res":1})",
         [](const VariantMap& m) {
             // With status 500 the body's res is dropped: the map holds just the local error code
             // and the tag.
             EXPECT_EQ(2u, m.size());
             ASSERT_NE(nullptr, eng::vfind(m, "kestra_local_error"));
             EXPECT_EQ(10, m.at("kestra_local_error").asInt());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so each registration has to take the place of the one before.
        web.on("*", "/VeskManager/shape", HttpTestServer::Reply{c.status, c.body, "application/json", 0});
        Probe* probe = addProbe();
        send("/VeskManager/shape", "shape_tag", probe);
        // The overlay is already up when send returns, before any frame has run.
        EXPECT_TRUE(hasWaitingLayer());
        settleWeb();
        ASSERT_EQ(1u, probe->got.size());
        const VariantMap& m = probe->got[0];
        // The request's tag is added only where the reply has no such member. In the excepted case
        // the server's "theirs" wins over "shape_tag".
        if (std::string(c.name) != "own tag member") {
            EXPECT_EQ("shape_tag", eng::vString(m, "http_char_tag"));
        }
        c.check(m);
        EXPECT_FALSE(hasWaitingLayer());
        EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
        probe->removeFromParent();
    }
}

// Nothing listens on the chosen port, so no HTTP status exists at all. The handler still gets a
// map, with the same code 10 as for status 500 and with its own tag.
TEST_F(WebRequestTest, RefusedConnectionIsATransportFailure) {
    Probe* probe = addProbe();
    MyListener::getInstance()->sendHttpRequest(
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/x", "server_list", false, nullptr,
        probe, reply_selector(Probe::onReply));
    settleWeb();
    ASSERT_EQ(1u, probe->got.size());
    EXPECT_EQ(10, eng::vInt(probe->got[0], "kestra_local_error"));
    EXPECT_EQ("server_list", eng::vString(probe->got[0], "http_char_tag"));
    EXPECT_FALSE(hasWaitingLayer());
}

TEST_F(WebRequestTest, BodiesThatAreNotAnObjectOrArrayReachNoHandler) {
    // The list mixes valid JSON that is no container, an empty body, JSON cut short and HTML. All
    // come with status 200, so it is the body that is refused here and not the transport.
    for (const char* body : {"ok", "12", "\"text\"", "null", "", "{\"a\":", "<html>bad gateway</html>"}) {
        SCOPED_TRACE(body);
        web.on("*", "/VeskManager/bad", HttpTestServer::Reply{200, body, "text/plain", 0});
        Probe* probe = addProbe();
        send("/VeskManager/bad", "bad_tag", probe);
        settleWeb();
        EXPECT_TRUE(probe->got.empty());
        PopBox* box = plainPopup();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(g_getText("data_error"), box->label->getString());
        // The popup does not close by itself. It is removed by hand below, or the next round would
        // find this one and pass without a new popup.
        EXPECT_FALSE(box->isAutoClose);
        EXPECT_FALSE(hasWaitingLayer());
        // The pending handler stays for whatever comes next.
        EXPECT_EQ(probe, MyListener::getInstance()->getReplyHandler().getTarget());
        box->removeFromParent();
        probe->removeFromParent();
    }
}

TEST_F(WebRequestTest, MethodAddressAndBodyReachTheService) {
    web.onJson("/VeskManager/form", "{}");
    Probe* probe = addProbe();
    send("/VeskManager/form?x=1", "form", probe, true, "content=a%26b&postId=9");
    // Settling between the two sends fixes the order in which the server records them, which the
    // indexes below rely on.
    settleWeb();
    send("/VeskManager/form", "form", probe, false);
    settleWeb();
    auto reqs = web.requests();
    ASSERT_EQ(2u, reqs.size());
    EXPECT_EQ("POST", reqs[0].method);
    EXPECT_EQ("x=1", reqs[0].query);
    // The escape must arrive as sent: decoding %26 to & on the way would split the content field
    // in two.
    EXPECT_EQ("content=a%26b&postId=9", reqs[0].body);
    EXPECT_EQ("GET", reqs[1].method);
    EXPECT_EQ("", reqs[1].body);
}

TEST_F(WebRequestTest, TokenCheckTagShowsAndRemovesNoOverlay) {
    web.onJson("/VeskManager/check", R"({"x":1})");
    Probe* probe = addProbe();
    send("/VeskManager/check", kCheckSessionTag, probe);
    EXPECT_FALSE(hasWaitingLayer());
    settleWeb();
    ASSERT_EQ(1u, probe->got.size());

    // An overlay of another request stays through the check's reply.
    MyListener::getInstance()->addWaitingLayer();
    send("/VeskManager/check", kCheckSessionTag, probe);
    settleWeb();
    // got keeps growing over both sends, so 2 means one reply for each.
    EXPECT_EQ(2u, probe->got.size());
    EXPECT_TRUE(hasWaitingLayer());
}

TEST_F(WebRequestTest, LaterRequestTakesTheSlotAndGetsBothReplies) {
    web.onJson("/VeskManager/a", R"({"which":"a"})");
    web.onJson("/VeskManager/b", R"({"which":"b"})");
    // Neither probe claims its reply. If second did, the slot would be empty after the first reply
    // and the other one would reach nobody.
    Probe* first = addProbe(false);
    Probe* second = addProbe(false);
    send("/VeskManager/a", "tag_a", first);
    send("/VeskManager/b", "tag_b", second);
    settleWeb();
    // Replies go to whoever holds the slot when they arrive, not to the sender, so a handler must
    // tell them apart by http_char_tag.
    EXPECT_TRUE(first->got.empty());
    ASSERT_EQ(2u, second->got.size());
    // The two replies may arrive in either order, so the tags are compared as a set.
    std::set<std::string> tags{eng::vString(second->got[0], "http_char_tag"),
                               eng::vString(second->got[1], "http_char_tag")};
    EXPECT_EQ((std::set<std::string>{"tag_a", "tag_b"}), tags);
    // It returned false both times: still pending.
    EXPECT_EQ(second, MyListener::getInstance()->getReplyHandler().getTarget());
}

TEST_F(WebRequestTest, RequestWithoutTargetClearsThePendingHandler) {
    web.onJson("/VeskManager/a", "{}");
    Probe* probe = addProbe();
    MyListener::getInstance()->setReplyHandler(probe, reply_selector(Probe::onReply));
    MyListener::getInstance()->sendHttpRequest(web.url("/VeskManager/a"), "t", false, nullptr, nullptr, nullptr);
    // Checked before settleWeb: the slot is cleared by sending, not by the reply.
    EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
    settleWeb();
    EXPECT_TRUE(probe->got.empty());
    EXPECT_FALSE(hasWaitingLayer());
}

TEST_F(WebRequestTest, TargetClosedWhileItsRequestIsUnderWay) {
    // The slow reply leaves time to remove the probe while the request is still open.
    web.on("*", "/VeskManager/slow", HttpTestServer::Reply{200, "{}", "application/json", 50});
    Probe* probe = addProbe();
    send("/VeskManager/slow", "slow", probe);
    probe->removeFromParent();
    driver->frame();  // the pool lets the closed screen go
    settleWeb();
    // With its target gone the slot reads as empty, and the overlay still has to go, or it would
    // stay with no screen left to answer for it.
    EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
    EXPECT_FALSE(hasWaitingLayer());
}

TEST_F(WebRequestTest, FollowUpSentFromTheHandlerStaysPendingWithItsOverlay) {
    web.onJson("/VeskManager/a", "{}");
    web.on("*", "/VeskManager/b", HttpTestServer::Reply{200, "{}", "application/json", 50});
    Probe* first = addProbe();
    Probe* second = addProbe();
    // The follow-up takes the slot while the first reply is still being handled.
    first->onCall = [&](VariantMap*) { send("/VeskManager/b", "tag_b", second); };
    send("/VeskManager/a", "tag_a", first);
    // Stops at the first reply instead of settling, because the state between the two replies is
    // what matters here.
    ASSERT_TRUE(driver->runUntil([&] { return !first->got.empty(); }));
    // first claims its reply after second has taken the slot. Emptying the slot without noticing
    // the change would lose the second reply.
    EXPECT_EQ(second, MyListener::getInstance()->getReplyHandler().getTarget());
    EXPECT_TRUE(hasWaitingLayer());
    settleWeb();
    EXPECT_EQ(1u, second->got.size());
    EXPECT_FALSE(hasWaitingLayer());
}

TEST_F(WebRequestTest, AbsentResponseRemovesTheOverlay) {
    eng::LogCapture log;
    MyListener::getInstance()->addWaitingLayer();
    Probe* probe = addProbe();
    MyListener::getInstance()->setReplyHandler(probe, reply_selector(Probe::onReply));
    // Calls the callback directly with a null response, with no request sent. The overlay is
    // removed and the handler is left uncalled.
    MyListener::getInstance()->httpResponseCallback(eng::HttpClient::getInstance(), nullptr);
    EXPECT_FALSE(hasWaitingLayer());
    EXPECT_TRUE(probe->got.empty());
    bool logged = false;
    for (const auto& l : log.lines()) logged |= l.find("response=NULL") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(WebRequestTest, DevelopmentLogNamesTheTagAndKeepsFormatCharacters) {
    gIsLocal = true;
    web.onJson("/VeskManager/a", R"({"s":"%s%n%d"})");
    Probe* probe = addProbe();
    eng::LogCapture log;
    send("/VeskManager/a", "tag_%s", probe);
    settleWeb();
    ASSERT_EQ(1u, probe->got.size());
    EXPECT_EQ("%s%n%d", eng::vString(probe->got[0], "s"));
    bool tagLine = false;
    // The tag must appear with its %s intact. Used as a format string, it would read an argument
    // that was never passed.
    for (const auto& l : log.lines()) tagLine |= l.find("httpResponseCallback3: tag_%s") != std::string::npos;
    EXPECT_TRUE(tagLine);
}

} // namespace
} // namespace svctest
