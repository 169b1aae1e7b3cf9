#pragma once
// The test accounts of the development build: "email,password" entries joined by ";", kept under
// "account_strs" in the protected form of the store, so no password lies in clear on the device.
// The account names alone are what leaves the client.
#include <string>
#include <vector>

namespace AccountList {

struct Entry {
    std::string email;
    std::string password;
};

// Entries in order; an entry without "," has an empty password.
std::vector<Entry> parse(const std::string& list);
// The stored list, and storing one (flushed).
std::string stored();
void store(const std::string& list);
// The account names of the stored list joined by ";"; empty without accounts.
std::string names();

} // namespace AccountList
