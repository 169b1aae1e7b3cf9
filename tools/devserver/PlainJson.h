#pragma once
// Plain JSON for the stand-in servers' data files and logs, mapped to protocol values by one rule:
// whole numbers that fit 32 bits -> INT, other whole numbers up to 2^53 -> LONG, other numbers ->
// DOUBLE, strings -> UTF_STRING, true/false -> BOOL, null -> NULL, arrays -> SFSArray, objects ->
// SFSObject. Inside strings "{now}", "{now+N}" and "{now-N}" become the server clock in seconds;
// a string that is nothing but such a token becomes an INT.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sfs/SFSArray.h"
#include "platform/sfs/SFSObject.h"

struct cJSON;

namespace devserver {

// nullptr with *error when the text is not a JSON object.
sfs::SFSObjectPtr objectFromJson(const std::string& text, int64_t now, std::string* error);
sfs::SFSObjectPtr objectFromCJson(const cJSON* object, int64_t now);

// Replaces the clock tokens of a text; a token with a malformed offset stays as it is.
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
