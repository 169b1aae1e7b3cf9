/*
 * Maps type codes to display texts, builds the paths of hero head pictures, and holds two
 * replaceable functions: the source of the channel id and the action that ends the application.
 * The short gGetHeroHeadPath asks the current source for the id and passes it to the full one.
 */
#include "core/Helpers.h"

#include <cctype>

#include "core/TextTable.h"
#include "platform/engine/Director.h"

std::string g_getCityTypeStr(int type) {
    const char* key = nullptr;
    switch (type) {
    case 10: key = "one_city"; break;
    case 20: key = "two_city"; break;
    case 30: key = "three_city"; break;
    case 40: key = "four_city"; break;
    case 45: key = "five_city"; break;
    case 50: key = "city_gate"; break;
    case 60: key = "known_city"; break;
    case 70: key = "country_city"; break;
    case 80: key = "imperial_city"; break;
    // Returning here means key is set whenever the lookup below is reached.
    default: return std::string();
    }
    return g_getText(key);
}

std::string g_getEquipmentTypeStr(int kind) {
    switch (kind) {
    case 10: return g_getText("weapon_str");
    case 20: return g_getText("book_str");
    case 30: return g_getText("horse_str");
    default: return std::string();
    }
}

bool g_isChannelHead(const std::string& head) {
    static const char* heads[] = {"3",  "4",  "5",  "7",  "8",  "9",  "10", "11", "12", "13", "15", "17",
                                  "18", "19", "20", "21", "23", "25", "26", "27", "28", "29", "30", "31",
                                  "32", "33", "34", "35", "36", "38", "39", "40", "41", "42", "43", "44",
                                  "45", "47", "48", "51", "61", "62", "63", "64", "73", "78", "82", "male25"};
    for (const char* h : heads)
        if (head == h) return true;
    return false;
}

bool g_isSafeFileName(const std::string& name) {
    if (name.empty()) return false;
    // The unsigned type matters: isalnum is undefined for negative values, which bytes above 127
    // would be as plain char. Dots and slashes are refused, so "../a" fails.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

std::string gGetHeroHeadPath(const std::string& name, bool small, const std::string& channelId) {
    // Head names come from the server (the profile's "image") and end up in a file path.
    const std::string head = g_isSafeFileName(name) ? name : std::string("default");
    // Tested on the checked name, so a refused one becomes "default", which is not in the list,
    // and uses the common folder. Channel "600001" with head "3" and small gives
    // "new/pic/hero_head_gp/small/3.png".
    bool own = channelId == "600001" && g_isChannelHead(head);
    std::string dir = own ? "new/pic/hero_head_gp/" : "new/pic/hero_head/";
    if (small) dir += "small/";
    return dir + head + ".png";
}

namespace {
std::function<std::string()>& channelIdSource() {
    // A local static is built on first use, so a source may be set even while other globals are
    // still being initialised.
    static std::function<std::string()> source;
    return source;
}
}  // namespace

void g_setChannelIdSource(std::function<std::string()> source) { channelIdSource() = std::move(source); }

std::string g_currentChannelId() {
    auto& source = channelIdSource();
    // Asked anew on each call, so a changed id shows at once; calling an empty std::function would
    // throw.
    return source ? source() : std::string();
}

std::string gGetHeroHeadPath(const std::string& head, bool small) {
    return gGetHeroHeadPath(head, small, g_currentChannelId());
}

namespace {
std::function<void()>& endApplicationHook() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

void g_setEndApplicationHook(std::function<void()> hook) { endApplicationHook() = std::move(hook); }

void g_endApplication() {
    if (endApplicationHook()) endApplicationHook()();
    else eng::Director::getInstance()->end();
}
