// One frame of the busy world map (the whole shipped land, every city owned, ten at war, the main menu)
// on the headless device, beside the same frame through the window's whole path: input pumped, update,
// the renderer's picture, its upload into the streaming texture and the present. The headless frame
// here makes the picture too (as a screenshot does), so the difference is what the window adds; that
// part alone is the last benchmark.
//
// Then a second of the program's loop, frames paced at the frame interval, as CPU time of the whole
// process per second (the CPU column; Time is the second): the window on a screen where nothing moves
// (the world map at peace) and on the busy login screen with its fire, beside the headless device
// making the same frames' pictures, and the window's loop on an empty scene. "shown" counts the frames
// the window painted and presented in each second.
// Run under a display: xvfb-run -a bench_app.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "bench/worldmap/ShippedLand.h"
#include "core/BuildSettings.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "login/LoginLayer2.h"
#include "platform/engine/Director.h"
#include "platform/render/SceneRenderer.h"
#include "platform/testing/TestDriver.h"
#include "platform/window/WindowDevice.h"
#include "worldmap/WorldMap2.h"

namespace {

void busyWorldMap(eng::TestDriver& driver) {
    const int countries[] = {1, 3, 5, 6, 7, 8};
    prepareShippedLand([&](int i, int, City& city) {
        city.owner_country = countries[i % 6];
        city.war_flag = i % 27 == 0 && i < 270 ? 1 : 0;
    });
    g_mapLastOffset = eng::Vec2::ZERO;
    driver.runScene(WorldMap2::createScene(0));
    driver.advance(0.2); // the entry timer has run
}

// The window at scale 1 on the display, or null with the benchmark skipped.
std::unique_ptr<eng::window::WindowDevice> openWindow(benchmark::State& state) {
    if (!eng::window::missingDisplay().empty()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return nullptr;
    }
    std::string error;
    auto window = eng::window::WindowDevice::open(640, 1136, 1.f, &error);
    if (!window) state.SkipWithError(error.c_str());
    return window;
}

void BM_HeadlessWorldMapFrame(benchmark::State& state) {
    eng::TestDriver driver;
    busyWorldMap(driver);
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) {
        d->mainLoop();
        eng::render::Image picture = eng::render::renderRunningScene();
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_HeadlessWorldMapFrame)->Unit(benchmark::kMillisecond);

void BM_WindowWorldMapFrame(benchmark::State& state) {
    eng::TestDriver driver;
    busyWorldMap(driver);
    auto window = openWindow(state);
    if (!window) return;
    eng::setDevice(window.get());
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
    eng::setDevice(nullptr);
    state.SetLabel(window->rendererName());
}
BENCHMARK(BM_WindowWorldMapFrame)->Unit(benchmark::kMillisecond);

// Only what the window adds to a frame: the input pumped, the picture uploaded and presented.
void BM_WindowPresentOnly(benchmark::State& state) {
    eng::TestDriver driver;
    busyWorldMap(driver);
    auto window = openWindow(state);
    if (!window) return;
    const eng::render::Image picture = eng::render::renderRunningScene();
    for (auto _ : state) {
        window->beginFrame();
        window->present(picture);
    }
    state.SetLabel(window->rendererName());
}
BENCHMARK(BM_WindowPresentOnly)->Unit(benchmark::kMillisecond);

// ---- a second of the loop ----

void peacefulWorldMap(eng::TestDriver& driver) {
    const int countries[] = {1, 3, 5, 6, 7, 8};
    prepareShippedLand([&](int i, int, City& city) {
        city.owner_country = countries[i % 6];
        city.war_flag = 0;
    });
    g_mapLastOffset = eng::Vec2::ZERO;
    driver.runScene(WorldMap2::createScene(0));
    driver.advance(0.5);
}

void loginScreen(eng::TestDriver& driver) {
    eng::FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources/"});
    g_loadStringTable("new/text/string_cn.plist");
    BuildSettings::getInstance()->load("config/build.json");
    serverUrl = "http://127.0.0.1:9/VeskManager/"; // nobody answers: the screen stays as it opens
    driver.runScene(LoginLayer2::scene());
    driver.advance(2.0); // the fire is burning
}

// One second of frames at the director's interval, each started on time as the program does.
template <class Frame>
void oneSecond(Frame frame) {
    eng::Director* d = eng::Director::getInstance();
    const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(d->getAnimationInterval()));
    const int frames = static_cast<int>(std::lround(1.0 / d->getAnimationInterval()));
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        std::this_thread::sleep_until(next);
        next += step;
        frame();
    }
}

enum Screen { kStill = 0, kLogin = 1, kEmpty = 2 };
const char* const kScreenNames[] = {"still world map", "login screen, fire", "empty scene"};

void prepare(eng::TestDriver& driver, int screen) {
    if (screen == kStill) peacefulWorldMap(driver);
    else if (screen == kLogin) loginScreen(driver);
    else driver.runScene(eng::Scene::create()); // the loop's own cost
}

void BM_HeadlessSecond(benchmark::State& state) {
    eng::TestDriver driver;
    prepare(driver, static_cast<int>(state.range(0)));
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state)
        oneSecond([d] {
            d->mainLoop();
            eng::render::Image picture = eng::render::renderRunningScene();
            benchmark::DoNotOptimize(picture.data());
        });
    state.SetLabel(kScreenNames[state.range(0)]);
}

void BM_WindowSecond(benchmark::State& state) {
    eng::TestDriver driver;
    prepare(driver, static_cast<int>(state.range(0)));
    auto window = openWindow(state);
    if (!window) return;
    eng::setDevice(window.get());
    eng::Director* d = eng::Director::getInstance();
    for (int i = 0; i < 10; ++i) d->mainLoop(); // the first picture is on screen
    const uint64_t before = window->framesPresented();
    for (auto _ : state) oneSecond([d] { d->mainLoop(); });
    eng::setDevice(nullptr);
    state.counters["shown"] = benchmark::Counter(static_cast<double>(window->framesPresented() - before),
                                                 benchmark::Counter::kAvgIterations);
    state.SetLabel(std::string(kScreenNames[state.range(0)]) + ", " + window->rendererName());
}

// What a still frame costs the window beside what painting it would: the loop without a picture, the
// fingerprint that tells the picture has not changed, and the picture itself.
void BM_StillFrameParts(benchmark::State& state) {
    eng::TestDriver driver;
    peacefulWorldMap(driver);
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: d->mainLoop(); break;
        case 1: benchmark::DoNotOptimize(eng::render::runningSceneFingerprint()); break;
        default: benchmark::DoNotOptimize(eng::render::renderRunningScene().data()); break;
        }
    }
    static const char* const kParts[] = {"loop", "fingerprint", "picture"};
    state.SetLabel(kParts[state.range(0)]);
}
BENCHMARK(BM_StillFrameParts)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_HeadlessSecond)->Arg(kStill)->Arg(kLogin)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSecond)->Arg(kStill)->Arg(kLogin)->Arg(kEmpty)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
