// The people dialog with a page of 500 people (the client sets no cap on a page): refilling it from
// one reply, and one scroll step of its list, beside the engine's idle frame (the same director, an
// empty running scene). Targets: the scroll step under 5 % of a 16.7 ms frame above the idle frame,
// the refill under 25 %.
#include <benchmark/benchmark.h>

#include <string>

#include "core/TextTable.h"
#include "country/NationalList.h"
#include "login/CodeMaps.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestDriver.h"
#include "CountryBenchData.h"

namespace {

eng::VariantMap peopleReply(int count) {
    eng::VariantList people;
    for (int i = 0; i < count; ++i) {
        eng::VariantMap p = {{"id", eng::Variant(1000 + i)},       {"name", eng::Variant("国民" + std::to_string(i))},
                             {"reputation", eng::Variant(i * 7)},  {"experience", eng::Variant(i * 100)},
                             {"rank", eng::Variant(20)},           {"head", eng::Variant("1")}};
        if (i % 2) p["army_group_name"] = eng::Variant("青龙军");
        if (i % 3) p["official_position"] = eng::Variant(10);
        people.emplace_back(p);
    }
    eng::VariantMap params = {{"total_page", eng::Variant(1)}, {"country_people_array", eng::Variant(people)}};
    return {{"cmd", eng::Variant("country.people")}, {"params", eng::Variant(params)}};
}

// The people dialog on a running scene, its first request sent (and never answered).
NationalList* openPeopleDialog(eng::TestDriver& driver) {
    useShippedData(driver);
    eng::Scene* scene = eng::Scene::create();
    driver.runScene(scene);
    NationalList* dialog = NationalList::create();
    scene->addChild(dialog);
    driver.frame();
    return dialog;
}

void BM_IdleFrame(benchmark::State& state) {
    eng::TestDriver driver;
    useShippedData(driver);
    driver.runScene(eng::Scene::create());
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_PeopleRefill500(benchmark::State& state) {
    eng::TestDriver driver;
    NationalList* dialog = openPeopleDialog(driver);
    eng::VariantMap reply = peopleReply(500);
    for (auto _ : state) {
        dialog->countryPeopleCallBack(&reply);
        // The refill's own cost includes the frame that lays the new rows out.
        eng::Director::getInstance()->mainLoop();
    }
    state.counters["rows"] = static_cast<double>(dialog->listView1->getItemsCount());
}
BENCHMARK(BM_PeopleRefill500)->Unit(benchmark::kMicrosecond);

// The same reply over a page of one person: 499 rows made, one dropped.
void BM_PeopleFillFromOneRow500(benchmark::State& state) {
    eng::TestDriver driver;
    NationalList* dialog = openPeopleDialog(driver);
    eng::VariantMap reply = peopleReply(500), one = peopleReply(1);
    for (auto _ : state) {
        state.PauseTiming();
        dialog->countryPeopleCallBack(&one);
        eng::Director::getInstance()->mainLoop();
        state.ResumeTiming();
        dialog->countryPeopleCallBack(&reply);
        eng::Director::getInstance()->mainLoop();
    }
}
BENCHMARK(BM_PeopleFillFromOneRow500)->Unit(benchmark::kMicrosecond);

void BM_PeopleScrollStep500(benchmark::State& state) {
    eng::TestDriver driver;
    NationalList* dialog = openPeopleDialog(driver);
    eng::VariantMap reply = peopleReply(500);
    dialog->countryPeopleCallBack(&reply);
    driver.frame();
    scrollStepsOf(state, driver, dialog->listView1);
}
BENCHMARK(BM_PeopleScrollStep500)->Unit(benchmark::kMicrosecond);

} // namespace
