// Where a typed chat line goes, or why it does not: every channel's rule, the world channel's pause,
// the ranks that may not speak, the army group and the private partner, and a room line the
// connection could not send.
#include <gtest/gtest.h>

#include "messaging/ChatSendRule.h"
#include "platform/base/FileUtils.h"
#include "tests/support/common/TestFiles.h"

namespace {

using chat::SendOutcome;
using Route = SendOutcome::Route;

// Checks the sending rule as plain values, without a window or a connection. sendRule() turns a
// SendInput into a SendOutcome: a route with its room or user, or a refusal, together with what
// happens to the typed text and the world channel's clock. afterDelivery() then takes that outcome
// and whether the connection accepted the line, and turns a failed send into a refusal. The file
// search paths are shared by the whole process, so they are set before a test and emptied after
// it.
class ChatSendRuleTest : public ::testing::Test {
protected:
    void SetUp() override { eng::FileUtils::getInstance()->setSearchPaths({testsupport::repoResources() + "/"}); }
    void TearDown() override { eng::FileUtils::getInstance()->setSearchPaths({}); }
};

// Besides the single rules, the table fixes their order where two apply at once. A spy after 3 s
// is told of the pause and not of the rank, and a spy with an empty line is told to type something
// first.
TEST_F(ChatSendRuleTest, EachChannelSendsOrRefuses) {
    struct Case {
        const char* what;
        // partner -1 stands for no partner, while 0 is a valid user id. sinceWorld counts for the
        // world channel alone: the other channels send at 0 s.
        int channel, rank, army, partner, sinceWorld;
        const char* text;
        Route route;
        const char* room;
        int userId;
        // The key of a text, not the text itself. Empty goes with a line that is sent, with the
        // private command and with an unknown channel, which is dropped without a word.
        const char* refusal;
        // keepInput leaves the typed text for another try, as after "chat_quick_tip"; a refusal
        // for the rank does not keep it. movesWorldTime is true just for a world line that goes
        // out, so a refused one does not restart the pause.
        bool keepInput, movesWorldTime;
    };
    // The pause ends at exactly 10 s: 10 is sent and 9 refused. Rank 5 is kept out of channels 1
    // and 2, rank 10 out of channel 1 alone, and both the army and the private channel take rank
    // 5.
    const Case cases[] = {
        {"world at 10 s", 1, 20, 7, -1, 10, "hello", Route::Room, "World", -1, "", false, true},
        {"world at 9 s", 1, 20, 7, -1, 9, "hello", Route::None, "", -1, "chat_quick_tip", true, false},
        {"world, first line after login", 1, 20, 0, -1, 10, "hi", Route::Room, "World", -1, "", false, true},
        {"world, spy", 1, 5, 7, -1, 10, "hello", Route::None, "", -1, "is_jiandie", false, false},
        {"world, wanderer", 1, 10, 7, -1, 10, "hello", Route::None, "", -1, "is_youren", false, false},
        {"world, spy too fast", 1, 5, 7, -1, 3, "hello", Route::None, "", -1, "chat_quick_tip", true, false},
        {"country", 2, 20, 7, -1, 0, "hello", Route::Room, "Country3", -1, "", false, false},
        {"country, wanderer", 2, 10, 7, -1, 0, "hello", Route::Room, "Country3", -1, "", false, false},
        {"country, spy", 2, 5, 7, -1, 0, "hello", Route::None, "", -1, "is_jiandie", false, false},
        {"army", 3, 20, 7, -1, 0, "hello", Route::Room, "Army7", -1, "", false, false},
        {"army, spy", 3, 5, 7, -1, 0, "hello", Route::Room, "Army7", -1, "", false, false},
        {"army without a group", 3, 20, 0, -1, 0, "hello", Route::None, "", -1, "chat_army_err", true, false},
        {"private to a partner", 4, 20, 0, 42, 0, "hello", Route::User, "", 42, "", false, false},
        {"private to user 0", 4, 20, 0, 0, 0, "hello", Route::User, "", 0, "", false, false},
        {"private, spy", 4, 5, 0, 42, 0, "hello", Route::User, "", 42, "", false, false},
        {"private without a partner", 4, 20, 0, -1, 0, "hello", Route::PrivateCommand, "", -1, "", true, false},
        {"empty on world", 1, 20, 7, -1, 10, "", Route::None, "", -1, "chat_input_first", true, false},
        {"empty on private", 4, 20, 7, 42, 0, "", Route::None, "", -1, "chat_input_first", true, false},
        {"empty, spy", 1, 5, 7, -1, 10, "", Route::None, "", -1, "chat_input_first", true, false},
        {"no such channel", 7, 20, 7, 42, 10, "hello", Route::None, "", -1, "", false, false},
    };
    for (const Case& c : cases) {
        // A fresh input for each case, so nothing carries over from the one before.
        chat::SendInput in;
        in.channel = c.channel;
        in.text = c.text;
        in.rank = c.rank;
        // Fixed for the whole table; it is where "Country3" comes from, as "Army7" comes from army
        // group 7.
        in.countryId = 3;
        in.armyGroupId = c.army;
        in.partnerId = c.partner;
        in.secondsSinceWorldLine = c.sinceWorld;
        const SendOutcome out = chat::sendRule(in);
        EXPECT_EQ(out.route, c.route) << c.what;
        EXPECT_EQ(out.room, c.room) << c.what;
        EXPECT_EQ(out.userId, c.userId) << c.what;
        EXPECT_EQ(out.refusal, c.refusal) << c.what;
        EXPECT_EQ(out.keepInput, c.keepInput) << c.what;
        EXPECT_EQ(out.movesWorldTime, c.movesWorldTime) << c.what;
        // The text matters when there is something to send; for a refused line it is left
        // unchecked.
        if (c.route != Route::None) EXPECT_EQ(out.text, c.text) << c.what;
    }
}

TEST_F(ChatSendRuleTest, TheFilteredTextGoesWithItsStars) {
    chat::SendInput in;
    in.channel = chat::kCountry;
    in.countryId = 5;
    in.text = "买 外挂 & 代练";
    const SendOutcome out = chat::sendRule(in);
    EXPECT_EQ(out.route, Route::Room);
    // Spaces and the "&" are dropped, and each of the two words of two characters becomes two
    // stars: one character kept and four stars.
    EXPECT_EQ(out.text, "买****");
    // The same input again with another channel: a private line goes through the same filter as a
    // room line.
    in.channel = chat::kPrivate;
    in.partnerId = 9;
    EXPECT_EQ(chat::sendRule(in).text, "买****");
}

TEST_F(ChatSendRuleTest, ALineTheConnectionDidNotTakeIsNotSent) {
    struct Case {
        int channel;
        bool delivered;
        const char* refusal;
        bool keepInput, movesWorldTime;
    };
    const Case cases[] = {
        {1, true, "", false, true},
        {1, false, chat::kNotSentKey, true, false},
        {2, false, chat::kNotSentKey, true, false},
        {3, false, chat::kNotSentKey, true, false},
        {4, true, "", false, false},
        {4, false, chat::kNotSentKey, true, false},  // a private line without a connection
    };
    for (const Case& c : cases) {
        chat::SendInput in;
        in.channel = c.channel;
        in.text = "x";
        // Rank, army group, partner and 60 s satisfy the rule on each channel tried, so a refusal
        // here can come from the delivery alone.
        in.rank = 20;
        in.armyGroupId = 7;
        in.partnerId = 3;
        in.secondsSinceWorldLine = 60;
        const SendOutcome out = chat::afterDelivery(chat::sendRule(in), c.delivered);
        EXPECT_EQ(out.refusal, c.refusal) << c.channel;
        EXPECT_EQ(out.keepInput, c.keepInput) << c.channel;
        EXPECT_EQ(out.movesWorldTime, c.movesWorldTime) << c.channel;
    }
    // A refusal stays what it was.
    chat::SendInput fast;
    fast.text = "x";
    fast.secondsSinceWorldLine = 1;
    // After 1 s the line was already refused for the pause. The failed delivery must not cover
    // that reason with the "not sent" one.
    EXPECT_EQ(chat::afterDelivery(chat::sendRule(fast), false).refusal, "chat_quick_tip");
}

} // namespace
