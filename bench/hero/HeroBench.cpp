// The equipment page of the hero information window, rebuilt by every put-on: building its pages
// for 500 identified pieces, next to a baseline that adds the same number of bare box buttons to
// the same pages. Target: at most 4x the baseline.
// The hero list opened for 500 heroes with every row drawn, next to a baseline that copies the row
// template 500 times without filling it. Target: at most 3x the baseline.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "hero/HeroInfo3.h"
#include "hero/HeroList.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Picture.h"
#include "ui/ScreenLayout.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/support/common/TestFiles.h"

namespace {

// Compares two real screens with bare versions of the same widgets: the equipment pages against
// plain buttons, and the hero list against unfilled row copies. The benchmarks share one Stage,
// built on first use and kept until the process ends, which holds the driver, the running scene
// and the picture folder. Pieces and heroes live in the data cache singleton, so they too carry
// over from one benchmark to the next. Both equipment benchmarks work on the same page view.
constexpr int kPieces = 500;

struct Stage {
    Stage() {
        DataCacheManager* cache = DataCacheManager::getInstance();
        eng::setLogSink([](const std::string&) {});
        eng::FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources/"});
        // Needs the search path set just above, as does the catalogue load that follows.
        g_loadStringTable("new/text/string_cn.plist");
        CatalogueLoader::loadEquipments("new/plist/equipment.xml", cache->equipmentMap);
        pictures = (std::filesystem::temp_directory_path() / ("hero_bench_" + std::to_string(::getpid()))).string() + "/";
        const std::string box = testsupport::pngHeader(110, 150), icon = testsupport::pngHeader(90, 90);
        for (const char* f : {"new/package/propBox1.png", "new/package/propBox2.png"})
            testsupport::writeFileUnder(pictures, f, box);
        for (const char* f : {"new/public/ep_bind.png", "new/public/send_word.png", "new/public/smallFrame10.png",
                              "new/public/smallFrame20.png", "new/public/smallFrame30.png", "new/public/smallFrame40.png"})
            testsupport::writeFileUnder(pictures, f, icon);
        for (const auto& entry : cache->equipmentMap)
            testsupport::writeFileUnder(pictures, "new/pic/equipment/" + std::to_string(entry.first) + ".png", icon);
        // Set again once the pictures exist, with their folder ahead of the resources. The page is
        // created further down, after this and after the pieces are in the cache.
        eng::FileUtils::getInstance()->setSearchPaths({pictures, std::string(VESK_SOURCE_DIR) + "/Resources/"});
        eng::ui::purgePictureCache();
        cache->equipmentProductList.clear();
        for (int n = 0; n < kPieces; ++n) {
            // Walks the catalogue in a circle, so 500 pieces are made even from fewer kinds: with
            // 40 kinds, piece 41 takes the second one. An empty catalogue falls back to id 1,
            // which also avoids a remainder by zero.
            auto piece = std::make_shared<EquipmentProduct>(100000 + n, cache->equipmentMap.empty()
                                                                            ? 1
                                                                            : std::next(cache->equipmentMap.begin(),
                                                                                        n % cache->equipmentMap.size())
                                                                                  ->first);
            piece->quality = 10 + (n % 4) * 10;
            piece->strengthen_level = n % 13;
            piece->bind_state = n % 3 - 1;
            piece->identified = true;
            cache->addToEquipmentProducts(piece);
        }
        eng::Scene* scene = eng::Scene::create();
        page = HeroInfo3::create(1);
        scene->addChild(page);
        driver.runScene(scene);
        driver.frame();
    }
    // Runs at process exit, since the only Stage is a function static; until then every benchmark
    // can load its pictures.
    ~Stage() { std::filesystem::remove_all(pictures); }
    eng::ui::UiTestDriver driver;
    HeroInfo3* page = nullptr;
    std::string pictures;
};

Stage& stage() {
    // Built by whichever benchmark asks first. The callers do so before their timing loop, so the
    // setup is in no figure.
    static Stage s;
    return s;
}

void BM_BareBoxesOnTheSamePages(benchmark::State& state) {
    Stage& s = stage();
    eng::ui::PageView* view = s.page->grid.pageView;
    for (auto _ : state) {
        view->removeAllPages();
        // Rounds up to whole pages of 12: 499 / 12 + 1 gives 42 pages, and the inner condition
        // stops the last one at 8 boxes.
        for (int i = 0; i < (kPieces - 1) / 12 + 1; ++i) {
            auto* page = eng::ui::Layout::create();
            page->setContentSize(view->getContentSize());
            view->addPage(page);
            for (int j = 0; j < 12 && i * 12 + j < kPieces; ++j) {
                auto* box = eng::ui::Button::create("new/package/propBox1.png", "new/package/propBox2.png");
                // Takes the corner from the real grid, so the bare boxes stand in the same cells
                // as the pieces.
                box->setPosition(s.page->grid.cellCorner(j));
                page->addChild(box, 20);
            }
        }
        benchmark::DoNotOptimize(view->getPages().size());
    }
}
BENCHMARK(BM_BareBoxesOnTheSamePages)->Unit(benchmark::kMicrosecond);

void BM_EquipmentPageFor500Pieces(benchmark::State& state) {
    Stage& s = stage();
    for (auto _ : state) {
        s.page->refreshPageView();
        benchmark::DoNotOptimize(s.page->grid.pageCount());
    }
}
BENCHMARK(BM_EquipmentPageFor500Pieces)->Unit(benchmark::kMicrosecond);

constexpr int kHeroes = 500;

// The player's 500 heroes of every status, in cities of the catalogue.
void fillHeroes() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    // Two benchmarks call this, each perhaps several times; without the check the list would grow
    // by 500 heroes a call.
    if (!cache->heroList.empty()) return;
    for (int i = 0; i < 40; ++i) {
        auto city = std::make_shared<City>();
        // Gives ids 1000, 2001, 3002 and so on up to 40039. The hero loop repeats this formula, so
        // the two must stay in step for its heroes to find their cities.
        city->id = 1000 * (i + 1) + i;
        city->name = "city" + std::to_string(i);
        cache->cityMap[city->id] = city;
    }
    const int statuses[5] = {10, 20, 30, 40, 50};
    for (int n = 0; n < kHeroes; ++n) {
        auto h = std::make_shared<Hero>();
        h->id = 1 + n;
        h->swordman_id = n % 3;
        h->name = "hero" + std::to_string(n);
        h->status = statuses[n % 5];
        h->city_id = 1000 * (n % 40 + 1) + n % 40;
        // Seven cities on from the hero's own, wrapping at 40, so the two always differ. Hero 41
        // is in city 2001 and heads for 9008.
        h->target_city = 1000 * ((n + 7) % 40 + 1) + (n + 7) % 40;
        h->status_time = 1700000000 + n * 60;
        h->experience = n * 100;
        cache->heroList.push_back(h);
    }
}

void BM_HeroRowTemplateCopied500Times(benchmark::State& state) {
    // Called only for its side effects: the driver, search paths and texts must be in place before
    // the layout is loaded.
    stage();
    fillHeroes();
    for (auto _ : state) {
        // No scene takes this layer, so the RefPtr is what holds it, and the list in it, during
        // the iteration.
        eng::RefPtr<eng::Layer> holder(eng::Layer::create());
        eng::ui::Widget* root = g_loadScreenLayout(holder.get(), "new/herolist.json");
        auto* list = g_layoutChild<eng::ui::ListView>(root, "ListView1");
        list->beginUpdate();
        list->setItemModel(list->getItem(0));
        // Starts at 1 because the template itself stays in the list as row 0; 499 copies bring it
        // to 500.
        for (int i = 1; i < kHeroes; ++i) list->pushBackDefaultItem();
        list->endUpdate();
        benchmark::DoNotOptimize(list->getItemsCount());
    }
}
BENCHMARK(BM_HeroRowTemplateCopied500Times)->Unit(benchmark::kMicrosecond);

void BM_HeroListOf500Heroes(benchmark::State& state) {
    stage();
    fillHeroes();
    for (auto _ : state) {
        // Creating the screen is the whole of the work timed: no frame is run, just as in the
        // baseline.
        eng::RefPtr<HeroList> list(HeroList::create());
        benchmark::DoNotOptimize(list->listView->getItemsCount());
    }
}
BENCHMARK(BM_HeroListOf500Heroes)->Unit(benchmark::kMicrosecond);

}  // namespace
