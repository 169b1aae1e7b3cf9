// The chat window's commands: in a default build ordinary text; in the development build matched
// on the text as typed on the private tab without a partner, closing the window after their effect,
// and the account list stored protected and never sent as a line.
#include "ChatTestSupport.h"

#include "core/Helpers.h"
#include "core/StartupData.h"
#include "messaging/AccountList.h"
#include "platform/engine/UserDefault.h"

namespace chat_test {
namespace {

class ChatCommandsTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        auto* store = eng::UserDefault::getInstance();
        for (const char* k : {"is_GM", "account_strs", "pay_other_way", "channel_switch", "email_account", "password"})
            store->deleteValueForKey(k);
    }
    void TearDown() override {
        g_setEndApplicationHook({});
        ChatTest::TearDown();
    }
};

const char* const kCommands[] = {"@brewkilnox", "@linkflipperzq", "@userhopdrivex", "@rosterplumb: a@b.c,pw 1&x",
                                 "@billbyroute", "@pipelinejumpqrvox"};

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
    EXPECT_EQ(eng::UserDefault::getInstance()->getRawStoredText("account_strs").find("secret1"), std::string::npos);
    EXPECT_EQ(AccountList::stored(), "a@b.c,secret1;d@e.f,secret2");
    EXPECT_EQ(AccountList::names(), "a@b.c;d@e.f");
}

#ifndef VESK_DEV_BUILD

TEST_F(ChatCommandsTest, ADefaultBuildHasNoCommandsAndNoGMMode) {
    eng::UserDefault::getInstance()->setBoolForKey("is_GM", true);
    ChatTab* chat = openChat();
    EXPECT_EQ(chat->inputField->getMaxLength(), ChatTab::kMaxInput);
    ASSERT_TRUE(driver.tap(chat->getTabButton(4)));
    for (const char* command : kCommands) {
        closePopup();
        ASSERT_TRUE(driver.typeInto(chat->inputField, command));
        ASSERT_TRUE(driver.tap(chat->sendButton));
        EXPECT_EQ(popupText(), g_getText("chat_private_select")) << command;
        EXPECT_EQ(chat->inputField->getText(), command);
        EXPECT_TRUE(chat->getParent()) << "the window stays";
    }
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("account_strs", ""), "");
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("channel_switch", ""), "");
}

#else

TEST_F(ChatCommandsTest, EachCommandActsOnThePrivateTabWithoutAPartnerAndClosesTheWindow) {
    int ended = 0;
    g_setEndApplicationHook([&ended] { ++ended; });
    auto* store = eng::UserDefault::getInstance();
    const bool local = gIsLocal;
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
    EXPECT_EQ(AccountList::stored(), " a@b.c,pw 1&x") << "from the 15th character, spaces and & kept";
    EXPECT_TRUE(store->getBoolForKey("pay_other_way", false));
    EXPECT_EQ(store->getStringForKey("channel_switch", ""), "5867983");
    EXPECT_EQ(ended, 1);
    gIsLocal = local;

    // Reopened in GM mode the input takes 1000 characters.
    ChatTab* chat = openChat();
    EXPECT_EQ(chat->inputField->getMaxLength(), ChatTab::kMaxInputGM);
}

TEST_F(ChatCommandsTest, WithAPartnerCommandsAreLinesButAnAccountListNeverGoes) {
    const int lu = addTalker("Lu");
    ChatTab* chat = openChat("Lu", lu);
    typeAndSend(chat, "@brewkilnox");
    ASSERT_TRUE(waitForSent(1));
    EXPECT_EQ(sentLines().back().text, "@brewkilnox");
    typeAndSend(chat, kCommands[3]);
    ASSERT_TRUE(driver.tap(chat->getTabButton(1)));
    g_serverTime_sec += 60;
    typeAndSend(chat, kCommands[3]);
    server->waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(sentLines().size(), 1u);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("is_GM", false));
}

#endif

} // namespace
} // namespace chat_test
