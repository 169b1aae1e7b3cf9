// The bag's cost per frame: the engine's idle frame of a main scene (the baseline), the same frame
// with the bag open on an equipment page of 500 pieces, and building every page for 500 pieces and
// for 500 prop stacks, which every use, bind or gift does, and rebuilding the strengthen screen's
// grid of 500 candidate pieces, which every step of a quick run does. Targets: the open bag under
// 5 % of a 16.7 ms frame, a whole rebuild under 25 %.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "equipment/EQSthregthenLayer.h"
#include "equipment/PackageEquip.h"
#include "equipment/PackageProp.h"
#include "equipment/PackageTab2.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/support/common/TestFiles.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace {

// Measures the main loop with and without the bag open, and the rebuilding of the bag's pages and
// of the strengthen grid. Each benchmark first resets the shared data cache with fillBag, then
// builds its own scene, opens its screen and runs a frame, so that only the loop is timed. The
// strengthen benchmark swaps in its own pieces, which the next fillBag clears again. Rebuild loops
// include a driver frame, so their figures cover the rebuild and the frame that follows.
constexpr int kItems = 500;

// The pictures the pages show, as the shipped client has them (the repository ships none).
std::string writePictures(const DataCacheManager& cache) {
    // The process id keeps two runs at the same time from writing to, or deleting, each other's
    // pictures.
    const std::string root =
        (std::filesystem::temp_directory_path() / ("bag_bench_" + std::to_string(::getpid()))).string() + "/";
    const std::string box = testsupport::pngHeader(110, 150), icon = testsupport::pngHeader(90, 90);
    for (const char* f : {"new/package/propBox1.png", "new/package/propBox2.png"}) testsupport::writeFileUnder(root, f, box);
    for (const char* f : {"new/public/ep_bind.png", "new/public/send_word.png", "new/public/smallFrame10.png",
                          "new/public/smallFrame20.png", "new/public/smallFrame30.png", "new/public/smallFrame40.png"})
        testsupport::writeFileUnder(root, f, icon);
    // Goes by the loaded catalogue, so it must run after the props are loaded and topped up;
    // otherwise the added ids would have no picture.
    for (const auto& entry : cache.propertyMap) {
        testsupport::writeFileUnder(root, "new/pic/prop/" + std::to_string(entry.first) + ".png", icon);
        testsupport::writeFileUnder(root, "new/pic/skill/" + std::to_string(entry.first) + ".png", icon);
    }
    for (const auto& entry : cache.equipmentMap)
        testsupport::writeFileUnder(root, "new/pic/equipment/" + std::to_string(entry.first) + ".png", icon);
    return root;
}

// The shipped layouts, texts and catalogues with their pictures, 500 pieces and 500 stacks.
void fillBag() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    // Google Benchmark may call a benchmark function several times while it settles the iteration
    // count. The static makes the loading and picture writing happen once per process, while the
    // lists below are refilled on every call.
    static bool once = [cache] {
        eng::FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources/"});
        eng::setLogSink([](const std::string&) {});
        g_loadStringTable("new/text/string_cn.plist");
        CatalogueLoader::loadProperties("new/plist/bm_property.xml", cache->propertyMap);
        CatalogueLoader::loadEquipments("new/plist/equipment.xml", cache->equipmentMap);
        // The sample catalogue holds fewer than 500 props: more of the same kinds.
        for (int extra = 0; cache->propertyMap.size() < kItems; ++extra) {
            // Copies the object, not the pointer, so that the new id leaves the first prop
            // unchanged. The map must hold at least one prop here. If an id is already taken the
            // size does not grow, and the loop goes on to the next one.
            auto copy = std::make_shared<Property>(*cache->propertyMap.begin()->second);
            copy->id = 100000 + extra;
            cache->propertyMap[copy->id] = copy;
        }
        // Static so that the exit handler, which must be a plain function without captures, can
        // still name it. The handler is registered after the string is built, so it runs before
        // the string is destroyed.
        static const std::string pictures = writePictures(*cache);
        std::atexit([] { std::filesystem::remove_all(pictures); });
        // The resource folder alone was enough to load the texts and catalogues; the picture
        // folder can join only now that it has been written.
        eng::FileUtils::getInstance()->setSearchPaths({pictures, std::string(VESK_SOURCE_DIR) + "/Resources/"});
        eng::ui::purgePictureCache();
        return true;
    }();
    (void)once;
    cache->userPropertyList.clear();
    cache->equipmentProductList.clear();
    int n = 0;
    for (const auto& [id, kind] : cache->equipmentMap) {
        if (n == kItems) break;
        auto piece = std::make_shared<EquipmentProduct>(100000 + n, id);
        // Quality, level, binding and kungfu cycle with periods 4, 13, 3 and 7, so a mix comes
        // back only after 1,092 pieces and no two here are alike. Piece 5 gets quality 20, level
        // 5, binding 1 and kungfu 5.
        piece->quality = 10 + (n % 4) * 10;
        piece->strengthen_level = n % 13;
        piece->bind_state = n % 3 - 1;
        piece->kungfu = n % 7;
        cache->addToEquipmentProducts(piece);
        ++n;
    }
    int i = 0;
    for (const auto& entry : cache->propertyMap) {
        if (i == kItems) break;
        // Stack sizes run from 1 to 9 and start over: the ninth stack holds 9, the tenth 1. The
        // increment inside the call also counts the stacks for the check above.
        cache->buyProperty(entry.first, 1 + i++ % 9);
    }
}

struct MainScene {
    eng::ui::UiTestDriver driver;
    TopMenu* menu = nullptr;
    MainScene() {
        eng::Scene* scene = eng::Scene::create();
        menu = TopMenu::create();
        scene->addChild(menu, kTopMenuTag, kTopMenuTag);
        driver.runScene(scene);
    }
    PackageTab2* openBag() {
        PackageTab2* bag = PackageTab2::create();
        menu->addChild(bag, PackageTab2::kMainMenuZOrder);
        driver.frame();
        return bag;
    }
};

void BM_IdleFrame(benchmark::State& state) {
    fillBag();
    MainScene s;
    for (auto _ : state) eng::Director::getInstance()->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameBagOnEquipmentPage(benchmark::State& state) {
    fillBag();
    MainScene s;
    PackageTab2* bag = s.openBag();
    bag->openTab(2);
    s.driver.frame();
    for (auto _ : state) eng::Director::getInstance()->mainLoop();
}
BENCHMARK(BM_IdleFrameBagOnEquipmentPage)->Unit(benchmark::kMicrosecond);

void BM_RebuildEquipmentPages(benchmark::State& state) {
    fillBag();
    MainScene s;
    PackageTab2* bag = s.openBag();
    bag->openTab(2);
    // Tab 2 must be open by now: the cast gives null if the first child is some other page.
    auto* page = dynamic_cast<PackageEquip*>(bag->contentLayer->getChildren().front());
    // The bag-full pop-up is not rebuilt each time: it replaces itself.
    for (auto _ : state) {
        page->updateMemory();
        s.driver.frame();
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_RebuildEquipmentPages)->Unit(benchmark::kMicrosecond);

void BM_RebuildPropPages(benchmark::State& state) {
    fillBag();
    MainScene s;
    PackageTab2* bag = s.openBag();
    // No openTab call here, because the bag opens on its prop page.
    auto* page = dynamic_cast<PackageProp*>(bag->contentLayer->getChildren().front());
    for (auto _ : state) {
        page->rebuild();
        s.driver.frame();
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_RebuildPropPages)->Unit(benchmark::kMicrosecond);

void BM_RebuildStrengthenGrid(benchmark::State& state) {
    fillBag();
    DataCacheManager* cache = DataCacheManager::getInstance();
    cache->equipmentProductList.clear();
    auto kind = cache->equipmentMap.begin();
    for (int n = 0; n < kItems; ++n, ++kind) {
        // Starts the kinds over when the catalogue runs out, so the full count of pieces is made
        // however few kinds there are, provided there is at least one.
        if (kind == cache->equipmentMap.end()) kind = cache->equipmentMap.begin();
        auto piece = std::make_shared<EquipmentProduct>(200000 + n, kind->first);
        piece->quality = 10 + (n % 4) * 10;
        piece->strengthen_level = n % 12;
        piece->identified = true;
        cache->addToEquipmentProducts(piece);
    }
    MainScene s;
    EQSthregthenLayer* screen = EQSthregthenLayer::create();
    s.menu->getParent()->addChild(screen, 107);
    s.driver.frame();
    for (auto _ : state) {
        screen->refreshPageView(screen->gridSource());
        s.driver.frame();
    }
    // Read from the screen rather than taken from kItems, so it reports the number of pieces the
    // grid was really given.
    state.counters["items"] = static_cast<double>(screen->gridSource().size());
}
BENCHMARK(BM_RebuildStrengthenGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
