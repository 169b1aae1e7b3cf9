#pragma once
// Display texts of the small integer codes in server data: countries, official posts, ranks,
// hero strategies, hero statuses and manor building types. Filled once per process by the
// loading scene and only read afterwards.
#include <map>
#include <string>

using CodeMap = std::map<int, std::string>;

extern CodeMap g_countryStrMap;         // country id -> name (2 and 4 are no countries)
extern CodeMap g_countryJobEnumMap;     // official post -> title
extern CodeMap g_rankMap;               // player rank -> title, lowest first
extern CodeMap g_swordmanStrategyMap;   // hero battle strategy -> name
extern CodeMap g_swordmanStatusMap;     // hero status -> name
extern CodeMap g_buildingTypeMap;       // manor building type -> name

// Fills the six maps from the main string table (never its fallback). A code already present
// keeps its text, so a second fill changes nothing. A key missing from the table leaves its
// code out, with a log line. Returns the number of keys that were missing.
int g_fillCodeMaps();

// The text of a code, "" for a code the map lacks (never inserts into the map).
std::string g_codeText(const CodeMap& map, int code);
