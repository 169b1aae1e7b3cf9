// The chat window's commands: in a default build ordinary text; in the development build matched
// on the text as typed on the private tab without a partner, closing the window after their effect,
// and the account list stored protected and never sent as a line.
#include "ChatTestSupport.h"

#include "core/Helpers.h"
#include "core/StartupData.h"
#include "core/PluginChannel.h"
#include "messaging/AccountList.h"
#include "ui/ChooseBox.h"
#include "platform/engine/UserDefault.h"

namespace chat_test {
namespace {

// Commands are typed into the real chat window and judged by what they leave behind: stored
// settings, the pop-up, the lines the server received and whether the window is still there. Which
// tests exist depends on VESK_DEV_BUILD, except for those of the account list.
class ChatCommandsTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        auto* store = eng::UserDefault::getInstance();
        // The settings outlive a single test, so a GM mode or account list left by one would
        // change the next.
        for (const char* k : {"is_GM", "account_strs", "pay_other_way", "channel_switch", "email_account", "password"})
            store->deleteValueForKey(k);
    }
    void TearDown() override {
        // The hooks set by the tests capture a local counter by reference, which is gone by now,
        // so the hook is dropped before the rest is torn down.
        g_setEndApplicationHook({});
        ChatTest::TearDown();
    }
};

// The order matters: tests pick the account list as entry 3.
const char* const kCommands[] = {"@brewkilnox", "@linkflipperzq", "@userhopdrivex", "@rosterplumb: a@b.c,pw 1&x",
                                 "@billbyroute", "@pipelinejumpqrvox"};

// An entry may lack its password, with or without the comma, and then reads as an empty one.
// Spaces and & belong to the password.
TEST(AccountListText, EntriesSplitAtSemicolonAndComma) {
    const auto entries = AccountList::parse("a@b.c,p w&1;d@e.f,;g@h.i");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].email, "a@b.c");
    EXPECT_EQ(entries[0].password, "p w&1");
    EXPECT_EQ(entries[1].password, "");
    EXPECT_EQ(entries[2].email, "g@h.i");
    EXPECT_TRUE(AccountList::parse("").empty());
}

TEST_F(ChatCommandsTest, StoredAccountsAreProtectedAndOnlyTheirNamesGoOut) {
    AccountList::store("a@b.c,secret1;d@e.f,secret2");
    // The raw text is looked at because stored() would hand back the readable list either way.
    EXPECT_EQ(eng::UserDefault::getInstance()->getRawStoredText("account_strs").find("secret1"), std::string::npos);
    EXPECT_EQ(AccountList::stored(), "a@b.c,secret1;d@e.f,secret2");
    EXPECT_EQ(AccountList::names(), "a@b.c;d@e.f");
}

#ifndef VESK_DEV_BUILD

TEST_F(ChatCommandsTest, ADefaultBuildHasNoCommandsAndNoGMMode) {
    // Set before the window opens, to show that a default build ignores a stored GM mode and keeps
    // the ordinary input length.
    eng::UserDefault::getInstance()->setBoolForKey("is_GM", true);
    ChatTab* chat = openChat();
    EXPECT_EQ(chat->inputField->getMaxLength(), ChatTab::kMaxInput);
    ASSERT_TRUE(driver.tap(chat->getTabButton(4)));
    for (const char* command : kCommands) {
        // Removes the pop-up of the previous command, so the text checked below belongs to this
        // one.
        closePopup();
        ASSERT_TRUE(driver.typeInto(chat->inputField, command));
        ASSERT_TRUE(driver.tap(chat->sendButton));
        EXPECT_EQ(popupText(), g_getText("chat_private_select")) << command;
        // The refused text stays in the input, just as any other line without a partner would.
        EXPECT_EQ(chat->inputField->getText(), command);
        EXPECT_TRUE(chat->getParent()) << "the window stays";
    }
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("account_strs", ""), "");
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("channel_switch", ""), "");
}

#else

// The window closes after each command, so every round opens a new one. The effects are checked
// together after the loop, as each command leaves its own trace.
TEST_F(ChatCommandsTest, EachCommandActsOnThePrivateTabWithoutAPartnerAndClosesTheWindow) {
    int ended = 0;
    // Counts instead of ending the program, so the loop gets through all six commands.
    g_setEndApplicationHook([&ended] { ++ended; });
    auto* store = eng::UserDefault::getInstance();
    // One command flips this global, so its value is kept for comparison and put back at the end.
    const bool local = gIsLocal;
    // Filled beforehand, since an emptied setting could not be told from one that never existed.
    store->setStringForKey("email_account", "x@y.z");
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kCommands[i]);
        ChatTab* chat = openChat();
        ASSERT_TRUE(driver.tap(chat->getTabButton(4)));
        ASSERT_TRUE(driver.typeInto(chat->inputField, kCommands[i]));
        ASSERT_TRUE(driver.tap(chat->sendButton));
        driver.advance(1.0);
        EXPECT_EQ(driver.scene()->getChildByTag(109), nullptr) << "closed";
    }
    EXPECT_TRUE(store->getBoolForKey("is_GM", false));
    EXPECT_EQ(gIsLocal, !local);
    EXPECT_EQ(store->getStringForKey("email_account", "?"), "");
    EXPECT_EQ(AccountList::stored(), "a@b.c,pw 1&x") << "from the 15th character, spaces and & kept";
    EXPECT_TRUE(store->getBoolForKey("pay_other_way", false));
    EXPECT_EQ(store->getStringForKey("channel_switch", ""), "5867983");
    EXPECT_EQ(ended, 1);
    gIsLocal = local;

    // Reopened in GM mode the input takes 1000 characters.
    ChatTab* chat = openChat();
    EXPECT_EQ(chat->inputField->getMaxLength(), ChatTab::kMaxInputGM);
}

// With a partner a command is sent as plain text and has no effect. The account list is the
// exception: it is dropped on the private tab and on tab 1 alike.
TEST_F(ChatCommandsTest, WithAPartnerCommandsAreLinesButAnAccountListNeverGoes) {
    const int lu = addTalker("Lu");
    ChatTab* chat = openChat("Lu", lu);
    typeAndSend(chat, "@brewkilnox");
    ASSERT_TRUE(waitForSent(1));
    EXPECT_EQ(sentLines().back().text, "@brewkilnox");
    typeAndSend(chat, kCommands[3]);
    ASSERT_TRUE(driver.tap(chat->getTabButton(1)));
    // Moves the clock on so that the limit on quick lines cannot be what holds the text back.
    g_serverTime_sec += 60;
    typeAndSend(chat, kCommands[3]);
    // The condition never holds, so this waits out the full 100 ms and gives a wrongly sent line
    // time to arrive.
    server->waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(sentLines().size(), 1u);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("is_GM", false));
}

// Here the same command leaves the window open, stores nothing, shows no pop-up and does not end
// the application.
TEST_F(ChatCommandsTest, TheChannelCommandUnderSdkLoginDoesNothing) {
    int ended = 0;
    g_setEndApplicationHook([&ended] { ++ended; });
    globalString["is_use_sdk_login"] = Variant("true");
    ChatTab* chat = openChat();
    ASSERT_TRUE(driver.tap(chat->getTabButton(4)));
    ASSERT_TRUE(driver.typeInto(chat->inputField, "@pipelinejumpqrvox"));
    ASSERT_TRUE(driver.tap(chat->sendButton));
    driver.advance(1.0);
    EXPECT_NE(driver.scene()->getChildByTag(109), nullptr);
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("channel_switch", ""), "");
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(popupText(), "");
}

TEST(GMTools, ResendTimesAndTheQuizFile) {
    // The interval is 60 + draw % 240, so it lies between 60 and 299 seconds. The largest draw
    // leaves 15 and gives 75; the remainder must be taken unsigned.
    const std::pair<unsigned, int> draws[] = {{0, 60}, {239, 299}, {240, 60}, {4294967295u, 60 + 4294967295u % 240}};
    for (const auto& d : draws) EXPECT_EQ(chatcmd::resendSeconds(d.first), d.second);
    // Entries are the children of the root whatever their tag is called. A missing field reads as
    // empty text, and text that is no XML gives no entries.
    const auto quiz = chatcmd::readQuiz("<q><a><id>1</id><question>Q1</question><answer>A1</answer></a>"
                                        "<b><question>Q2</question></b></q>");
    ASSERT_EQ(quiz.size(), 2u);
    EXPECT_EQ(eng::vString(quiz[0], "answer"), "A1");
    EXPECT_EQ(eng::vString(quiz[1], "id"), "");
    EXPECT_EQ(eng::vString(quiz[1], "answer"), "");
    EXPECT_TRUE(chatcmd::readQuiz("not xml").empty());
}

// GM mode is stored before a test opens the window. The fixed draw of 7 makes the resend interval
// predictable.
class GMToolsTest : public ChatCommandsTest {
protected:
    void SetUp() override {
        ChatCommandsTest::SetUp();
        eng::UserDefault::getInstance()->setBoolForKey("is_GM", true);
        eng::UserDefault::getInstance()->deleteValueForKey("chat_time_send");
        chatcmd::setRandomSource([] { return 7u; });  // 67 s
    }
    void TearDown() override {
        chatcmd::setRandomSource({});
        ChatCommandsTest::TearDown();
    }
};

TEST_F(GMToolsTest, TheResendBoxSendsAfterHalfASecondThenAtTheDrawnInterval) {
    ChatTab* chat = openChat();
    ASSERT_NE(chat->resendBox, nullptr);
    EXPECT_FALSE(chat->resendBox->isSelected());
    eng::UserDefault::getInstance()->setStringForKey("chat_time_send", "stored");
    // Puts the last world line far enough back that the first resend is not refused as too quick.
    UserInfo::getInstance()->lastWorldChatTime = g_serverTime_sec - 60;
    ASSERT_TRUE(driver.tap(chat->resendBox));
    EXPECT_EQ(chat->inputField->getText(), "stored");
    driver.advance(0.6);
    ASSERT_TRUE(waitForSent(1));
    EXPECT_EQ(sentLines().back().text, "stored");
    EXPECT_FALSE(chat->resendDue);
    // The text stays after sending, since the next tick sends it again.
    EXPECT_EQ(chat->inputField->getText(), "stored");
    // The next one after 67 s; a tick within 10 s of the last world line tries again.
    g_serverTime_sec += 5;
    // The first send came after 0.5 s, so the next tick is due at 67.5 s. This step ends at 66.6
    // s, just before it, and the 1.5 s below pass it.
    driver.advance(66.0);
    server->waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(sentLines().size(), 1u);
    driver.advance(1.5);
    EXPECT_TRUE(chat->resendDue) << "refused as too quick";
    EXPECT_EQ(popupText(), g_getText("chat_quick_tip"));
    // The refused tick left resendDue set. Moving the server clock past the 10 seconds lets the
    // next tick through.
    g_serverTime_sec += 60;
    driver.advance(67.0);  // the next tick of the same interval
    ASSERT_TRUE(waitForSent(2));
    EXPECT_FALSE(chat->resendDue);

    // An empty input stops it, the box unticked, resend due kept.
    chat->inputField->setText("");
    // Called directly instead of waiting for another interval.
    chat->timeSend(0);
    EXPECT_FALSE(chat->resendBox->isSelected());
    EXPECT_TRUE(chat->resendDue);
}

TEST_F(GMToolsTest, TheQuizPutsTheAnswerIntoTheInputAndTheAccountPickerLogsInAgain) {
    ChatTab* chat = openChat();
    ASSERT_TRUE(driver.tap("btnQuiz"));
    ASSERT_EQ(chat->quizEntries.size(), 3u);
    eng::Node* chosen = eng::Node::create();
    // Tags count from 1, so 2 picks entry 1. Tag 9 lies past the three entries and must leave the
    // input as it was.
    chosen->setTag(2);
    chat->chooseBoxCallBack(chosen);
    EXPECT_EQ(chat->inputField->getText(), eng::vString(chat->quizEntries[1], "answer"));
    chosen->setTag(9);
    chat->chooseBoxCallBack(chosen);
    EXPECT_EQ(chat->inputField->getText(), eng::vString(chat->quizEntries[1], "answer"));
    // A picked row closes the chooser; the calls above went round it, so it goes as a pick would.
    const auto kids = chat->getChildren();
    // Walks over a copy, because removeFromParent changes the window's own list of children.
    for (eng::Node* n : kids)
        if (auto* c = dynamic_cast<ChooseBox*>(n)) c->removeFromParent();

    ASSERT_TRUE(driver.tap("btnAccounts"));
    EXPECT_EQ(popupText(), "pls set accounts first!");
    closePopup();

    // One address appears twice with different passwords, so the password stored below shows that
    // the row picked by its tag counts.
    AccountList::store("a@b.c,pw1;d@e.f,pw 2;d@e.f,pw3");
    eng::UserDefault::getInstance()->setStringForKey("email_account", "d@e.f");
    eng::Scene* loginScene = nullptr;
    PluginChannel::LoginScreen hooks;
    // Keeps the scene it hands out, so the end of the test can tell that this very login scene is
    // running.
    hooks.createScene = [&loginScene] { return loginScene = eng::Scene::create(); };
    PluginChannel::setLoginScreen(hooks);
    ASSERT_TRUE(driver.tap("btnAccounts"));
    ChooseBox* picker = nullptr;
    for (eng::Node* n : chat->getChildren())
        if (auto* c = dynamic_cast<ChooseBox*>(n)) picker = c;
    ASSERT_NE(picker, nullptr);
    chosen->setTag(2);
    chat->accountChooseBoxCallBack(chosen);
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("email_account", ""), "d@e.f");
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("password", ""), "pw 2");
    // Reading the setting gives the plain password, while the text actually stored must not
    // contain it.
    EXPECT_EQ(eng::UserDefault::getInstance()->getRawStoredText("password").find("pw 2"), std::string::npos);
    // The change to the login scene is checked after the next frame, once it has taken effect.
    driver.frame();
    EXPECT_EQ(driver.scene(), loginScene);
}

#endif

} // namespace
} // namespace chat_test
