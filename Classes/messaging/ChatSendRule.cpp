/*
 * Decides from one typed line and the sender's state whether it may go and by which route, without
 * sending, showing or storing anything. The caller tries a room or user route itself and hands the
 * result to afterDelivery, which turns a failed try into a refusal that keeps the input.
 */
#include "messaging/ChatSendRule.h"

#include "ui/Filter.h"

namespace chat {

namespace {

SendOutcome refuse(const char* key, bool keepInput) {
    SendOutcome out;
    out.refusal = key;
    out.keepInput = keepInput;
    return out;
}

SendOutcome toRoom(std::string room, std::string text) {
    SendOutcome out;
    out.route = SendOutcome::Route::Room;
    out.room = std::move(room);
    out.text = std::move(text);
    return out;
}

} // namespace

SendOutcome sendRule(const SendInput& in) {
    if (in.text.empty()) return refuse("chat_input_first", true);
    const std::string text = Filter::wordFilter(in.text);
    switch (in.channel) {
    case kWorld: {
        // The limit itself still refuses: after 9 seconds the line is held back, after 10 it goes.
        if (in.secondsSinceWorldLine <= kWorldPauseSeconds) return refuse("chat_quick_tip", true);
        if (in.rank == kRankSpy) return refuse("is_jiandie", false);
        if (in.rank == kRankWanderer) return refuse("is_youren", false);
        SendOutcome out = toRoom("World", text);
        out.movesWorldTime = true;
        return out;
    }
    case kCountry:
        if (in.rank == kRankSpy) return refuse("is_jiandie", false);
        return toRoom("Country" + std::to_string(in.countryId), text);
    case kArmy:
        if (in.armyGroupId == 0) return refuse("chat_army_err", true);
        return toRoom("Army" + std::to_string(in.armyGroupId), text);
    case kPrivate: {
        SendOutcome out;
        out.text = text;
        // Id 0 counts as a partner; only a negative id sends the text to the command check.
        if (in.partnerId >= 0) {
            out.route = SendOutcome::Route::User;
            out.userId = in.partnerId;
        } else {
            out.route = SendOutcome::Route::PrivateCommand;
            out.keepInput = true;
        }
        return out;
    }
    default:
        return SendOutcome();
    }
}

SendOutcome afterDelivery(SendOutcome outcome, bool delivered) {
    const bool line = outcome.route == SendOutcome::Route::Room || outcome.route == SendOutcome::Route::User;
    // An outcome without a room or user passes unchanged, so a refusal keeps its own key.
    if (delivered || !line) return outcome;
    outcome.refusal = kNotSentKey;
    outcome.keepInput = true;
    outcome.movesWorldTime = false;
    return outcome;
}

} // namespace chat
