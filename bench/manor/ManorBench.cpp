// The manor's cost per frame: the engine's idle frame of the manor scene (the baseline), the same
// frame with the one-second countdown pass over twenty busy places (every panel's text rewritten),
// and applying a "manor.info" of twenty places (every place redrawn). Target: the countdown pass
// under 5 % of a 16.7 ms frame above the idle frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "manor/ManorLayer2.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/support/common/TestFiles.h"
#include "worldmap/MainScene.h"

namespace {

constexpr int kNow = 1000000;

// The pictures the scene shows, as the shipped client has them.
void setUp() {
    static bool once = [] {
        const std::string root =
            (std::filesystem::temp_directory_path() / ("manor_bench_" + std::to_string(::getpid()))).string() + "/";
        const std::string place = testsupport::pngHeader(140, 120), small = testsupport::pngHeader(40, 40);
        for (int b : {0, 8, 10, 20, 30, 40, 50, 60}) {
            testsupport::writeFileUnder(root, "new/city_in/place" + std::to_string(b) + ".png", place);
            testsupport::writeFileUnder(root, "new/city_in/place" + std::to_string(b) + "_2.png", place);
        }
        for (const char* f : {"new/city_in/lvl.png", "new/city_in/cuizi0.png", "new/city_in/cuizi1.png",
                              "new/city_in/cuizi2.png", "new/city_in/anniu.png", "new/city_in/anniu2.png"})
            testsupport::writeFileUnder(root, f, small);
        testsupport::writeFileUnder(root, "new/city_in/manor_bg.png", testsupport::pngHeader(1136, 1136));
        testsupport::writeFileUnder(root, "new/map/promt.png", testsupport::pngHeader(220, 220));
        static const std::string kept = root;
        std::atexit([] { std::filesystem::remove_all(kept); });
        eng::FileUtils::getInstance()->setSearchPaths({root, std::string(VESK_SOURCE_DIR) + "/Resources/"});
        eng::setLogSink([](const std::string&) {});
        g_loadStringTable("new/text/string_cn.plist");
        eng::ui::purgePictureCache();
        return true;
    }();
    (void)once;
    g_serverTime_sec = kNow;
}

// A "manor.info" reply of twenty places, every one busy for hours.
eng::VariantMap twentyBusyPlaces() {
    eng::VariantList places;
    for (int pos = 1; pos <= 20; ++pos) {
        eng::VariantMap p;
        p["id"] = eng::Variant(100 + pos);
        p["pos"] = eng::Variant(pos);
        p["bId"] = eng::Variant(10 * (1 + pos % 6));
        p["lvl"] = eng::Variant(pos % 19);
        p["isBuild"] = eng::Variant(true);
        p["endT"] = eng::Variant(kNow + 3600 * pos + 17);
        places.emplace_back(p);
    }
    eng::VariantMap params;
    params["bulidings"] = eng::Variant(places);
    params["is_bulid_num"] = eng::Variant(20);
    eng::VariantMap reply;
    reply["cmd"] = eng::Variant(std::string("manor.info"));
    reply["params"] = eng::Variant(params);
    return reply;
}

struct ManorScene {
    eng::ui::UiTestDriver driver;
    ManorLayer2* layer = nullptr;
    explicit ManorScene(bool busy) {
        eng::Scene* scene = ManorLayer2::scene(501, false);
        driver.runScene(scene);
        layer = scene->getChildByTag<ManorLayer2>(kManorTag);
        if (busy) {
            eng::VariantMap reply = twentyBusyPlaces();
            layer->manorInfoCallback(&reply);
            layer->buildingTimer(1.f);  // the panels exist from the first pass on
        }
        driver.frame();
    }
};

void BM_IdleFrame(benchmark::State& state) {
    setUp();
    ManorScene s(false);
    for (auto _ : state) eng::Director::getInstance()->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameWithCountdownOfTwentyPlaces(benchmark::State& state) {
    setUp();
    ManorScene s(true);
    for (auto _ : state) {
        ++g_serverTime_sec;  // every pass shows new texts
        s.layer->buildingTimer(1.f);
        eng::Director::getInstance()->mainLoop();
    }
    g_serverTime_sec = kNow;
    state.counters["places"] = 20;
}
BENCHMARK(BM_FrameWithCountdownOfTwentyPlaces)->Unit(benchmark::kMicrosecond);

void BM_ApplyManorInfoOfTwentyPlaces(benchmark::State& state) {
    setUp();
    ManorScene s(false);
    const eng::VariantMap reply = twentyBusyPlaces();
    for (auto _ : state) {
        eng::VariantMap copy = reply;
        s.layer->manorInfoCallback(&copy);
        s.driver.frame();
    }
    state.counters["places"] = 20;
}
BENCHMARK(BM_ApplyManorInfoOfTwentyPlaces)->Unit(benchmark::kMicrosecond);

}  // namespace
