#pragma once
// A "game_user.info" player state as the server sends it.
#include <string>

#include "platform/sfs/SFSObject.h"

namespace conntest {

inline std::string heroRecord(int id, int status, int cityId, int physical) {
    std::string s;
    for (int i = 0; i < 40; ++i) {
        if (i) s += ',';
        if (i == 0) s += std::to_string(id);
        else if (i == 2) s += "hero" + std::to_string(id);
        else if (i == 5) s += std::to_string(status);
        else if (i == 6) s += std::to_string(cityId);
        else if (i == 9) s += std::to_string(physical);
        else if (i == 27) s += "1";
        else if (i == 30) s += "250";
        else if (i >= 22 && i <= 26) continue;  // no timed props
        else if (i >= 34 && i <= 37) continue;  // nothing worn
        else s += "1";
    }
    return s;
}

inline std::string pieceRecord(int id, int equipmentId) {
    std::string s = std::to_string(id) + "$" + std::to_string(equipmentId);
    for (int i = 2; i < 22; ++i) s += (i == 13) ? "$1" : "$0";
    return s;
}

// A whole player state with the given list sizes.
inline sfs::SFSObjectPtr playerState(int heroes = 2, int manors = 1, int props = 2, int pieces = 1) {
    auto p = sfs::SFSObject::newInstance();
    p->putInt("time", 1700000000);
    p->putInt("create_time", 1690000000);
    p->putInt("id", 4242);
    p->putInt("rank", 3);
    p->putInt("offical_position", 2);
    p->putInt("reputation", 77);
    p->putInt("experience", 1500);
    p->putInt("army_group_id", 9);
    p->putInt("country_id", 3);
    p->putInt("supply", 11);
    p->putInt("food", 1000);
    p->putInt("copper", 2000);
    p->putInt("wood", 3000);
    p->putInt("gold_consum", 5);
    p->putInt("gold", 4096);
    p->putInt("iron", 4000);
    p->putInt("silver", 5000);
    p->putInt("recru_times", 12);
    const char* sciences[] = {"leasshipS", "createiveS", "infantryS", "engineerS", "horseS", "infantryDS",
                              "engineerDS", "horseDS", "horseD", "infantryD", "engineerD", "transportS"};
    int n = 1;
    for (const char* s : sciences) p->putInt(s, n++);
    p->putUtfString("army_group_name", "Tigers");
    p->putUtfString("fresh_code", "ABCD");
    p->putInt("special_code", 8);
    p->putUtfString("citysuf", "-s1");
    p->putUtfString("name", "Zhao");
    p->putUtfString("resume", "hello");
    p->putUtfString("image", "male2");
    p->putUtfString("secret", "opaque");
    p->putUtfString("client_params", "10,0,0,1,1,1,,5|10|15,3,0,20,2");
    p->putInt("unread_mail", 2);
    p->putInt("army_job", 1);
    p->putUtfString("kmzs", "1$2$50$0$1700086400");
    p->putInt("soul", 66);
    p->putInt("genius", 4);
    p->putInt("honour", 5);
    p->putUtfString("country", "Shu");
    p->putUtfString("city_status", "3011,3,0,9800!3012,2,1,100");
    std::string heros, manorList, propList, pieceList;
    for (int i = 0; i < heroes; ++i) heros += (i ? "!" : "") + heroRecord(100 + i, 20, 3011, i % 2 ? 1000 : 999);
    for (int i = 0; i < manors; ++i)
        manorList += (i ? "!" : "") + std::to_string(500 + i) + "," + std::to_string(3011 + i) + ",M,0,0,1,,10,0";
    for (int i = 0; i < props; ++i)
        propList += (i ? "!" : "") + std::to_string(1 + i) + ",10," + std::to_string(40 + i) + ",2";
    for (int i = 0; i < pieces; ++i) pieceList += (i ? "!" : "") + pieceRecord(700 + i, 1);
    p->putText("heros", heros);
    p->putText("manors", manorList);
    p->putText("user_pro", propList);
    p->putText("equipment_product", pieceList);
    return p;
}

} // namespace conntest
