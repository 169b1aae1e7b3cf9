// The shipped bag script end to end, in one process: the client on the virtual clock and both
// stand-in servers on free loopback ports. A new player logs in, opens the bag from the main menu,
// opens a box through the number picker, sends a broadcast and binds a piece.
#include "tests/support/common/GameState.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DataCacheManager.h"
#include "core/PluginChannel.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "login/LoadingScene.h"
#include "platform/app/ClientSession.h"
#include "platform/app/ScriptRunner.h"
#include "platform/base/FileUtils.h"
#include "tools/devserver/DevGameServer.h"
#include "tools/devserver/DevWebService.h"
#include "tools/devserver/Options.h"

namespace {

// Taken from the source tree, so the test does not depend on the directory it is run from.
const std::string kResources = std::string(VESK_SOURCE_DIR) + "/Resources";

class BagScriptTest : public ::testing::Test {
protected:
    // The order follows the ports: the game server starts first because the web service is told
    // its port, and the web service starts before the client because the client's addresses
    // contain the web port.
    void SetUp() override {
        // These globals outlive a single test in the same process, so they are put back before the
        // client starts.
        testsupport::resetPlayerState();
        isLoaded_global_bool = false;
        gIsSdkLoaded = false;
        gIsAnySdkLogined = false;
        globalString.clear();

        devserver::GameConfig game;
        // Port 0 lets the system pick a free port. The real number is known only after start,
        // through port().
        game.port = 0;
        // Read from the same Resources folder that the client is given, so both sides use the same
        // password.
        game.password = devserver::buildSetting(kResources, "game_login_password");
        const std::string data = kResources + "/devserver";
        game.stateFile = data + "/player_state.json";
        game.countryListFile = data + "/country_list.json";
        game.repliesDir = data + "/replies";
        game.pushesDir = data + "/pushes";
        game.out = [this](const std::string& l) { add(serverLines, l); };
        gameServer = std::make_unique<devserver::DevGameServer>(game);
        std::string error;
        ASSERT_TRUE(gameServer->start(&error)) << error;

        devserver::WebConfig web;
        web.port = 0;
        web.dataFile = data + "/web.json";
        web.gamePort = gameServer->port();
        web.out = [this](const std::string& l) { add(serverLines, l); };
        webServer = std::make_unique<devserver::DevWebService>(web);
        ASSERT_TRUE(webServer->start(&error)) << error;

        client::ClientOptions options;
        options.resources = kResources;
        options.realTime = false;
        const std::string site = "http://127.0.0.1:" + std::to_string(webServer->port()) + "/";
        options.webBase = site + "VeskManager/";
        options.website = site;
        options.out = [this](const std::string& l) { add(progress, l); };
        options.log = [](const std::string&) {};
        session = std::make_unique<client::ClientSession>(options);
        // The game server is driven from the client's frames and needs no loop of its own in the
        // test. The hook is set before launch, so that frames run during launch already serve it.
        session->onFrame = [this] {
            if (gameServer) gameServer->poll(std::chrono::steady_clock::now());
        };
        ASSERT_TRUE(session->launch(&error)) << error;
        runner = std::make_unique<eng::ScriptRunner>(*session);
        runner->setBusyPath("#126");
    }

    // The runner refers to the session and the session's frame hook uses the game server, so they
    // go in that order. If an ASSERT stops SetUp early, gtest still calls this, and resetting an
    // empty pointer does nothing.
    void TearDown() override {
        runner.reset();
        session.reset();
        gameServer.reset();
        webServer.reset();
        DataCacheManager::getInstance()->resetForTests();
    }

    // Both the client's and the servers' output come through here; one mutex covers both lists.
    void add(std::vector<std::string>& lines, const std::string& line) {
        std::lock_guard<std::mutex> lk(mu);
        lines.push_back(line);
    }
    // Returns copies in order of arrival, so the caller can look at them without holding the lock.
    std::vector<std::string> linesOf(const std::vector<std::string>& lines, const std::string& part) {
        std::lock_guard<std::mutex> lk(mu);
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }

    // Members are destroyed in reverse order, so the mutex and the lists outlive the servers and
    // the session that write to them.
    std::mutex mu;
    std::vector<std::string> progress, serverLines;
    std::unique_ptr<devserver::DevGameServer> gameServer;
    std::unique_ptr<devserver::DevWebService> webServer;
    std::unique_ptr<client::ClientSession> session;
    std::unique_ptr<eng::ScriptRunner> runner;
};

TEST_F(BagScriptTest, ShippedScriptUsesABoxSendsABroadcastAndBindsAPiece) {
    std::string error;
    ASSERT_TRUE(runner->loadFile(kResources + "/scripts/bag.txt", &error)) << error;
    eng::ScriptResult result = runner->run();
    // Stops here when a script step fails, because the checks below assume that the whole script
    // ran.
    ASSERT_TRUE(result.ok) << "line " << result.line << ": " << result.message;

    const std::string writable = eng::FileUtils::getInstance()->getWritablePath();
    for (const char* shot : {"bag_props.png", "number_picker.png", "broadcast_kind.png", "broadcast.png",
                             "equip_details.png", "equip_bound.png"})
        EXPECT_TRUE(std::filesystem::exists(writable + shot)) << shot;

    // The requests in the player's order, each once.
    std::vector<std::string> sent;
    // The two request groups are gathered one after the other, so the comparison covers the order
    // within user_pro and the number of requests in each group. Requests with other prefixes, such
    // as those of the login, are left out.
    for (const std::string& l : linesOf(progress, "request: game server: extension request user_pro."))
        sent.push_back(l);
    for (const std::string& l : linesOf(progress, "request: game server: extension request equipment_product."))
        sent.push_back(l);
    const std::vector<std::string> expected = {"request: game server: extension request user_pro.use_box",
                                               "request: game server: extension request user_pro.use_broad",
                                               "request: game server: extension request equipment_product.bind"};
    EXPECT_EQ(sent, expected);
    // What the server saw: the whole box stack, the wish kind and the words, the first piece.
    EXPECT_EQ(linesOf(serverLines, "cmd=user_pro.use_box params={\"num\":3,\"pro_id\":1}").size(), 1u);
    EXPECT_EQ(linesOf(serverLines, "cmd=user_pro.use_broad params={\"pro_id\":510,\"type\":80,\"words\":\"天下太平\"}").size(),
              1u);
    // The match ends at the comma after ep_id, so the remaining parameters are left open.
    EXPECT_EQ(linesOf(serverLines, "cmd=equipment_product.bind params={\"ep_id\":3005,").size(), 1u);

    // The cache after the replies: the box used up with its two pieces in the bag, one broadcast
    // prop fewer, the piece bound.
    DataCacheManager* cache = DataCacheManager::getInstance();
    // All 3 boxes were used in one request, so the entry itself is gone and not merely at zero.
    EXPECT_EQ(cache->getUserPropertyByProId(1), nullptr);
    ASSERT_NE(cache->getUserPropertyByProId(510), nullptr);
    // One broadcast was sent, so 2 left means that the player started with 3.
    EXPECT_EQ(cache->getUserPropertyByProId(510)->count, 2);
    EXPECT_NE(cache->getEquipmentPById(9001), nullptr);
    EXPECT_NE(cache->getEquipmentPById(9002), nullptr);
    ASSERT_NE(cache->getEquipmentPById(3005), nullptr);
    EXPECT_EQ(cache->getEquipmentPById(3005)->bind_state, 1);
}

}  // namespace
