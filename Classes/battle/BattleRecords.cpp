/*
 * Turns the server's text records into typed values, reading fields by position, so the field
 * order is the format. A track is the outer level: TrackRecord::parse cuts it at ",", cuts its
 * target and help fields at "$", and passes the pieces to TargetRecord::parse and
 * HelpRecord::parse, which cut at "!". The separators of nested levels must differ, or an outer
 * cut would break the inner records apart.
 */
#include "battle/BattleRecords.h"

#include "core/TextTable.h"
#include "platform/base/Log.h"

namespace battle_records {

namespace {
int readInt(std::string_view text) { return g_viewToInt(text); }
bool readFlag(std::string_view text) { return g_viewToBool(text); }
}  // namespace

// The views own no characters, so the result must not outlive the text; the parsers copy what they
// keep into std::string.
std::vector<std::string_view> splitFields(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    g_forEachPiece(text, separator, [&out](std::string_view piece) { out.push_back(piece); });
    return out;
}

namespace {
std::string_view field(const std::vector<std::string_view>& f, size_t i) { return i < f.size() ? f[i] : std::string_view(); }
}  // namespace

std::optional<UnitRecord> UnitRecord::parse(std::string_view text) {
    const auto f = splitFields(text, ',');
    // This check covers the unguarded indexing below, which goes up to f[8].
    if (f.size() < 9) {
        eng::log("battle: unit record of %d fields skipped", static_cast<int>(f.size()));
        return std::nullopt;
    }
    UnitRecord r;
    r.id = readInt(f[0]);
    r.heroName = std::string(f[1]);
    r.country = readInt(f[2]);
    // Field 3 is not stored, so from here the index is one ahead of the member order.
    r.ownerName = std::string(f[4]);
    r.cell = readInt(f[5]);
    r.soldierType = readInt(f[6]);
    r.soldierCount = readInt(f[7]);
    r.priority = readInt(f[8]);
    return r;
}

std::optional<TargetRecord> TargetRecord::parse(std::string_view text) {
    const auto f = splitFields(text, '!');
    if (f.size() < 10) {
        // An empty piece is dropped without a log line, such as the one after the "$" in "a$".
        if (!text.empty()) eng::log("battle: target record of %d fields skipped", static_cast<int>(f.size()));
        return std::nullopt;
    }
    TargetRecord r;
    r.id = readInt(f[0]);
    r.country = readInt(f[1]);
    r.cell = readInt(f[2]);
    r.loss = readInt(f[3]);
    r.passive = readFlag(f[5]);
    // Without the flag, fields 6 to 9 keep their defaults, yet the record still needs all ten
    // fields.
    if (r.passive) {
        r.passiveSkill = readInt(f[6]);
        r.counterBigFigures = readFlag(f[7]);
        r.counterLoss = readInt(f[8]);
        r.strikesBack = readFlag(f[9]);
    }
    return r;
}

std::optional<HelpRecord> HelpRecord::parse(std::string_view text) {
    const auto f = splitFields(text, '!');
    if (f.size() < 3) {
        if (!text.empty()) eng::log("battle: help record of %d fields skipped", static_cast<int>(f.size()));
        return std::nullopt;
    }
    return HelpRecord{readInt(f[0]), readInt(f[1]), readInt(f[2])};
}

const std::string& TrackRecord::text(size_t i) const {
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

TrackRecord TrackRecord::parse(std::string_view text) {
    TrackRecord r;
    const auto f = splitFields(text, ',');
    r.fieldCount = f.size();
    r.fields.reserve(f.size());
    for (std::string_view v : f) r.fields.emplace_back(v);
    r.actorId = readInt(field(f, 3));
    r.actorCountry = readInt(field(f, 4));
    r.skillId = readInt(field(f, 5));
    r.path = std::string(field(f, 15));
    // hasAction reads fieldCount, which must be set by now. A track of 17 fields stops here: its
    // field 16 is ignored and bigFigures stays true.
    if (!r.hasAction()) return r;
    r.bigFigures = readFlag(field(f, 16));
    r.kind = readInt(field(f, 17));
    r.selfLoss = readInt(field(f, 18));
    const std::string_view targets = field(f, 19);
    // Tells "no targets sent" from "targets sent but all too short": both leave targets empty.
    r.hasTargetText = !targets.empty();
    if (r.hasTargetText)
        for (std::string_view t : splitFields(targets, '$'))
            if (auto target = TargetRecord::parse(t)) r.targets.push_back(*target);
    const std::string_view helps = field(f, 20);
    if (!helps.empty())
        for (std::string_view h : splitFields(helps, '$'))
            if (auto help = HelpRecord::parse(h)) r.helps.push_back(*help);
    if (f.size() > 21) r.gain = readInt(f[21]);
    return r;
}

}  // namespace battle_records
