/*
 * Turns the delimited record strings of the game server into typed objects and derives a few
 * values from them. Each reader splits its text, has longEnough check the field count, and only
 * then fills an object by fixed positions, so a new field must not shift the old ones. The
 * fromRecord members just forward to these readers, which can also be given a pool to create the
 * objects in. Records keep catalogue ids, not catalogue entries; the getters look the entry up
 * through DataCacheManager on each call.
 */
#include "core/PlayerRecords.h"

#include <algorithm>
#include <climits>

#include "core/ClientParams.h"
#include "core/DataCacheManager.h"
#include "core/RecordFields.h"
#include "core/RecordReaders.h"
#include "platform/base/Log.h"

namespace {
// Sets a minimum only: extra fields at the end are accepted. A string_view need not end in a zero
// byte, so the print is bounded by its length, clamped because the precision argument of the
// format is an int.
bool longEnough(const RecordFields& f, size_t need, const char* form, std::string_view text) {
    if (f.size() >= need) return true;
    // Printed as a C string would be: up to a zero byte.
    eng::log("%s refused: %zu fields, %zu needed: %.*s", form, f.size(), need,
             static_cast<int>(std::min<size_t>(text.size(), INT_MAX)), text.data());
    return false;
}
}  // namespace

std::shared_ptr<Property> PropertyUsed::getProperty() const { return DataCacheManager::getInstance()->getProperty(prop_id); }
std::shared_ptr<Property> UserPro::getProperty() const { return DataCacheManager::getInstance()->getProperty(prop_id); }

std::shared_ptr<PropertyUsed> PropertyUsed::fromRecord(const std::string& text) { return records::readPropertyUsed(text); }
std::shared_ptr<UserPro> UserPro::fromRecord(const std::string& text) { return records::readUserPro(text); }
std::shared_ptr<Manor> Manor::fromRecord(const std::string& text) { return records::readManor(text); }
std::shared_ptr<EquipmentProduct> EquipmentProduct::fromRecord(const std::string& text) {
    return records::readEquipmentProduct(text);
}
bool CityStatus::fromRecord(const std::string& text, CityStatus* out) { return records::readCityStatus(text, out); }

PropertyUsedPtr records::readPropertyUsed(std::string_view text, RecordPool* pool) {
    // The "$" separator lets this record sit inside one field of a manor record, which is split at
    // ",".
    RecordFields f(text, '$');
    if (!longEnough(f, 5, "PropertyUsedRecord", text)) return nullptr;
    auto p = makeRecord<PropertyUsed>(pool);
    p->first_value = f.integer(0);
    p->second_value = f.integer(1);
    p->prop_id = f.integer(2);
    p->fourth_value = f.integer(3);
    p->end_time = f.integer(4);
    return p;
}

UserProPtr records::readUserPro(std::string_view text, RecordPool* pool) {
    RecordFields f(text, ',');
    if (!longEnough(f, 4, "UserPropRecord", text)) return nullptr;
    auto p = makeRecord<UserPro>(pool);
    p->record_id = f.integer(0);
    p->kind = f.integer(1);
    p->prop_id = f.integer(2);
    p->count = f.integer(3);
    return p;
}

int Manor::getMaxBulidNum() const {
    // Order of the limits: no prop, an ordinary prop, prop 30. With item 7 as "6|9|15" a manor
    // without a prop gets 6, one with prop 30 gets 15 and one with another prop 9. An item such as
    // "6|9" has two values and leaves all three defaults.
    int limits[3] = {5, 7, 13};
    std::string item;
    if (g_clientParamItem(7, &item)) {
        auto values = g_splitString(item, '|');
        if (values.size() == 3)
            for (int i = 0; i < 3; ++i) limits[i] = g_strToInt(values[static_cast<size_t>(i)]);
    }
    if (!prop) return limits[0];
    return prop->prop_id == 30 ? limits[2] : limits[1];
}

ManorPtr records::readManor(std::string_view text, RecordPool* pool) {
    RecordFields f(text, ',');
    if (!longEnough(f, 9, "ManorRecord", text)) return nullptr;
    auto m = makeRecord<Manor>(pool);
    m->id = f.integer(0);
    m->city_id = f.integer(1);
    m->name = f.text(2);
    m->recruit = f.integer(3);
    m->fifth_value = f.integer(4);
    m->type = f.integer(5);
    // An empty field means no prop and is not logged, while a short one is logged by the inner
    // reader. Either way the manor itself is still read.
    if (!f.text(6).empty()) m->prop = readPropertyUsed(f.text(6), pool);  // a bad sub-record: no prop
    m->troops = f.integer(7);
    m->queue = f.integer(8);
    // The tenth field is optional; without it auto_build_end keeps the 0 it was created with.
    if (f.size() > 9) m->auto_build_end = f.integer(9);
    return m;
}

std::shared_ptr<Equipment> EquipmentProduct::getEquipment() const {
    return DataCacheManager::getInstance()->getEquipment(equipment_id);
}

std::string EquipmentProduct::getName() const {
    auto e = getEquipment();
    if (!e) return std::string();
    return quality == 40 ? e->dark_name : e->name;
}

std::string EquipmentProduct::getBindStr() const {
    if (bind_state < 0) return g_getText("can_not_bind");
    if (bind_state > 0) return g_getText("already_bind");
    return g_getText("not_bind");
}

// The raw pointer stays valid during the call, because the temporary shared_ptr lives until the
// end of the full expression.
long long EquipmentProduct::getOrderValue() const { return getOrderValue(getEquipment().get()); }

long long EquipmentProduct::getOrderValue(const Equipment* kind) const {
    if (!kind) return quality;
    // Type 3, level 25 and quality 40 give 97 * 10000 + 2500 + 40 = 972540, so a lower type gives
    // a higher value. The parts stay apart only while level and quality are each below 100: a
    // level of 100 adds 10000, as much as one step of type. The 64-bit factors prevent int
    // overflow.
    return (100LL - kind->type) * 10000 + static_cast<long long>(kind->level_demand) * 100 + quality;
}

EquipmentProductPtr records::readEquipmentProduct(std::string_view text, RecordPool* pool) {
    RecordFields f(text, '$');
    if (!longEnough(f, 22, "EquipmentProductRecord", text)) return nullptr;
    auto p = makeRecord<EquipmentProduct>(pool);
    p->id = f.integer(0);
    p->equipment_id = f.integer(1);
    p->quality = f.integer(2);
    p->leadership = f.integer(3);
    p->kungfu = f.integer(4);
    p->tough = f.integer(5);
    p->intell = f.integer(6);
    p->infantry_trend = f.integer(7);
    p->horse_trend = f.integer(8);
    p->engineer_trend = f.integer(9);
    p->politic_trend = f.integer(10);
    p->strengthen_level = f.integer(11);
    p->bind_state = f.integer(12);
    p->identified = f.boolean(13);
    // Fields 14 to 21 repeat the eight attributes of fields 3 to 10 in the same order; the
    // get...Total methods add each pair.
    p->leadership2 = f.integer(14);
    p->kungfu2 = f.integer(15);
    p->tough2 = f.integer(16);
    p->intell2 = f.integer(17);
    p->infantry_trend2 = f.integer(18);
    p->horse_trend2 = f.integer(19);
    p->engineer_trend2 = f.integer(20);
    p->politic_trend2 = f.integer(21);
    return p;
}

// out is written only after the length check, so a refused record leaves the caller's object
// unchanged. It must not be null.
bool records::readCityStatus(std::string_view text, CityStatus* out) {
    RecordFields f(text, ',');
    if (!longEnough(f, 4, "CityStatusRecord", text)) return false;
    out->city_id = f.integer(0);
    out->owner_country = f.integer(1);
    out->war_flag = f.integer(2);
    out->traffic = f.integer(3);
    return true;
}

void City::applyStatus(const eng::VariantMap& params) {
    // Each field is passed as its own default. owner_country, war_flag and status_loaded are not
    // touched here.
    created = eng::vInt(params, "created", created);
    safe = eng::vInt(params, "safe", safe);
    defence = eng::vInt(params, "defence", defence);
    traffic = eng::vInt(params, "traffic", traffic);
    create_auth = eng::vInt(params, "create_auth", create_auth);
    see_auth = eng::vInt(params, "see_auth", see_auth);
}
