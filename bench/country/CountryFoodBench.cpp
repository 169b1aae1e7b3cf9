// The country's food allotment page refilled from one reply of 500 legions (an amount box and a
// slider per row), and one slider step on it, which sums the other rows. The idle frame of the same
// run (CountryBench.cpp) is the baseline. Targets: the slider step under 5 % of a 16.7 ms frame
// above the idle frame, the refill under 25 %.
#include <benchmark/benchmark.h>

#include <string>

#include "CountryBenchData.h"
#include "country/DistributeCoutryFood.h"
#include "platform/engine/Director.h"
#include "platform/ui/Slider.h"

namespace {

eng::VariantMap legionReply(int count) {
    eng::VariantList legions;
    for (int i = 0; i < count; ++i)
        legions.emplace_back(eng::VariantMap{{"army_group_id", eng::Variant(100 + i)},
                                             {"army_group_name", eng::Variant("军团" + std::to_string(i))},
                                             {"depot", eng::Variant(i * 10)}});
    eng::VariantMap params = {{"total_page", eng::Variant(1)}, {"depot", eng::Variant(100000000)},
                              {"country_army_group_array", eng::Variant(legions)}};
    return {{"cmd", eng::Variant("country.army")}, {"params", eng::Variant(params)}};
}

DistributeCoutryFood* openAllotment(eng::TestDriver& driver) {
    useShippedData(driver);
    eng::Scene* scene = eng::Scene::create();
    driver.runScene(scene);
    DistributeCoutryFood* page = DistributeCoutryFood::create();
    scene->addChild(page);
    driver.frame();
    return page;
}

void BM_CountryFoodRefill500(benchmark::State& state) {
    eng::TestDriver driver;
    DistributeCoutryFood* page = openAllotment(driver);
    eng::VariantMap reply = legionReply(500);
    for (auto _ : state) {
        page->getArmyCallBack(&reply);
        eng::Director::getInstance()->mainLoop();
    }
    state.counters["rows"] = static_cast<double>(page->listView1->getItemsCount());
}
BENCHMARK(BM_CountryFoodRefill500)->Unit(benchmark::kMicrosecond);

void BM_CountryFoodSliderStep500(benchmark::State& state) {
    eng::TestDriver driver;
    DistributeCoutryFood* page = openAllotment(driver);
    eng::VariantMap reply = legionReply(500);
    page->getArmyCallBack(&reply);
    driver.frame();
    eng::ui::Slider* bar = DistributeCoutryFood::slider(page->listView1->getItem(250));
    int percent = 0;
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) {
        percent = percent == 3 ? 4 : 3;
        bar->setPercent(percent);
        page->sliderEvent(bar, eng::ui::SLIDER_PERCENTCHANGED);
        d->mainLoop();
    }
    state.counters["allotted"] = static_cast<double>(page->allotted);
}
BENCHMARK(BM_CountryFoodSliderStep500)->Unit(benchmark::kMicrosecond);

} // namespace
