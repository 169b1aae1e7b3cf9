#pragma once
// Fixed rules data read from the XML catalogues. The cache owns every record through shared
// pointers; screens keep a shared_ptr (or look the id up again), never a raw pointer.
#include <memory>
#include <string>

struct City;

struct Property {
    int id = 0;
    std::string name;
    int type = 0;  // 20 and 25 are used on a hero; 25 is a skill
    std::string image;
    std::string info;
};

struct Equipment {
    int id = 0;
    std::string name;
    std::string dark_name;  // shown for a piece of quality 40
    std::string image;
    int type = 0;  // 10 weapon, 15 armour, 20 book, 30 horse
    int level_demand = 0;
    int leadership = 0;
    int kungfu = 0;
    int intell = 0;
    int tough = 0;

    std::string getTypeName() const;
    int getCounterTypeOrder() const { return 100 - type; }
};

struct Road {
    int id = 0;
    int city1 = 0;
    int city2 = 0;

    std::shared_ptr<City> getCity1() const;
    std::shared_ptr<City> getCity2() const;
    // Manhattan length between the two end cities; 0 when either end is not in the city map.
    int getDistance() const;
};

struct Soilder {
    int id = 0;
    std::string name;
    int type = 0;
    int attack = 0;
    int defence = 0;
    int life = 0;
    int speed = 0;
    int loadage = 0;
    int consume = 0;
    int attack_range = 0;
    int move_range = 0;
    int need_wood = 0;
    int need_food = 0;
    int need_iron = 0;
    int need_recuri = 0;
    std::string comment;
};

struct Swordman {
    int id = 0;
    std::string name;
    std::string image;
    int level = 0;  // grade 10, 15 or 20
    int characters = 0;
    int trend = 0;
    int skill = 0;
    int kungfu = 0;
    int tough = 0;
    int intell = 0;
    int leadership = 0;
    int infantry_trend = 0;
    int horse_trend = 0;
    int engineer_trend = 0;
    int politic_trend = 0;
    std::string comment;
};

using PropertyPtr = std::shared_ptr<Property>;
using EquipmentPtr = std::shared_ptr<Equipment>;
using RoadPtr = std::shared_ptr<Road>;
using SoilderPtr = std::shared_ptr<Soilder>;
using SwordmanPtr = std::shared_ptr<Swordman>;
