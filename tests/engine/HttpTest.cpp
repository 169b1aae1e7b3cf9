/*
 * Sends real requests through the shared HttpClient to a local test server and checks what the
 * callbacks receive. A helper builds each request with a callback that copies the response into an
 * Outcome, and the test then drives the main loop until that Outcome is marked as called. Failures
 * come back through the same callback as successes, so tests wait for the call first and judge the
 * result afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/HttpClient.h"
#include "platform/testing/TestDriver.h"
#include "tests/support/http/HttpTestServer.h"

using namespace eng;
using testsupport::HttpTestServer;

namespace {

struct Outcome {
    // Tells an answer with code 0, as a failed connection gives, from no answer at all; code alone
    // starts at 0 and could not.
    bool called = false;
    bool succeed = false;
    long code = 0;
    std::string body, tag, error;
};

// The callback keeps the bare pointer out, so the Outcome must outlive the request. The tests wait
// for called before their Outcome goes out of scope.
HttpRequest* request(const std::string& url, HttpRequest::Type type, const std::string& tag, Outcome* out) {
    auto* r = HttpRequest::create();
    r->setUrl(url);
    r->setRequestType(type);
    r->setTag(tag);
    r->setResponseCallback([out](HttpClient*, HttpResponse* resp) {
        out->called = true;
        out->succeed = resp->isSucceed();
        out->code = resp->getResponseCode();
        out->body = resp->getResponseDataString();
        out->tag = resp->getHttpRequest()->getTag();
        out->error = resp->getErrorBuffer();
    });
    return r;
}

// Derives from Ref so that a request can hold a reference to it while the answer is on its way.
class Receiver : public Ref {
public:
    void onResponse(HttpClient*, HttpResponse* r) { codes.push_back(r->getResponseCode()); }
    std::vector<long> codes;
};

class HttpTest : public ::testing::Test {
protected:
    TestDriver driver;
    HttpTestServer server;
};

TEST_F(HttpTest, PostWithBodyAndGetReachTheServerAndAnswerOnTheMainThread) {
    server.onJson("/serverlist", R"({"list":[1,2]})");
    Outcome post, get;
    HttpRequest* r = request(server.url("/serverlist?channel=000054"), HttpRequest::Type::POST, "server_list", &post);
    const std::string body = "a=1&b=%E4%B8%AD";
    r->setRequestData(body.c_str(), body.size());
    HttpClient::getInstance()->send(r);
    HttpClient::getInstance()->send(request(server.url("/serverlist"), HttpRequest::Type::GET, "again", &get));
    // send() returns before any answer is handed over; the callback has to wait until the driver
    // runs the main loop.
    EXPECT_FALSE(post.called);
    ASSERT_TRUE(driver.runUntil([&] { return post.called && get.called; }));
    EXPECT_TRUE(post.succeed);
    EXPECT_EQ(post.code, 200);
    EXPECT_EQ(post.body, R"({"list":[1,2]})");
    EXPECT_EQ(post.tag, "server_list");
    EXPECT_EQ(get.tag, "again");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    bool sawPost = false;
    // The two requests may reach the server in either order, so the POST is found by its method
    // and not by its index.
    for (auto& s : seen) {
        if (s.method != "POST") continue;
        sawPost = true;
        EXPECT_EQ(s.body, body);
        EXPECT_EQ(s.query, "channel=000054");
    }
    EXPECT_TRUE(sawPost);
    EXPECT_EQ(HttpClient::getInstance()->pendingRequests(), 0u);
}

TEST_F(HttpTest, NotFoundIsAFailureWithItsCode) {
    Outcome out;
    HttpClient::getInstance()->send(request(server.url("/missing"), HttpRequest::Type::GET, "t", &out));
    const double before = driver.now();
    ASSERT_TRUE(driver.pumpUntil([&] { return out.called; }));
    EXPECT_EQ(driver.now(), before); // answered without moving the virtual clock
    EXPECT_FALSE(out.succeed);
    EXPECT_EQ(out.code, 404);
    EXPECT_FALSE(out.error.empty());
}

TEST_F(HttpTest, RefusedConnectionStillCallsBack) {
    Outcome out;
    // Nothing listens on this port, so the connection fails before any HTTP status exists, which
    // is why the code stays 0 while the error text is filled.
    std::string url = "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/x";
    HttpClient::getInstance()->send(request(url, HttpRequest::Type::POST, "down", &out));
    ASSERT_TRUE(driver.runUntil([&] { return out.called; }));
    EXPECT_FALSE(out.succeed);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.tag, "down");
    EXPECT_FALSE(out.error.empty());
}

TEST_F(HttpTest, MemberCallbackKeepsItsTargetAliveUntilTheAnswer) {
    server.onJson("/pic", "{}");
    // The test owns the first reference from new and gives it up with release() below; from then
    // on only the request keeps the target alive.
    auto* target = new Receiver();
    WeakRef<Receiver> weak(target);
    auto* r = HttpRequest::create();
    r->setUrl(server.url("/pic"));
    r->setRequestType(HttpRequest::Type::POST);
    r->setResponseCallback(target, httpresponse_selector(Receiver::onResponse));
    HttpClient::getInstance()->send(r);
    target->release(); // the screen is gone; the request still holds it
    ASSERT_FALSE(weak.expired());
    // The target may be freed in the same step that delivers the answer, so its end counts as
    // success too. expired() is asked first, because the object must not be read once it is gone.
    ASSERT_TRUE(driver.runUntil([&] { return weak.expired() || !weak->codes.empty(); }));
    driver.frame();
    EXPECT_TRUE(weak.expired()); // released once the answer was handed over
}

} // namespace

namespace {

TEST(HttpTlsTest, UntrustedCertificateIsRefusedAndATrustedOneAccepted) {
    TestDriver driver;
    HttpTestServer server(true);
    server.onJson("/list", R"({"ok":1})");
    auto* client = HttpClient::getInstance();
    Outcome refused;
    client->send(request(server.url("/list"), HttpRequest::Type::GET, "tls", &refused));
    ASSERT_TRUE(driver.pumpUntil([&] { return refused.called; }));
    EXPECT_FALSE(refused.succeed);
    EXPECT_EQ(refused.code, 0);
    EXPECT_EQ(server.requestCount(), 0u); // nothing was sent over the untrusted channel

    // The certificate is set on the shared client and not on one request, so it applies to the
    // send that follows. The same URL that was refused above is now accepted.
    client->setSSLVerification(server.certificatePath());
    Outcome trusted;
    client->send(request(server.url("/list"), HttpRequest::Type::GET, "tls", &trusted));
    ASSERT_TRUE(driver.pumpUntil([&] { return trusted.called; }));
    client->setSSLVerification("");
    EXPECT_TRUE(trusted.succeed) << trusted.error;
    EXPECT_EQ(trusted.body, R"({"ok":1})");
}

} // namespace
