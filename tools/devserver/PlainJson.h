#pragma once
// Plain JSON for the stand-in servers' data files and logs, mapped to protocol values by one rule:
// whole numbers that fit 32 bits -> INT, other whole numbers up to 2^53 -> LONG, other numbers ->
// DOUBLE, strings -> UTF_STRING, true/false -> BOOL, null -> NULL, arrays -> SFSArray, objects ->
// SFSObject. Inside strings, tokens are filled in (see Tokens); a string that is nothing but a
// numeric token becomes an INT (a LONG when it does not fit 32 bits).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/sfs/SFSArray.h"
#include "platform/sfs/SFSObject.h"

struct cJSON;

namespace devserver {

// What the tokens of a data file stand for: "{now}" (server clock, seconds), "{now_ms}"
// (milliseconds), "{user_id}" (the player's user id on the server), "{role_id}", "{role_name}",
// "{country_id}", "{army_group_id}" (the role's).
// "{date}", "{day}" and "{minute}" are the server clock as text ("2026-12-28 09:30:00", "2026-12-28",
// "2026-12-28 09:30"), with an offset in seconds ("{day-86400}" is yesterday).
// "{world_NAME}" is the run's world value NAME ("0" until changed; a number takes an offset).
// The numeric ones take an offset in their own unit: "{now+3600}", "{now_ms-500}", "{role_id+1}".
// Anything else of that shape ("{name}", "{name+N}") is left as it stands and noted in `unknown`.
struct Tokens {
    int64_t nowMs = 0;
    bool hasUser = false; // the user tokens are known only for a logged-in player
    int userId = 0;
    int roleId = 0;
    std::string roleName;
    int countryId = 0;
    int armyGroupId = 0;
    const std::map<std::string, std::string>* world = nullptr; // null: no world tokens
    std::vector<std::string>* unknown = nullptr; // receives each token left unfilled, once
    bool literal = false;                        // strings stay as they are, tokens and all
    // The clock alone.
    static Tokens clock(int64_t nowSeconds);
};

// nullptr with *error when the text is not a JSON object.
sfs::SFSObjectPtr objectFromJson(const std::string& text, const Tokens& tokens, std::string* error);
sfs::SFSObjectPtr objectFromJson(const std::string& text, int64_t now, std::string* error);
sfs::SFSObjectPtr objectFromCJson(const cJSON* object, const Tokens& tokens);
sfs::SFSObjectPtr objectFromCJson(const cJSON* object, int64_t now);

// Any JSON value (a top-level array too), its strings as they stand; false when the text is no JSON.
bool valueFromJson(const std::string& text, sfs::SFSDataWrapper* out);
// One line of JSON, nothing masked.
std::string jsonText(const sfs::SFSDataWrapper& value);

// Fills the tokens of a text; unknown or malformed ones stay as they are.
std::string fillTokens(const std::string& text, const Tokens& tokens);
std::string expandClock(const std::string& text, int64_t now);

// One line of JSON for a log, with the values of secret keys (passwords, tokens) masked.
std::string describe(const sfs::SFSObject& o);

// Keys whose values never reach a log.
bool isSecretKey(const std::string& key);
// A login name with its password fields (the second and the fourth) masked.
std::string maskLoginName(const std::string& name);

std::vector<std::string> split(const std::string& text, char sep);
bool readFile(const std::string& path, std::string& out);
// Seconds of the wall clock.
int64_t wallSeconds();

} // namespace devserver
