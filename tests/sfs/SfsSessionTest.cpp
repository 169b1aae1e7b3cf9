/*
 * Runs a real SmartFox client against an in-process loopback server and checks the events, client
 * state and log lines that follow. The fixture records events in arrival order; tests send a
 * request or make the server act, then pump the client until the expected event is recorded. The
 * server keeps the requests it received, so the sending side can be checked as well. The client
 * starts unconnected, so a test has to connect, mostly through login(), before it can exchange
 * anything. Waits are bounded, so a missing event ends in a failed check, not a hang.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/Log.h"
#include "platform/sfs/Md5.h"
#include "platform/sfs/SmartFox.h"
#include "tests/support/sfs/LoopbackServer.h"

using namespace sfs;
using namespace sfs::testserver;
using namespace std::chrono_literals;

namespace {

// The last flag of a room decides whether login joins it: World and Country3 have it, Army9 does
// not. That is why login() expects two joins and why tests use Army9 as the room not yet joined.
// Tests also refer to rooms by the ids given here, 1 for World and 3 for Army9.
ServerConfig standardConfig() {
    ServerConfig cfg;
    cfg.zone = "Quay";
    cfg.password = "123";
    cfg.rooms = {{1, "World", "chat", 500, false, true}, {2, "Country3", "chat", 500, false, true},
                 {3, "Army9", "chat", 500, false, false}};
    return cfg;
}

// A client with a listener that records every event, and helpers that pump it.
class SfsSession : public ::testing::Test {
protected:
    explicit SfsSession(ServerConfig cfg = standardConfig()) : server(std::move(cfg)) {
        client = SmartFox::create(false);
        // The keep-alive test sets an interval of its own; the others do not want pings among the
        // requests the server records.
        client->setKeepAliveInterval(0);
        // An event type missing from this list never reaches events, so waiting for it would run
        // into the deadline and count() would stay at 0. Add a type here before testing for it.
        for (const char* type : {SFSEvent::CONNECTION, SFSEvent::CONNECTION_LOST, SFSEvent::LOGIN,
                                 SFSEvent::LOGIN_ERROR, SFSEvent::LOGOUT, SFSEvent::ROOM_JOIN,
                                 SFSEvent::ROOM_JOIN_ERROR, SFSEvent::USER_ENTER_ROOM, SFSEvent::USER_EXIT_ROOM,
                                 SFSEvent::USER_VARIABLES_UPDATE, SFSEvent::PUBLIC_MESSAGE,
                                 SFSEvent::PRIVATE_MESSAGE, SFSEvent::MODERATOR_MESSAGE,
                                 SFSEvent::EXTENSION_RESPONSE, BitSwarmEvent::DISCONNECT}) {
            client->addEventListener(type, &SfsSession::record, this);
        }
    }

    // Static because the listener is registered as a function plus a context pointer; ctx is the
    // fixture. The pumping flag and the thread id prove that the client queues events and delivers
    // them only inside pump(), on the test's thread. That is also why events needs no lock.
    static void record(void* ctx, EventPtr e) {
        auto* self = static_cast<SfsSession*>(ctx);
        self->events.push_back(e);
        EXPECT_TRUE(self->pumping) << "listener called outside processEvents: " << e->getType();
        EXPECT_EQ(std::this_thread::get_id(), self->mainThread) << e->getType();
    }

    // Processes events until one of the type has arrived (counting earlier ones from `from`), or 5 s.
    EventPtr waitFor(const std::string& type, size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            // The recorded events are searched before anything is pumped, so one that is already
            // there is returned at once. The deadline is checked after the search, so an event
            // from the last pump still counts.
            for (size_t i = from; i < events.size(); ++i)
                if (events[i]->getType() == type) return events[i];
            if (std::chrono::steady_clock::now() > deadline) return nullptr;
            pump();
            std::this_thread::sleep_for(1ms);
        }
    }
    // Starts behind everything recorded so far. One pump can deliver several events, so an event
    // that came along with the one just waited for is skipped here; use waitFor when it may
    // already have arrived, as login() does for ROOM_JOIN.
    EventPtr waitForNext(const std::string& type) { return waitFor(type, events.size()); }

    // The flag is up only while processEvents runs, which lets record() notice a call from
    // anywhere else.
    void pump() {
        pumping = true;
        client->processEvents();
        pumping = false;
    }

    int count(const std::string& type) const {
        int n = 0;
        for (const auto& e : events) n += e->getType() == type;
        return n;
    }

    // Connects and logs in; returns the server's id for the user.
    int login(const std::string& name = "alice") {
        client->connect(server.host(), server.port());
        auto c = waitForNext(SFSEvent::CONNECTION);
        EXPECT_TRUE(c && c->getBool("success"));
        client->send(boost::make_shared<LoginRequest>(name, "123", "Quay"));
        auto l = waitForNext(SFSEvent::LOGIN);
        EXPECT_TRUE(l);
        // The two auto-joined rooms.
        EXPECT_TRUE(waitFor(SFSEvent::ROOM_JOIN));
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // Counts from the start of events, so a test that logs in repeatedly has to clear events
        // first; otherwise the joins of the earlier login would end this wait at once.
        while (count(SFSEvent::ROOM_JOIN) < 2 && std::chrono::steady_clock::now() < deadline) {
            pump();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(count(SFSEvent::ROOM_JOIN), 2);
        // The -1 stands for a login that left no own user; the checks above do not stop the test
        // by themselves.
        return client->getMySelf() ? client->getMySelf()->getId() : -1;
    }

    // Declared before client, so it is built first and destroyed last: the client's reference is
    // released while the server still exists.
    LoopbackServer server;
    SmartFoxPtr client;
    std::vector<EventPtr> events;
    bool pumping = false;
    std::thread::id mainThread = std::this_thread::get_id();
};

} // namespace

TEST_F(SfsSession, LoginGivesOwnUserRoomsAndHashedPassword) {
    // The commas in the name must come back unchanged, which the check on the event's user shows.
    int id = login("alice,pw,isNew");
    ASSERT_GT(id, 0);
    // login() has already received this event, so the search from the start finds it without
    // pumping.
    auto loginEv = waitFor(SFSEvent::LOGIN);
    EXPECT_EQ(loginEv->getUser("user")->getName(), "alice,pw,isNew");
    EXPECT_TRUE(loginEv->getUser("user")->isItMe());
    EXPECT_EQ(loginEv->getString("zone"), "Quay");
    EXPECT_TRUE(loginEv->getObject("data"));
    EXPECT_TRUE(client->isConnected());
    EXPECT_TRUE(client->isLoggedIn());
    EXPECT_EQ(client->getCurrentZone(), "Quay");

    // Room list from the login reply; joined flags from the join replies.
    EXPECT_EQ(client->getRoomList().size(), 3u);
    ASSERT_TRUE(client->getRoomByName("World"));
    EXPECT_TRUE(client->getRoomByName("World")->isJoined());
    EXPECT_TRUE(client->getMySelf()->isJoinedInRoom(client->getRoomByName("Country3")));
    ASSERT_TRUE(client->getRoomByName("Army9"));
    EXPECT_FALSE(client->getRoomByName("Army9")->isJoined());
    EXPECT_FALSE(client->getRoomByName("Nowhere"));
    EXPECT_EQ(client->getJoinedRooms().size(), 2u);

    // The server saw md5(token + password), never the password itself.
    const auto got = server.received();
    const Received* req = nullptr;
    // req points into got, the local copy of the server's record, so it stays valid while requests
    // keep arriving.
    for (const auto& r : got)
        if (r.action == action::LOGIN) req = &r;
    ASSERT_TRUE(req);
    // The hash depends on the session's token, so the expected value is built from the token of
    // the very session the request came in on.
    EXPECT_EQ(req->params->getUtfString("pw"), md5Hex(server.sessionToken(req->sessionId) + "123"));
    EXPECT_EQ(req->params->getUtfString("zn"), "Quay");
    // And the handshake announced us as a binary client.
    EXPECT_TRUE(got.front().params->getBool("bin"));
}

TEST_F(SfsSession, LoginErrorsCarryCodeAndTextAndAllowARetry) {
    // Accepting here does not switch off the server's own checks: a wrong password or zone is
    // still refused with code 3 or 1 in the cases below. Only code 28 comes from this handler.
    server.setLoginHandler([](const LoginAttempt& a) {
        if (a.userName == "banned") return LoginResult::refuse(28, {"Your account is closed"});
        return LoginResult::accept();
    });
    client->connect(server.host(), server.port());
    ASSERT_TRUE(waitForNext(SFSEvent::CONNECTION));

    struct Case {
        const char* user;
        const char* password;
        const char* zone;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"alice", "999", "Quay", 3, "Wrong password for user alice"},
        {"alice", "", "Quay", 3, "Wrong password for user alice"},
        {"alice", "123", "Other", 1, "Requested zone Other does not exist"},
        {"banned", "123", "Quay", 28, "Your account is closed"},
    };
    // All cases use the one connection made above. A refusal must leave it open, or the next case
    // and the final good login could not be sent.
    for (const auto& c : cases) {
        client->send(boost::make_shared<LoginRequest>(c.user, c.password, c.zone));
        auto e = waitForNext(SFSEvent::LOGIN_ERROR);
        ASSERT_TRUE(e) << c.user << "/" << c.zone;
        EXPECT_EQ(e->getInt("errorCode"), c.code);
        EXPECT_EQ(e->getString("errorMessage"), c.text);
        EXPECT_FALSE(client->isLoggedIn());
        EXPECT_TRUE(client->isConnected());
    }
    client->send(boost::make_shared<LoginRequest>("alice", "123", "Quay"));
    EXPECT_TRUE(waitForNext(SFSEvent::LOGIN));
    EXPECT_EQ(count(SFSEvent::CONNECTION_LOST), 0);
}

TEST_F(SfsSession, ConnectionFailuresAreReportedAsUnsuccessfulConnections) {
    // A refused handshake.
    server.setHandshakeError(0, {"1.8.6", "9.0"});
    client->connect(server.host(), server.port());
    auto e = waitForNext(SFSEvent::CONNECTION);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->getBool("success"));
    EXPECT_NE(e->getString("errorMessage").find("error 0"), std::string::npos);
    EXPECT_FALSE(client->isConnected());

    // Nobody listening: take a free port and close it again.
    int freePort;
    {
        // Port 0 lets the system pick a free port. The acceptor is destroyed at the end of this
        // block, before the connect, so the attempt is refused.
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        freePort = a.local_endpoint().port();
    }
    // The same client is used again, so this also shows that a refused handshake leaves it able to
    // start a new attempt.
    client->connect("127.0.0.1", freePort);
    e = waitForNext(SFSEvent::CONNECTION);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->getBool("success"));
    // A connection that was never established cannot be lost, so failures show up only as
    // CONNECTION with success false.
    EXPECT_EQ(count(SFSEvent::CONNECTION_LOST), 0);
    EXPECT_EQ(count(BitSwarmEvent::DISCONNECT), 0);
}

TEST_F(SfsSession, SilentServerTimesOutTheHandshake) {
    // Listening but never answering: the kernel completes the TCP connect, nobody replies.
    boost::asio::io_context io;
    // Has to outlive the wait below: with the acceptor gone the connect would be refused and the
    // time-out would not be reached.
    boost::asio::ip::tcp::acceptor mute(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    // In seconds, and well under the 5 s that waitForNext allows, so the client gives up before
    // the test does.
    client->setConnectTimeout(0.2);
    client->connect("127.0.0.1", mute.local_endpoint().port());
    auto e = waitForNext(SFSEvent::CONNECTION);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->getBool("success"));
    EXPECT_NE(e->getString("errorMessage").find("timed out"), std::string::npos);
    EXPECT_FALSE(client->isConnecting());
}

TEST_F(SfsSession, EventsArriveOnlyThroughProcessEvents) {
    int id = login();
    const size_t before = events.size();
    ASSERT_TRUE(server.push(id, "game_user.res_sync"));
    ASSERT_TRUE(server.push(id, "top_message"));
    // Wait until the network thread has queued both, without processing.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Sleeps without pump(), because pumping would empty the queue that is being counted.
    while (client->getQueuedEventCount() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(client->getQueuedEventCount(), 2u);
    EXPECT_EQ(events.size(), before);
    // A single pump has to deliver both events, in the order in which the server pushed them.
    pump();
    ASSERT_EQ(events.size(), before + 2);
    EXPECT_EQ(events[before]->getString("cmd"), "game_user.res_sync");
    EXPECT_EQ(events[before + 1]->getString("cmd"), "top_message");
    EXPECT_EQ(client->getQueuedEventCount(), 0u);
}

TEST_F(SfsSession, ExtensionRequestsAndPushes) {
    server.onExtension("country.info", [](const ExtensionCall& call) {
        auto reply = SFSObject::newInstance();
        // With id 21 the reply carries 42, which shows that the handler read the parameter and
        // that its answer came back.
        reply->putInt("echo", call.params->getInt("id") * 2);
        reply->putUtfString("who", std::to_string(call.userId));
        return reply;
    });
    // A null reply sends nothing back. So although "silent" is sent first, the first response to
    // arrive belongs to "country.info".
    server.onExtension("silent", [](const ExtensionCall&) { return SFSObjectPtr(); });
    int id = login();

    auto p = SFSObject::newInstance();
    p->putInt("id", 21);
    p->putFloat("f", 2.5f);
    auto list = SFSArray::newInstance();
    auto item = SFSObject::newInstance();
    item->putBool("b", true);
    list->addSFSObject(item);
    p->putSFSArray("list", list);
    ASSERT_TRUE(client->send(boost::make_shared<ExtensionRequest>("silent", p)));
    ASSERT_TRUE(client->send(boost::make_shared<ExtensionRequest>("country.info", p)));
    auto e = waitForNext(SFSEvent::EXTENSION_RESPONSE);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getString("cmd"), "country.info");
    EXPECT_EQ(e->getObject("params")->getInt("echo"), 42);
    EXPECT_EQ(e->getObject("params")->getUtfString("who"), std::to_string(id));

    // The server got the params unchanged, addressed to no room.
    ASSERT_TRUE(server.waitForRequest([&](const Received& r) {
        return r.controller == controller::EXTENSION && r.params->getUtfString("c") == "silent";
    }));
    // Both requests sent so far carry the same p, so one loop can check them.
    for (const auto& r : server.received()) {
        if (r.controller != controller::EXTENSION) continue;
        EXPECT_EQ(r.params->getInt("r"), -1);
        EXPECT_TRUE(r.params->getSFSObject("p")->equals(*p));
    }

    // A large request goes out compressed and arrives whole.
    auto large = SFSObject::newInstance();
    large->putUtfString("words", std::string(20000, 'w'));
    ASSERT_TRUE(client->send(boost::make_shared<ExtensionRequest>("silent", large)));
    // "silent" gives no response, so the server's record is the only place to see what arrived.
    ASSERT_TRUE(server.waitForRequest([&](const Received& r) {
        return r.controller == controller::EXTENSION && r.params->getSFSObject("p")->equals(*large);
    }));

    // A large push, compressed on the wire, arrives whole.
    auto big = SFSObject::newInstance();
    std::string text;
    // Repeats the 23 letters a to w. That compresses well, yet a missing piece would still change
    // the text or its length.
    for (int i = 0; i < 300000; ++i) text.push_back(static_cast<char>('a' + i % 23));
    big->putText("info", text);
    ASSERT_TRUE(server.push(id, "game_user.info", big));
    e = waitForNext(SFSEvent::EXTENSION_RESPONSE);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getString("cmd"), "game_user.info");
    // The value was stored with putText, and getUtfString reads it all the same.
    EXPECT_EQ(e->getObject("params")->getUtfString("info"), text);
}

TEST_F(SfsSession, ChatBothWaysWithSenderVariables) {
    // Added before the login, so the bot is already in World when the client joins and must appear
    // in the room's first user list.
    int bot = server.addBot("bob",
                            {SFSUserVariable::newString("nick_name", "Bob"), SFSUserVariable::newString("head", "h7"),
                             SFSUserVariable::newInt("rank", 4), SFSUserVariable::newInt("country_id", 3)},
                            {1});
    int me = login();

    // The bot is in the room's user list with its variables.
    auto world = client->getRoomByName("World");
    ASSERT_TRUE(world);
    ASSERT_TRUE(world->getUserById(bot));
    EXPECT_EQ(world->getUserById(bot)->getVariable("nick_name")->getStringValue(), "Bob");

    // Public from the bot.
    ASSERT_TRUE(server.sayPublic(bot, 1, "hello world"));
    auto e = waitForNext(SFSEvent::PUBLIC_MESSAGE);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getString("message"), "hello world");
    EXPECT_EQ(e->getRoom("room")->getName(), "World");
    auto sender = e->getUser("sender");
    EXPECT_EQ(sender->getId(), bot);
    EXPECT_EQ(sender->getVariable("head")->getStringValue(), "h7");
    EXPECT_EQ(sender->getVariable("rank")->getIntValue(), 4);

    // Public from us, relayed back to us by the server.
    ASSERT_TRUE(client->send(boost::make_shared<PublicMessageRequest>("hi all", nullptr, client->getRoomByName("Country3"))));
    // The sender gets no event from send() itself; the message shows up once the server has
    // relayed it, with our own user as sender.
    e = waitForNext(SFSEvent::PUBLIC_MESSAGE);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getString("message"), "hi all");
    EXPECT_EQ(e->getRoom("room")->getName(), "Country3");
    EXPECT_EQ(e->getUser("sender")->getId(), me);
    EXPECT_TRUE(e->getUser("sender")->isItMe());

    // Not to a room we have not joined.
    EXPECT_FALSE(client->send(boost::make_shared<PublicMessageRequest>("x", nullptr, client->getRoomByName("Army9"))));

    // Private from a user we have never seen: its description comes with the message.
    int stranger = server.addBot("carol", {SFSUserVariable::newString("nick_name", "Carol"),
                                           SFSUserVariable::newInt("bought", 1)});
    ASSERT_TRUE(server.sayPrivate(stranger, me, "psst"));
    e = waitForNext(SFSEvent::PRIVATE_MESSAGE);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getString("message"), "psst");
    EXPECT_EQ(e->getUser("sender")->getId(), stranger);
    // This bot is in no room, so the client cannot know its variables from a user list.
    EXPECT_EQ(e->getUser("sender")->getVariable("nick_name")->getStringValue(), "Carol");
    EXPECT_EQ(e->getUser("sender")->getVariable("bought")->getIntValue(), 1);

    // Private from us to the bot.
    ASSERT_TRUE(client->send(boost::make_shared<PrivateMessageRequest>("hi bob", bot)));
    ASSERT_TRUE(server.waitForRequest([&](const Received& r) {
        return r.action == action::GENERIC_MESSAGE && r.params->getInt("t") == message_type::PRIVATE &&
               r.params->getInt("rc") == bot && r.params->getUtfString("m") == "hi bob";
    }));

    // Variables change: the user we hold follows.
    ASSERT_TRUE(server.setUserVariables(bot, {SFSUserVariable::newInt("rank", 5), SFSUserVariable::newNull("head")}));
    e = waitForNext(SFSEvent::USER_VARIABLES_UPDATE);
    ASSERT_TRUE(e);
    // A variable set to null is reported as changed like any other and then removed from the user.
    EXPECT_EQ(e->getStrings("changedVars"), (std::vector<std::string>{"rank", "head"}));
    // world was fetched before the update, so the change must have been applied to the room the
    // client already holds, not to a fresh copy.
    EXPECT_EQ(world->getUserById(bot)->getVariable("rank")->getIntValue(), 5);
    EXPECT_FALSE(world->getUserById(bot)->containsVariable("head"));
}

TEST_F(SfsSession, RoomsFollowJoinsAndLeaves) {
    login();
    client->send(boost::make_shared<JoinRoomRequest>("Army9"));
    auto e = waitForNext(SFSEvent::ROOM_JOIN);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getRoom("room")->getName(), "Army9");
    EXPECT_TRUE(client->getRoomByName("Army9")->isJoined());
    EXPECT_EQ(client->getLastJoinedRoom()->getName(), "Army9");

    client->send(boost::make_shared<JoinRoomRequest>("Nowhere"));
    e = waitForNext(SFSEvent::ROOM_JOIN_ERROR);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getInt("errorCode"), 22);

    // Placed in room 3, Army9. The event reaches us because we joined that room above.
    int bot = server.addBot("dave", {}, {3});
    e = waitForNext(SFSEvent::USER_ENTER_ROOM);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getUser("user")->getName(), "dave");
    EXPECT_TRUE(client->getRoomByName("Army9")->getUserById(bot));

    client->send(boost::make_shared<LeaveRoomRequest>(client->getRoomByName("Army9")));
    // Our own leaving is reported as USER_EXIT_ROOM with ourselves as the user.
    e = waitForNext(SFSEvent::USER_EXIT_ROOM);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->getUser("user")->isItMe());
    // A room that was left stays in the room list; only its joined flag goes.
    EXPECT_FALSE(client->getRoomByName("Army9")->isJoined());
    EXPECT_TRUE(client->getRoomByName("World")->isJoined());
}

TEST_F(SfsSession, KickSendsItsReasonThenLosesTheConnection) {
    int id = login();
    // Starts capturing before the kick, so the line written when the connection goes is not
    // missed.
    eng::LogCapture logs;
    // The 20 ms keep the message and the close apart. If one pump delivered both, the waitForNext
    // for CONNECTION_LOST would start behind the event it is looking for.
    ASSERT_TRUE(server.kick(id, "You were kicked for flooding", 20ms));
    auto msg = waitForNext(SFSEvent::MODERATOR_MESSAGE);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->getString("message"), "You were kicked for flooding");
    auto lost = waitForNext(SFSEvent::CONNECTION_LOST);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->getString("reason"), "kick");
    // DISCONNECT is kept for a close the client asked for itself; one caused by the server is a
    // CONNECTION_LOST.
    EXPECT_EQ(count(BitSwarmEvent::DISCONNECT), 0);
    EXPECT_FALSE(client->isConnected());
    EXPECT_FALSE(client->isLoggedIn());
    // Losing the connection also empties the room list, so room pointers have to be looked up
    // again after the next login.
    EXPECT_FALSE(client->getRoomByName("World"));
    EXPECT_TRUE(logs.contains("connection lost"));
}

TEST_F(SfsSession, ServerSideClosesGiveTheirReasons) {
    struct Case {
        const char* name;
        std::function<bool(LoopbackServer&, int)> act;
        const char* reason;
    };
    // disconnectUser sends a numeric reason, which the client turns into text: 0 into "idle" and 2
    // into "ban". An abrupt close brings no reason, hence "unknown".
    const Case cases[] = {
        {"abrupt close", [](LoopbackServer& s, int id) { return s.closeAbruptly(id); }, "unknown"},
        {"idle", [](LoopbackServer& s, int id) { return s.disconnectUser(id, 0); }, "idle"},
        {"ban", [](LoopbackServer& s, int id) { return s.disconnectUser(id, 2); }, "ban"},
    };
    for (const auto& c : cases) {
        // login() counts the joins from the start of events, so those of the previous case have to
        // go first.
        events.clear();
        int id = login();
        ASSERT_TRUE(c.act(server, id)) << c.name;
        auto lost = waitForNext(SFSEvent::CONNECTION_LOST);
        ASSERT_TRUE(lost) << c.name;
        EXPECT_EQ(lost->getString("reason"), c.reason) << c.name;
        EXPECT_FALSE(client->isConnected()) << c.name;
        // The same client connects again afterwards.
    }
}

TEST_F(SfsSession, GarbageFromTheServerClosesWithALogLine) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* log;
    };
    // The explicit length is needed because the bytes contain zeros: without it the string would
    // end after the first byte. The same goes for the literals in the table.
    std::string badObject("\x80\x00\x03\x12\x00\x05", 6);
    // The first two cases fail on the packet header, before any body is read. The other two are
    // framed correctly and fail only when the body is decoded, so they log a different line.
    const Case cases[] = {
        {"header without binary bit", std::string("\x01\x02\x03\x04", 4), "framing error"},
        {"2 GB length prefix", std::string("\x88\x7f\xff\xff\xff", 5), "framing error"},
        {"bad object", badObject, "decode error"},
        {"envelope without action", std::string("\x80\x00\x03\x12\x00\x00", 6), "decode error"},
    };
    for (const auto& c : cases) {
        events.clear();
        int id = login();
        // A new capture for each case keeps a line logged by an earlier one from satisfying this
        // check.
        eng::LogCapture logs;
        ASSERT_TRUE(server.sendRaw(id, c.bytes)) << c.name;
        auto lost = waitForNext(SFSEvent::CONNECTION_LOST);
        ASSERT_TRUE(lost) << c.name;
        EXPECT_EQ(lost->getString("reason"), "unknown");
        EXPECT_TRUE(logs.contains(c.log)) << c.name;
        // The client has to close its side after bad input. Waiting for zero connections also lets
        // the next case begin with none left over.
        EXPECT_TRUE(server.waitUntil([&] { return server.connectionCount() == 0; })) << c.name;
    }
}

TEST_F(SfsSession, OwnDisconnectIsTheNetworkLayersNoticeOnly) {
    login();
    client->disconnect();
    // Asking to disconnect does not call the listener directly; the notice is queued and needs a
    // pump like any other event.
    auto e = waitForNext(BitSwarmEvent::DISCONNECT);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getString("reason"), "manual");
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(count(SFSEvent::CONNECTION_LOST), 0);
    EXPECT_TRUE(server.waitUntil([&] { return server.connectionCount() == 0; }));

    // Requests while disconnected are dropped with a log line.
    eng::LogCapture logs;
    EXPECT_FALSE(client->send(boost::make_shared<ExtensionRequest>("x")));
    EXPECT_TRUE(logs.contains("not connected"));
}

TEST_F(SfsSession, LogoutThenLoginAgain) {
    login();
    client->send(boost::make_shared<LogoutRequest>());
    auto e = waitForNext(SFSEvent::LOGOUT);
    ASSERT_TRUE(e);
    EXPECT_FALSE(client->isLoggedIn());
    EXPECT_TRUE(client->getRoomList().empty());
    // Logging out ends the session's user and rooms but not the connection, so the next login is
    // sent without connecting again. For that reason the fixture's login(), which connects first,
    // is not used here.
    EXPECT_TRUE(client->isConnected());
    client->send(boost::make_shared<LoginRequest>("bob", "123", "Quay"));
    e = waitForNext(SFSEvent::LOGIN);
    ASSERT_TRUE(e);
    EXPECT_EQ(client->getMySelf()->getName(), "bob");
}

TEST_F(SfsSession, KeepAlivePingsAnIdleConnection) {
    // In seconds, set before login() connects, and replaces the 0 from the fixture's constructor.
    client->setKeepAliveInterval(0.05);
    login();
    EXPECT_TRUE(server.waitForRequest([](const Received& r) { return r.action == action::PING_PONG; }));
}

TEST_F(SfsSession, TooLargeRequestIsNotSent) {
    login();
    auto p = SFSObject::newInstance();
    std::string noise;
    uint32_t x = 1;
    for (int i = 0; i < 600000; ++i) {
        // A generator with a fixed start gives the same noise on every run, and unsigned overflow
        // simply wraps. The top byte is used because the low bits of such a generator repeat
        // quickly. The first step gives 1103527590, whose top byte is 65.
        x = x * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(x >> 24));
    }
    p->putText("t", noise); // incompressible and over the server's 500000
    eng::LogCapture logs;
    EXPECT_FALSE(client->send(boost::make_shared<ExtensionRequest>("big", p)));
    EXPECT_TRUE(logs.contains("over the limit"));
    // The request is refused before it goes out, so the connection stays usable.
    EXPECT_TRUE(client->isConnected());
}

TEST_F(SfsSession, DroppingTheClientWhileConnectedClosesCleanly) {
    login();
    // Drops the fixture's reference without calling disconnect(); the socket must still be closed,
    // which the server sees as its connection count falling to 0.
    client.reset();
    EXPECT_TRUE(server.waitUntil([&] { return server.connectionCount() == 0; }));
}

TEST_F(SfsSession, WithoutThreadSafeModeListenersRunOnTheNetworkThread) {
    // A client of its own, because the fixture's listener fails on any call outside pump() or off
    // the test's thread.
    auto direct = SmartFox::create();
    direct->setThreadSafeMode(false);
    direct->setKeepAliveInterval(0);
    // Atomic because the listener writes them on the network thread while the test reads them.
    std::atomic<int> connected{0};
    std::atomic<bool> otherThread{false};
    const auto main = std::this_thread::get_id();
    direct->addEventListener(SFSEvent::CONNECTION, [&](const EventPtr& e) {
        // Stored before connected, which the loop below waits on, so its value is settled once the
        // loop sees a result.
        otherThread = std::this_thread::get_id() != main;
        // 0 means no answer yet, so a failed connect is stored as -1 and ends the wait at once.
        connected = e->getBool("success") ? 1 : -1;
    });
    direct->connect(server.host(), server.port());
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (connected == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(otherThread);
    // Nobody calls processEvents on this client, so an empty queue shows that the event went
    // straight to the listener.
    EXPECT_EQ(direct->getQueuedEventCount(), 0u);
    // The listener holds references to locals declared after direct, which are destroyed before
    // it. Removing it here keeps a late event from reaching them.
    direct->removeAllEventListeners();
}
