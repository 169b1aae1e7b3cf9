// One frame of the busy world map (the whole shipped land, every city owned, ten at war, the main menu)
// on the headless device, beside the same frame through the window's whole path: input pumped, update,
// the renderer's picture, its upload into the streaming texture and the present. The headless frame
// here makes the picture too (as a screenshot does), so the difference is what the window adds; that
// part alone is the last benchmark.
// Run under a display: xvfb-run -a bench_app.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/worldmap/ShippedLand.h"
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

} // namespace
