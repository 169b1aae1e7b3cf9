#pragma once
// The server's battle records, read with bounds: a unit per UnitRecord ("," fields, units joined by
// "!"), a step per TrackRecord ("," fields; targets joined by "$" with "!" fields; helps the same).
// A field past the end reads as empty or 0. Records too short to act on are dropped with a log
// line: a unit of fewer than 9 fields, a target of fewer than 10, a help of fewer than 3.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace battle_records {

// Every separator starts a new field; an empty text is one empty field. Numbers read by the C
// rule (no digits give 0); a flag is false only for "0" and "false" (g_viewToInt, g_viewToBool).
std::vector<std::string_view> splitFields(std::string_view text, char separator);

struct UnitRecord {
    int id = 0;
    std::string heroName;
    int country = 0;
    std::string ownerName;
    int cell = 0;
    int soldierType = 0;
    int soldierCount = 0;
    int priority = 0;
    // Empty for a record of fewer than nine fields (logged).
    static std::optional<UnitRecord> parse(std::string_view text);
};

struct TargetRecord {
    int id = 0;
    int country = 0;
    int cell = 0;
    int loss = 0;
    bool passive = false;
    int passiveSkill = 0;
    bool counterBigFigures = false;
    int counterLoss = 0;
    bool strikesBack = false;
    static std::optional<TargetRecord> parse(std::string_view text);
};

struct HelpRecord {
    int id = 0;
    int country = 0;
    int gain = 0;
    static std::optional<HelpRecord> parse(std::string_view text);
};

struct TrackRecord {
    static constexpr size_t kActionFields = 18;  // fewer only move the actor

    size_t fieldCount = 0;
    std::vector<std::string> fields;  // the raw "," fields, for the panels
    int actorId = 0;
    int actorCountry = 0;
    int skillId = 0;        // field 5 read as a number
    std::string path;       // field 15
    bool bigFigures = true; // field 16
    int kind = 0;           // field 17: 0 normal, 2 help, other skill
    int selfLoss = 0;       // field 18
    std::vector<TargetRecord> targets;  // field 19, short records dropped
    bool hasTargetText = false;         // field 19 present and not empty
    std::vector<HelpRecord> helps;      // field 20, short records dropped
    int gain = 0;                       // field 21 (0 when absent)

    bool hasAction() const { return fieldCount >= kActionFields; }
    const std::string& text(size_t i) const;
    static TrackRecord parse(std::string_view text);
};

}  // namespace battle_records
