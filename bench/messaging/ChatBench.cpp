// The chat window's cost per frame: open over the world map with its list full (20 rows of long
// lines with heads and names), and a new line arriving at the full list (the oldest row goes, the
// new one is built, the scroll starts) with the frames of its scroll; beside the engine's idle frame
// (the same director, an empty running scene: BM_IdleFrame of this program) in the same run.
#include <benchmark/benchmark.h>

#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "messaging/ChatTab.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/testing/TestDriver.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

namespace {

eng::VariantMap longLine(int n) {
    std::string text = "第" + std::to_string(n) + "行：";
    while (text.size() < 150) text += "城外的兵马正在集结，";
    return {{"type", 1},      {"message", text},     {"senderId", 100 + n % 5}, {"nick_name", "player" + std::to_string(n % 5)},
            {"head", "male3"}, {"country_id", 3},    {"rank", 20},              {"bought", 0}};
}

struct ChatScene {
    ChatScene() {
        eng::FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources"});
        g_loadStringTable("new/text/string_cn.plist");
        g_fillCodeMaps();
        UserInfo::getInstance()->name = "Zhao";
        MyListener::getInstance()->worldChatQueue.clear();
        for (int i = 0; i < 20; ++i) MyListener::getInstance()->worldChatQueue.push_back(longLine(i));
        eng::Scene* scene = WorldMap2::createScene(0);
        chat = ChatTab::create("", -1);
        scene->addChild(chat, kChatTabTag, kChatTabTag);
        driver.runScene(scene);
        driver.advance(1.0);  // the first tab is open, its scroll done
    }
    eng::TestDriver driver;
    ChatTab* chat = nullptr;
};

constexpr int kScrollFrames = 13;  // 0.2 s at 60 frames a second, and the one that ends it

void BM_ChatOpenFullList(benchmark::State& state) {
    ChatScene s;
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
    state.counters["rows"] = static_cast<double>(s.chat->lineList->getItemsCount());
}
BENCHMARK(BM_ChatOpenFullList)->Unit(benchmark::kMicrosecond);

// One new line at the full list: the call that adds it.
void BM_ChatNewLine(benchmark::State& state) {
    ChatScene s;
    int n = 20;
    for (auto _ : state) {
        eng::VariantMap record = longLine(n++);
        s.chat->onMessageSeverCallBack(&record);
        state.PauseTiming();
        s.driver.advanceFrames(kScrollFrames);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(s.chat->lineList->getItemsCount());
}
BENCHMARK(BM_ChatNewLine)->Unit(benchmark::kMicrosecond);

// The frames of the scroll that follows a new line: the time is for all 13, items are frames.
void BM_ChatScrollFrame(benchmark::State& state) {
    ChatScene s;
    eng::Director* d = eng::Director::getInstance();
    int n = 20;
    for (auto _ : state) {
        state.PauseTiming();
        eng::VariantMap record = longLine(n++);
        s.chat->onMessageSeverCallBack(&record);
        state.ResumeTiming();
        for (int i = 0; i < kScrollFrames; ++i) d->mainLoop();
    }
    // Frames a second; one frame takes its inverse.
    state.SetItemsProcessed(state.iterations() * kScrollFrames);
}
BENCHMARK(BM_ChatScrollFrame)->Unit(benchmark::kMicrosecond);

} // namespace
