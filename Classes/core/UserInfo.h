#pragma once
// The player profile, reduced to the fields the data cache, the records and the formulas read and
// write. The profile work (filling it from "game_user.info", the one-second timer) extends this
// class in place; the field names follow the reply keys.
#include <memory>
#include <string>

struct PropertyUsed;

// Resource ids.
enum ResTypeEnum { RES_FOOD = 910, RES_WOOD = 920, RES_IRON = 930, RES_COPPER = 940, RES_SILVER = 950, RES_GOLD = 960 };

class UserInfo {
public:
    static UserInfo* getInstance();

    int id = 0;
    int rank = 0;
    std::string name;
    std::string client_params;
    int country_id = 0;
    int army_group_id = 0;
    std::string army_group_name;
    int army_job = 0;

    int wood = 0;
    int food = 0;
    int iron = 0;
    int copper = 0;
    int gold = 0;
    int silver = 0;
    int supply = 0;

    // Hourly outputs, filled by the resource screen.
    int foodOP = 0;
    int woodOP = 0;
    int ironOP = 0;
    int copperOP = 0;

    int transportS = 0;  // loader science level

    // The five timed boosts.
    std::shared_ptr<PropertyUsed> kmzs;
    std::shared_ptr<PropertyUsed> xzfn;
    std::shared_ptr<PropertyUsed> cygj;
    std::shared_ptr<PropertyUsed> tjtz;
    std::shared_ptr<PropertyUsed> zbmm;

    // Adds a signed amount to one resource; an unknown id changes nothing.
    void resGetOrConsume(int resType, int amount);
    // Resets every field (tests and a new process state).
    void reset();

private:
    UserInfo() = default;
};
