#pragma once
// One of the player's heroes, read from a HeroRecord, with the values derived from it.
#include <memory>
#include <string>

#include "core/CatalogueRecords.h"
#include "core/PlayerRecords.h"

// Hero status codes.
enum HeroStatus { HERO_NOT_ORGANISED = 10, HERO_WAITING = 20, HERO_MARCHING = 30, HERO_FIGHTING = 40, HERO_DEAD = 50 };

// Per-level attribute gains of a character code 10 to 70 (0 for any other code).
struct HeroCharacter {
    explicit HeroCharacter(int character);
    int kungfu = 0;
    int tough = 0;
    int intell = 0;
    int leadership = 0;
};

struct Hero {
    int id = 0;
    int swordman_id = -1;
    std::string name;
    std::string image;
    int kind = 0;
    int status = 0;
    int city_id = 0;
    int target_city = 0;
    int status_time = 0;  // arrival time while marching, relive time while dead
    int physical = 0;
    int experience = 0;
    int leadership = 0;
    int kungfu = 0;
    int tough = 0;
    int intell = 0;
    int character = 0;
    int skill = 0;
    int morale = 0;
    int infantry_trend = 0;
    int engineer_trend = 0;
    int horse_trend = 0;
    int politic_trend = 0;
    // Slot 1 props 100-102, slot 2 130-132, slot 3 110-112, slot 4 120-122, slot 5 any other.
    PropertyUsedPtr prop_slot1;
    PropertyUsedPtr prop_slot2;
    PropertyUsedPtr prop_slot3;
    PropertyUsedPtr prop_slot4;
    PropertyUsedPtr prop_slot5;
    int soilder_type = 0;  // 0: no soldiers
    int soilder_num = 0;
    int strategy = 0;
    int food = 0;
    bool mandated = false;
    int mandate_end = 0;
    int attribute_points = 0;
    EquipmentProductPtr weapon;
    EquipmentProductPtr armour;
    EquipmentProductPtr book;
    EquipmentProductPtr horse;
    int lives = 0;
    int bound = 0;
    int loyalty = 0;
    int recogn = 0;
    int map_point = 0;
    // Heroes the march dialog builds from a server list carry three values the server computed.
    bool listed = false;
    int hit_times = 0;
    int power = 0;
    std::string owner_name;

    // The slot (1 to 5) that holds props of this id.
    static int slotForProp(int propId);
    PropertyUsedPtr& propSlot(int slot);  // slot outside 1..5 gives slot 5

    int getEPLeadershipTotal() const;
    int getEPKungfuTotal() const;
    int getEPToughTotal() const;
    int getEPIntellTotal() const;
    int getLeadershipTotal() const { return wideSum(leadership, getEPLeadershipTotal()); }
    int getKungfuTotal() const { return wideSum(kungfu, getEPKungfuTotal()); }
    int getToughTotal() const { return wideSum(tough, getEPToughTotal()); }
    int getIntellTotal() const { return wideSum(intell, getEPIntellTotal()); }
    // Own trend plus the worn pieces', at most 7.
    int getInfantryTrendTotal() const;
    int getEngineerTrendTotal() const;
    int getHorseTrendTotal() const;
    int getPoliticTrendTotal() const;

    // The soldier type, or nullptr for type 0 or a type the soldier catalogue lacks.
    SoilderPtr getSolider() const;
    int getSolidersNum() const { return soilder_num; }
    int getMaxSolidersNum() const;
    // Attack power; a soldier type the catalogue lacks gives 0.
    double getKungfuPower() const;
    int getKungfuPower(int soilderType, int count) const;
    // Food per fight; 0 without soldiers or for a soldier type the catalogue lacks.
    int getConsmue() const;
    int getHitTimes() const;
    // Capacity; -1 without soldiers, 0 for a soldier type the catalogue lacks.
    int getLoadSpace() const;
    int getExperenceAddition() const { return prop_slot1 ? 30 : 0; }
    int getAttackAddition() const;

    int getLevel() const;
    void gainExperence(int amount);
    void heroDie(int delay);
    // Stops and removes the running scene's child with that tag (the level-up effect).
    static void removeEffect(int tag);

    // HeroRecord: 40 fields separated by ",", optionally 41 and 42. nullptr (with a log line) for
    // fewer than 40 fields; a malformed sub-record leaves its slot empty.
    static std::shared_ptr<Hero> fromRecord(const std::string& text);
};

using HeroPtr = std::shared_ptr<Hero>;

// The level-up effect on the running scene (tag and z-order 10010); shows nothing while one runs.
void g_showHeroLevelUpEffect();
