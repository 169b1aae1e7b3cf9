/*
 * Turns formations into text and back, keeps that text in the settings under a key per server and
 * war type, and works out soldier types from science levels. read() and store() share
 * settingsKey(), so both must run under the same g_serverSerial to meet.
 */
#include "battle/Formation.h"

#include <algorithm>

#include "core/RecordFields.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/UserDefault.h"

// "12!3!10,15!0!0" gives two entries, the second with both defaults.
std::vector<FormationEntry> FormationString::parse(const std::string& text) {
    std::vector<FormationEntry> entries;
    if (text.empty()) return entries;
    for (const std::string& piece : g_splitString(text, ',')) entries.push_back(parseEntry(piece));
    return entries;
}

FormationEntry FormationString::parseEntry(const std::string& entry) {
    RecordFields fields(entry, '!');
    return {fields.integer(0), fields.integer(1), fields.integer(2)};
}

std::string FormationString::join(const std::vector<FormationEntry>& entries) {
    std::string text;
    for (const FormationEntry& e : entries) append(text, e.heroId, e.soldierType, e.strategy);
    return text;
}

void FormationString::append(std::string& text, int heroId, int soldierType, int strategy) {
    if (!text.empty()) text += ',';
    text += std::to_string(heroId);
    text += '!';
    text += std::to_string(soldierType);
    text += '!';
    text += std::to_string(strategy);
}

std::string FormationString::settingsKey(int serverSerial, int warType) {
    // Server 7 and war type 60 give "server7_select_hero_60".
    return "server" + std::to_string(serverSerial) + "_select_hero_" + std::to_string(warType);
}

std::string FormationString::read(int warType) {
    return eng::UserDefault::getInstance()->getStringForKey(settingsKey(g_serverSerial, warType), "");
}

void FormationString::store(int warType, const std::string& text) {
    // An earlier formation therefore survives an empty one.
    if (text.empty()) return;
    auto* store = eng::UserDefault::getInstance();
    store->setStringForKey(settingsKey(g_serverSerial, warType), text);
    store->flush();
}

// Levels 0 to 5 give tier 1, 6 to 11 tier 2, and 12 upwards tier 3.
int g_soldierTier(int scienceLevel) { return std::min(scienceLevel / 6 + 1, 3); }

// Kind 20 at level 7 gives 6 + 2 - 3 = 5; the kinds take 1-3, 4-6 and 7-9.
int g_bestSoldierType(int kind, int scienceLevel) { return kind / 10 * 3 + g_soldierTier(scienceLevel) - 3; }
