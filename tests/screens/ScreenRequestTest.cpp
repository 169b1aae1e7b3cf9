// A screen's requests and replies over a real connection to the loopback game server: the reply
// reaches the screen that asked, an error message is shown instead of applied, and a reply that
// arrives after the screen closed reaches nothing.
#include "ScreenTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "core/BuildSettings.h"
#include "core/Formulas.h"
#include "SFS/QuaymarkServer.h"
#include "core/MyListener.h"
#include "core/UserInfo.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/Text.h"
#include "tests/support/common/LoopbackGame.h"
#include "tests/support/sfs/LoopbackServer.h"
#include "ui/BaseLayer.h"
#include "ui/PopBox.h"
#include "ui/PopupFunctions.h"

using namespace screens_test;
namespace ts = sfs::testserver;

namespace {

// Passed both to the server and to the stored server settings, so that the login asks for the zone
// the server offers.
constexpr const char* kZone = "vesk";

// A screen as feature screens are written: one layout, one button, one request and its handler.
class StockScreen : public BaseLayer {
public:
    ENG_CREATE_FUNC(StockScreen)
    bool init() override {
        if (!BaseLayer::init()) return false;
        eng::ui::Widget* frame = loadFramedLayout("new/view_info.json");
        // The text is used later without a null check, so the layout must contain a widget of this
        // name.
        title = eng::ui::seekWidgetByName<eng::ui::Text>(frame, "txtItem");
        refresh = eng::ui::Button::create("new/public/button5.png");
        refresh->setPosition(eng::Vec2(320, 300));
        refresh->addTouchEventListener(this, toucheventselector(StockScreen::refreshTouched));
        addChild(refresh, 10);
        return true;
    }
    void refreshTouched(eng::Ref*, eng::ui::TouchEventType type) {
        // One tap brings several touch events; acting on the last alone sends one request per tap.
        if (type != eng::ui::TOUCH_EVENT_ENDED) return;
        sendRequest("user_pro.stock", {{"kind", eng::Variant(3)}}, reply_selector(StockScreen::stockCallBack));
    }
    // The result tells whether the reply was this screen's. False leaves the request waiting for
    // its own reply; true is returned for an error message as well, because the request has then
    // been answered.
    bool stockCallBack(eng::VariantMap* reply) {
        // Counted before the command is checked, so calls also includes replies meant for other
        // requests.
        ++calls;
        const eng::VariantMap* params = replyParams(reply, "user_pro.stock");
        if (!params) return false;
        // Must come before the title is set, so that a reply holding both a message and a name
        // changes nothing on the screen.
        if (showReplyMessage(*params)) return true;
        title->setString(eng::vString(*params, "name"));
        return true;
    }
    eng::ui::Text* title = nullptr;
    eng::ui::Button* refresh = nullptr;
    int calls = 0;
};

class ScreenRequestTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The listener and the user info are singletons that outlive a test, so handlers or data
        // from an earlier one are dropped first.
        MyListener::getInstance()->resetForTests();
        UserInfo::getInstance()->reset();
        UserInfo::getInstance()->initInfo();
        server = testsupport::acceptingGameServer(kZone);
        testsupport::storeGameServer(*server, kZone);
        menu = runMainScene();

        // A failed assertion here ends the set-up, and the test body is then not run.
        ASSERT_TRUE(testsupport::connectAndLogIn(*server));
        // Starts each test without a waiting layer, so one seen after a tap comes from that tap's
        // request.
        MyListener::getInstance()->removeWaitingLayer();
        // Zeroed after the login, so a later value can only come from a clock sync received during
        // the test.
        g_serverTime_sec = 0;
    }
    void TearDown() override {
        // The listener is reset while the server still exists; the server goes next and the
        // engine's data last.
        MyListener::getInstance()->resetForTests();
        server.reset();
        ScreenTest::TearDown();
    }
    bool pumpUntil(const std::function<bool()>& pred, double seconds = 5.0) {
        return testsupport::pumpGameEvents(pred, seconds);
    }
    StockScreen* open() {
        StockScreen* s = StockScreen::create();
        driver.scene()->addChild(s, 107);
        driver.frame();
        return s;
    }
    // Replies to the stock request with these params, counting the requests.
    void answer(std::function<void(sfs::SFSObjectPtr&)> fill) {
        // fill is captured by value because the handler is kept by the server and runs after
        // answer() has returned.
        server->onExtension("user_pro.stock", [this, fill](const ts::ExtensionCall& c) {
            // -1 marks a request that came without params, so it cannot be mistaken for a real
            // kind such as 3.
            kinds.push_back(c.params ? c.params->getInt("kind") : -1);
            auto p = sfs::SFSObject::newInstance();
            fill(p);
            return p;
        });
    }
    PopBox* popup() const { return dynamic_cast<PopBox*>(driver.scene()->getChildByTag(kPopBoxTag)); }

    std::unique_ptr<ts::LoopbackServer> server;
    TopMenu* menu = nullptr;
    std::vector<int> kinds;
};

TEST_F(ScreenRequestTest, ReplyReachesTheScreenThatAsked) {
    answer([](sfs::SFSObjectPtr& p) { p->putUtfString("name", "iron ore"); });
    StockScreen* s = open();
    ASSERT_TRUE(driver.tap(s->refresh));
    // Checked before any events are pumped, so the reply cannot yet have removed the layer.
    EXPECT_NE(driver.scene()->getChildByTag(kWaitingLayerTag), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return s->calls > 0; }));
    EXPECT_EQ(s->title->getString(), "iron ore");
    EXPECT_EQ(kinds, std::vector<int>{3});
    EXPECT_EQ(driver.scene()->getChildByTag(kWaitingLayerTag), nullptr);
    EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(ScreenRequestTest, ErrorMessageIsShownNotApplied) {
    answer([](sfs::SFSObjectPtr& p) {
        p->putUtfString("message", "not enough gold");
        p->putUtfString("name", "ignored");
    });
    StockScreen* s = open();
    const std::string before = s->title->getString();
    ASSERT_TRUE(driver.tap(s->refresh));
    ASSERT_TRUE(pumpUntil([&] { return s->calls > 0; }));
    EXPECT_EQ(s->title->getString(), before);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->label->getString(), "not enough gold");
    EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
}

TEST_F(ScreenRequestTest, AnotherCommandsReplyLeavesTheScreenWaiting) {
    StockScreen* s = open();
    // The replies are built by hand and passed straight to the handler, so no request or server
    // answer is involved.
    eng::VariantMap reply{{"cmd", eng::Variant("mall.list")}, {"params", eng::Variant(eng::VariantMap{})}};
    EXPECT_FALSE(s->stockCallBack(&reply));
    EXPECT_EQ(BaseLayer::replyParams(nullptr, "x"), nullptr);
    // A reply of the right command without a params map counts as empty params.
    eng::VariantMap bare{{"cmd", eng::Variant("user_pro.stock")}, {"params", eng::Variant(7)}};
    EXPECT_TRUE(s->stockCallBack(&bare));
    // The bare reply is accepted, and its missing name is applied as an empty string.
    EXPECT_EQ(s->title->getString(), "");
}

TEST_F(ScreenRequestTest, ReplyAfterTheScreenClosedReachesNothing) {
    // Atomic because the server's handler sets it while the test is waiting for it.
    std::atomic<bool> asked{false};
    server->onExtension("user_pro.stock", [&](const ts::ExtensionCall&) {
        asked = true;
        return sfs::SFSObjectPtr();  // answered later
    });
    StockScreen* s = open();
    // A weak reference does not keep the screen alive, so it shows below whether the screen was
    // really destroyed.
    eng::WeakRef<StockScreen> weak(s);
    ASSERT_TRUE(driver.tap(s->refresh));
    // The request must have arrived before the screen closes; otherwise the test would not cover a
    // reply still owed to a closed screen.
    ASSERT_TRUE(server->waitUntil([&] { return asked.load(); }));
    s->btnCloseCallBack(s->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    driver.advance(0.5);
    ASSERT_FALSE(weak);
    EXPECT_TRUE(menu->isBottomVisible());

    auto p = sfs::SFSObject::newInstance();
    p->putUtfString("name", "late");
    const int user = server->loggedInUsers().back();
    ASSERT_TRUE(server->push(user, "user_pro.stock", p));
    // A clock sync pushed after it shows when the late reply has been handled.
    auto sync = sfs::SFSObject::newInstance();
    sync->putInt("time", 424242);
    ASSERT_TRUE(server->push(user, "game_user.res_sync", sync));
    // Messages are handled in the order they were pushed, so once the clock shows this value the
    // late reply has already been through the listener.
    ASSERT_TRUE(pumpUntil([] { return g_serverTime_sec == 424242; }));
    EXPECT_EQ(popup(), nullptr);
}

} // namespace
