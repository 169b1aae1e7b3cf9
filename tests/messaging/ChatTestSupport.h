#pragma once
// The chat window over the main scene, logged in to a loopback game server over real TCP: the
// player "Zhao" of country 3 in army group 7, in the rooms "World", "Country3" and "Army7", with
// other players (bots) who speak there. Pictures of known sizes stand in for the shipped ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BuildSettings.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "messaging/ChatLine.h"
#include "messaging/ChatTab.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "platform/sfs/Requests.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/support/common/GameState.h"
#include "tests/support/common/LoopbackGame.h"
#include "tests/support/common/TestFiles.h"
#include "tests/support/sfs/LoopbackServer.h"
#include "ui/PopBox.h"
#include "ui/PopupFunctions.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace chat_test {

namespace ts = sfs::testserver;
using eng::Variant;
using eng::VariantMap;

// Used for the server's configuration and for the stored game server alike; the two must agree for
// the login to find its zone.
constexpr const char* kZone = "vesk";
// The room ids are given to the server's configuration and used again to place the bots and to say
// lines.
constexpr int kWorldRoom = 1;
constexpr int kCountryRoom = 2;
constexpr int kArmyRoom = 3;
// Goes into the login's user variables, into UserInfo and into the records the tests make for own
// rows, so that they agree on who the player is.
constexpr const char* kOwnName = "Zhao";

// Picture sizes the rows are measured against.
constexpr int kBubbleW = 60, kBubbleH = 50;
// Heads are square; the flag below is 200 by 120. The expected scales in the row tests are derived
// from these widths.
constexpr int kHeadW = 120;
constexpr int kFlagW = 200;

// The same five keys a row's record carries. Rank 20 is one that may speak on the world channel.
inline std::vector<sfs::UserVariablePtr> playerVars(const std::string& nick, const std::string& head, int country) {
    return {sfs::SFSUserVariable::newString("nick_name", nick), sfs::SFSUserVariable::newString("head", head),
            sfs::SFSUserVariable::newInt("country_id", country), sfs::SFSUserVariable::newInt("rank", 20),
            sfs::SFSUserVariable::newInt("bought", 0)};
}

// The order in SetUp matters: search paths before the tables that are read from files, the server
// before the login, and a running scene before the connection. Each test gets its own server and a
// fresh player state.
class ChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        res_ = driver.writablePath() + "res/";
        // The generated folder comes first, so its pictures win over files of the same name, while
        // texts and settings are still found in the repository.
        eng::FileUtils::getInstance()->setSearchPaths({res_, testsupport::repoResources() + "/"});
        for (const auto& p : std::initializer_list<std::pair<const char*, std::pair<int, int>>>{
                 {"new/menu/other/talkBoxMe.png", {kBubbleW, kBubbleH}},
                 {"new/menu/other/talkBoxOther.png", {kBubbleW, kBubbleH}},
                 {"new/pic/hero_head/small/male3.png", {kHeadW, kHeadW}},
                 {"new/pic/hero_head/small/female1.png", {kHeadW, kHeadW}},
                 {"new/public/flag_big3.png", {kFlagW, 120}},
                 {"new/public/lowerLine1.png", {180, 30}},
                 {"new/public/lowerLine2.png", {180, 30}},
                 {"new/city_in/anniu.png", {76, 36}},
                 {"new/city_in/anniu2.png", {76, 36}},
                 {"new/public/close.png", {72, 72}},
                 {"new/public/inputbox.png", {60, 40}},
             })
            picture(p.first, p.second.first, p.second.second);

        // Player state, texts and settings live in process-wide objects; clearing them first keeps
        // an earlier test from showing through.
        testsupport::resetPlayerState();
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        g_fillCodeMaps();
        BuildSettings::getInstance()->load("config/build.json");

        ts::ServerConfig cfg = testsupport::gameServerConfig(kZone);
        // The names must fit the player set up below: country_id 3 gives "Country3" and
        // army_group_id 7 gives "Army7", the names the send rule builds.
        cfg.rooms = {{kWorldRoom, "World", "default", 500, false, true},
                     {kCountryRoom, "Country3", "default", 500, false, true},
                     {kArmyRoom, "Army7", "default", 500, false, true}};
        server = std::make_unique<ts::LoopbackServer>(cfg);
        // Accepts whoever logs in and hands out the player's variables with the login.
        server->setLoginHandler([](const ts::LoginAttempt&) {
            ts::LoginResult r = ts::LoginResult::accept();
            r.variables = playerVars(kOwnName, "male3", 3);
            return r;
        });
        testsupport::storeGameServer(*server, kZone);

        UserInfo* u = UserInfo::getInstance();
        u->name = kOwnName;
        u->country_id = 3;
        u->army_group_id = 7;
        u->rank = 20;

        eng::Scene* scene = eng::Scene::create();
        menu = TopMenu::create();
        scene->addChild(menu, kTopMenuTag, kTopMenuTag);
        driver.runScene(scene);
        ASSERT_TRUE(testsupport::connectAndLogIn(*server));
        // Clears the overlay after the login, so that one seen later belongs to the action under
        // test.
        MyListener::getInstance()->removeWaitingLayer();
        // No bot has been added yet, so the last user is this client. sayPrivately() addresses its
        // lines to this id.
        userId = server->loggedInUsers().back();
        // The player's own user variables, as the game server keeps them for the rows.
        ASSERT_TRUE(server->setUserVariables(userId, playerVars(kOwnName, "male3", 3)));
        // The variables travel back to the client over the connection. Going on earlier could
        // leave the player's own nick unknown when the first row is made.
        ASSERT_TRUE(testsupport::pumpGameEvents([] {
            auto me = MyListener::getInstance()->getServer()->getSmartFox()->getMySelf();
            return me && me->getVariable("nick_name");
        }));
        g_serverTime_sec = 1000;
        // 1000 - 10 = 990, just the 10 s the world channel asks for, so a test's first world line
        // is allowed at once.
        u->lastWorldChatTime = g_serverTime_sec - 10;  // as the login leaves it
    }

    void TearDown() override {
        // The client side is reset while the server still exists, and the shared state is cleared
        // after both.
        MyListener::getInstance()->resetForTests();
        server.reset();
        testsupport::resetPlayerState();
        globalString.clear();
        eng::FileUtils::getInstance()->setSearchPaths({});
        eng::ui::purgePictureCache();
    }

    // Writes no more than a PNG header, enough to give the picture its size. Both caches are
    // emptied, so a picture replaced in the middle of a test is measured anew by the next row.
    void picture(const std::string& rel, int w, int h) {
        testsupport::writeFileUnder(res_, rel, testsupport::pngHeader(w, h));
        eng::FileUtils::getInstance()->purgeCache();
        eng::ui::purgePictureCache();
    }

    // Opens the window as the main menu does (or as the friends list does, with a partner) and
    // lets the first tab open.
    ChatTab* openChat(const std::string& partner = "", int partnerId = -1) {
        ChatTab* chat = ChatTab::create(partner, partnerId);
        // The scene owns the window from here on. The returned pointer is good until the window
        // closes or the scene is replaced.
        driver.scene()->addChild(chat, kChatTabTag, kChatTabTag);
        driver.advanceFrames(2);
        return chat;
    }
    // Null once the window has closed or another scene has taken over.
    ChatTab* shownChat() const { return driver.scene()->getChildByTag<ChatTab>(kChatTabTag); }

    int addTalker(const std::string& nick, const std::string& head = "female1", int country = 3) {
        // Joins the three rooms whatever the country, so a bot of country 1 can also speak in
        // "Country3"; the country shows in its variables alone.
        return server->addBot(nick, playerVars(nick, head, country), {kWorldRoom, kCountryRoom, kArmyRoom});
    }
    // Says the line and waits until the listener has it (and handed it to an open window).
    void say(int bot, int room, const std::string& text) {
        MyListener* l = MyListener::getInstance();
        ASSERT_TRUE(server->sayPublic(bot, room, text));
        // Looks at the newest entry alone, so the text must differ from the line before; a
        // repeated one would end the wait before the new line has arrived.
        ASSERT_TRUE(testsupport::pumpGameEvents([&] {
            return !l->recentChatQueue.empty() && eng::vString(l->recentChatQueue.back(), "message") == text;
        }));
    }
    void sayPrivately(int bot, const std::string& text) {
        MyListener* l = MyListener::getInstance();
        // Goes to the player's own id and arrives in the private queue, apart from the recent
        // lines say() waits for. The same rule holds: use a new text each time.
        ASSERT_TRUE(server->sayPrivate(bot, userId, text));
        ASSERT_TRUE(testsupport::pumpGameEvents([&] {
            return !l->privateChatQueue.empty() && eng::vString(l->privateChatQueue.back(), "message") == text;
        }));
    }

    // Types into the input and taps the send button.
    void typeAndSend(ChatTab* chat, const std::string& text) {
        // Returns right after the tap; waitForSent() tells when the line has reached the server.
        ASSERT_TRUE(driver.typeInto(chat->inputField, text));
        ASSERT_TRUE(driver.tap(chat->sendButton));
    }

    // The chat messages the client has sent so far, as the server got them.
    struct Sent {
        bool isPrivate;
        int roomOrUser;
        std::string text;
    };
    std::vector<Sent> sentLines() const {
        std::vector<Sent> out;
        for (const ts::Received& r : server->received()) {
            // The server records other requests too, such as extension calls; generic messages of
            // controller 0 are the chat lines.
            if (r.controller != 0 || r.action != sfs::action::GENERIC_MESSAGE || !r.params) continue;
            const bool priv = r.params->getInt("t") == sfs::message_type::PRIVATE;
            // A private message names its receiver under "rc", a room message its room under "r".
            // Both end in roomOrUser, so read isPrivate first.
            out.push_back({priv, priv ? r.params->getInt("rc") : r.params->getInt("r"), r.params->getUtfString("m")});
        }
        return out;
    }
    // Waits until the server has n chat messages from the client.
    bool waitForSent(size_t n) {
        // Counts from the start of the test and not from the last call, so a second line is waited
        // for with 2.
        return server->waitUntil([&] { return sentLines().size() >= n; });
    }

    static std::string rowText(eng::Node* row) {
        auto* text = row ? dynamic_cast<eng::ui::Text*>(row->findDescendantByName(chatline::kMessageName)) : nullptr;
        return text ? text->getString() : "<none>";
    }
    static std::vector<std::string> rowTexts(ChatTab* chat) {
        std::vector<std::string> out;
        for (eng::ui::Widget* row : chat->lineList->getItems()) out.push_back(rowText(row));
        return out;
    }
    std::string popupText() const {
        auto* box = dynamic_cast<PopBox*>(driver.scene()->getChildByTag(kPopBoxTag));
        // Empty when no popup is shown, which is why the tests wait for a text that is not empty.
        return box && box->label ? box->label->getString() : "";
    }
    // Also called before a popup has appeared, so that each case of a loop starts the same way.
    void closePopup() { driver.scene()->removeChildByTag(kPopBoxTag); }

    eng::ui::UiTestDriver driver;
    std::unique_ptr<ts::LoopbackServer> server;
    // Owned by the scene, as the chat window is.
    TopMenu* menu = nullptr;
    int userId = -1;

private:
    std::string res_;
};

} // namespace chat_test
