#pragma once
// Readers of the XML catalogues. Each child of the root is one record and each child of a record
// one field, recognised by element name; other elements and attributes are skipped. Keyed
// catalogues keep the first record of an id. A missing or malformed file adds nothing and
// returns false with a log line.
#include <map>
#include <string>
#include <vector>

#include "core/CatalogueRecords.h"
#include "core/PlayerRecords.h"

namespace CatalogueLoader {

bool loadProperties(const std::string& file, std::map<int, PropertyPtr>& out);
bool loadEquipments(const std::string& file, std::map<int, EquipmentPtr>& out);
bool loadRoads(const std::string& file, std::vector<RoadPtr>& out);
bool loadSoilders(const std::string& file, std::map<int, SoilderPtr>& out);
bool loadSwordmen(const std::string& file, std::map<int, SwordmanPtr>& out);
bool loadCities(const std::string& file, std::map<int, CityPtr>& out);

// The soldier speed list: client-parameter item 6 of exactly ten "|"-separated values gives
// soldier type k the k-th value. Returns whether it was applied.
bool applySoldierSpeedList(const std::string& clientParams, std::map<int, SoilderPtr>& soldiers);

// "new/plist/city4apple.xml" / "new/plist/road4apple.xml" for the configured review role,
// else the ordinary catalogues.
std::string cityCatalogueFile(const std::string& roleName);
std::string roadCatalogueFile(const std::string& roleName);

}  // namespace CatalogueLoader
