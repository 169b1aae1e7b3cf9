#pragma once
// A fresh engine and game state with a loopback web service reached over real HTTP, the shipped
// string table, and a login screen stand-in registered with the channel bridge.
#include "tests/support/common/GameState.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/HttpClient.h"
#include "platform/engine/UserDefault.h"
#include "platform/sdk/JPushBridge.h"
#include "platform/sdk/QuickSDK.h"
#include "platform/testing/TestDriver.h"
#include "tests/support/common/TestFiles.h"
#include "tests/support/http/HttpTestServer.h"
#include "ui/PopBox.h"
#include "ui/PopupFunctions.h"
#include "ui/WaitingLayer.h"

namespace svctest {

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;
using sdk::QuickSDKStandIn;
using testsupport::HttpTestServer;
using testsupport::repoResources;

// A screen that waits for web replies: records each one and claims it when told to.
class Probe : public eng::Node {
public:
    static Probe* make(bool claims = true) {
        auto* p = new Probe();
        p->claims = claims;
        p->autorelease();
        return p;
    }
    bool onReply(VariantMap* reply) {
        got.push_back(*reply);
        if (onCall) onCall(reply);
        return claims;
    }
    bool claims = true;
    std::vector<VariantMap> got;
    std::function<void(VariantMap*)> onCall;
};

// The login screen as the bridge sees it: the layer at tag 99999 with its type name.
class FakeLoginLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(FakeLoginLayer)
    std::string getTypeName() const override { return "LoginLayer2"; }
    int enterPresses = 0;
};

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<eng::TestDriver>();
        eng::FileUtils::getInstance()->setSearchPaths({repoResources()});
        eng::FileUtils::getInstance()->purgeCache();
        testsupport::resetPlayerState();
        PluginChannel::getInstance()->resetForTests();
        QuickSDKStandIn::reset();
        sdk::JPushBridge::reset();
        gIsAnySdkLogined = false;
        gIsLocal = false;
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        serverUrl = web.url("/VeskManager/");

        PluginChannel::LoginScreen hooks;
        hooks.createScene = [this] {
            ++loginScenesMade;
            eng::Scene* s = eng::Scene::create();
            s->addChild(FakeLoginLayer::create(), 0, kLoginLayerTag);
            return s;
        };
        hooks.pressEnter = [this](eng::Node* layer) {
            ++enterPresses;
            if (auto* l = dynamic_cast<FakeLoginLayer*>(layer)) ++l->enterPresses;
        };
        PluginChannel::setLoginScreen(hooks);
        driver->runScene(eng::Scene::create());
    }

    void TearDown() override {
        // Let answers still on the way land while the engine is still there.
        driver->runUntil([] { return eng::HttpClient::getInstance()->pendingRequests() == 0; });
        PluginChannel::setLoginScreen({});
        PluginChannel::setClock(nullptr);
        MyListener::getInstance()->resetForTests();
        QuickSDKStandIn::reset();
        DataCacheManager::getInstance()->resetForTests();
        driver.reset();
    }

    // Frames until every web request sent so far has had its callback.
    void settleWeb() {
        ASSERT_TRUE(driver->runUntil([] { return eng::HttpClient::getInstance()->pendingRequests() == 0; }));
    }

    void showLoginScene() {
        eng::Scene* s = eng::Scene::create();
        s->addChild(FakeLoginLayer::create(), 0, kLoginLayerTag);
        driver->runScene(s);
    }

    eng::Scene* scene() const { return eng::Director::getInstance()->getRunningScene(); }
    bool hasWaitingLayer() const {
        return dynamic_cast<WaitingLayer*>(scene()->getChildByTag(kWaitingLayerTag)) != nullptr;
    }
    // Pop-ups of the running scene, tagged or not.
    std::vector<PopBox*> popups() const {
        std::vector<PopBox*> out;
        for (auto* c : scene()->getChildren())
            if (auto* p = dynamic_cast<PopBox*>(c)) out.push_back(p);
        return out;
    }
    PopBox* plainPopup() const { return dynamic_cast<PopBox*>(scene()->getChildByTag(kPopBoxTag)); }

    std::unique_ptr<eng::TestDriver> driver;
    HttpTestServer web;
    int loginScenesMade = 0;
    int enterPresses = 0;
};

} // namespace svctest
