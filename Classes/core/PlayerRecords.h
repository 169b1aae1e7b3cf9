#pragma once
// The player's world as the game server describes it in record strings. Readers return nullptr
// for a record shorter than its form (with a log line); a non-number in a number field reads as 0.
#include <climits>
#include <memory>
#include <string>

#include "core/CatalogueRecords.h"
#include "core/Formulas.h"
#include "platform/base/Variant.h"

struct City {
    int id = 0;  // also the grid point: column * 1000 + row
    std::string name;
    int x = 0;
    int y = 0;
    int type = 0;
    int belong = 0;
    int resource_addition = 0;
    int copper_addition = 0;
    int recru_addition = 0;
    int limit_no = 0;
    int fighting_addition = 0;
    // Status, kept current by replies and pushes.
    int owner_country = 0;
    int war_flag = 0;
    int traffic = 0;
    int safe = 0;
    int defence = 0;
    int created = 50;
    int see_auth = 50;
    int create_auth = 20;
    // Set once the world map's "city.status" reply has filled the fields above.
    bool status_loaded = false;

    // The six status fields every "city.status" reader takes; a missing key keeps its field.
    void applyStatus(const eng::VariantMap& params);
};

struct PropertyUsed {
    int first_value = 0;
    int second_value = 0;
    int prop_id = 0;
    int fourth_value = 0;
    int end_time = 0;

    std::shared_ptr<Property> getProperty() const;
    // PropertyUsedRecord: 5 integers separated by "$".
    static std::shared_ptr<PropertyUsed> fromRecord(const std::string& text);
};

struct UserPro {
    int record_id = 0;
    int kind = 0;
    int prop_id = 0;
    int count = 0;

    std::shared_ptr<Property> getProperty() const;
    // UserPropRecord: 4 integers separated by ",".
    static std::shared_ptr<UserPro> fromRecord(const std::string& text);
};

struct Manor {
    int id = 0;
    int city_id = 0;
    std::string name;
    int recruit = 0;
    int fifth_value = 0;
    int type = 0;
    std::shared_ptr<PropertyUsed> prop;
    int troops = 0;
    int queue = 0;
    int auto_build_end = 0;

    // Building-queue limit: 5 without a prop, 13 with prop 30, 7 with another prop, unless
    // client-parameter item 7 gives exactly three values "a|b|c".
    int getMaxBulidNum() const;
    // ManorRecord: 9 or 10 fields separated by ","; field 6 is a PropertyUsedRecord or empty.
    static std::shared_ptr<Manor> fromRecord(const std::string& text);
};

struct EquipmentProduct {
    int id = 0;
    int equipment_id = 0;
    int quality = 0;
    int leadership = 0;
    int kungfu = 0;
    int tough = 0;
    int intell = 0;
    int infantry_trend = 0;
    int horse_trend = 0;
    int engineer_trend = 0;
    int politic_trend = 0;
    int strengthen_level = 0;
    int bind_state = 0;  // < 0 cannot be bound, > 0 bound, 0 not bound
    bool identified = false;
    int leadership2 = 0;
    int kungfu2 = 0;
    int tough2 = 0;
    int intell2 = 0;
    int infantry_trend2 = 0;
    int horse_trend2 = 0;
    int engineer_trend2 = 0;
    int politic_trend2 = 0;

    EquipmentProduct() = default;
    EquipmentProduct(int pieceId, int equipmentId) : id(pieceId), equipment_id(equipmentId) {}

    std::shared_ptr<Equipment> getEquipment() const;
    // The kind's dark_name for quality 40, its name otherwise; "" for a kind the catalogue lacks.
    std::string getName() const;
    std::string getBindStr() const;
    int getLeadershipTotal() const { return wideSum(leadership, leadership2); }
    int getKungfuTotal() const { return wideSum(kungfu, kungfu2); }
    int getToughTotal() const { return wideSum(tough, tough2); }
    int getIntellTotal() const { return wideSum(intell, intell2); }
    int getInfantryTrendTotal() const { return wideSum(infantry_trend, infantry_trend2); }
    int getHorseTrendTotal() const { return wideSum(horse_trend, horse_trend2); }
    int getEngineerTrendTotal() const { return wideSum(engineer_trend, engineer_trend2); }
    int getPoliticTrendTotal() const { return wideSum(politic_trend, politic_trend2); }
    // Sort value of the owned list: (100 - type) * 10000 + level_demand * 100 + quality;
    // a kind the catalogue lacks sorts by quality alone, after every known kind.
    long long getOrderValue() const;
    // The same with the kind already looked up (nullptr for a kind the catalogue lacks).
    long long getOrderValue(const Equipment* kind) const;

    // EquipmentProductRecord: 22 integers separated by "$".
    static std::shared_ptr<EquipmentProduct> fromRecord(const std::string& text);
};

// CityStatusRecord: city id, owner country, war flag, traffic.
struct CityStatus {
    int city_id = 0;
    int owner_country = 0;
    int war_flag = 0;
    int traffic = 0;
    // False (with a log line) for a record of fewer than 4 fields.
    static bool fromRecord(const std::string& text, CityStatus* out);
};

using CityPtr = std::shared_ptr<City>;
using PropertyUsedPtr = std::shared_ptr<PropertyUsed>;
using UserProPtr = std::shared_ptr<UserPro>;
using ManorPtr = std::shared_ptr<Manor>;
using EquipmentProductPtr = std::shared_ptr<EquipmentProduct>;
