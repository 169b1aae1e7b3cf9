// The march dialog's costs on the shipped 278-city map, beside their baseline in the same run: one
// shortest-path search (the baseline), the computation for one hero, for 100 heroes waiting in 20
// cities interleaved in cache order, the whole 100-row list build, and the one-second refresh of
// 100 ticked rows. Targets: one hero within 2x the search; 100 heroes within 25x; the build (its
// frame; the computation comes on the next) under 15% of a 16.7 ms frame; the refresh under 1%.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/UserInfo.h"
#include "march/HeroToBattleTab.h"
#include "march/MarchRules.h"
#include "platform/base/FileUtils.h"
#include "platform/testing/TestDriver.h"
#include "platform/ui/CheckBox.h"

namespace {

const std::string kResources = std::string(VESK_SOURCE_DIR) + "/Resources/";

// The shipped map, every city the player's, and a soldier type; the target is the last city.
void loadMap() {
    auto* cache = DataCacheManager::getInstance();
    cache->resetForTests();
    eng::FileUtils::getInstance()->setSearchPaths({kResources});
    CatalogueLoader::loadCities("new/plist/city.xml", cache->cityMap);
    CatalogueLoader::loadRoads("new/plist/road.xml", cache->roadList);
    for (auto& entry : cache->cityMap) entry.second->owner_country = 7;
    auto soldier = std::make_shared<Soilder>();
    soldier->id = 1;
    soldier->speed = 10;
    soldier->attack = 20;
    soldier->consume = 1;
    cache->soilderMap[1] = soldier;
    UserInfo* u = UserInfo::getInstance();
    u->country_id = 7;
    u->client_params = "600,1,1800";
    g_serverTime_sec = 1800000000;
    u->server_open_date = g_serverTime_sec - 60 * 86400;
}

// count heroes in `cities` cities spread over the map, interleaved: hero i waits in city i % cities.
void addHeroes(int count, int cities) {
    auto* cache = DataCacheManager::getInstance();
    std::vector<int> ids;
    for (const auto& entry : cache->cityMap) ids.push_back(entry.first);
    for (int i = 0; i < count; ++i) {
        auto h = std::make_shared<Hero>();
        h->id = 5000 + i;
        h->name = "H" + std::to_string(i);
        h->image = "male3";
        h->status = HERO_WAITING;
        h->city_id = ids[static_cast<size_t>(i % cities) * (ids.size() - 1) / static_cast<size_t>(cities)];
        h->soilder_type = 1;
        h->soilder_num = 100 + i;
        h->food = 1000;
        h->physical = 500;
        cache->heroList.push_back(h);
    }
}

int targetCity() { return DataCacheManager::getInstance()->cityMap.rbegin()->first; }

// The all-idle dialog on the running scene, after its first computation.
HeroToBattleTab* openDialog(eng::TestDriver& driver) {
    driver.runScene(eng::Scene::create());
    g_currentSelectedCity.setId(targetCity());
    HeroToBattleTab* tab = HeroToBattleTab::create(0, targetCity(), false);
    driver.scene()->addChild(tab, kHeroToBattleTag, kHeroToBattleTag);
    driver.frame();
    return tab;
}

// A frame between two computations, as the game has, outside the timing: it drops the stopped
// timers and the removed rows.
void settle(benchmark::State& state, eng::TestDriver& driver) {
    state.PauseTiming();
    driver.frame();
    state.ResumeTiming();
}

void BM_ShortestPathQuery(benchmark::State& state) {
    loadMap();
    auto* cache = DataCacheManager::getInstance();
    const auto nodes = march::cityNodes(cache->cityMap);
    std::unique_ptr<double[][march::kNodes]> m(new double[march::kNodes][march::kNodes]);
    march::fillMatrix(*reinterpret_cast<march::Matrix*>(m.get()), nodes, cache->roadList, 7);
    auto graph = std::make_unique<CGraph>();
    graph->SetGraph(m.get(), static_cast<int>(nodes.size()));
    int path[march::kNodes];
    int count = 0;
    for (auto _ : state) {
        graph->SetStartPointNdo(0);
        benchmark::DoNotOptimize(graph->GetBestWay(static_cast<int>(nodes.size()) - 1, path, count));
    }
}
BENCHMARK(BM_ShortestPathQuery);

void BM_MarchTimes(benchmark::State& state) {
    eng::TestDriver driver;
    loadMap();
    addHeroes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    HeroToBattleTab* tab = openDialog(driver);
    for (auto _ : state) {
        tab->calcWays(0);
        settle(state, driver);
    }
    state.counters["rows"] = static_cast<double>(tab->heroes.size());
}
BENCHMARK(BM_MarchTimes)->Args({1, 1})->Args({100, 20});

void BM_ListBuild100(benchmark::State& state) {
    eng::TestDriver driver;
    loadMap();
    addHeroes(100, 20);
    HeroToBattleTab* tab = openDialog(driver);
    for (auto _ : state) {
        // The rows only: the computation runs on the next frame (BM_MarchTimes).
        tab->showHeroList();
        settle(state, driver);
    }
}
BENCHMARK(BM_ListBuild100)->Unit(benchmark::kMicrosecond);

void BM_Refresh100(benchmark::State& state) {
    eng::TestDriver driver;
    loadMap();
    addHeroes(100, 20);
    HeroToBattleTab* tab = openDialog(driver);
    tab->checkBox2->setSelected(true);
    tab->selectedEvent(tab->checkBox2, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
    for (auto _ : state) tab->refreshTime(0);
}
BENCHMARK(BM_Refresh100)->Unit(benchmark::kMicrosecond);

}  // namespace
