/*
 * Splits the stored account string into entries, reads and replaces that string as a whole under
 * one key, and derives the list of names from it.
 */
#include "messaging/AccountList.h"

#include "core/TextTable.h"
#include "platform/engine/UserDefault.h"

namespace AccountList {

namespace {
constexpr const char* kKey = "account_strs";
}

std::vector<Entry> parse(const std::string& list) {
    std::vector<Entry> out;
    if (list.empty()) return out;
    VariantList entries;
    g_strToVector(entries, list, ';');
    for (const Variant& e : entries) {
        const std::string text = e.asString();
        const size_t comma = text.find(',');
        // Only the first comma divides, so "a,b,c" gives the name "a" and the password "b,c".
        out.push_back(comma == std::string::npos ? Entry{text, ""} : Entry{text.substr(0, comma), text.substr(comma + 1)});
    }
    return out;
}

std::string stored() { return eng::UserDefault::getInstance()->getProtectedStringForKey(kKey, ""); }

void store(const std::string& list) {
    auto* s = eng::UserDefault::getInstance();
    s->setProtectedStringForKey(kKey, list);
    s->flush();
}

std::string names() {
    std::string out;
    for (const Entry& e : parse(stored())) {
        // Nameless entries are passed over, so the result holds no empty places between
        // separators.
        if (e.email.empty()) continue;
        if (!out.empty()) out += ';';
        out += e.email;
    }
    return out;
}

} // namespace AccountList
