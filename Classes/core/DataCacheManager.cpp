/*
 * Fills the player's lists from server text, answers lookups on them and applies the effects of
 * purchases, prop use, war and changing country. Text goes through readList into shared records,
 * which a ListShadow member then inserts into its public vector; removals go through the same
 * member so that its keys stay in step. Map cities, by contrast, are loaded from a catalogue and
 * only updated by server text. Equipment order depends on the equipment catalogue, so that must be
 * loaded before pieces are added. The selected city is held as an id and resolved here on each
 * use.
 */
#include "core/DataCacheManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/CatalogueLoader.h"
#include "core/Formulas.h"
#include "core/RecordReaders.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"

CityHandle g_currentSelectedCity;

void CityHandle::set(const CityPtr& city) {
    if (city) id_ = city->id;
    else id_.reset();
}

// The id is not checked against the city map. For an id the map lacks, isSet and is still answer
// yes, while get returns nullptr and the bool test is false.
void CityHandle::setId(int cityId) { id_ = cityId; }

CityPtr CityHandle::get() const {
    if (!id_) return nullptr;
    return DataCacheManager::getInstance()->getCityByPoint(*id_);
}

DataCacheManager* DataCacheManager::getInstance() {
    static DataCacheManager instance;
    return &instance;
}

// Stacks ascend by prop id: a stack goes before the first of a greater prop id, that is before
// the first of a smaller negated id.
DataCacheManager::DataCacheManager()
    : heroes_([](const Hero& h) { return h.id; }),
      manors_([](const Manor& m) { return m.id; }),
      stacks_([](const UserPro& s) { return s.prop_id; }, [](const UserPro& s) { return -static_cast<long long>(s.prop_id); }),
      pieces_([](const EquipmentProduct& p) { return p.id; }, [this](const EquipmentProduct& p) { return pieceOrder(p); }) {}

namespace {
// Uses find, not operator[], which would insert a null record for every unknown id asked for;
// getOneLevelCity and getSwordmanBySkillId walk these maps and dereference each record unchecked.
template <typename M>
typename M::mapped_type lookup(const M& m, int id) {
    auto it = m.find(id);
    return it == m.end() ? nullptr : it->second;
}

// The records of a "!"-separated list that the reader accepts, in list order, made side by side
// in one pool.
template <typename Read>
auto readList(const std::string& text, Read read) {
    std::vector<decltype(read(std::string_view(), nullptr))> out;
    // One more than the separators is the most records the text can hold: "a!b!c" has two and
    // reserves three, so the vector does not regrow while filling.
    out.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '!')) + 1);
    records::RecordPool pool;
    records::forEachRecord(text, [&](std::string_view rec) {
        if (auto r = read(rec, &pool)) out.push_back(std::move(r));
    });
    return out;
}

// Counts and times come from the server: sums stop at the ends of int instead of overflowing.
int clampedSum(long long a, long long b) { return static_cast<int>(std::clamp<long long>(a + b, INT32_MIN, INT32_MAX)); }

// While a whole list of pieces takes its order, the catalogue's kinds laid out flat by id with
// the part of the order value a kind gives (the quality is added to it): each piece's kind is
// found in one small array, instead of down the map's nodes and into the kind's record, which a
// long list has pushed out of the caches, with no search whose branches a long list of random
// kinds mispredicts. Catalogue ids are dense; ids spread too wide for an array keep the map.
// Set for the span of one fill, from the map as it is.
class FlatKinds {
public:
    // Builds the table only where it pays: at least 64 pieces, and an id span of at most four
    // times the kinds plus 1024, so 100 kinds may spread over 1424 ids. An early return leaves
    // current_ as it was, and pieceOrder then searches the map unless an outer fill has set a
    // table. The span is computed in long long because the distance between two int ids can exceed
    // int.
    FlatKinds(const std::map<int, EquipmentPtr>& kinds, size_t pieces) : previous_(current_) {
        if (pieces < 64 || kinds.empty()) return;
        first_ = kinds.begin()->first;
        const long long span = static_cast<long long>(kinds.rbegin()->first) - first_ + 1;
        if (span > 4 * static_cast<long long>(kinds.size()) + 1024) return;
        byId_.assign(static_cast<size_t>(span), kNone);
        const EquipmentProduct plain;
        for (const auto& kv : kinds)
            if (kv.second) byId_[static_cast<size_t>(kv.first - first_)] = plain.getOrderValue(kv.second.get());
        // Published only after every slot is filled, since pieceOrder starts reading the table as
        // soon as current_ points to it.
        current_ = this;
    }
    // Restores the earlier table instead of nullptr, so nested fills unwind correctly. This is
    // also why copying is deleted: a copy's destructor would reset current_ while the original is
    // still in use.
    ~FlatKinds() { current_ = previous_; }
    FlatKinds(const FlatKinds&) = delete;
    FlatKinds& operator=(const FlatKinds&) = delete;

    // The fill's table, or nullptr outside a fill.
    static const FlatKinds* current() { return current_; }

    // The order value of a piece of quality 0 of that kind; false for a kind the catalogue lacks.
    bool orderOf(int id, long long* order) const {
        // With first_ 100 and 50 slots, id 120 reads slot 20, while 99 and 150 fall outside. A gap
        // between ids, or a null catalogue record, still holds kNone and counts as a missing kind.
        const long long at = static_cast<long long>(id) - first_;
        if (at < 0 || at >= static_cast<long long>(byId_.size()) || byId_[static_cast<size_t>(at)] == kNone)
            return false;
        *order = byId_[static_cast<size_t>(at)];
        return true;
    }

private:
    static constexpr long long kNone = std::numeric_limits<long long>::min();
    // Static, so that the ordering callback given to pieces_ in the constructor can find the
    // table; that callback receives nothing but the piece.
    static inline const FlatKinds* current_ = nullptr;
    std::vector<long long> byId_;
    int first_ = 0;
    const FlatKinds* previous_;
};

// The result keeps the list's order and shares its records, so a change made through it reaches
// the cache. The list must hold no null entry, because pred is handed each one dereferenced.
template <typename T, typename P>
std::vector<std::shared_ptr<T>> filter(const std::vector<std::shared_ptr<T>>& list, P pred) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& e : list)
        if (pred(*e)) out.push_back(e);
    return out;
}
}  // namespace

PropertyPtr DataCacheManager::getProperty(int id) const { return lookup(propertyMap, id); }
EquipmentPtr DataCacheManager::getEquipment(int id) const { return lookup(equipmentMap, id); }
SoilderPtr DataCacheManager::getSoilder(int id) const { return lookup(soilderMap, id); }
SwordmanPtr DataCacheManager::getSwordman(int id) const { return lookup(swordmanMap, id); }

// ---- writers -------------------------------------------------------------------------------

void DataCacheManager::writeCityStatu2Cache(const std::string& text) {
    // The cities must be in the map before the records are applied, because a status only updates
    // a city that exists and never creates one. clearAllCache empties the map, so this call is
    // also what refills it. The load result is not checked; with an empty map each readable status
    // ends in the log line below.
    CatalogueLoader::loadCities(CatalogueLoader::cityCatalogueFile(UserInfo::getInstance()->name), cityMap);
    records::forEachRecord(text, [&](std::string_view rec) {
        CityStatus st;
        if (!records::readCityStatus(rec, &st)) return;
        auto city = getCityByPoint(st.city_id);
        if (!city) {
            eng::log("city status for unknown city %d skipped", st.city_id);
            return;
        }
        city->owner_country = st.owner_country;
        city->war_flag = st.war_flag;
        city->traffic = st.traffic;
    });
}

void DataCacheManager::writeUserPropertys2Cache(const std::string& text) {
    stacks_.insertAll(userPropertyList, readList(text, records::readUserPro));
}

void DataCacheManager::writeEquipmentProduct2Cache(const std::string& text) {
    auto pieces = readList(text, records::readEquipmentProduct);
    // Has to outlive the insertAll below, which asks for order values through pieceOrder. The size
    // counts pieces already held as well as new ones: 40 new on top of 30 held makes 70 and passes
    // the threshold of 64.
    FlatKinds flat(equipmentMap, pieces.size() + equipmentProductList.size());
    pieces_.insertAll(equipmentProductList, std::move(pieces));
}

void DataCacheManager::writeHeros2Cache(const std::string& text) {
    heroes_.insertAll(heroList, readList(text, records::readHero));
}

void DataCacheManager::writeManors2Cache(const std::string& text) {
    manors_.insertAll(manorList, readList(text, records::readManor));
}

// This and the two builders below only parse one record. Nothing is added to a list, so the caller
// has to place the result on a hero, in a slot or through the matching add method.
HeroPtr DataCacheManager::herosStr2Entity(const std::string& text) { return Hero::fromRecord(text); }
PropertyUsedPtr DataCacheManager::createNewPropertyUsedByStr(const std::string& text) { return PropertyUsed::fromRecord(text); }
EquipmentProductPtr DataCacheManager::createNewEquipmentProductByStr(const std::string& text) {
    return EquipmentProduct::fromRecord(text);
}

// ---- cities --------------------------------------------------------------------------------

CityPtr DataCacheManager::getCityByPoint(int id) const { return lookup(cityMap, id); }

// The map runs by ascending id, so when several cities of type 10 belong to the player's country
// the lowest id wins.
CityPtr DataCacheManager::getOneLevelCity() const {
    int country = UserInfo::getInstance()->country_id;
    for (const auto& kv : cityMap)
        if (kv.second->owner_country == country && kv.second->type == 10) return kv.second;
    return nullptr;
}

int DataCacheManager::getCapitalCityId(int country) {
    switch (country) {
    case 1: return 4029;
    case 3: return 20039;
    case 5: return 36029;
    case 6: return 3011;
    case 7: return 20001;
    case 8: return 36011;
    default: return 0;
    }
}

CityPtr DataCacheManager::getCaptailCityByCountryId(int country) const {
    int id = getCapitalCityId(country);
    return id ? getCityByPoint(id) : nullptr;
}

// Returns true only when the city changed hands. The war flag is cleared in both cases, but a city
// that kept its owner keeps its safe, defence and traffic values and the manor in it. On a change,
// the first manor listed for that city is removed through manors_, which keeps the shadow in step
// with the list.
bool DataCacheManager::warEndMaintain(int cityId, int country) {
    auto city = getCityByPoint(cityId);
    if (!city) return false;
    city->war_flag = 0;
    if (city->owner_country == country) return false;
    city->owner_country = country;
    city->safe = 0;
    city->defence = 0;
    city->traffic = 0;
    auto it = std::find_if(manorList.begin(), manorList.end(), [&](const ManorPtr& m) { return m && m->city_id == cityId; });
    if (it != manorList.end()) manors_.eraseAt(manorList, static_cast<size_t>(it - manorList.begin()));
    return true;
}

// ---- heroes --------------------------------------------------------------------------------

HeroPtr DataCacheManager::getHeroById(int id) const { return heroes_.find(heroList, id); }

// A hero of status 10 qualifies for any city; betrayCountry gives that status together with city
// 0. A hero of status 20 is bound to a city and qualifies only there.
std::vector<HeroPtr> DataCacheManager::getHerosCanBeOrgan(int cityId) const {
    return filter(heroList, [&](const Hero& h) { return h.status == 10 || (h.status == 20 && h.city_id == cityId); });
}

std::vector<HeroPtr> DataCacheManager::getWaitingHerosByCity(int cityId) const {
    return filter(heroList, [&](const Hero& h) { return h.status == 20 && h.city_id == cityId; });
}

std::vector<HeroPtr> DataCacheManager::getHerosCanBeMandated() const {
    return filter(heroList, [](const Hero& h) { return h.status == 20 || h.status == 30; });
}

void DataCacheManager::fireHero(int id) { heroes_.eraseFirst(heroList, id); }

// Removes the hero but returns the worn pieces to the player's equipment list. Each slot is
// emptied, so a screen still holding this hero no longer sees pieces that now belong to the list.
// The pieces are gathered first and inserted in one call.
void DataCacheManager::heroCaptured(int id) {
    HeroPtr hero = heroes_.eraseFirst(heroList, id);
    if (!hero) return;
    std::vector<EquipmentProductPtr> worn;
    for (EquipmentProductPtr* slot : {&hero->book, &hero->horse, &hero->armour, &hero->weapon}) {
        if (*slot) worn.push_back(std::move(*slot));
        slot->reset();
    }
    pieces_.insertAll(equipmentProductList, std::move(worn));
}

// Searches worn pieces only. getEquipmentPById covers the equipment list, so a caller that does
// not know where a piece is has to try both.
EquipmentProductPtr DataCacheManager::getEPFromHero(int pieceId) const {
    for (const auto& h : heroList)
        for (const auto* slot : {&h->weapon, &h->armour, &h->book, &h->horse})
            if (*slot && (*slot)->id == pieceId) return *slot;
    return nullptr;
}

SwordmanPtr DataCacheManager::getSwordmanBySkillId(int skill) const {
    for (const auto& kv : swordmanMap)
        if (kv.second->skill == skill) return kv.second;
    return nullptr;
}

// Zero and negative ids name no template and are settled before the lookup: 0 is green, below 0 is
// white. An unknown template, or a grade other than 10, 15 or 20, yields no colour.
std::optional<HeroColor> DataCacheManager::getHeroColor(int swordmanId) const {
    static const HeroColor green{0, 255, 0}, white{255, 255, 255};
    if (swordmanId == 0) return green;
    if (swordmanId < 0) return white;
    auto t = getSwordman(swordmanId);
    if (!t) return std::nullopt;
    switch (t->level) {
    case 10: return green;
    case 15: return HeroColor{88, 159, 255};
    case 20: return HeroColor{220, 70, 255};
    default: return std::nullopt;
    }
}

// ---- props ---------------------------------------------------------------------------------

void DataCacheManager::addToUserPropertys(const UserProPtr& stack) { stacks_.insert(userPropertyList, stack); }

UserProPtr DataCacheManager::getUserPropertyByProId(int propId) const { return stacks_.find(userPropertyList, propId); }

void DataCacheManager::removeFromUserPropertys(int propId) { stacks_.eraseFirst(userPropertyList, propId); }

// An existing stack is raised in place, which is allowed because stacks are ordered by prop id and
// not by count. The sum stops at the int limit: 2147483000 plus 1000 becomes 2147483647.
void DataCacheManager::buyProperty(int propId, int count) {
    if (auto s = getUserPropertyByProId(propId)) {
        s->count = clampedSum(s->count, count);
        return;
    }
    auto s = std::make_shared<UserPro>();
    s->record_id = 0;
    s->kind = 10;
    s->prop_id = propId;
    s->count = count;
    addToUserPropertys(s);
}

std::vector<UserProPtr> DataCacheManager::getHeroPropertys() const {
    std::vector<UserProPtr> out;
    for (const auto& s : userPropertyList) {
        auto p = getProperty(s->prop_id);
        if (p && (p->type == 20 || p->type == 25)) out.push_back(s);
    }
    return out;
}

// Props 50 to 80 in tens each have a slot and a resource output; every other id uses zbmm and
// raises no output. The 1.3 factor applies only when the slot was empty, so using a second prop
// extends the time without compounding: 200 becomes 260 once, not 338. Consuming takes one unit
// per day, so 3 days from a stack of 5 leave 2, and a stack that reaches zero is removed.
void DataCacheManager::useUserProperty(int propId, int days, bool consume) {
    UserInfo* u = UserInfo::getInstance();
    PropertyUsedPtr* slot = &u->zbmm;
    int* output = nullptr;
    switch (propId) {
    case 50: slot = &u->kmzs; output = &u->woodOP; break;
    case 60: slot = &u->xzfn; output = &u->foodOP; break;
    case 70: slot = &u->cygj; output = &u->copperOP; break;
    case 80: slot = &u->tjtz; output = &u->ironOP; break;
    default: break;
    }
    // Computed in long long because 30000 days are already 2592000000 seconds, beyond int;
    // clampedSum then limits the end time.
    long long span = static_cast<long long>(days) * 86400;
    if (*slot) {
        (*slot)->prop_id = propId;
        (*slot)->end_time = clampedSum((*slot)->end_time, span);
    } else {
        if (output) *output = g_truncatedInt(*output * 1.3);
        auto p = std::make_shared<PropertyUsed>();
        p->prop_id = propId;
        p->end_time = clampedSum(g_serverTime_sec, span);
        *slot = p;
    }
    if (consume) {
        if (auto s = getUserPropertyByProId(propId)) {
            s->count = clampedSum(s->count, -static_cast<long long>(days));
            if (s->count <= 0) removeFromUserPropertys(propId);
        }
    }
}

void DataCacheManager::useHeroProperty(int heroId, int propId, bool consume) {
    auto prop = getProperty(propId);
    if (!prop || (prop->type != 20 && prop->type != 25)) return;
    auto hero = getHeroById(heroId);
    if (!hero) {
        eng::log("useHeroProperty: no hero %d", heroId);
        return;
    }
    // A reference into the hero, so creating a record below fills the hero's own slot. The checks
    // above return before anything is consumed, so an unsuitable prop or unknown hero costs no
    // unit.
    PropertyUsedPtr& slot = hero->propSlot(Hero::slotForProp(propId));
    // The last digit of the prop id sets the length in half days: an id ending in 0 lasts 43200
    // seconds, one ending in 1 lasts 86400. The same prop adds this to the current end time, while
    // a different one replaces it and its remaining time is lost.
    int duration = (propId % 10 + 1) * 43200;
    if (!slot) {
        slot = std::make_shared<PropertyUsed>();
        slot->prop_id = propId;
        slot->end_time = clampedSum(g_serverTime_sec, duration);
    } else if (slot->prop_id == propId) {
        slot->end_time = clampedSum(slot->end_time, duration);
    } else {
        slot->prop_id = propId;
        slot->end_time = clampedSum(g_serverTime_sec, duration);
    }
    if (consume) {
        if (auto s = getUserPropertyByProId(propId)) {
            s->count = clampedSum(s->count, -1);
            if (s->count <= 0) removeFromUserPropertys(propId);
        }
    }
}

// ---- equipment pieces ----------------------------------------------------------------------

long long DataCacheManager::pieceOrder(const EquipmentProduct& piece) const {
    if (const FlatKinds* flat = FlatKinds::current()) {
        long long order = 0;
        if (!flat->orderOf(piece.equipment_id, &order)) return piece.getOrderValue(nullptr);
        return order + piece.quality;
    }
    auto it = equipmentMap.find(piece.equipment_id);
    return piece.getOrderValue(it == equipmentMap.end() ? nullptr : it->second.get());
}

void DataCacheManager::addToEquipmentProducts(const EquipmentProductPtr& piece) { pieces_.insert(equipmentProductList, piece); }

EquipmentProductPtr DataCacheManager::removeFromEquipmentProducts(int pieceId, bool) {
    return pieces_.eraseFirst(equipmentProductList, pieceId);
}

EquipmentProductPtr DataCacheManager::getEquipmentPById(int pieceId) const { return pieces_.find(equipmentProductList, pieceId); }

// Each id in the list becomes its own piece of the same kind, so "11,12" adds two. They are
// collected first and inserted together.
void DataCacheManager::buyEquipment(int equipmentId, const std::string& pieceIds) {
    std::vector<EquipmentProductPtr> bought;
    g_forEachPiece(pieceIds, ',', [&](std::string_view idText) {
        if (idText.empty()) return;  // "1,,2" or "" name no piece
        bought.push_back(std::make_shared<EquipmentProduct>(g_viewToInt(idText), equipmentId));
    });
    pieces_.insertAll(equipmentProductList, std::move(bought));
}

std::vector<EquipmentProductPtr> DataCacheManager::getNotIdentifiedEquipmentProducts() const {
    return filter(equipmentProductList, [](const EquipmentProduct& p) { return !p.identified; });
}
std::vector<EquipmentProductPtr> DataCacheManager::getIdentifiedEquipmentProducts() const {
    return filter(equipmentProductList, [](const EquipmentProduct& p) { return p.identified; });
}
std::vector<EquipmentProductPtr> DataCacheManager::getStrengthEquipmentProducts() const {
    return filter(equipmentProductList, [](const EquipmentProduct& p) { return p.strengthen_level > 0; });
}
// Level 11 is the last that still qualifies; a piece at 12 is left out, as is any piece not yet
// identified.
std::vector<EquipmentProductPtr> DataCacheManager::getCanStrengthEquipmentProducts() const {
    return filter(equipmentProductList, [](const EquipmentProduct& p) { return p.identified && p.strengthen_level <= 11; });
}

// ---- manors --------------------------------------------------------------------------------

ManorPtr DataCacheManager::getManorById(int id) const { return manors_.find(manorList, id); }

ManorPtr DataCacheManager::getManorByCityId(int cityId) const {
    for (const auto& m : manorList)
        if (m->city_id == cityId) return m;
    return nullptr;
}

// An unknown city does not stop the creation: the manor is still listed and returned, with only
// the suffix text as its name. The fields are filled before the insert because the shadow reads
// the id when the record comes in.
ManorPtr DataCacheManager::createManor(int manorId, int cityId) {
    auto m = std::make_shared<Manor>();
    m->id = manorId;
    m->city_id = cityId;
    auto city = getCityByPoint(cityId);
    if (!city) eng::log("createManor: city %d not in the city map", cityId);
    m->name = (city ? city->name : std::string()) + g_getText("manor");
    manors_.insert(manorList, m);
    return m;
}

void DataCacheManager::destoryManor(int id) { manors_.eraseFirst(manorList, id); }

// All manors go, and one new manor is placed in the new country's capital when manorId is positive
// and that country has a capital. Only heroes of status 20 are reset to status 10, losing troops,
// city and mandate; heroes of other statuses keep everything.
void DataCacheManager::betrayCountry(int country, int manorId) {
    UserInfo* u = UserInfo::getInstance();
    u->country_id = country;
    manors_.clear(manorList);
    if (manorId > 0) {
        int capital = getCapitalCityId(country);
        if (capital) createManor(manorId, capital);
        else eng::log("betrayCountry: country %d has no capital, manor %d not placed", country, manorId);
    }
    for (const auto& h : heroList) {
        if (h->status != 20) continue;
        h->soilder_type = 0;
        h->soilder_num = 0;
        h->map_point = 0;
        h->city_id = 0;
        h->status = 10;
        // Must run before the next line zeroes the amount, or the food the hero carried would be
        // lost to the player.
        u->resGetOrConsume(RES_FOOD, h->food);
        h->food = 0;
        h->mandated = false;
    }
    u->army_group_id = 0;
    u->army_group_name.clear();
    u->army_job = -1;
    u->rank = 20;
}

// ---- clearing ------------------------------------------------------------------------------

void DataCacheManager::clearAllCache() {
    // The city map goes too, although it comes from a catalogue, because its records carry owner,
    // war flag and traffic from the server; writeCityStatu2Cache loads it again.
    pieces_.clear(equipmentProductList);
    cityMap.clear();
    stacks_.clear(userPropertyList);
    // Heroes last first, as they were freed; their worn pieces and props go with them.
    while (!heroList.empty()) heroList.pop_back();
    heroes_.clear(heroList);
    while (!manorList.empty()) manorList.pop_back();
    manors_.clear(manorList);
    UserInfo* u = UserInfo::getInstance();
    u->kmzs.reset();
    u->xzfn.reset();
    u->cygj.reset();
    u->tjtz.reset();
    u->zbmm.reset();
    g_currentSelectedCity.reset();
    // Hooks run last and so find an empty cache. A hook must not call addClearHook, since growing
    // the vector would invalidate this loop. Empty functions are skipped because calling one
    // throws.
    for (auto& hook : clearHooks_)
        if (hook) hook();
}

// The hooks are dropped after clearAllCache, so they run one final time here.
void DataCacheManager::resetForTests() {
    clearAllCache();
    roadList.clear();
    propertyMap.clear();
    equipmentMap.clear();
    soilderMap.clear();
    swordmanMap.clear();
    clearHooks_.clear();
}
