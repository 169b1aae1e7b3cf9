// The one pending reply slot, the waiting overlay and the connection's life.
#include "ConnectionFixture.h"

#include <future>

namespace conntest {
namespace {

// Checks the single slot that holds the handler waiting for a reply: who may take it, when it is
// emptied and how the overlay follows it. The tests start logged in, with a server that answers
// any command.
class ReplySlotTest : public ConnectionTest {
protected:
    void SetUp() override {
        // The base class has to run first, since the server used below comes from it. The
        // answering handler is in place before the login.
        ConnectionTest::SetUp();
        // Every command of these tests is answered with its own name in "echo".
        server->onAnyExtension([](const ts::ExtensionCall& c) {
            auto p = sfs::SFSObject::newInstance();
            p->putUtfString("echo", c.cmd);
            return p;
        });
        connectAndLogin();
        // Starts each test without an overlay, so that hasWaitingLayer() speaks only of what the
        // test itself did.
        MyListener::getInstance()->removeWaitingLayer();
    }
    // A null target goes with a null selector, which makes a send that expects no reply. The
    // overlay is asked for unless the caller turns it off.
    void send(const std::string& cmd, Probe* target, bool overlay = true) {
        VariantMap none;
        MyListener::getInstance()->sendExtensionMessage(cmd, &none, target,
                                                        target ? reply_selector(Probe::onReply) : nullptr, overlay);
    }
    const ReplyHandler& slot() const { return MyListener::getInstance()->getReplyHandler(); }
};

// Both sends happen before any reply is handled, so b has replaced a when the first answer
// arrives. b then gets both replies: "a.cmd" does not match and leaves it pending, "b.cmd" matches
// and empties the slot.
TEST_F(ReplySlotTest, LaterSenderTakesTheSlotAndEarlierReplyIsIgnored) {
    eng::RefPtr<Probe> a(Probe::make("a.cmd"));
    eng::RefPtr<Probe> b(Probe::make("b.cmd"));
    send("a.cmd", a.get());
    send("b.cmd", b.get());
    ASSERT_TRUE(pumpUntil([&] { return b->got.size() == 2; }));
    EXPECT_TRUE(a->got.empty());
    EXPECT_EQ(eng::vString(b->got[0], "cmd"), "a.cmd");  // not its own: stays pending
    EXPECT_EQ(eng::vString(b->got[1], "cmd"), "b.cmd");
    EXPECT_TRUE(slot().empty());
    EXPECT_FALSE(hasWaitingLayer());
}

// The overlay goes with the first reply that reaches a handler, even though the handler does not
// accept it and keeps the slot.
TEST_F(ReplySlotTest, HandlerThatIgnoresTheReplyStaysPendingAndTheOverlayGoes) {
    eng::RefPtr<Probe> p(Probe::make("never.comes"));
    send("other.cmd", p.get());
    EXPECT_TRUE(hasWaitingLayer());
    ASSERT_TRUE(pumpUntil([&] { return !p->got.empty(); }));
    EXPECT_EQ(slot().getTarget(), p.get());
    EXPECT_FALSE(hasWaitingLayer());
}

TEST_F(ReplySlotTest, SendWithoutTargetLeavesThePendingHandler) {
    eng::RefPtr<Probe> p(Probe::make("mine"));
    send("mine", p.get(), false);
    send("timer.sync", nullptr, false);
    EXPECT_EQ(slot().getTarget(), p.get());
    ASSERT_TRUE(pumpUntil([&] { return slot().empty(); }));
    // Gives the reply to "timer.sync" time to arrive as well. It finds the slot empty, so the
    // probe's count stays at one.
    settle();
    ASSERT_EQ(p->got.size(), 1u);  // the sync's reply came after the slot was emptied
    EXPECT_EQ(eng::vString(p->got[0], "cmd"), "mine");
}

TEST_F(ReplySlotTest, TargetWithoutOverlayShowsNone) {
    eng::RefPtr<Probe> p(Probe::make("quiet"));
    send("quiet", p.get(), false);
    EXPECT_FALSE(hasWaitingLayer());
    EXPECT_EQ(slot().getTarget(), p.get());
}

TEST_F(ReplySlotTest, SyncSendsNeverTouchTheSlotNorShowTheOverlay) {
    eng::RefPtr<Probe> p(Probe::make("mine"));
    send("mine", p.get(), false);
    VariantMap empty;
    // This is the three-argument form, which takes no target. The checks follow without a frame in
    // between, so they show the effect of the send alone.
    MyListener::getInstance()->sendExtensionMessage("game_user.res_sync", &empty, true);
    EXPECT_EQ(slot().getTarget(), p.get());
    EXPECT_FALSE(hasWaitingLayer());
}

// A handler that sends a follow-up from inside its run keeps the follow-up's handler pending,
// whether the follow-up names another target or the same one.
TEST_F(ReplySlotTest, FollowUpSentFromAHandlerStaysPending) {
    struct Case {
        const char* name;
        bool sameTarget;
    } cases[] = {{"other target", false}, {"same target", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<Probe> first(Probe::make("page.1"));
        eng::RefPtr<Probe> second(Probe::make("page.2"));
        Probe* next = c.sameTarget ? first.get() : second.get();
        first->onCall = [&](VariantMap* reply) {
            // With the same target this callback runs again for "page.2". Without the check it
            // would send the follow-up over and over.
            if (eng::vString(*reply, "cmd") != "page.1") return;
            // The probe accepts only the command it waits for, so it has to be switched to the
            // second page before the follow-up goes out.
            if (c.sameTarget) first->waitsFor = "page.2";
            send("page.2", next);
        };
        send("page.1", first.get());
        ASSERT_TRUE(pumpUntil([&] { return !first->got.empty(); }));
        // Emptying the slot after the first handler has run must not wipe out the handler that the
        // follow-up has just put there.
        EXPECT_EQ(slot().getTarget(), next);
        ASSERT_TRUE(pumpUntil([&] { return !next->got.empty() && eng::vString(next->got.back(), "cmd") == "page.2"; }));
        EXPECT_TRUE(slot().empty());
    }
}

TEST_F(ReplySlotTest, ReplyAfterTheTargetIsGoneReachesNoHandlerAndTheOverlayStays) {
    // The server holds its reply until the screen is gone, so the frame below cannot deliver it early.
    std::promise<void> gate;
    // A shared future because the handler's lambda has to be copyable, which a plain future would
    // prevent. The wait is limited to five seconds, so a test that fails early does not hold up
    // the server for good.
    std::shared_future<void> open = gate.get_future().share();
    server->onExtension("gone", [open](const ts::ExtensionCall& c) {
        open.wait_for(std::chrono::seconds(5));
        auto p = sfs::SFSObject::newInstance();
        p->putUtfString("echo", c.cmd);
        return p;
    });
    Probe* p = Probe::make("gone");
    p->retain();
    send("gone", p);
    p->release();
    driver->frame();  // the pool drops the last reference: the screen is gone
    // The slot reads as empty once its target is destroyed, without any reply having come.
    EXPECT_TRUE(slot().empty());
    gate.set_value();
    settle();
    ASSERT_TRUE(server->waitUntil([&] { return !received("gone").empty(); }));
    settle();
    // No handler took the reply, and only a handled reply takes the overlay down.
    EXPECT_TRUE(hasWaitingLayer());
}

TEST_F(ReplySlotTest, ReplyWithNoPendingHandlerIsDroppedQuietly) {
    // Added by hand, because a send without target and overlay would show none. That it is still
    // there at the end shows that the dropped reply did not touch it.
    MyListener::getInstance()->addWaitingLayer();
    send("nobody.waits", nullptr, false);
    ASSERT_TRUE(server->waitUntil([&] { return !received("nobody.waits").empty(); }));
    settle();
    EXPECT_TRUE(hasWaitingLayer());
    EXPECT_TRUE(popups().empty());
}

TEST_F(ReplySlotTest, OverlayIsAddedOnceWhateverTheNumberOfRequests) {
    eng::RefPtr<Probe> p(Probe::make("x"));
    // No frame runs between the sends, so all three requests are open at once.
    for (int i = 0; i < 3; ++i) send("x", p.get());
    int overlays = 0;
    for (auto* c : scene()->getChildren()) overlays += dynamic_cast<WaitingLayer*>(c) != nullptr;
    EXPECT_EQ(overlays, 1);
    auto* w = dynamic_cast<WaitingLayer*>(scene()->getChildByTag(126));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->getLocalZOrder(), 126);
}

TEST_F(ReplySlotTest, OverlayTakesEveryTouch) {
    bool reached = false;
    auto* item = eng::MenuItem::create([&](eng::Ref*) { reached = true; });
    item->setContentSize(eng::Size(640, 1136));
    item->setAnchorPoint(eng::Vec2(0, 0));
    item->setName("under");
    auto* menu = eng::Menu::create(item);
    menu->setPosition(0, 0);
    scene()->addChild(menu, 107);
    driver->tapAt(eng::Vec2(320, 568));
    // The first tap proves that the item can be reached at this point, so the miss below can only
    // be due to the overlay.
    EXPECT_TRUE(reached);
    reached = false;
    MyListener::getInstance()->addWaitingLayer();
    driver->tapAt(eng::Vec2(320, 568));
    EXPECT_FALSE(reached);
}

TEST_F(ReplySlotTest, TwoConnectsLeaveOneClientAndOneSchedule) {
    MyListener* l = MyListener::getInstance();
    QuaymarkServer* first = l->getServer();
    // Fetched before the connects, which replace the server object; `first` is not used after
    // them.
    auto oldClient = first->getSmartFox();
    l->connect(server->host(), server->port());
    l->connect(server->host(), server->port());
    EXPECT_EQ(QuaymarkServer::getSingletonPtr(), l->getServer());
    EXPECT_FALSE(oldClient->isConnected());
    EXPECT_TRUE(eng::Scheduler::getInstance()->isScheduled(schedule_selector(BaseListener::updateEvent), l));
    ASSERT_TRUE(pumpUntil([&] { return l->getServer()->getSmartFox()->isLoggedIn(); }));
    // One connection on the server means that the original client and the one from the first
    // connect() are both gone.
    ASSERT_TRUE(server->waitUntil([&] { return server->connectionCount() == 1 && server->loggedInUsers().size() == 1; }));
    // One more update by hand, so that a late event from a replaced client would show up before
    // the pop-ups are checked.
    MyListener::getInstance()->updateEvent(0);
    // The replaced clients' closing reports nothing.
    EXPECT_TRUE(popups().empty());
}

TEST_F(ReplySlotTest, ReconnectEmptiesTheCacheBeforeConnecting) {
    DataCacheManager* cache = DataCacheManager::getInstance();
    cache->writeHeros2Cache(
        "11,1,Guan,h1,1,20,1001,0,0,100,0,10,10,10,10,10,1,0,1,1,1,1,0,0,0,0,0,1,100,0,50,0,0,0,0,0,0,0,1,0");
    ASSERT_FALSE(cache->heroList.empty());
    size_t logins = loginCount();
    MyListener::getInstance()->reConnect(nullptr);
    // Checked before anything is pumped, so the cache is emptied inside reConnect() and not by the
    // login that follows. The null argument is what a closing pop-up hands to its callback.
    EXPECT_TRUE(cache->heroList.empty());
    ASSERT_TRUE(pumpUntil([&] { return loginCount() > logins; }));
}

} // namespace
} // namespace conntest
