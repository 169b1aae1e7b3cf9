// The training hall refilled for 500 heroes and given a "train_swordman.list" reply for all of
// them (what every stop, collect and training start costs), next to a baseline that appends 500
// bare copies of the same row template to the same list. Target: within 1.5x of the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "city/HeroTrain.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiTestDriver.h"
#include "ui/ScreenLayout.h"

namespace {

// Sizes the stage and the baseline alike, so the "rows" counters match and the two times can be
// compared directly.
constexpr int kHeroes = 500;
// Fixed instead of the real clock, so each begin_time lies equally far in the past on every run.
constexpr int kNow = 1700000000;

// Setup for both benchmarks. The search path is set before the string table is read from it, and
// the clock and hero list are filled before the hall is created. Reply record n carries the id of
// hero n, so each record has its hero in the cache.
struct Stage {
    Stage() {
        eng::setLogSink([](const std::string&) {});
        eng::FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources/"});
        g_loadStringTable("new/text/string_cn.plist");
        eng::ui::purgePictureCache();
        g_serverTime_sec = kNow;
        DataCacheManager* cache = DataCacheManager::getInstance();
        cache->heroList.clear();
        eng::VariantList records;
        const int statuses[4] = {10, 20, 30, 40};
        for (int n = 0; n < kHeroes; ++n) {
            auto h = std::make_shared<Hero>();
            h->id = 1 + n;
            h->swordman_id = n % 3;
            h->name = "hero" + std::to_string(n);
            h->experience = n * 100;
            cache->heroList.push_back(h);
            eng::VariantMap r;
            r["id"] = h->id;
            r["status"] = statuses[n % 4];
            // Start times step back a minute per hero: hero 0 began at kNow, hero 499 began 29,940
            // seconds earlier.
            r["begin_time"] = kNow - 60 * n;
            r["times"] = 1 + n % 24;
            r["got_exp"] = 10 * n;
            r["total_exp"] = 100 * n;
            records.emplace_back(r);
        }
        eng::VariantMap params;
        params["ts_array"] = records;
        reply["cmd"] = std::string("train_swordman.list");
        reply["params"] = params;
        eng::Scene* scene = eng::Scene::create();
        hall = HeroTrain::create();
        scene->addChild(hall, 107, HeroTrain::kTag);
        driver.runScene(scene);
        driver.frame();
    }
    eng::ui::UiTestDriver driver;
    // Plain pointer to a child of the running scene; nothing here releases it.
    HeroTrain* hall = nullptr;
    eng::VariantMap reply;
};

// The static is built on the first call and reused after that. Both benchmarks call this before
// their loops, which keeps the setup out of the measured time.
Stage& stage() {
    static Stage s;
    return s;
}

void BM_BareCopiesOfTheRowTemplate(benchmark::State& state) {
    stage();
    eng::RefPtr<eng::Layer> holder(eng::Layer::create());
    eng::ui::Widget* root = g_loadScreenLayout(holder.get(), "new/hero_train.json");
    auto* list = g_layoutChild<eng::ui::ListView>(root, "listView1");
    // Row 0 becomes the template, and the removal loop below stops at one row, so it survives each
    // round.
    list->setItemModel(list->getItem(0));
    for (auto _ : state) {
        list->beginUpdate();
        while (list->getItemsCount() > 1) list->removeLastItem();
        // Starts at 1 because row 0 is still there: 499 appended rows bring the list back to 500.
        for (int i = 1; i < kHeroes; ++i) list->pushBackDefaultItem();
        list->endUpdate();
        benchmark::DoNotOptimize(list->getItemsCount());
    }
    state.counters["rows"] = kHeroes;
}
BENCHMARK(BM_BareCopiesOfTheRowTemplate)->Unit(benchmark::kMicrosecond);

void BM_TrainingHallFrom500HeroReply(benchmark::State& state) {
    Stage& s = stage();
    for (auto _ : state) {
        s.hall->showSwordmanList();
        // The callback takes a pointer to a map it may change, so each round hands it a new copy.
        // The copying is part of the measured time.
        eng::VariantMap copy = s.reply;
        s.hall->swordmanListCallBack(&copy);
        benchmark::DoNotOptimize(s.hall->listView->getItemsCount());
    }
    state.counters["rows"] = kHeroes;
}
BENCHMARK(BM_TrainingHallFrom500HeroReply)->Unit(benchmark::kMicrosecond);

}  // namespace
