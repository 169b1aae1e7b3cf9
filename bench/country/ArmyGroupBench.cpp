// The army group's members page refilled from one reply of 500 members (a head button and its
// pictures per row) and one scroll step of it; the food hand-out with 500 rows: one slider step,
// which sums the other rows, and the picker's number set on every row. The idle frame of the same
// run (CountryBench.cpp) is the baseline. Targets: the scroll and slider steps under 5 % of a
// 16.7 ms frame above the idle frame, the refill and the picker under 25 %.
#include <benchmark/benchmark.h>

#include <string>

#include "CountryBenchData.h"
#include "core/UserInfo.h"
#include "country/ArmyMember.h"
#include "country/DistributeGrain.h"
#include "platform/engine/Director.h"
#include "platform/ui/Slider.h"

namespace {

eng::VariantList members(int count) {
    eng::VariantList list;
    for (int i = 0; i < count; ++i)
        list.emplace_back(eng::VariantMap{{"id", eng::Variant(1000 + i)},
                                          {"name", eng::Variant("成员" + std::to_string(i))},
                                          {"job", eng::Variant(i == 0 ? 0 : i < 4 ? 1 : 2)},
                                          {"official_position", eng::Variant(10)},
                                          {"reputation", eng::Variant(i * 1234)},
                                          {"supply", eng::Variant(i * 1000)},
                                          {"rank", eng::Variant(20)},
                                          {"experience", eng::Variant(i * 100)},
                                          {"head", eng::Variant("1")}});
    return list;
}

eng::VariantMap memberReply(int count) {
    eng::VariantMap params = {{"total_page", eng::Variant(1)}, {"army_group_members_array", eng::Variant(members(count))}};
    return {{"cmd", eng::Variant("army_group.memberlist")}, {"params", eng::Variant(params)}};
}

// The members page of a commander on a running scene, its first request sent (and never answered).
ArmyMember* openMembers(eng::TestDriver& driver) {
    useShippedData(driver);
    UserInfo::getInstance()->army_job = 0;
    eng::Scene* scene = eng::Scene::create();
    driver.runScene(scene);
    ArmyMember* page = ArmyMember::create();
    scene->addChild(page);
    driver.frame();
    return page;
}

void BM_ArmyMembersRefill500(benchmark::State& state) {
    eng::TestDriver driver;
    ArmyMember* page = openMembers(driver);
    eng::VariantMap reply = memberReply(500);
    for (auto _ : state) {
        page->memberListCallBack(&reply);
        eng::Director::getInstance()->mainLoop();
    }
    state.counters["rows"] = static_cast<double>(page->listView1->getItemsCount());
}
BENCHMARK(BM_ArmyMembersRefill500)->Unit(benchmark::kMicrosecond);

void BM_ArmyMembersScrollStep500(benchmark::State& state) {
    eng::TestDriver driver;
    ArmyMember* page = openMembers(driver);
    eng::VariantMap reply = memberReply(500);
    page->memberListCallBack(&reply);
    driver.frame();
    scrollStepsOf(state, driver, page->listView1);
}
BENCHMARK(BM_ArmyMembersScrollStep500)->Unit(benchmark::kMicrosecond);

// The hand-out for 500 members over a depot of 100,000,000 on a running scene.
DistributeGrain* openHandOut(eng::TestDriver& driver) {
    useShippedData(driver);
    eng::Scene* scene = eng::Scene::create();
    driver.runScene(scene);
    DistributeGrain* dialog = DistributeGrain::create(members(500));
    scene->addChild(dialog);
    driver.frame();
    dialog->depot = 100000000;
    return dialog;
}

void BM_HandOutSliderStep500(benchmark::State& state) {
    eng::TestDriver driver;
    DistributeGrain* dialog = openHandOut(driver);
    eng::ui::Slider* bar = DistributeGrain::slider(dialog->listView1->getItem(250));
    int percent = 0;
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) {
        percent = percent == 3 ? 4 : 3;
        bar->setPercent(percent);
        dialog->sliderEvent(bar, eng::ui::SLIDER_PERCENTCHANGED);
        d->mainLoop();
    }
    state.counters["handedOut"] = static_cast<double>(dialog->handedOut);
}
BENCHMARK(BM_HandOutSliderStep500)->Unit(benchmark::kMicrosecond);

void BM_HandOutPickerAll500(benchmark::State& state) {
    eng::TestDriver driver;
    DistributeGrain* dialog = openHandOut(driver);
    eng::RefPtr<eng::Node> chosen(eng::Node::create());
    int n = 0;
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) {
        n = n == 1000 ? 2000 : 1000;
        chosen->setTag(n);
        dialog->volumeSetCallBack(chosen.get());
        d->mainLoop();
    }
}
BENCHMARK(BM_HandOutPickerAll500)->Unit(benchmark::kMicrosecond);

} // namespace
