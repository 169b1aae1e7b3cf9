#pragma once
// The server's tuning list "client_params" of the profile: items separated by ",", counted from 0.
// An item is used only when the list has more items than its index.
#include <string>
#include <vector>

std::vector<std::string> g_clientParamItems();
// True and the item's text when the list has more items than index.
bool g_clientParamItem(size_t index, std::string* out);
// The item read as an integer, or def when the list is too short.
int g_clientParamInt(size_t index, int def = 0);
