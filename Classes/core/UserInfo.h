#pragma once
// The profile of the logged-in player: identity, country and army group, resources, sciences,
// timed boosts, guide step, the server's tuning list, the new-thing flags and the one-second
// timer's counters. Filled from "game_user.info"; every screen reads and changes the fields
// directly. Field names follow the reply keys they come from.
#include <map>
#include <memory>
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Ref.h"

struct PropertyUsed;

// Resource ids.
enum ResTypeEnum { RES_FOOD = 910, RES_WOOD = 920, RES_IRON = 930, RES_COPPER = 940, RES_SILVER = 950, RES_GOLD = 960 };

// Tag and z-order of the player's level-up effect on the running scene.
constexpr int kUpgradeEffectTag = 10001;

// Serial of the chosen server (settings "server_serial"), read when the profile is made.
extern int g_serverSerial;

// The plain fields, apart so that they can be reset as one.
struct UserInfoFields {
    std::string push_token;  // never filled by the client; sent empty
    int id = 0;              // player (role) id
    int rank = 0;
    int offical_position = 0;
    int reputation = 0;
    int experience = 0;
    int genius = 0;
    int honour = 0;
    std::string name;
    std::string resume;
    std::string image;
    std::string secret;  // kept as received; never shown, sent or logged
    std::string client_params;
    int country_id = 0;
    int army_group_id = 0;  // 0: no army group
    std::string army_group_name;
    int army_job = 0;  // 0 commander, 1 vice commander, 2 member, -1 none after a dismissal
    std::string country;  // country name

    int wood = 0;
    int food = 0;
    int iron = 0;
    int supply = 0;
    int copper = 0;
    int gold = 0;
    int silver = 0;

    // Hourly outputs, filled by the resource screen.
    int foodOP = 0;
    int woodOP = 0;
    int ironOP = 0;
    int copperOP = 0;

    std::string fresh_code;  // newbie-guide step code; empty when the guide is over
    std::string citysuf;     // appended to city names on the world map

    // The five timed boosts; owned here.
    std::shared_ptr<PropertyUsed> kmzs;
    std::shared_ptr<PropertyUsed> xzfn;
    std::shared_ptr<PropertyUsed> cygj;
    std::shared_ptr<PropertyUsed> tjtz;
    std::shared_ptr<PropertyUsed> zbmm;

    // Science levels.
    int leasshipS = 0;   // hero
    int createiveS = 0;  // manor
    int transportS = 0;  // loader
    int infantryS = 0;   // attack
    int horseS = 0;
    int engineerS = 0;
    int infantryDS = 0;  // soldier life
    int horseDS = 0;
    int engineerDS = 0;
    int infantryD = 0;  // critical hit
    int horseD = 0;
    int engineerD = 0;

    int gold_consum = 0;
    int soul = 0;
    int recru_times = 0;
    int special_code = 0;

    // New-thing flags the main menu turns into glowing buttons.
    bool hasNewMail = false;      // button 2001
    bool hasNewActivity = false;  // button 2002
    bool hasTaskDone = false;     // button 2003
    bool taskAwardKnown = false;  // stops the timer's task question for the process
    bool hasTeamInvite = false;   // button 2007

    int max_experience = 0;    // player experience cap
    int server_open_date = 0;  // settings "server_open_date"
    int tickCount = 0;         // ticks of the one-second timer; never reset
    int create_time = 0;       // role creation time
    int lastWorldChatTime = 0;  // server second of the last world-chat message
};

class UserInfo : public eng::Ref, public UserInfoFields {
public:
    static UserInfo* getInstance();
    ~UserInfo() override;

    // Empties the token, secret, guide code and tuning list, clears the counters and flags, sets
    // the experience cap and reads the chosen server's serial and opening date.
    void initInfo();
    // Applies one "game_user.info" reply's params.
    void updateUserInfo(eng::VariantMap* params);
    void clearUserInfo();

    // One-second timer.
    void globalSchedule(float elapsed);
    // "game_user.res_sync" and "user_swordman.physical_sync" replies.
    void refreshResource(eng::VariantMap* params);
    void refreshHeroPhysical(eng::VariantMap* params);

    // Adds a signed amount to one resource and shows the new total on the main menu; an unknown
    // id changes nothing. The total stops at the ends of the int range.
    void resGetOrConsume(int resType, long long amount);
    // Takes a price a reply names off one resource (a negative one gives back), negated without overflow.
    void pay(int resType, int price) { resGetOrConsume(resType, -static_cast<long long>(price)); }

    // Player level from experience.
    int getLevel() const;
    // Adds experience (nothing for 0 or less, or when the experience stands at the maximum).
    void gainExperience(int amount);
    // A level-up pushed by the server: the new experience, the level-up effect, the role report.
    void upgrade(int experience);
    // Removes the running scene's child with that tag (the level-up effect's end).
    void removeEffect(int tag);
    // Applies a reward list and returns its one-line summary.
    std::string getGiftByArray(eng::VariantList* rewards);

    // The channel role report of the current profile.
    std::map<std::string, std::string> roleReport(const std::string& dataType) const;

    // Resets every field (tests and a new process state); the timer is left alone.
    void reset();

private:
    UserInfo() = default;
};
