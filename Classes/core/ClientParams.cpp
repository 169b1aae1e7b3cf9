/*
 * Splits the profile's client_params afresh on every call, so a replaced list counts at once; the
 * default covers only a missing item, never an empty one.
 */
#include "core/ClientParams.h"

#include "core/TextTable.h"
#include "core/UserInfo.h"

std::vector<std::string> g_clientParamItems() {
    return g_splitString(UserInfo::getInstance()->client_params, ',');
}

bool g_clientParamItem(size_t index, std::string* out) {
    auto items = g_clientParamItems();
    if (items.size() <= index) return false;
    if (out) *out = items[index];
    return true;
}

int g_clientParamInt(size_t index, int def) {
    std::string item;
    if (!g_clientParamItem(index, &item)) return def;
    return g_strToInt(item);
}
