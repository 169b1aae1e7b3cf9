#pragma once
// The fight modes' war type codes and the formation a player fields in them: which heroes fight,
// each with a soldier type and a strategy. The hero selection writes a formation per (game server,
// war type) to the settings store; the consoles read it back when they challenge. Stored texts are
// read tolerantly: a short or garbled entry reads its missing or non-numeric pieces as 0.
#include <string>
#include <vector>

// The server-fought modes by their code; the value of "war_type" where a team mode sends one.
enum WarType {
    WAR_TYPE_YELLOW = 10,
    WAR_TYPE_ARENA = 30,
    WAR_TYPE_NORTH_FIGHT = 50,
    WAR_TYPE_FIGHT_WORLD = 60,
    WAR_TYPE_TREASURE = 70,
    WAR_TYPE_DUEL = 80,
    WAR_TYPE_WORLD_BOSS = 100,
};

// Hero kinds as hero templates give them ("trend").
enum HeroKind { KIND_INFANTRY = 10, KIND_HORSE = 20, KIND_ENGINEER = 30 };

constexpr int kDefaultStrategy = 10;

struct FormationEntry {
    int heroId = 0;
    int soldierType = 0;  // 0: the best soldier type for the hero
    int strategy = 0;     // 0: the default strategy
    bool operator==(const FormationEntry& o) const {
        return heroId == o.heroId && soldierType == o.soldierType && strategy == o.strategy;
    }
};

// The text form "hero!soldier!strategy" per entry, entries joined by ",".
class FormationString {
public:
    // Every piece between commas is an entry; an empty text has none.
    static std::vector<FormationEntry> parse(const std::string& text);
    // One entry read from "hero!soldier!strategy": pieces past the third are ignored.
    static FormationEntry parseEntry(const std::string& entry);
    static std::string join(const std::vector<FormationEntry>& entries);
    // Appends one entry to a formation text being built.
    static void append(std::string& text, int heroId, int soldierType, int strategy);

    // The settings key of (game server serial, war type).
    static std::string settingsKey(int serverSerial, int warType);
    // The stored formation of the chosen game server (g_serverSerial); empty when none.
    static std::string read(int warType);
    // Stores and flushes at once; an empty text is never stored.
    static void store(int warType, const std::string& text);
};

// The best soldier type of a kind at a science level: tier min(level / 6 + 1, 3) of the kind's three.
int g_bestSoldierType(int kind, int scienceLevel);
// The tier the science level has reached: 1 to 3.
int g_soldierTier(int scienceLevel);
