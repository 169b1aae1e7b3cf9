// Opening each of the long lists with 5,000 rows (a hostile or generous server) beside the same list
// with 500, in one run: the captives the player holds, the country's people and the country
// ranking. Goal: the 5,000-row fill at most 12 times the 500-row one (a linear fill).
#include <benchmark/benchmark.h>

#include <string>

#include "country/NationalList.h"
#include "hero/CaptureList.h"
#include "player/RankList.h"
#include "CountryBenchData.h"

namespace {

eng::VariantMap replyOf(const char* cmd, const char* arrayKey, int count, eng::VariantMap (*row)(int)) {
    eng::VariantList rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) rows.emplace_back(row(i));
    eng::VariantMap params = {{"total_page", eng::Variant(1)}, {arrayKey, eng::Variant(rows)}};
    return {{"cmd", eng::Variant(cmd)}, {"params", eng::Variant(params)}};
}

eng::VariantMap captive(int i) {
    return {{"id", eng::Variant(7000 + i)},          {"name", eng::Variant("俘虏" + std::to_string(i))},
            {"image", eng::Variant("male2")},       {"owner", eng::Variant("刘景升")},
            {"capturername", eng::Variant("将领")}, {"capture_time", eng::Variant(1700000000)},
            {"escape_time", eng::Variant(1700086400)}};
}

eng::VariantMap person(int i) {
    return {{"id", eng::Variant(1000 + i)}, {"name", eng::Variant("国民" + std::to_string(i))},
            {"reputation", eng::Variant(i * 7)}, {"experience", eng::Variant(i * 100)},
            {"rank", eng::Variant(20)}, {"head", eng::Variant("1")}};
}

eng::VariantMap country(int i) {
    return {{"countryId", eng::Variant(1 + i % 7)}, {"city_no", eng::Variant(30)}, {"status", eng::Variant(0)},
            {"country_size", eng::Variant(3)}, {"popu_size", eng::Variant(3)}, {"king_name", eng::Variant("张飞燕")}};
}

// Opens the screen on a running scene, then gives it the reply and lays it out, each iteration.
template <class Screen, class Make, class Take>
void openWith(benchmark::State& state, Make make, Take take, const eng::VariantMap& reply) {
    double rows = 0;
    eng::TestDriver driver;
    useShippedData(driver);
    eng::Scene* scene = eng::Scene::create();
    driver.runScene(scene);
    for (auto _ : state) {
        Screen* screen = make();
        scene->addChild(screen);
        driver.frame();
        eng::VariantMap r = reply;
        take(screen, &r);
        eng::Director::getInstance()->mainLoop();
        state.PauseTiming();
        rows = static_cast<double>(screen->listView1->getItemsCount());
        screen->removeFromParent();
        driver.frame();
        state.ResumeTiming();
    }
    // The rows the list holds: the whole reply, so the figure is the fill's.
    state.counters["rows"] = rows;
}

void BM_CaptivesOpen(benchmark::State& state) {
    const auto reply = replyOf("user_swordman.capture_list", "capture_array", static_cast<int>(state.range(0)), captive);
    openWith<CaptureList>(state, [] { return CaptureList::create(3); },
                          [](CaptureList* s, eng::VariantMap* r) { s->heroCaptureListCallBack(r); }, reply);
}
BENCHMARK(BM_CaptivesOpen)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CountryPeopleOpen(benchmark::State& state) {
    const auto reply = replyOf("country.people", "country_people_array", static_cast<int>(state.range(0)), person);
    openWith<NationalList>(state, [] { return NationalList::create(); },
                           [](NationalList* s, eng::VariantMap* r) { s->countryPeopleCallBack(r); }, reply);
}
BENCHMARK(BM_CountryPeopleOpen)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CountryRankingOpen(benchmark::State& state) {
    const auto reply =
        replyOf("country.country_ranking_list", "country_ranking_array", static_cast<int>(state.range(0)), country);
    openWith<RankList>(state, [] { return RankList::create(1); },
                       [](RankList* s, eng::VariantMap* r) { s->countryRankListCallBack(r); }, reply);
}
BENCHMARK(BM_CountryRankingOpen)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
