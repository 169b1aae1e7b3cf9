#pragma once
// A fresh engine with the shipped layouts, string table and data files, pictures of known sizes in
// a scratch folder, and (on demand) a logged-in connection to a loopback game server over TCP, for
// driving the shared dialogs the way a player does.
#include "tests/support/common/GameState.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SFS/QuaymarkServer.h"
#include "core/BuildSettings.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/LoadingScene.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/support/common/LoopbackGame.h"
#include "tests/support/common/TestFiles.h"
#include "tests/support/sfs/LoopbackServer.h"
#include "ui/PopBox.h"
#include "ui/PopupFunctions.h"
#include "ui/WarnBox.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace dialogs_test {

namespace ts = sfs::testserver;
using eng::Variant;
using eng::VariantList;
using eng::VariantMap;
using eng::Vec2;
using testsupport::pngHeader;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        res_ = driver.writablePath() + "res/";
        eng::FileUtils::getInstance()->setSearchPaths(
            {res_, testsupport::repoResources() + "/"});
        eng::ui::purgePictureCache();
        const std::pair<const char*, std::pair<int, int>> pictures[] = {
            {"new/public/close.png", {72, 72}},          {"new/public/clip_break.png", {80, 80}},
            {"new/public/clip_next.png", {100, 50}},     {"new/public/info_bg.png", {220, 120}},
            {"new/public/guide_girl_bg.png", {400, 200}}, {"new/public/guide_girl.png", {300, 500}},
            {"new/public/clip_guide.png", {100, 100}},   {"new/public/hand1.png", {60, 60}},
            {"new/public/hand2.png", {60, 60}},          {"new/public/gundongtiao.png", {300, 30}},
            {"new/public/gundongtiao2.png", {40, 40}},   {"new/public/gundongtiao3.png", {300, 30}},
            {"new/public/button5.png", {160, 60}},       {"new/public/button6.png", {160, 60}},
            {"new/public/list_row.png", {420, 64}},      {"new/public/list_row_sel.png", {420, 64}},
            {"new/public/popup_boxbg.png", {540, 560}},  {"new/public/inputbox.png", {60, 30}},
            {"new/public/lable_btn.png", {140, 44}},     {"new/public/help_topic.png", {500, 60}},
            {"new/public/frame_big.png", {600, 900}},    {"new/public/button12.png", {160, 52}},
            {"new/public/button13.png", {160, 52}},
        };
        for (const auto& p : pictures) picture(p.first, p.second.first, p.second.second);
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        testsupport::resetPlayerState();
        g_currentSelectedCity.reset();
    }

    void TearDown() override {
        MyListener::getInstance()->resetForTests();
        server.reset();
        DataCacheManager::getInstance()->resetForTests();
        UserInfo::getInstance()->reset();
        globalString.clear();
        eng::FileUtils::getInstance()->setSearchPaths({});
        eng::ui::purgePictureCache();
    }

    void picture(const std::string& rel, int w, int h) { writeFile(rel, pngHeader(w, h)); }
    void writeFile(const std::string& rel, const std::string& bytes) {
        testsupport::writeFileUnder(res_, rel, bytes);
        eng::FileUtils::getInstance()->purgeCache();
        eng::ui::purgePictureCache();
    }

    // The inner city's pictures at the sizes its layout assumes (the city picture fills the content)
    // and the ring positions the loading scene fills.
    void innerCityPictures() {
        if (g_circleButtonPositon.empty())
            g_circleButtonPositon = {eng::Vec2(105, 5), eng::Vec2(15, 60), eng::Vec2(190, 60), eng::Vec2(190, 170),
                                     eng::Vec2(15, 170), eng::Vec2(105, 220)};
        picture("new/city_in/chengneiditu.png", 1136, 1136);
        for (const char* b : {"chengmen", "zhaoxianguan", "fengdi", "wanggong", "junjichu", "tiejiangpu", "shichang"}) {
            picture(std::string("new/city_in/") + b + ".png", 90, 80);
            picture(std::string("new/city_in/") + b + "2.png", 90, 80);
        }
        picture("new/map/promt.png", 220, 220);
        picture("new/city_in/anniu.png", 70, 70);
        picture("new/city_in/anniu2.png", 70, 70);
        picture("new/city_in/to_world.png", 100, 100);
        picture("new/city_in/to_world2.png", 100, 100);
    }
    // Selects a city the cache holds (added when it is not there) for the inner city, the manor or the outside.
    CityPtr selectCity(int cityId, int ownerCountry) {
        auto& map = DataCacheManager::getInstance()->cityMap;
        CityPtr& city = map[cityId];
        if (!city) {
            city = std::make_shared<City>();
            city->id = cityId;
            city->x = cityId / 1000;
            city->y = cityId % 1000;
            city->name = "City" + std::to_string(cityId);
        }
        city->owner_country = ownerCountry;
        g_currentSelectedCity.setId(cityId);
        return city;
    }

    // A main scene as the world map has it: the main menu at z-order and tag 106.
    TopMenu* runMainScene() {
        eng::Scene* scene = eng::Scene::create();
        TopMenu* menu = TopMenu::create();
        scene->addChild(menu, kTopMenuTag, kTopMenuTag);
        driver.runScene(scene);
        return menu;
    }

    // ---- the game server ----
    void connect() {
        server = testsupport::acceptingGameServer("vesk");
        testsupport::storeGameServer(*server, "vesk");
        ASSERT_TRUE(testsupport::connectAndLogIn(*server));
        userId = server->loggedInUsers().back();
        MyListener::getInstance()->removeWaitingLayer();
    }

    // Delivers the connection's events until pred holds (bounded wall time); the clock stands.
    bool pumpUntil(const std::function<bool()>& pred, double seconds = 5.0) {
        return testsupport::pumpGameEvents(pred, seconds);
    }

    // The parameters of every extension request with that command, in order.
    std::vector<sfs::SFSObjectPtr> requests(const std::string& cmd) const {
        std::vector<sfs::SFSObjectPtr> out;
        for (const auto& r : server->received()) {
            if (r.controller != 1 || !r.params || r.params->getUtfString("c") != cmd) continue;
            out.push_back(r.params->getSFSObject("p"));
        }
        return out;
    }

    // Answers cmd with the params fill makes.
    void answer(const std::string& cmd, std::function<void(sfs::SFSObjectPtr&)> fill) {
        server->onExtension(cmd, [fill](const ts::ExtensionCall&) {
            auto p = sfs::SFSObject::newInstance();
            if (fill) fill(p);
            return p;
        });
    }

    // Waits until the n-th request of cmd has been answered and handled (the waiting overlay goes).
    bool roundTrip(const std::string& cmd, size_t n = 1) {
        if (!pumpUntil([&] { return requests(cmd).size() >= n; })) return false;
        return pumpUntil([&] { return !scene()->getChildByTag(kWaitingLayerTag); });
    }

    // A push the client did not ask for, handled once a later clock sync has arrived.
    void push(const std::string& cmd, const sfs::SFSObjectPtr& params) {
        ASSERT_TRUE(server->push(userId, cmd, params));
        marker += 1000;
        auto p = sfs::SFSObject::newInstance();
        p->putInt("time", marker);
        ASSERT_TRUE(server->push(userId, "game_user.res_sync", p));
        ASSERT_TRUE(pumpUntil([&] { return g_serverTime_sec == marker; }));
    }

    eng::Scene* scene() const { return eng::Director::getInstance()->getRunningScene(); }
    PopBox* popup() const { return dynamic_cast<PopBox*>(scene()->getChildByTag(kPopBoxTag)); }
    std::string popupText() const { return popup() && popup()->label ? popup()->label->getString() : ""; }
    WarnBox* warnBox() const { return dynamic_cast<WarnBox*>(scene()->getChildByTag(kWarnBoxTag)); }
    static bool onStage(const eng::Node* n) { return n && n->getParent() && n->isRunning(); }

    eng::ui::UiTestDriver driver;
    std::unique_ptr<ts::LoopbackServer> server;
    int userId = -1;
    int marker = 1000000;

private:
    std::string res_;
};

} // namespace dialogs_test
