#pragma once
// Whether a typed chat line may go, and where: the channel's rules in one function, so that the
// window only applies the outcome.
#include <string>

namespace chat {

// Channels, also the chat window's tab numbers and the "type" of a chat line record.
constexpr int kWorld = 1;
constexpr int kCountry = 2;
constexpr int kArmy = 3;
constexpr int kPrivate = 4;

// Ranks that may not write everywhere.
constexpr int kRankSpy = 5;
constexpr int kRankWanderer = 10;
// A world line may follow the last one after more than this many seconds.
constexpr int kWorldPauseSeconds = 9;

struct SendInput {
    int channel = kWorld;
    std::string text;  // as typed
    int rank = 0;
    int countryId = 0;
    int armyGroupId = 0;  // 0: none
    int partnerId = -1;   // -1: none
    int secondsSinceWorldLine = 0;
};

struct SendOutcome {
    enum class Route { None, Room, User, PrivateCommand };
    Route route = Route::None;
    std::string text;  // what goes: the filtered input, stars included
    std::string room;  // Route::Room
    int userId = -1;   // Route::User
    // The pop-up key of a refusal; empty when nothing is shown.
    std::string refusal;
    bool keepInput = false;
    // The time of the last world line becomes now once the line has gone.
    bool movesWorldTime = false;
};

SendOutcome sendRule(const SendInput& in);

// The outcome after the connection tried a room or private line: a line it did not take is not sent.
SendOutcome afterDelivery(SendOutcome outcome, bool delivered);

// The pop-up of a line that did not go.
constexpr const char* kNotSentKey = "chat_send_failed";

} // namespace chat
