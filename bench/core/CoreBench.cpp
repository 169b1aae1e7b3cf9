// Core data: loading the shipped catalogues, filling the cache from a large "game_user.info"
// player state, one shortest-path query over the 278-city map, and looking up every record of a
// cached list by id, beside the plain scan a list without its shadow would do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CGraph.h"
#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/ListShadow.h"
#include "core/UserInfo.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"

namespace {

// The lambda runs once, on the first call; later calls return the stored answer. Only city.xml is
// looked for, and it stands for the whole set. The search path and the silent log stay in place
// even when the answer is false.
bool useShippedData() {
    static bool ok = [] {
        eng::FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources"});
        eng::setLogSink([](const std::string&) {});  // record texts are logged; keep the figures clean
        return eng::FileUtils::getInstance()->isFileExist("new/plist/city.xml");
    }();
    return ok;
}

void BM_LoadAllCatalogues(benchmark::State& state) {
    if (!useShippedData()) {
        state.SkipWithError("sample catalogues not present");
        return;
    }
    size_t records = 0;
    for (auto _ : state) {
        // Declared inside the loop so that every round loads into empty containers; freeing the
        // records is therefore timed too.
        std::map<int, PropertyPtr> props;
        std::map<int, EquipmentPtr> kinds;
        std::map<int, CityPtr> cities;
        std::vector<RoadPtr> roads;
        std::map<int, SoilderPtr> soldiers;
        std::map<int, SwordmanPtr> swordmen;
        CatalogueLoader::loadProperties("new/plist/bm_property.xml", props);
        CatalogueLoader::loadEquipments("new/plist/equipment.xml", kinds);
        CatalogueLoader::loadCities("new/plist/city.xml", cities);
        CatalogueLoader::loadRoads("new/plist/road.xml", roads);
        CatalogueLoader::loadSoilders("new/plist/soilder.xml", soldiers);
        CatalogueLoader::loadSwordmen("new/plist/swordman.xml", swordmen);
        records = props.size() + kinds.size() + cities.size() + roads.size() + soldiers.size() + swordmen.size();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_LoadAllCatalogues)->Unit(benchmark::kMillisecond);

// Builds 22 fields joined by "$": id, kind, quality, then 19 small numbers. Field 13 is fixed at 1
// and the others are (id + i) % 9, so for id 10000 field 3 is 10003 % 9 = 4.
std::string pieceRecord(int id, int kind, int quality) {
    std::string s = std::to_string(id) + "$" + std::to_string(kind) + "$" + std::to_string(quality);
    for (int i = 3; i < 22; ++i) s += "$" + std::to_string(i == 13 ? 1 : (id + i) % 9);
    return s;
}

struct PlayerState {
    std::string cityStatus, userPro, equipment, heros, manors;
};

// Without kind ids the kinds run from 1 to 50. Without city ids every hero and manor is placed in
// city 4029 and cityStatus stays empty. The result depends only on the two id lists, so runs can
// be compared.
PlayerState makePlayerState(const std::vector<int>& kindIds, const std::vector<int>& cityIds) {
    PlayerState p;
    auto kindOf = [&](int i) { return kindIds.empty() ? i % 50 + 1 : kindIds[static_cast<size_t>(i) % kindIds.size()]; };
    auto cityOf = [&](int i) { return cityIds.empty() ? 4029 : cityIds[static_cast<size_t>(i) % cityIds.size()]; };
    // The last field spreads over 0 to 9999 and wraps: city 1 gets 37, city 277 gets 10249 % 10000
    // = 249.
    for (size_t i = 0; i < cityIds.size(); ++i)
        p.cityStatus += (i ? "!" : "") + std::to_string(cityIds[i]) + "," + std::to_string(i % 6 + 1) + ",0," + std::to_string(i * 37 % 10000);
    // Since 7919 and 400 share no factor, the third field takes each value from 1 to 400 once in
    // every 400 stacks, in scattered order: 1, 320, 239 and so on.
    for (int i = 0; i < 1000; ++i)
        p.userPro += (i ? "!" : "") + std::to_string(5000 + i) + ",10," + std::to_string((i * 7919) % 400 + 1) + "," + std::to_string(i % 30 + 1);
    for (int i = 0; i < 500; ++i) p.equipment += (i ? "!" : "") + pieceRecord(10000 + i, kindOf(i), i % 5 * 10);
    for (int i = 0; i < 500; ++i) {
        std::string h = std::to_string(100 + i) + "," + std::to_string(i % 100 + 1) + ",Hero" + std::to_string(i) + ",head" +
                        std::to_string(i % 60) + ",1," + std::to_string(i % 2 ? 20 : 10) + "," + std::to_string(cityOf(i)) +
                        ",0,0,100," + std::to_string(i * 113) + ",50,40,30,20," + std::to_string(i % 7 * 10 + 10) +
                        ",7,80,1,2,3,4,";
        // Filled for two heroes in three; an empty text still keeps its place between the commas,
        // so later fields do not shift.
        h += i % 3 ? "1$2$101$4$1700000000" : "";  // slot 1
        h += ",,";
        h += i % 4 ? "1$2$111$4$1700000000" : "";  // slot 3
        h += ",,,";
        h += std::to_string(i % 10 + 1) + ",300,10,2000,1,0,3,";
        // Ids advance by 4 per hero, so hero 0 has 20000 to 20002 and hero 1 starts at 20004. They
        // never meet each other or the loose pieces, 10000 to 10499. The third piece goes to odd
        // heroes only.
        h += pieceRecord(20000 + i * 4, kindOf(i), 10) + "," + pieceRecord(20001 + i * 4, kindOf(i + 1), 20) + ",";
        h += (i % 2 ? pieceRecord(20002 + i * 4, kindOf(i + 2), 30) : "") + ",";
        h += ",3,0,88,2";
        p.heros += (i ? "!" : "") + h;
    }
    for (int i = 0; i < 50; ++i)
        p.manors += (i ? "!" : "") + std::to_string(700 + i) + "," + std::to_string(cityOf(i)) + ",Manor" + std::to_string(i) +
                    ",10,0,1," + (i % 2 ? "1$2$30$4$1700000000" : "") + ",500,2,1700000000";
    return p;
}

void BM_FillCacheFromPlayerState(benchmark::State& state) {
    auto* cache = DataCacheManager::getInstance();
    std::vector<int> kindIds, cityIds;
    if (useShippedData()) {
        CatalogueLoader::loadEquipments("new/plist/equipment.xml", cache->equipmentMap);
        CatalogueLoader::loadProperties("new/plist/bm_property.xml", cache->propertyMap);
        std::map<int, CityPtr> cities;
        CatalogueLoader::loadCities("new/plist/city.xml", cities);
        for (const auto& kv : cities) cityIds.push_back(kv.first);
    }
    // Reads whatever kinds the cache holds, loaded just above or earlier; an empty map leads to
    // the fallback kinds.
    for (const auto& kv : cache->equipmentMap) kindIds.push_back(kv.first);
    PlayerState p = makePlayerState(kindIds, cityIds);
    UserInfo::getInstance()->name = "bench";
    for (auto _ : state) {
        // Clearing is timed with the fill, and keeps one round's records from adding to the next.
        cache->clearAllCache();
        if (!cityIds.empty()) cache->writeCityStatu2Cache(p.cityStatus);
        cache->writeUserPropertys2Cache(p.userPro);
        cache->writeEquipmentProduct2Cache(p.equipment);
        cache->writeHeros2Cache(p.heros);
        cache->writeManors2Cache(p.manors);
        benchmark::DoNotOptimize(cache->heroList.size());
    }
    // The counters must be read before the final clear below, which empties the lists they
    // measure.
    state.counters["heroes"] = static_cast<double>(cache->heroList.size());
    state.counters["manors"] = static_cast<double>(cache->manorList.size());
    state.counters["stacks"] = static_cast<double>(cache->userPropertyList.size());
    state.counters["pieces"] = static_cast<double>(cache->equipmentProductList.size());
    state.counters["cities"] = static_cast<double>(cache->cityMap.size());
    state.counters["state_bytes"] =
        static_cast<double>(p.cityStatus.size() + p.userPro.size() + p.equipment.size() + p.heros.size() + p.manors.size());
    cache->clearAllCache();
}
BENCHMARK(BM_FillCacheFromPlayerState)->Unit(benchmark::kMillisecond);

// A graph with its node count; nodes are numbered 0 to n - 1.
struct MapGraph {
    std::unique_ptr<CGraph> graph = std::make_unique<CGraph>();
    int n = 0;
};

// The weight matrix the march dialog builds: 0 on the diagonal, -1 without a road, else the road's
// length shortened by the traffic of its two ends. Without the shipped map, a ring with chords.
MapGraph buildMapGraph() {
    // Holds MAX_NODES squared doubles, so it is made on the heap and not as a local array.
    struct Cells {
        double w[CGraph::MAX_NODES][CGraph::MAX_NODES];
    };
    auto m = std::make_unique<Cells>();
    for (auto& row : m->w)
        for (double& c : row) c = -1;
    MapGraph g;
    std::map<int, CityPtr> cities;
    std::vector<RoadPtr> roads;
    if (useShippedData()) {
        CatalogueLoader::loadCities("new/plist/city.xml", cities);
        CatalogueLoader::loadRoads("new/plist/road.xml", roads);
    }
    // More cities than MAX_NODES would write outside the matrix, so that case takes the ring as
    // well.
    if (!cities.empty() && cities.size() <= CGraph::MAX_NODES) {
        std::map<int, int> index;
        // The map is walked in ascending id order, so node 0 is the lowest city id and node n - 1
        // the highest.
        for (const auto& kv : cities) index[kv.first] = g.n++;
        for (const auto& r : roads) {
            auto a = cities.find(r->city1), b = cities.find(r->city2);
            // A road to an unknown city has to be skipped: index[] would insert that id with node
            // 0 and the road would land on the wrong city.
            if (a == cities.end() || b == cities.end()) continue;
            double len = std::abs(a->second->x - b->second->x) + std::abs(a->second->y - b->second->y);
            // Traffic is made up from the node number, and each end divides the length by 1 up to
            // just under 1.5. Between nodes 0 and 100 the divisor is 1 * 1.185, so a length of 237
            // becomes 200.
            double w = len / ((1 + (index[r->city1] * 37 % 10000) / 20000.0) * (1 + (index[r->city2] * 37 % 10000) / 20000.0));
            m->w[index[r->city1]][index[r->city2]] = w;
            m->w[index[r->city2]][index[r->city1]] = w;
        }
    } else {
        g.n = CGraph::MAX_NODES;
        for (int i = 0; i < g.n; ++i) {
            // Ring steps weigh 3 to 7 and chords 40 to 46. Seventeen ring steps cost at least 82,
            // so a chord is always the cheaper way over that distance and the search has real
            // choices to make.
            int j = (i + 1) % g.n, k = (i + 17) % g.n;
            m->w[i][j] = m->w[j][i] = 3 + i % 5;
            m->w[i][k] = m->w[k][i] = 40 + i % 7;
        }
    }
    // Done last, so a road from a city to itself cannot leave a weight on the diagonal.
    for (int i = 0; i < g.n; ++i) m->w[i][i] = 0;
    g.graph->SetGraph(m->w, g.n);
    return g;
}

void BM_ShortestPath278(benchmark::State& state) {
    MapGraph g = buildMapGraph();
    int path[CGraph::MAX_NODES];
    int count = 0;
    double len = 0;
    for (auto _ : state) {
        // Set again each round, so the timing covers the start point as well as the query from the
        // first node to the last.
        g.graph->SetStartPointNdo(0);
        len = g.graph->GetBestWay(g.n - 1, path, count);
        benchmark::DoNotOptimize(len);
    }
    state.counters["nodes"] = g.n;
    state.counters["path_nodes"] = count;
}
BENCHMARK(BM_ShortestPath278)->Unit(benchmark::kMicrosecond);

// Every id of a list of N records looked up once, as a screen filling one row a record does. A
// lookup checks the records before its hit, so this is the case where that check costs most.
struct Rec {
    int id;
};
int recId(const Rec& r) { return r.id; }

ListShadow<Rec>::List recList(int n) {
    ListShadow<Rec>::List list;
    for (int i = 0; i < n; ++i) list.push_back(std::make_shared<Rec>(Rec{1000 + i}));
    return list;
}

void BM_FindEveryIdThroughTheShadow(benchmark::State& state) {
    const auto list = recList(static_cast<int>(state.range(0)));
    // One shadow serves all rounds over a list that never changes, so only the first round meets
    // it new.
    ListShadow<Rec> shadow(recId);
    for (auto _ : state)
        for (const auto& r : list) benchmark::DoNotOptimize(shadow.find(list, r->id));
}
BENCHMARK(BM_FindEveryIdThroughTheShadow)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The record at position k takes k + 1 comparisons, so a round costs 5,050 for 100 records and
// 500,500 for 1,000. Each id comes from the list itself, so the search never returns end() and its
// result can be dereferenced.
void BM_FindEveryIdByScanBaseline(benchmark::State& state) {
    const auto list = recList(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const auto& r : list)
            benchmark::DoNotOptimize(*std::find_if(list.begin(), list.end(),
                                                   [&](const ListShadow<Rec>::Ptr& p) { return p->id == r->id; }));
}
BENCHMARK(BM_FindEveryIdByScanBaseline)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
