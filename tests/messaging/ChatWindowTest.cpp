// The chat window as a player uses it against the loopback game server: which tab opens first and
// which is remembered, tab switches replaying the histories, lines of other players arriving on the
// open tab only, typed lines reaching their rooms or the partner, and every refusal.
#include "ChatTestSupport.h"

#include "ui/Filter.h"

namespace chat_test {
namespace {

// Drives the chat window from the outside: each test opens it with openChat, taps tabs or types
// and sends a line, then compares what the window shows with what the loopback server received.
// The opening tab comes from a given partner or from the stored "chat_tab_idx"; opening a tab
// replays its room's history, and new lines add rows to the open tab. Sending passes checks on
// rank, army group, partner and the world pause, which read UserInfo and g_serverTime_sec, so
// tests set those before they tap send. A refusal must show in a popup and must leave nothing at
// the server.
class ChatWindowTest : public ChatTest {};

// A partner outranks the stored tab: with 3 stored, "[魏]Lu" still opens tab 4. Without one the
// stored number counts only within the tabs, so 3 opens 3, while 0, 7 and a missing value fall
// back to tab 1.
TEST_F(ChatWindowTest, FirstTabFollowsThePartnerAndTheStoredTab) {
    struct Case {
        const char* what;
        const char* partner;
        int stored;  // -1: nothing stored
        int want;
    };
    const Case cases[] = {
        {"partner given", "[魏]Lu", 3, 4}, {"stored 3", "", 3, 3}, {"stored 0", "", 0, 1},
        {"stored 7", "", 7, 1},            {"nothing stored", "", -1, 1},
    };
    for (const Case& c : cases) {
        auto* store = eng::UserDefault::getInstance();
        // The key has to be deleted here, because the case before left 7 in the store. That also
        // leads to tab 1, so a leftover value would pass unnoticed.
        if (c.stored < 0) store->deleteValueForKey("chat_tab_idx");
        else store->setIntegerForKey("chat_tab_idx", c.stored);
        // An empty partner name goes with the id -1, and a named one with the id 42.
        ChatTab* chat = openChat(c.partner, c.partner[0] ? 42 : -1);
        EXPECT_EQ(chat->currentTab, c.want) << c.what;
        // All four buttons are checked, so that a second button left selected fails as well as a
        // wrong one.
        for (int tab = 1; tab <= 4; ++tab)
            EXPECT_EQ(chat->getTabButton(tab)->isSelected(), tab == c.want) << c.what << " tab " << tab;
        chat->removeFromParent();
        driver.frame();
    }
}

TEST_F(ChatWindowTest, ClosedOnTheCountryTabItOpensThereAgain) {
    ChatTab* chat = openChat();
    EXPECT_EQ(chat->currentTab, 1);
    ASSERT_TRUE(driver.tap(chat->getTabButton(2)));
    EXPECT_EQ(chat->currentTab, 2);
    ASSERT_TRUE(driver.tap(chat->closeButton));
    // A second of frames runs before the window must be gone. The stored tab is read after that,
    // when the closing is complete.
    driver.advance(1.0);
    ASSERT_EQ(shownChat(), nullptr);
    // The stored number is the same 1-based number as currentTab, so the country tab is kept as 2.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("chat_tab_idx"), 2);
    EXPECT_TRUE(menu->isBottomVisible());

    // No partner is passed this time, so that the stored tab alone decides.
    chat = openChat();
    EXPECT_EQ(chat->currentTab, 2);
    EXPECT_EQ(chat->channelLabel->getString(), g_getText("chat_country"));
}

TEST_F(ChatWindowTest, TabsReplayTheirHistoryOldestFirst) {
    const int lu = addTalker("Lu");
    // Three lines more than the tab replays: of w1 to w23 the oldest three fall away, and the rows
    // run from w4 to w23, which makes 20.
    for (int i = 1; i <= 23; ++i) say(lu, kWorldRoom, "w" + std::to_string(i));
    say(lu, kCountryRoom, "c1");
    sayPrivately(lu, "p1");

    ChatTab* chat = openChat();
    std::vector<std::string> want;
    for (int i = 4; i <= 23; ++i) want.push_back("w" + std::to_string(i));
    EXPECT_EQ(rowTexts(chat), want);
    EXPECT_EQ(chat->channelLabel->getString(), g_getText("chat_world"));

    // A country line while the world tab shows adds no row, and shows when its tab opens.
    say(lu, kCountryRoom, "c2");
    // The count would also stay at 20 if the new line had pushed out the oldest row; the country
    // tab's rows below show where c2 went.
    EXPECT_EQ(chat->lineList->getItemsCount(), 20);
    ASSERT_TRUE(driver.tap(chat->getTabButton(2)));
    EXPECT_EQ(rowTexts(chat), (std::vector<std::string>{"c1", "c2"}));
    say(lu, kCountryRoom, "c3");
    EXPECT_EQ(rowTexts(chat), (std::vector<std::string>{"c1", "c2", "c3"}));

    ASSERT_TRUE(driver.tap(chat->getTabButton(3)));
    // Nothing was said in the army room, so its tab must come up empty and not keep the country
    // rows.
    EXPECT_TRUE(rowTexts(chat).empty());
    EXPECT_EQ(chat->channelLabel->getString(), g_getText("chat_army"));

    // The private tab: its history, and the partner's name or nothing.
    ASSERT_TRUE(driver.tap(chat->getTabButton(4)));
    EXPECT_EQ(rowTexts(chat), std::vector<std::string>{"p1"});
    EXPECT_EQ(chat->channelLabel->getString(), "");
    chat->removeFromParent();
    // Given a partner, the window opens on the private tab by itself, so no tap comes before these
    // checks.
    chat = openChat("[魏]Lu", lu);
    EXPECT_EQ(chat->channelLabel->getString(), "[魏]Lu");
    EXPECT_EQ(rowTexts(chat), std::vector<std::string>{"p1"});
}

// Each tab is tied to its own room, and the line must arrive there without its spaces. The army
// line gets through because the fixture's player is in the room of his group; another group is
// tried in a later test.
TEST_F(ChatWindowTest, TypedLinesReachTheirRooms) {
    ChatTab* chat = openChat();
    struct Case {
        int tab;
        int room;
        const char* text;
        const char* sent;  // spaces go
    };
    const Case cases[] = {{1, kWorldRoom, "to the world", "totheworld"},
                          {2, kCountryRoom, "to my country", "tomycountry"},
                          {3, kArmyRoom, "to my army", "tomyarmy"}};
    size_t n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.tap(chat->getTabButton(c.tab)));
        typeAndSend(chat, c.text);
        // The number is a running total of lines at the server, not a count per case, so n lives
        // outside the loop.
        ASSERT_TRUE(waitForSent(++n)) << c.text;
        const Sent last = sentLines().back();
        EXPECT_FALSE(last.isPrivate);
        EXPECT_EQ(last.roomOrUser, c.room);
        EXPECT_EQ(last.text, c.sent);
        EXPECT_EQ(chat->inputField->getText(), "") << c.text;
        EXPECT_EQ(popupText(), "") << c.text;
        // Sending adds no row: the row comes back from the room, as the player's own line.
        ASSERT_TRUE(testsupport::pumpGameEvents([&] { return chat->lineList->getItemsCount() == 1; })) << c.text;
        // The player's own line has no name button, which is how the test tells it from a line of
        // somebody else.
        EXPECT_EQ(chat->lineList->getItem(0)->getChildByName(chatline::kNameButtonName), nullptr);
    }
    // Sending to the world room records the server time. The pause between world lines is measured
    // from this value.
    EXPECT_EQ(UserInfo::getInstance()->lastWorldChatTime, g_serverTime_sec);
}

TEST_F(ChatWindowTest, TheInputTakesFiftyCharactersOrAThousandInGMMode) {
    // Longer than both limits, so the length left in the box is the limit itself and not the
    // length of the text.
    const std::string typed(1200, 'a');
#ifdef VESK_DEV_BUILD
    const size_t gmLimit = 1000;
#else
    const size_t gmLimit = 50;  // GM mode belongs to the development build
#endif
    for (bool gm : {false, true}) {
        // The flag is set before the window opens, and each pass gets a new window. Whether an
        // open window follows a change of the flag is not covered.
        eng::UserDefault::getInstance()->setBoolForKey("is_GM", gm);
        ChatTab* chat = openChat();
        ASSERT_TRUE(driver.typeInto(chat->inputField, typed));
        EXPECT_EQ(chat->inputField->getText().size(), gm ? gmLimit : 50u);
        chat->removeFromParent();
        driver.frame();
    }
}

TEST_F(ChatWindowTest, ListedWordsGoAsStars) {
    ChatTab* chat = openChat();
    typeAndSend(chat, "卖外挂");
    ASSERT_TRUE(waitForSent(1));
    // The first check ties the sent text to the filter, and the second pins the result: two listed
    // characters become two stars and the first stays. Without the second, a filter that changed
    // nothing would pass.
    EXPECT_EQ(sentLines().back().text, Filter::wordFilter("卖外挂"));
    EXPECT_EQ(sentLines().back().text, "卖**");
}

// The world pause comes first, then the table of refusals. A refusal by rank empties the box,
// while one the player can put right, such as a missing partner, keeps the text for another try.
TEST_F(ChatWindowTest, RefusalsKeepOrEmptyTheInput) {
    UserInfo* u = UserInfo::getInstance();
    ChatTab* chat = openChat();
    typeAndSend(chat, "first");  // right after login
    ASSERT_TRUE(waitForSent(1));
    const int sentAt = g_serverTime_sec;

    // The pause is ten seconds and its end is included: nine seconds after the first line the send
    // is refused, at ten it goes through.
    g_serverTime_sec = sentAt + 9;
    typeAndSend(chat, "too soon");
    EXPECT_EQ(popupText(), g_getText("chat_quick_tip"));
    EXPECT_EQ(chat->inputField->getText(), "too soon");
    closePopup();
    g_serverTime_sec = sentAt + 10;
    // The refused text is still in the box, so a tap on send is enough and nothing is typed again.
    ASSERT_TRUE(driver.tap(chat->sendButton));
    ASSERT_TRUE(waitForSent(2));
    EXPECT_EQ(sentLines().back().text, "toosoon");

    struct Case {
        const char* what;
        int tab, rank, army;
        const char* key;
        bool kept;
    };
    // Rank 10 is turned away from the world and rank 5 from both the world and the country, while
    // rank 20 passes those checks and meets the next one. The last two rows show an order: on the
    // private tab without a partner, an empty box is reported before the missing partner.
    const Case cases[] = {
        {"world, wanderer", 1, 10, 7, "is_youren", false},
        {"world, spy", 1, 5, 7, "is_jiandie", false},
        {"country, spy", 2, 5, 7, "is_jiandie", false},
        {"army without a group", 3, 20, 0, "chat_army_err", true},
        {"private without a partner", 4, 20, 7, "chat_private_select", true},
        {"empty on private", 4, 20, 7, "chat_input_first", true},
    };
    for (const Case& c : cases) {
        // A minute passes between cases, so the world pause cannot be the reason for a refusal.
        g_serverTime_sec += 60;
        const int worldTime = u->lastWorldChatTime;
        u->rank = c.rank;
        u->army_group_id = c.army;
        ASSERT_TRUE(driver.tap(chat->getTabButton(c.tab)));
        const std::string typed = c.key == std::string("chat_input_first") ? "" : "some words";
        if (typed.empty()) chat->inputField->setText("");
        else ASSERT_TRUE(driver.typeInto(chat->inputField, typed));
        ASSERT_TRUE(driver.tap(chat->sendButton));
        EXPECT_EQ(popupText(), g_getText(c.key)) << c.what;
        EXPECT_EQ(chat->inputField->getText(), c.kept ? typed : "") << c.what;
        // A refused line must not restart the world pause, or the player would wait for something
        // that was never sent.
        EXPECT_EQ(u->lastWorldChatTime, worldTime) << c.what;
        closePopup();
    }
    // The condition never holds, so this waits the full 50 ms and gives a line sent by mistake
    // time to arrive. The total must still be the two accepted lines.
    server->waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(sentLines().size(), 2u);
}

TEST_F(ChatWindowTest, ALineThatCannotGoIsNotTreatedAsSent) {
    UserInfo* u = UserInfo::getInstance();
    ChatTab* chat = openChat();
    // An army group whose room the player is not in.
    u->army_group_id = 8;
    ASSERT_TRUE(driver.tap(chat->getTabButton(3)));
    typeAndSend(chat, "anyone");
    EXPECT_EQ(popupText(), g_getText("chat_send_failed"));
    // Guards the check above: popupText is empty when no popup shows, so a missing text would make
    // that comparison pass with nothing on screen.
    EXPECT_FALSE(g_getText("chat_send_failed").empty());
    EXPECT_EQ(chat->inputField->getText(), "anyone");
    closePopup();

    // The world line of a player who is no longer connected keeps the world pause where it was.
    ASSERT_TRUE(driver.tap(chat->getTabButton(1)));
    const int worldTime = u->lastWorldChatTime;
    MyListener::getInstance()->disconnect();
    // The condition is never true, so events are pumped for the whole 0.1 s and the disconnect is
    // handled. Any popup it raised is then closed, which leaves the one from the send to be read.
    testsupport::pumpGameEvents([] { return false; }, 0.1);
    closePopup();
    typeAndSend(chat, "hello");
    EXPECT_EQ(popupText(), g_getText("chat_send_failed"));
    EXPECT_EQ(chat->inputField->getText(), "hello");
    EXPECT_EQ(u->lastWorldChatTime, worldTime);
    EXPECT_TRUE(sentLines().empty());
    closePopup();
}

TEST_F(ChatWindowTest, APrivateLineWithoutAConnectionIsNotTreatedAsSent) {
    // A partner is given, so the refusal must come from the lost connection and not from the
    // missing-partner check.
    ChatTab* chat = openChat("[魏]Lu", 42);
    ASSERT_TRUE(driver.tap(chat->getTabButton(4)));
    MyListener::getInstance()->disconnect();
    testsupport::pumpGameEvents([] { return false; }, 0.1);
    closePopup();
    typeAndSend(chat, "psst");
    EXPECT_EQ(popupText(), g_getText("chat_send_failed"));
    EXPECT_EQ(chat->inputField->getText(), "psst");
    EXPECT_TRUE(sentLines().empty());
}

TEST_F(ChatWindowTest, OtherPlayersLinesArriveOnTheOpenTabOnly) {
    const int lu = addTalker("Lu");
    ChatTab* chat = openChat();
    say(lu, kWorldRoom, "world line");
    say(lu, kCountryRoom, "country line");
    say(lu, kArmyRoom, "army line");
    sayPrivately(lu, "private line");
    // Four lines were said and one row shows. The other three are not lost: each turns up from its
    // history when its tab is opened below.
    EXPECT_EQ(rowTexts(chat), std::vector<std::string>{"world line"});
    const std::pair<int, const char*> tabs[] = {{2, "country line"}, {3, "army line"}, {4, "private line"}};
    for (const auto& t : tabs) {
        ASSERT_TRUE(driver.tap(chat->getTabButton(t.first)));
        EXPECT_EQ(rowTexts(chat), std::vector<std::string>{t.second});
    }
    // The server's own line ("person_message" with a type) reaches the open tab too.
    ASSERT_TRUE(driver.tap(chat->getTabButton(1)));
    auto p = sfs::SFSObject::newInstance();
    p->putInt("type", 1);
    p->putUtfString("message", "the city fell");
    p->putUtfString("nick_name", "系统");
    p->putInt("country_id", 3);
    ASSERT_TRUE(server->push(userId, "person_message", p));
    // The world line replayed by the tab switch is the first row, and the pushed line becomes the
    // second.
    ASSERT_TRUE(testsupport::pumpGameEvents([&] { return chat->lineList->getItemsCount() == 2; }));
    EXPECT_EQ(rowText(chat->lineList->getItem(1)), "the city fell");
}

} // namespace
} // namespace chat_test
