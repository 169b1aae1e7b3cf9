// The shipped first-run script end to end, in one process: the client on the virtual clock and
// both stand-in servers on free loopback ports, spoken to over real sockets. Then the game server
// goes away while the player is on the world map, comes back on the same port, and a tap on the
// reconnect pop-up brings the player back to the world map.
#include "tests/support/common/GameState.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <mutex>
#include <string>
#include <vector>

#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/LoadingScene.h"
#include "platform/app/ClientSession.h"
#include "platform/app/ScriptRunner.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Engine.h"
#include "tools/devserver/DevGameServer.h"
#include "tools/devserver/DevWebService.h"
#include "tools/devserver/Options.h"
#include "platform/render/SceneRenderer.h"
#include "platform/window/WindowDevice.h"
#include "tests/e2e/Xvfb.h"

namespace {

const std::string kResources = std::string(VESK_SOURCE_DIR) + "/Resources";

// Lines printed by several threads (the servers print from theirs).
struct Lines {
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lk(mu);
        all.push_back(line);
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> lk(mu);
        return all;
    }
    std::vector<std::string> starting(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& l : get())
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
        return out;
    }
    bool has(const std::string& part) {
        for (const auto& l : get())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::mutex mu;
    std::vector<std::string> all;
};

class FirstRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process-wide game state as at the start of a process.
        testsupport::resetPlayerState();
        isLoaded_global_bool = false;
        gIsSdkLoaded = false;
        gIsAnySdkLogined = false;
        globalString.clear();

        ASSERT_TRUE(startGameServer(0));
        devserver::WebConfig web;
        web.port = 0;
        web.dataFile = kResources + "/devserver/web.json";
        web.gamePort = gamePort;
        web.out = [this](const std::string& l) { serverLines.add(l); };
        webServer = std::make_unique<devserver::DevWebService>(web);
        std::string error;
        ASSERT_TRUE(webServer->start(&error)) << error;

        client::ClientOptions options;
        options.resources = kResources;
        options.realTime = false;
        const std::string site = "http://127.0.0.1:" + std::to_string(webServer->port()) + "/";
        options.webBase = site + "VeskManager/";
        options.website = site;
        options.out = [this](const std::string& l) { progress.add(l); };
        options.log = [this](const std::string& l) { debugLog.add(l); };
        session = std::make_unique<client::ClientSession>(options);
        session->onFrame = [this] {
            if (gameServer) gameServer->poll(std::chrono::steady_clock::now());
        };
        ASSERT_TRUE(session->launch(&error)) << error;
        runner = std::make_unique<eng::ScriptRunner>(*session);
        runner->setBusyPath("#126");
    }

    void TearDown() override {
        runner.reset();
        session.reset();
        gameServer.reset();
        webServer.reset();
        DataCacheManager::getInstance()->resetForTests();
    }

    bool startGameServer(int port) {
        devserver::GameConfig cfg;
        cfg.port = port;
        cfg.password = devserver::buildSetting(kResources, "game_login_password");
        const std::string data = kResources + "/devserver";
        cfg.stateFile = data + "/player_state.json";
        cfg.countryListFile = data + "/country_list.json";
        cfg.newRolesFile = data + "/new_roles.json";
        cfg.repliesDir = data + "/replies";
        cfg.pushesDir = data + "/pushes";
        cfg.out = [this](const std::string& l) { serverLines.add(l); };
        gameServer = std::make_unique<devserver::DevGameServer>(cfg);
        std::string error;
        if (!gameServer->start(&error)) {
            ADD_FAILURE() << error;
            gameServer.reset();
            return false;
        }
        gamePort = gameServer->port();
        return true;
    }

    eng::ScriptResult play(const std::string& text) {
        std::string error;
        if (!runner->load(text, &error, "inline")) {
            eng::ScriptResult r;
            r.ok = false;
            r.message = error;
            return r;
        }
        return runner->run();
    }

    std::string writable() const { return eng::FileUtils::getInstance()->getWritablePath(); }

    Lines progress, serverLines, debugLog;
    std::unique_ptr<devserver::DevGameServer> gameServer;
    std::unique_ptr<devserver::DevWebService> webServer;
    std::unique_ptr<client::ClientSession> session;
    std::unique_ptr<eng::ScriptRunner> runner;
    int gamePort = 0;
};

TEST_F(FirstRunTest, ShippedScriptReachesTheWorldMapAndReconnectReturnsThere) {
    std::string error;
    ASSERT_TRUE(runner->loadFile(kResources + "/scripts/first_run.txt", &error)) << error;
    eng::ScriptResult result = runner->run();
    ASSERT_TRUE(result.ok) << "line " << result.line << ": " << result.message;

    // The screens in the order a new player meets them, each once.
    std::vector<std::string> scenes = progress.starting("scene: ");
    const std::vector<std::string> expected = {"scene: Scene: LoginLayer2#99999", "scene: Scene: CreateRole",
                                               "scene: Scene: LoadingScene#100",
                                               "scene: Scene: WorldMap2#101 TopMenu#106 TopLayer#120"};
    EXPECT_EQ(scenes, expected);
    for (const char* shot : {"login.png", "loading.png", "worldmap.png"})
        EXPECT_TRUE(std::filesystem::exists(writable() + shot)) << shot;

    // The requests the player's steps sent, as printed.
    EXPECT_TRUE(progress.has("request: web: POST http://127.0.0.1:" + std::to_string(webServer->port()) +
                             "/VeskManager/interface/serverList!showServerList?plat=internal"));
    EXPECT_TRUE(progress.has("connect: game server 127.0.0.1:" + std::to_string(gamePort)));
    EXPECT_TRUE(progress.has("request: game server: login to zone Vesk"));
    EXPECT_TRUE(progress.has("request: game server: extension request game_user.create_role"));
    // ... and what the servers saw of them: a new guest, then the role typed in the script.
    EXPECT_TRUE(serverLines.has("(new guest)"));
    EXPECT_TRUE(serverLines.has("\"nick_name\":\"先锋一号\""));

    // The new role has the sample player's things, and every id in them is one the client's
    // catalogues hold.
    auto* cache = DataCacheManager::getInstance();
    EXPECT_GE(cache->heroList.size(), 9u);
    EXPECT_GE(cache->manorList.size(), 4u);
    EXPECT_FALSE(cache->userPropertyList.empty());
    EXPECT_FALSE(cache->equipmentProductList.empty());
    std::set<int> heroCities;
    for (const auto& h : cache->heroList) {
        EXPECT_TRUE(cache->getSwordman(h->swordman_id)) << h->id;
        if (h->soilder_type) {
            EXPECT_TRUE(h->getSolider()) << h->id;
        }
        if (h->city_id) {
            EXPECT_TRUE(cache->cityMap.count(h->city_id)) << h->id;
        }
        for (const auto& worn : {h->weapon, h->armour, h->book, h->horse}) {
            if (worn) {
                EXPECT_TRUE(worn->getEquipment()) << h->id;
            }
        }
        if (h->status == 20 || h->status == 30) heroCities.insert(h->city_id);
    }
    EXPECT_GE(heroCities.size(), 3u);
    for (const auto& m : cache->manorList) EXPECT_TRUE(cache->cityMap.count(m->city_id)) << m->id;
    for (const auto& p : cache->userPropertyList) EXPECT_TRUE(p->getProperty()) << p->prop_id;
    for (const auto& e : cache->equipmentProductList) EXPECT_TRUE(e->getEquipment()) << e->id;

    // The guest password the client made is in no line printed by anyone.
    std::string guestPassword = eng::UserDefault::getInstance()->getStringForKey("tmp_password");
    ASSERT_FALSE(guestPassword.empty());
    for (Lines* lines : {&progress, &serverLines})
        for (const auto& l : lines->get()) EXPECT_EQ(l.find("," + guestPassword), std::string::npos) << l;

    // The game server goes away while the player is on the world map: the reconnect pop-up.
    eng::WeakRef<eng::Scene> firstMap(eng::Director::getInstance()->getRunningScene());
    runner->addCommand("stop-game-server", [this](const std::string&, std::string*) {
        gameServer.reset();
        return true;
    });
    runner->addCommand("start-game-server", [this](const std::string&, std::string* error) {
        if (startGameServer(gamePort)) return true;
        *error = "could not listen on the same port again";
        return false;
    });
    result = play("stop-game-server\n"
                  "waitfor @PopBox 10\n"
                  "screenshot reconnect\n"
                  "start-game-server\n"
                  "tap @PopBox\n"
                  "waitgone @PopBox 5\n");
    ASSERT_TRUE(result.ok) << "line " << result.line << ": " << result.message;
    std::vector<std::string> popups = progress.starting("pop-up: ");
    ASSERT_FALSE(popups.empty());
    const std::string& shown = popups.back();
    EXPECT_TRUE(shown == "pop-up: PopBox \"" + g_getText("sfs_kick") + "\"" ||
                shown == "pop-up: PopBox \"" + g_getText("sfs_reconnect_ask") + "\"")
        << shown;

    // Reconnected and logged in again: a new world map (straight, no second loading scene).
    auto onNewMap = [&] {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s && s != firstMap.get() && !dynamic_cast<eng::TransitionScene*>(s) &&
               eng::ScriptRunner::findOnScreen("@WorldMap2");
    };
    for (int i = 0; i < 3000 && !onNewMap(); ++i) session->frame();
    ASSERT_TRUE(onNewMap()) << eng::ScriptRunner::sceneSummary();
    scenes = progress.starting("scene: ");
    ASSERT_EQ(scenes.size(), expected.size() + 1);
    EXPECT_EQ(scenes.back(), expected.back());
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "scene: Scene: LoadingScene#100"), 1);
    // The second login named the stored guest, no longer new.
    std::vector<std::string> logins;
    for (const auto& l : serverLines.get())
        if (l.compare(0, 11, "login zone=") == 0) logins.push_back(l);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].find("isNew"), std::string::npos) << logins[1];
}

// The world map in a window on a virtual display at scale 1: what the window shows, read back from the
// display server, is the renderer's picture of the same frame, pixel for pixel.
class FirstRunInWindowTest : public FirstRunTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(x11.up()) << x11.why();
        // Before any thread of the fixture runs.
        setenv("DISPLAY", x11.display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        FirstRunTest::SetUp();
    }
    e2e::Xvfb x11;
};

TEST_F(FirstRunInWindowTest, TheWindowShowsTheRenderersPictureOfTheWorldMap) {
    std::string error;
    ASSERT_TRUE(runner->loadFile(kResources + "/scripts/first_run.txt", &error)) << error;
    eng::ScriptResult result = runner->run();
    ASSERT_TRUE(result.ok) << "line " << result.line << ": " << result.message;

    auto device = eng::window::WindowDevice::open(640, 1136, 1.f, &error);
    ASSERT_TRUE(device) << error;
    eng::setDevice(device.get());
    const unsigned long window = x11.windowOf(getpid());
    ASSERT_NE(window, 0u);
    session->frame(); // drawn and shown; nothing runs until the capture
    eng::render::Image shown;
    ASSERT_TRUE(x11.capture(window, writable() + "window.png", &shown));
    const eng::render::Image drawn = eng::render::renderRunningScene();
    ASSERT_EQ(shown.width(), drawn.width());
    ASSERT_EQ(shown.height(), drawn.height());
    long differing = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            eng::render::RGBA a = shown.pixel(x, y), b = drawn.pixel(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
        }
    EXPECT_EQ(differing, 0) << "of " << drawn.width() * drawn.height() << " pixels";
    // The picture is the world map's, not a blank window.
    std::set<uint32_t> colours;
    for (int y = 0; y < drawn.height(); y += 7)
        for (int x = 0; x < drawn.width(); x += 7) {
            eng::render::RGBA c = shown.pixel(x, y);
            colours.insert((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b);
        }
    EXPECT_GT(colours.size(), 20u);
}

} // namespace
