// Per-frame cost of the director: 2,000 idle nodes and 200 running actions.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

// Times two things on scenes built in full before the loop starts: a bare director main loop over
// panels of sprites, and a tap dispatched through a menu. In the first, the two arguments give the
// number of sprites and how many of them run an endless action. The pair without actions is the
// baseline for the pair with 200.
static void BM_DirectorFrame(benchmark::State& state) {
    TestDriver driver;
    Scene* scene = Scene::create();
    const int idle = static_cast<int>(state.range(0));
    const int moving = static_cast<int>(state.range(1));
    int made = 0;
    // Twenty panels of sprites, like a screen of list rows.
    std::vector<Node*> all;
    for (int p = 0; p < 20; ++p) {
        Node* panel = Node::create();
        panel->setPosition(static_cast<float>(p * 10), 0);
        scene->addChild(panel, p, p);
        for (int i = 0; i < idle / 20; ++i) {
            Sprite* s = Sprite::create();
            s->setContentSize(Size(40, 40));
            s->setPosition(static_cast<float>(i * 3), static_cast<float>(i * 5));
            panel->addChild(s, i % 7, i);
            all.push_back(s);
            ++made;
        }
    }
    for (int i = 0; i < moving; ++i) {
        // Spreads the actions evenly over the sprites: with 2,000 sprites and 200 actions the
        // picks are 0, 10, 20 and so on, so none gets two. With no actions the loop body never
        // runs, so the division by zero is never reached.
        Node* n = all[static_cast<size_t>(i) * all.size() / static_cast<size_t>(moving)];
        if (i % 2)
            n->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
        else
            n->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)))));
    }
    driver.runScene(scene);
    Director* d = Director::getInstance();
    for (auto _ : state) d->mainLoop();
    state.counters["nodes"] = made;
    state.counters["actions"] = static_cast<double>(ActionManager::getInstance()->getNumberOfRunningActions());
}
BENCHMARK(BM_DirectorFrame)->Args({2000, 200})->Args({2000, 0})->Unit(benchmark::kMicrosecond);

// Touch dispatch over the same tree with a menu on top (ordering listeners walks the scene).
static void BM_TapThroughMenu(benchmark::State& state) {
    TestDriver driver;
    Scene* scene = Scene::create();
    for (int i = 0; i < 2000; ++i) {
        Node* n = Node::create();
        scene->addChild(n, i % 10);
    }
    auto* item = MenuItem::create([](Ref*) {});
    item->setContentSize(Size(100, 100));
    // The menu sits at the origin, so this is also the point tapped in the loop; the two must
    // change together.
    item->setPosition(320, 568);
    auto* menu = Menu::create(item);
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu, 100);
    driver.runScene(scene);
    for (auto _ : state) driver.tapAt(Vec2(320, 568));
}
BENCHMARK(BM_TapThroughMenu)->Unit(benchmark::kMicrosecond);
