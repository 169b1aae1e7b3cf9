#pragma once
#include <string>

namespace sfs {
// Lower-case hex MD5 of the bytes (the login password is sent as md5(token + password)).
std::string md5Hex(const std::string& bytes);
} // namespace sfs
