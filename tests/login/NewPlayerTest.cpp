// A new player's way in, against the full local stand-ins: the web service (server list, notices,
// policy texts, accounts) and the game server, both over real sockets.
#include <mutex>

#include "tests/login/LoginFixture.h"
#include "tools/devserver/DevGameServer.h"
#include "tools/devserver/DevWebService.h"

namespace logintest {
namespace {

// Starts the game server and the web service on free ports, points the login screen at them and
// walks one player from the notice board to the game login. The servers share no state with the
// test but their ports and the lines they print. Those lines go through keep() into printed, and
// the test searches them for the password at the end.
class NewPlayerTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        const std::string data = std::string(VESK_SOURCE_DIR) + "/Resources/devserver";
        devserver::GameConfig g;
        g.port = 0;
        g.zone = kZone;
        g.password = BuildSettings::getInstance()->game_login_password;
        g.stateFile = data + "/player_state.json";
        g.countryListFile = data + "/country_list.json";
        g.repliesDir = data + "/replies";
        g.pushesDir = data + "/pushes";
        // The callback holds a bare this, so the servers must not outlive the fixture; TearDown()
        // destroys both.
        g.out = [this](const std::string& line) { keep(line); };
        devGame = std::make_unique<devserver::DevGameServer>(g);
        std::string error;
        ASSERT_TRUE(devGame->start(&error)) << error;

        devserver::WebConfig w;
        w.port = 0;
        w.dataFile = data + "/web.json";
        // With port 0 asked for, the real port is known only after start(), so the game server has
        // to be running before this config is filled.
        w.gamePort = devGame->port();
        w.gameZone = kZone;
        w.out = [this](const std::string& line) { keep(line); };
        devWeb = std::make_unique<devserver::DevWebService>(w);
        ASSERT_TRUE(devWeb->start(&error)) << error;
        std::string base = "http://127.0.0.1:" + std::to_string(devWeb->port());
        // Both addresses are set before the test calls openLogin(), so the screen finds the
        // running web service.
        serverUrl = base + "/VeskManager/";
        BuildSettings::getInstance()->website = base + "/";
    }
    void TearDown() override {
        // The listener is reset while both servers still exist; they go last, the web service
        // before the game server it refers to.
        MyListener::getInstance()->resetForTests();
        LoginTest::TearDown();
        devWeb.reset();
        devGame.reset();
    }
    void keep(const std::string& line) {
        std::lock_guard<std::mutex> lk(printedMu);
        printed.push_back(line);
    }
    std::unique_ptr<devserver::DevGameServer> devGame;
    std::unique_ptr<devserver::DevWebService> devWeb;
    // Guards printed, so that a server may report a line from another thread.
    std::mutex printedMu;
    std::vector<std::string> printed;
};

TEST_F(NewPlayerTest, ReadsANoticeConsentsSignsUpAndEnters) {
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    // Equal ports show that the server entry came from the web service and was stored.
    EXPECT_EQ(store()->getIntegerForKey("server_port"), devGame->port());
    EXPECT_FALSE(layer->btnServer->getTitleText().empty());

    // The notice board opened by itself: read the newest notice, then close the board.
    NoticeLayer* board = noticeBoard();
    ASSERT_TRUE(board);
    settleWeb();
    ASSERT_EQ(board->listView1->getItemsCount(), 2);  // the hidden one is not listed
    ASSERT_TRUE(board->listView1->getItem(0)->getChildByTag(NoticeLayer::kBadgeTag));
    ASSERT_TRUE(driver->tapWidget(board->listView1->getItem(0)));
    settleWeb();
    EXPECT_EQ(store()->getIntegerForKey("noticeNewDate"), 1764583200);
    ASSERT_TRUE(driver->tapWidget(board->closeButton));
    driver->advance(1.0);
    EXPECT_FALSE(noticeBoard());

    // The contract, then consent.
    ASSERT_TRUE(tap("layer1/btnContract"));
    ViewInfo* info = nullptr;
    // The view is found by its type among the layer's children, and info stays null if the tap
    // opened none.
    for (auto* c : layer->getChildren())
        if (auto* v = dynamic_cast<ViewInfo*>(c)) info = v;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->titleText->getString(), "用户协议");
    layer->removeChild(info);
    ASSERT_TRUE(tap("layer1/checkConsent"));

    // Sign up from the account button.
    ASSERT_TRUE(tap("layer1/btnAccount"));
    ASSERT_TRUE(tap("imgLogin/btnSign"));
    ASSERT_TRUE(type("imgSign/editSignMail", "newbie@mail.example"));
    ASSERT_TRUE(type("imgSign/editSignPassword", "first&pass"));
    ASSERT_TRUE(type("imgSign/editSignRepeat", "first&pass"));
    ASSERT_TRUE(tap("imgSign/btnSure"));
    EXPECT_EQ(popText(), g_getText("sign_input_succ"));
    EXPECT_TRUE(layer->mainPanel->isVisible());
    EXPECT_EQ(layer->btnAccount->getTitleText(), "newbie@mail.example");
    dismissPopups();

    // Logging in with it works too.
    layer->showLayer(LoginLayer2::kPanelLogin);
    // No box is typed into first: the panel has to offer the account that the sign-up stored.
    ASSERT_TRUE(tap("imgLogin/btnLogin"));
    EXPECT_TRUE(layer->mainPanel->isVisible());
    layer->showLayer(LoginLayer2::kPanelLogin);
    ASSERT_TRUE(type("imgLogin/editLoginPassword", "wrongpass"));
    ASSERT_TRUE(tap("imgLogin/btnLogin"));
    EXPECT_FALSE(popText().empty());
    EXPECT_TRUE(layer->loginPanel->isVisible());
    // The refused login must not overwrite the stored password, because "enter" below uses it.
    EXPECT_EQ(store()->getStringForKey("password"), "first&pass");
    dismissPopups();
    layer->showLayer(LoginLayer2::kPanelMain);

    ASSERT_TRUE(tap("layer1/btnEnter"));
    ASSERT_TRUE(waitForGameLogin());
    // The second form is the first one form-encoded, with "&" as %26.
    expectNoClearPassword({"first&pass", "first%26pass", "wrongpass"});
    std::lock_guard<std::mutex> lk(printedMu);
    for (const auto& line : printed) EXPECT_EQ(line.find("first&pass"), std::string::npos) << line;
}

} // namespace
} // namespace logintest
