// The login screen's fire: one frame with 100 particles burning against the same frame without them, as the
// director runs it (emission and motion) and as a window shows it (the frame drawn too).
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/render/SceneRenderer.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

// A panel at the bottom centre with the fire on it, burning steadily (5 s in) when `particles` > 0.
Scene* fireScene(TestDriver& driver, int particles) {
    Scene* scene = Scene::create();
    auto* panel = LayerColor::create(Color4B(40, 30, 20, 255), 640, 300);
    scene->addChild(panel);
    if (particles > 0) {
        auto* fire = ParticleSystem::createWithTotalParticles(particles);
        fire->setPosition(320, 0);
        panel->addChild(fire);
    }
    driver.runScene(scene);
    driver.advance(5.0);
    return scene;
}

void BM_FireFrame(benchmark::State& state) {
    TestDriver driver;
    fireScene(driver, static_cast<int>(state.range(0)));
    Director* d = Director::getInstance();
    for (auto _ : state) d->mainLoop();
}
BENCHMARK(BM_FireFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_FireFrameDrawn(benchmark::State& state) {
    TestDriver driver;
    Scene* scene = fireScene(driver, static_cast<int>(state.range(0)));
    Director* d = Director::getInstance();
    render::SceneRenderer renderer;
    render::Image frame(640, 1136);
    for (auto _ : state) {
        d->mainLoop();
        renderer.renderInto(frame, scene);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_FireFrameDrawn)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
