// The item chooser for selling builds its page from the cache on every tab switch: the props page
// for 500 stacks and the equipment page for 500 identified pieces, each with the frame that shows
// it, beside the engine's idle frame of the same scene. Target: a switch under 25 % of a 16.7 ms
// frame above the idle frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/support/common/TestFiles.h"
#include "trade/SelectTab.h"

namespace {

constexpr int kItems = 500;

// The cell boxes, marks and one picture for every catalogue entry, in a scratch folder.
void writeSamplePictures(const std::string& root, const DataCacheManager& cache) {
    const std::string box = testsupport::pngHeader(110, 150), icon = testsupport::pngHeader(90, 90);
    for (const char* f : {"new/package/propBox1.png", "new/package/propBox2.png"}) testsupport::writeFileUnder(root, f, box);
    for (int q : {10, 20, 30, 40}) testsupport::writeFileUnder(root, "new/public/smallFrame" + std::to_string(q) + ".png", icon);
    for (const char* f : {"new/public/ep_bind.png", "new/public/send_word.png"}) testsupport::writeFileUnder(root, f, icon);
    for (const auto& [id, entry] : cache.propertyMap)
        testsupport::writeFileUnder(root, (entry->type == 25 ? "new/pic/skill/" : "new/pic/prop/") + std::to_string(id) + ".png", icon);
    for (const auto& [id, kind] : cache.equipmentMap)
        testsupport::writeFileUnder(root, "new/pic/equipment/" + std::to_string(id) + ".png", icon);
}

// 500 prop stacks and 500 identified pieces in the cache, over the shipped catalogues.
void fillCache() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    static const bool once = [cache] {
        const std::string resources = std::string(VESK_SOURCE_DIR) + "/Resources/";
        eng::FileUtils::getInstance()->setSearchPaths({resources});
        eng::setLogSink([](const std::string&) {});
        g_loadStringTable("new/text/string_cn.plist");
        CatalogueLoader::loadProperties("new/plist/bm_property.xml", cache->propertyMap);
        CatalogueLoader::loadEquipments("new/plist/equipment.xml", cache->equipmentMap);
        for (int extra = 0; cache->propertyMap.size() < kItems; ++extra) {
            auto copy = std::make_shared<Property>(*cache->propertyMap.begin()->second);
            copy->id = 200000 + extra;
            cache->propertyMap[copy->id] = copy;
        }
        static const std::string pictures =
            (std::filesystem::temp_directory_path() / ("select_bench_" + std::to_string(::getpid()))).string() + "/";
        writeSamplePictures(pictures, *cache);
        std::atexit([] { std::filesystem::remove_all(pictures); });
        eng::FileUtils::getInstance()->setSearchPaths({pictures, resources});
        eng::ui::purgePictureCache();
        return true;
    }();
    (void)once;
    cache->userPropertyList.clear();
    cache->equipmentProductList.clear();
    int i = 0;
    for (const auto& entry : cache->propertyMap) {
        if (i == kItems) break;
        cache->buyProperty(entry.first, 1 + i++ % 9);
    }
    auto kind = cache->equipmentMap.begin();
    for (int n = 0; n < kItems && !cache->equipmentMap.empty(); ++n, ++kind) {
        if (kind == cache->equipmentMap.end()) kind = cache->equipmentMap.begin();
        auto piece = std::make_shared<EquipmentProduct>(300000 + n, kind->first);
        piece->quality = 10 + (n % 4) * 10;
        piece->strengthen_level = n % 13;
        piece->bind_state = n % 3 - 1;
        piece->identified = true;
        cache->addToEquipmentProducts(piece);
    }
}

struct ChooserScene {
    eng::ui::UiTestDriver driver;
    SelectTab* chooser = nullptr;
    explicit ChooserScene(bool open) {
        eng::Scene* scene = eng::Scene::create();
        driver.runScene(scene);
        if (open) {
            chooser = SelectTab::create();
            scene->addChild(chooser, 107);
        }
        driver.frame();
    }
};

void BM_IdleFrame(benchmark::State& state) {
    fillCache();
    ChooserScene s(false);
    for (auto _ : state) eng::Director::getInstance()->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// Tab 1 or 2 touched again: the page is built anew from the cache and a frame drawn.
void BM_ChooserPageBuilt(benchmark::State& state) {
    fillCache();
    ChooserScene s(true);
    eng::ui::Button* tab = s.chooser->getTabButton(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.chooser->tabEndTouchEvent(tab, eng::ui::TOUCH_EVENT_ENDED);
        eng::Director::getInstance()->mainLoop();
    }
    state.SetLabel(state.range(0) == 1 ? "500 prop stacks" : "500 pieces");
}
BENCHMARK(BM_ChooserPageBuilt)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
