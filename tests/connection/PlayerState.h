/*
 * Builds made-up player states of a chosen size. Single values go in as typed fields, while
 * heroes, manors, props and pieces are each packed into one text. Records are joined by "!", the
 * fields of a record by "," and the parts of a piece or a timed prop by "$", so a hero can carry
 * whole pieces inside its own fields. The varied state starts from the simple one with empty lists
 * and then puts its own lists under the same four keys.
 */
#pragma once
// A "game_user.info" player state as the server sends it.
#include <cstdint>
#include <string>

#include "platform/sfs/SFSObject.h"

namespace conntest {

// Makes 40 fields told apart by index alone. heroRecord(100, 20, 3011, 999) starts
// "100,1,hero100,1,1,20,3011,1,1,999"; fields without a meaning for the tests are "1".
inline std::string heroRecord(int id, int status, int cityId, int physical) {
    std::string s;
    for (int i = 0; i < 40; ++i) {
        // The comma is written before the field is chosen, so a skipped field still leaves its
        // separator. Fields 22 to 26 and 34 to 37 come out empty and the later indexes do not
        // shift.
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

// 22 parts joined by "$": the id, the equipment id, the quality at index 2, a 1 at index 13 and
// zeros elsewhere. pieceRecord(700, 1) starts "700$1$0$0".
inline std::string pieceRecord(int id, int equipmentId, int quality = 0) {
    std::string s = std::to_string(id) + "$" + std::to_string(equipmentId);
    for (int i = 2; i < 22; ++i) s += (i == 13) ? "$1" : (i == 2) ? "$" + std::to_string(quality) : "$0";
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
    // Gives the twelve keys the values 1 to 12 in this order, so two that get mixed up show
    // different numbers. Reordering the array changes the values.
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
    // The last part is 86,400 seconds, one day, after the "time" field above.
    p->putUtfString("kmzs", "1$2$50$0$1700086400");
    p->putInt("soul", 66);
    p->putInt("genius", 4);
    p->putInt("honour", 5);
    p->putUtfString("country", "Shu");
    p->putUtfString("city_status", "3011,3,0,9800!3012,2,1,100");
    std::string heros, manorList, propList, pieceList;
    // Ids count up from 100 and all heroes are in city 3011. Even indexes get 999 and odd ones
    // 1000, so two heroes already cover both sides of that step. The separator goes only between
    // records, and zero heroes give an empty text.
    for (int i = 0; i < heroes; ++i) heros += (i ? "!" : "") + heroRecord(100 + i, 20, 3011, i % 2 ? 1000 : 999);
    for (int i = 0; i < manors; ++i)
        manorList += (i ? "!" : "") + std::to_string(500 + i) + "," + std::to_string(3011 + i) + ",M,0,0,1,,10,0";
    // The default two props give "1,10,40,2!2,10,41,2".
    for (int i = 0; i < props; ++i)
        propList += (i ? "!" : "") + std::to_string(1 + i) + ",10," + std::to_string(40 + i) + ",2";
    for (int i = 0; i < pieces; ++i) pieceList += (i ? "!" : "") + pieceRecord(700 + i, 1);
    // The lists are put as SFS text and not as UTF strings, whose 16-bit length could not hold the
    // lists of a large account.
    p->putText("heros", heros);
    p->putText("manors", manorList);
    p->putText("user_pro", propList);
    p->putText("equipment_product", pieceList);
    return p;
}

// The player state of a long-played account: pieces of many kinds and qualities (equal order
// values among them), prop stacks in no particular order with repeated props, heroes that wear
// pieces (one in five, all four slots) and run props, and manors with a running prop. Deterministic for a given size.
inline sfs::SFSObjectPtr variedPlayerState(int heroes, int manors, int props, int pieces) {
    // Zero sizes keep the single values and leave the four lists empty, to be filled below.
    auto p = playerState(0, 0, 0, 0);
    uint32_t seed = 20240601u;
    // A linear congruential generator that wraps at 32 bits. The low eight bits are dropped
    // because they repeat after short periods. The result lies between 0 and n - 1, and n must not
    // be 0. All draws share one seed, so an added or removed call changes the values drawn after
    // it.
    auto pick = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % n);
    };
    const int qualities[] = {1, 2, 3, 4, 40};
    auto piece = [&](int id) { return pieceRecord(id, 1 + pick(220), qualities[pick(5)]); };
    std::string heros, manorList, propList, pieceList;
    for (int i = 0; i < heroes; ++i) {
        std::string h;
        // 42 fields, two more than heroRecord() writes. The single tests for 22 and 24 have to
        // stand before the range that skips 22 to 26. Hero 5 is odd and a multiple of five, so it
        // gets props at 22 and 24 and the pieces 900020 to 900023 at 34 to 37; hero 2 gets none of
        // these.
        for (int f = 0; f < 42; ++f) {
            if (f) h += ',';
            if (f == 0) h += std::to_string(100 + i);
            else if (f == 2) h += "hero" + std::to_string(i);
            else if (f == 3) h += "male" + std::to_string(i % 9);
            else if (f == 5) h += i % 3 ? "20" : "10";
            else if (f == 6) h += std::to_string(3011 + i % 40);
            else if (f == 22 && i % 2) h += "0$0$100$0$1700040000";
            else if (f == 24 && i % 5 == 0) h += "0$0$111$0$1700050000";
            else if (f >= 22 && f <= 26) continue;
            else if (f >= 34 && f <= 37 && i % 5 == 0) h += piece(900000 + i * 4 + f - 34);
            else if (f >= 34 && f <= 37) continue;
            else h += std::to_string(1 + pick(300));
        }
        heros += (i ? "!" : "") + h;
    }
    // Every fourth manor, starting with the first, has a running prop at index 6, and the others
    // leave that field empty. Odd ones also get a tenth field, so readers meet records of two
    // lengths.
    for (int i = 0; i < manors; ++i)
        manorList += (i ? "!" : "") + std::to_string(500 + i) + "," + std::to_string(3011 + i) + ",Manor" +
                     std::to_string(i) + "," + std::to_string(pick(900)) + ",0,1," +
                     (i % 4 ? std::string() : "0$0$30$0$1700060000") + "," + std::to_string(pick(5000)) + "," +
                     std::to_string(pick(7)) + (i % 2 ? ",1700070000" : "");
    // The record ids are unique, but the prop kind is drawn from 1 to 400, so kinds come unsorted
    // and may repeat.
    for (int i = 0; i < props; ++i)
        propList += (i ? "!" : "") + std::to_string(1 + i) + ",10," + std::to_string(1 + pick(400)) + "," +
                    std::to_string(1 + pick(99));
    for (int i = 0; i < pieces; ++i) pieceList += (i ? "!" : "") + piece(700 + i);
    p->putText("heros", heros);
    p->putText("manors", manorList);
    p->putText("user_pro", propList);
    p->putText("equipment_product", pieceList);
    return p;
}

} // namespace conntest
