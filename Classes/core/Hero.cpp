/*
 * Reads a hero from its server record and derives its fighting values from it. Totals add the worn
 * equipment to the hero's own attributes; power, soldier limit and food use are computed from
 * those totals, the soldier catalogue and the client parameters, at the time of the call. Nothing
 * derived is stored, so a change to a field or a worn piece shows in the next call. Heroes marked
 * as listed answer with the server's own power and hit times instead.
 */
#include "core/Hero.h"

#include <algorithm>
#include <cmath>

#include "core/ClientParams.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/RecordFields.h"
#include "core/RecordReaders.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"

HeroCharacter::HeroCharacter(int character) {
    // kungfu, tough, intell, leadership
    static const int table[7][4] = {{2, 2, 2, 1}, {3, 2, 1, 1}, {2, 1, 2, 2}, {1, 1, 3, 2},
                                    {1, 2, 2, 2}, {2, 3, 1, 1}, {2, 1, 1, 3}};
    // Leaves the gains at 0 for codes outside the table. The check also keeps the row index within
    // 0 to 6: code 30 reads row 2, which is {2, 1, 2, 2}.
    if (character % 10 != 0 || character < 10 || character > 70) return;
    const int* row = table[character / 10 - 1];
    kungfu = row[0];
    tough = row[1];
    intell = row[2];
    leadership = row[3];
}

int Hero::slotForProp(int propId) {
    if (propId >= 100 && propId <= 102) return 1;
    if (propId >= 110 && propId <= 112) return 3;
    if (propId >= 120 && propId <= 122) return 4;
    if (propId >= 130 && propId <= 132) return 2;
    return 5;
}

// Returns a reference, so callers can fill or reset the slot through it, as readHero and heroDie
// do.
PropertyUsedPtr& Hero::propSlot(int slot) {
    switch (slot) {
    case 1: return prop_slot1;
    case 2: return prop_slot2;
    case 3: return prop_slot3;
    case 4: return prop_slot4;
    default: return prop_slot5;
    }
}

namespace {
template <typename F>
int sumWorn(const Hero& h, F f) {
    long long s = 0;
    // Walks the addresses of the four pointers, which avoids copying them, and skips empty places.
    // The sum stays wide until the end, so an overflow halfway cannot distort it.
    for (const auto* p : {&h.weapon, &h.armour, &h.book, &h.horse})
        if (*p) s += f(**p);
    return g_clampedInt(s);
}
// Only the top is capped at 7, so 6 + 3 gives 7 while a negative trend stays negative.
int capTrend(long long v) { return g_clampedInt(std::min<long long>(v, 7)); }
}  // namespace

int Hero::getEPLeadershipTotal() const { return sumWorn(*this, [](const EquipmentProduct& e) { return e.getLeadershipTotal(); }); }
int Hero::getEPKungfuTotal() const { return sumWorn(*this, [](const EquipmentProduct& e) { return e.getKungfuTotal(); }); }
int Hero::getEPToughTotal() const { return sumWorn(*this, [](const EquipmentProduct& e) { return e.getToughTotal(); }); }
int Hero::getEPIntellTotal() const { return sumWorn(*this, [](const EquipmentProduct& e) { return e.getIntellTotal(); }); }

int Hero::getInfantryTrendTotal() const {
    return capTrend(static_cast<long long>(infantry_trend) + sumWorn(*this, [](const EquipmentProduct& e) { return e.getInfantryTrendTotal(); }));
}
int Hero::getEngineerTrendTotal() const {
    return capTrend(static_cast<long long>(engineer_trend) + sumWorn(*this, [](const EquipmentProduct& e) { return e.getEngineerTrendTotal(); }));
}
int Hero::getHorseTrendTotal() const {
    return capTrend(static_cast<long long>(horse_trend) + sumWorn(*this, [](const EquipmentProduct& e) { return e.getHorseTrendTotal(); }));
}
int Hero::getPoliticTrendTotal() const {
    return capTrend(static_cast<long long>(politic_trend) + sumWorn(*this, [](const EquipmentProduct& e) { return e.getPoliticTrendTotal(); }));
}

SoilderPtr Hero::getSolider() const {
    if (soilder_type == 0) return nullptr;
    return DataCacheManager::getInstance()->getSoilder(soilder_type);
}

int Hero::getMaxSolidersNum() const {
    long long p = g_clientParamInt(8, 1);
    long long lead = getLeadershipTotal();
    long long kung = getKungfuTotal();
    // The parameter changes meaning at 1: up to 1 it counts tenfold. With leadership 10 and kungfu
    // 5, a value of 1 gives 200 + 50 = 250 and a value of 12 gives 200 + 60 = 260.
    long long v = p <= 1 ? lead * 20 + kung * p * 10 : lead * 20 + kung * p;
    return g_clampedInt(v);
}

namespace {
double powerOf(const Hero& h, const Soilder* type, int count) {
    double a = (count > 0 && type) ? static_cast<double>(count) * type->attack : 0.0;
    // The real divisors keep the fractions. 1000 soldiers of attack 10 with kungfu 100, intell 40
    // and tough 40 give 10000 * 1.7 / 100 = 170.
    return a * (1 + h.getKungfuTotal() / 200.0 + h.getIntellTotal() / 400.0 + h.getToughTotal() / 400.0) / 100;
}
}  // namespace

double Hero::getKungfuPower() const {
    if (listed) return power;
    auto type = getSolider();
    return powerOf(*this, type.get(), soilder_num);
}

// Answers for a given type and count instead of the hero's own soldiers. It ignores the listed
// flag and drops the fraction that the other overload keeps.
int Hero::getKungfuPower(int soilderType, int count) const {
    auto type = soilderType == 0 ? nullptr : DataCacheManager::getInstance()->getSoilder(soilderType);
    return g_truncatedInt(powerOf(*this, type.get(), count));
}

int Hero::getConsmue() const {
    if (soilder_num <= 0) return 0;
    auto type = getSolider();
    if (!type) return 0;
    // Each politic trend point takes off 5 percent, and the cap of 7 limits the saving to 35
    // percent. 100 soldiers of consume 2 at trend 2 need 180.
    double v = static_cast<double>(soilder_num) * type->consume * (1 - getPoliticTrendTotal() * 0.05);
    int food = g_truncatedInt(v);
    // At least 1 when the product truncates to 0, so getHitTimes does not take a small troop for
    // one without soldiers.
    return food == 0 ? 1 : food;
}

int Hero::getHitTimes() const {
    if (listed) return hit_times;
    int perFight = getConsmue();
    // Guards the division: no soldiers or an unknown type means no fights. Otherwise food 100 at
    // 30 per fight gives 3.
    if (perFight == 0) return 0;
    return food / perFight;
}

int Hero::getLoadSpace() const {
    if (soilder_num == 0) return -1;
    auto type = getSolider();
    if (!type) return 0;
    // Each transportS point adds 5 percent, multiplied wide to avoid int overflow. At 5 the factor
    // is 1.25, so 100 soldiers of loadage 10 carry 1250.
    double factor = 1 + static_cast<long long>(UserInfo::getInstance()->transportS) * 5 / 100.0;
    return g_truncatedInt(static_cast<double>(soilder_num) * type->loadage * factor);
}

int Hero::getAttackAddition() const {
    if (!prop_slot3) return 0;
    switch (prop_slot3->prop_id) {
    case 110: return 10;
    case 111: return 20;
    case 112: return 30;
    default: return 0;
    }
}

int Hero::getLevel() const { return g_getHeroLevel(experience); }

void Hero::gainExperence(int amount) {
    if (amount <= 0) return;
    if (experience == g_getTotalHeroUpgrdeNeed(61) - 1) return;
    // The level is not stored but worked out from experience, so it has to be taken before the
    // change to see how many levels were crossed.
    int before = getLevel();
    long long sum = static_cast<long long>(experience) + amount;
    experience = g_clampedInt(sum);
    int after = getLevel();
    if (after <= before) return;
    HeroCharacter gains(character);
    // Runs once per level crossed: going from 3 to 5 adds the character's gains twice and gives 2
    // attribute points.
    for (int i = before; i < after; ++i) {
        intell = wideSum(intell, gains.intell);
        kungfu = wideSum(kungfu, gains.kungfu);
        tough = wideSum(tough, gains.tough);
        leadership = wideSum(leadership, gains.leadership);
        attribute_points = wideSum(attribute_points, 1);
    }
    g_showHeroLevelUpEffect();
}

// Sends the hero home without troops, props, food or morale, and sets status_time to the moment of
// revival, `delay` seconds on. Experience, attributes and worn equipment are kept.
void Hero::heroDie(int delay) {
    city_id = 0;
    target_city = 0;
    status = HERO_DEAD;
    status_time = g_serverTimePlus(delay);
    soilder_num = 0;
    soilder_type = 0;
    map_point = 0;
    for (int s = 1; s <= 5; ++s) propSlot(s).reset();
    food = 0;
    morale = 0;
    mandated = false;
}

std::shared_ptr<Hero> Hero::fromRecord(const std::string& text) { return records::readHero(text); }

HeroPtr records::readHero(std::string_view text, RecordPool* pool) {
    // The record goes to the debug log as data, as a C string prints (up to a zero byte); one
    // buffer serves every record of a list.
    thread_local std::string line;
    line.assign(text.substr(0, text.find('\0')));
    eng::logLine(line);
    // Splits the full text, not the shortened log line. The size check below must come before the
    // reads, as fields 0 to 39 are taken without further tests.
    RecordFields f(text, ',');
    if (f.size() < 40) {
        eng::log("HeroRecord refused: %zu fields, 40 needed", f.size());
        return nullptr;
    }
    auto h = makeRecord<Hero>(pool);
    h->id = f.integer(0);
    h->swordman_id = f.integer(1);
    h->name = f.text(2);
    h->image = f.text(3);
    h->kind = f.integer(4);
    h->status = f.integer(5);
    h->city_id = f.integer(6);
    h->target_city = f.integer(7);
    h->status_time = f.integer(8);
    h->physical = f.integer(9);
    h->experience = f.integer(10);
    h->leadership = f.integer(11);
    h->kungfu = f.integer(12);
    h->tough = f.integer(13);
    h->intell = f.integer(14);
    h->character = f.integer(15);
    h->skill = f.integer(16);
    h->morale = f.integer(17);
    h->infantry_trend = f.integer(18);
    h->engineer_trend = f.integer(19);
    h->horse_trend = f.integer(20);
    h->politic_trend = f.integer(21);
    // The numbering jumps from 21 to 27 because fields 22 to 26 hold the five prop sub-records
    // read below.
    h->soilder_type = f.integer(27);
    h->soilder_num = f.integer(28);
    h->strategy = f.integer(29);
    h->food = f.integer(30);
    h->mandated = f.boolean(31);
    h->mandate_end = f.integer(32);
    h->attribute_points = f.integer(33);
    for (int s = 0; s < 5; ++s) {
        std::string_view sub = f.text(22 + static_cast<size_t>(s));
        // The slot follows from the field's position, not from slotForProp: field 22 fills slot 1
        // and field 26 slot 5. An empty field leaves its slot null.
        if (!sub.empty()) h->propSlot(s + 1) = readPropertyUsed(sub, pool);
    }
    // The order must match fields 34 to 37, since the loop pairs them by index.
    EquipmentProductPtr* worn[4] = {&h->weapon, &h->armour, &h->book, &h->horse};
    for (int s = 0; s < 4; ++s) {
        std::string_view sub = f.text(34 + static_cast<size_t>(s));
        if (!sub.empty()) *worn[s] = readEquipmentProduct(sub, pool);
    }
    h->lives = f.integer(38);
    h->bound = f.integer(39);
    // Optional fields at the end: a shorter record keeps the default of 0.
    if (f.size() > 40) h->loyalty = f.integer(40);
    if (f.size() > 41) h->recogn = f.integer(41);
    return h;
}
