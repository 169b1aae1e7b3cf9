#pragma once
#include <string>

#include "platform/base/Variant.h"

namespace eng {

// Property-list XML: dict, array, string, integer, real, true, false; date and data are kept as text.
bool parsePlist(const std::string& xml, Variant& out, std::string* err = nullptr);
std::string writePlist(const Variant& root);

} // namespace eng
