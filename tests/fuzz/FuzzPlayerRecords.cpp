// libFuzzer target: the player-state readers take server text. Every record form's reader must
// survive any text and read the same values as a plain split-and-strtol reading; a whole
// "game_user.info" decoded from the input's bytes must leave the cache consistent: its ordered
// lists in order, every lookup by id answering as a first-match scan of its list.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SFS/QuaymarkServer.h"
#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/sfs/Codec.h"
#include "player/HeroCycle.h"
#include "player/StoreCycle.h"

#include <unistd.h>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The plain reading: split into copies, strtol on each, clamped to int.
struct Plain {
    std::vector<std::string> f;
    Plain(const std::string& text, char sep) : f(g_splitString(text, sep)) {}
    int i(size_t n) const {
        if (n >= f.size()) return 0;
        long v = std::strtol(f[n].c_str(), nullptr, 10);
        return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, v)));
    }
    bool b(size_t n) const { return n >= f.size() || !(f[n] == "0" || f[n] == "false"); }
    std::string s(size_t n) const { return n < f.size() ? f[n] : std::string(); }
};

void samePropertyUsed(const PropertyUsedPtr& p, const std::string& text) {
    Plain r(text, '$');
    check(!p == (r.f.size() < 5));
    if (!p) return;
    check(p->first_value == r.i(0) && p->second_value == r.i(1) && p->prop_id == r.i(2) && p->fourth_value == r.i(3) &&
          p->end_time == r.i(4));
}

void samePiece(const EquipmentProductPtr& p, const std::string& text) {
    Plain r(text, '$');
    check(!p == (r.f.size() < 22));
    if (!p) return;
    const int got[] = {p->id, p->equipment_id, p->quality, p->leadership, p->kungfu, p->tough, p->intell,
                       p->infantry_trend, p->horse_trend, p->engineer_trend, p->politic_trend, p->strengthen_level,
                       p->bind_state, 0, p->leadership2, p->kungfu2, p->tough2, p->intell2, p->infantry_trend2,
                       p->horse_trend2, p->engineer_trend2, p->politic_trend2};
    for (size_t n = 0; n < 22; ++n) check(n == 13 || got[n] == r.i(n));
    check(p->identified == r.b(13));
}

void sameRecords(const std::string& text) {
    auto* cache = DataCacheManager::getInstance();
    samePropertyUsed(cache->createNewPropertyUsedByStr(text), text);
    samePiece(cache->createNewEquipmentProductByStr(text), text);
    {
        Plain r(text, ',');
        auto s = UserPro::fromRecord(text);
        check(!s == (r.f.size() < 4));
        if (s) check(s->record_id == r.i(0) && s->kind == r.i(1) && s->prop_id == r.i(2) && s->count == r.i(3));
        CityStatus st;
        bool ok = CityStatus::fromRecord(text, &st);
        check(ok == (r.f.size() >= 4));
        if (ok) check(st.city_id == r.i(0) && st.owner_country == r.i(1) && st.war_flag == r.i(2) && st.traffic == r.i(3));
        auto m = Manor::fromRecord(text);
        check(!m == (r.f.size() < 9));
        if (m) {
            check(m->id == r.i(0) && m->city_id == r.i(1) && m->name == r.s(2) && m->recruit == r.i(3) &&
                  m->fifth_value == r.i(4) && m->type == r.i(5) && m->troops == r.i(7) && m->queue == r.i(8) &&
                  m->auto_build_end == (r.f.size() > 9 ? r.i(9) : 0));
            if (r.s(6).empty()) check(!m->prop);
            else samePropertyUsed(m->prop, r.s(6));
        }
        auto h = cache->herosStr2Entity(text);
        check(!h == (r.f.size() < 40));
        if (h) {
            check(h->id == r.i(0) && h->swordman_id == r.i(1) && h->name == r.s(2) && h->image == r.s(3) &&
                  h->status == r.i(5) && h->experience == r.i(10) && h->politic_trend == r.i(21) &&
                  h->soilder_type == r.i(27) && h->mandated == r.b(31) && h->attribute_points == r.i(33) &&
                  h->lives == r.i(38) && h->bound == r.i(39) && h->loyalty == (r.f.size() > 40 ? r.i(40) : 0) &&
                  h->recogn == (r.f.size() > 41 ? r.i(41) : 0));
            for (int s = 0; s < 5; ++s) {
                const std::string sub = r.s(22 + static_cast<size_t>(s));
                if (sub.empty()) check(!h->propSlot(s + 1));
                else samePropertyUsed(h->propSlot(s + 1), sub);
            }
            const EquipmentProductPtr worn[4] = {h->weapon, h->armour, h->book, h->horse};
            for (int s = 0; s < 4; ++s) {
                const std::string sub = r.s(34 + static_cast<size_t>(s));
                if (sub.empty()) check(!worn[s]);
                else samePiece(worn[s], sub);
            }
        }
    }
}

template <typename L, typename Id, typename Get>
void firstMatch(const L& list, Id idOf, Get get) {
    // Ids held (a sample of a long list) and ids not held.
    std::vector<int> ids = {0, -1, INT_MAX};
    size_t step = list.size() / 24 + 1;
    for (size_t n = 0; n < list.size(); n += step) ids.push_back(idOf(*list[n]));
    if (!list.empty()) ids.push_back(idOf(*list.back()));
    for (int id : ids) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return idOf(*r) == id; });
        check(get(id) == (it == list.end() ? nullptr : *it));
    }
}

void consistent() {
    auto* c = DataCacheManager::getInstance();
    for (size_t n = 1; n < c->equipmentProductList.size(); ++n)
        check(c->equipmentProductList[n - 1]->getOrderValue() >= c->equipmentProductList[n]->getOrderValue());
    for (size_t n = 1; n < c->userPropertyList.size(); ++n)
        check(c->userPropertyList[n - 1]->prop_id <= c->userPropertyList[n]->prop_id);
    firstMatch(c->heroList, [](const Hero& h) { return h.id; }, [&](int id) { return c->getHeroById(id); });
    firstMatch(c->manorList, [](const Manor& m) { return m.id; }, [&](int id) { return c->getManorById(id); });
    firstMatch(c->equipmentProductList, [](const EquipmentProduct& p) { return p.id; },
               [&](int id) { return c->getEquipmentPById(id); });
    firstMatch(c->userPropertyList, [](const UserPro& s) { return s.prop_id; },
               [&](int id) { return c->getUserPropertyByProId(id); });
}

}  // namespace

std::filesystem::path g_cities;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogSink([](const std::string&) {});
    // A small city catalogue ahead of the shipped one. Every city status reads it again, so it is
    // kept in memory-backed storage where there is some: no run waits for a disk.
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const auto base = std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    g_cities = base / ("vesk-fuzz-records-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_cities / "new/plist");
    std::ofstream(g_cities / "new/plist/city.xml")
        << "<cities><city><id>3011</id><name>A</name><type>10</type></city><city><id>3012</id><name>B</name></city>"
           "<city><id>36029</id><name>C</name></city><city><id>3011</id><name>again</name></city></cities>";
    std::atexit([] { std::filesystem::remove_all(g_cities); });
    eng::FileUtils::getInstance()->setSearchPaths({g_cities.string(), std::string(VESK_SOURCE_DIR) + "/Resources"});
    auto* cache = DataCacheManager::getInstance();
    CatalogueLoader::loadProperties("new/plist/bm_property.xml", cache->propertyMap);
    CatalogueLoader::loadEquipments("new/plist/equipment.xml", cache->equipmentMap);
    // Without the table every text asked for reads the fallback table from its file.
    g_loadStringTable("new/text/string_cn.plist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* cache = DataCacheManager::getInstance();
    const std::string text(reinterpret_cast<const char*>(data), size);

    // As one record of every form.
    sameRecords(text);
    // As a stored piece of the equipment storage and a hero entry of the heroes across servers.
    if (auto p = storecycle::readStoredPiece(text)) {
        Plain r(text, ',');
        check(r.f.size() >= 14 && p->id == r.i(0) && p->equipmentId == r.i(1) && p->bindState == r.i(12) &&
              p->originalId == r.i(13));
    }
    if (auto h = herocycle::readHeroEntry(text)) {
        Plain r(text, ',');
        check(r.f.size() >= 7 && h->templateId == r.i(2) && h->heroId == r.i(5) && h->topLabel == r.s(6));
    }

    // As every list of a player state, written twice into the cache, then changed one by one.
    cache->writeCityStatu2Cache(text);
    for (int round = 0; round < 2; ++round) {
        cache->writeUserPropertys2Cache(text);
        cache->writeEquipmentProduct2Cache(text);
        cache->writeHeros2Cache(text);
        cache->writeManors2Cache(text);
        consistent();
    }
    cache->buyEquipment(size > 0 ? data[0] : 1, text.substr(0, 64));
    cache->buyProperty(size > 1 ? data[1] : 1, 1);
    cache->heroCaptured(cache->heroList.empty() ? 0 : cache->heroList.back()->id);
    if (!cache->equipmentProductList.empty()) cache->removeFromEquipmentProducts(cache->equipmentProductList[0]->id);
    consistent();
    cache->clearAllCache();

    // As the bytes of a whole "game_user.info", applied twice as a reconnect would.
    if (auto obj = sfs::codec::decodeObject(data, size, nullptr)) {
        VariantMap params;
        QuaymarkServer::addISFSObjectToMap(obj, &params);
        for (int round = 0; round < 2; ++round) {
            UserInfo::getInstance()->updateUserInfo(&params);
            consistent();
        }
        cache->clearAllCache();
    }
    return 0;
}
