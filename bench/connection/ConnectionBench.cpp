// Costs of the reply road: a whole player state from its wire bytes into the profile and the cache,
// and many small replies through the dispatcher to a pending handler.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SFS/QuaymarkServer.h"
#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tests/connection/PlayerState.h"

namespace {

void quietSetup() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::setLogSink([](const std::string&) {});
    eng::FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources"});
    g_loadStringTable("new/text/string_cn.plist");
}

// The bytes of a "game_user.info" of the given size, as they arrive inside a response.
std::string playerStateBytes(int heroes, int manors, int props, int pieces) {
    return conntest::playerState(heroes, manors, props, pieces)->toBinary();
}

void BM_ApplyUserInfoFromBytes(benchmark::State& state) {
    quietSetup();
    const std::string bytes = playerStateBytes(500, 50, 1000, 500);
    DataCacheManager* cache = DataCacheManager::getInstance();
    MyListener* listener = MyListener::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        cache->clearAllCache();
        state.ResumeTiming();
        auto obj = sfs::SFSObject::newFromBinaryData(bytes.data(), bytes.size());
        eng::VariantMap reply;
        reply["cmd"] = "game_user.info";
        eng::VariantMap params;
        QuaymarkServer::addISFSObjectToMap(obj, &params);
        reply["params"] = std::move(params);
        listener->onExtensionResponse(&reply);
        benchmark::DoNotOptimize(cache->heroList.size());
    }
    if (cache->heroList.size() != 500 || cache->manorList.size() != 50 || cache->equipmentProductList.size() != 500)
        state.SkipWithError("cache not filled");
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ApplyUserInfoFromBytes)->Unit(benchmark::kMillisecond);

class Waiter : public eng::Ref {
public:
    bool onReply(eng::VariantMap* reply) {
        ++seen;
        return eng::vString(*reply, "cmd") == "never";
    }
    long seen = 0;
};

void BM_Dispatch10000SmallReplies(benchmark::State& state) {
    quietSetup();
    std::vector<eng::VariantMap> replies(10000);
    for (int i = 0; i < 10000; ++i) {
        replies[i]["cmd"] = "user_pro.use_prop";
        replies[i]["params"] = eng::VariantMap{{"id", i}, {"count", 1}, {"message", ""}};
    }
    Waiter waiter;
    MyListener* listener = MyListener::getInstance();
    listener->setReplyHandler(&waiter, reply_selector(Waiter::onReply));
    for (auto _ : state)
        for (auto& r : replies) listener->onExtensionResponse(&r);
    listener->clearReplyHandler();
    state.SetItemsProcessed(state.iterations() * 10000);
    benchmark::DoNotOptimize(waiter.seen);
}
BENCHMARK(BM_Dispatch10000SmallReplies)->Unit(benchmark::kMillisecond);

void BM_Dispatch10000SmallRepliesFromBytes(benchmark::State& state) {
    quietSetup();
    std::vector<std::string> wire;
    for (int i = 0; i < 10000; ++i) {
        auto p = sfs::SFSObject::newInstance();
        p->putInt("id", i);
        p->putInt("count", 1);
        wire.push_back(p->toBinary());
    }
    Waiter waiter;
    MyListener* listener = MyListener::getInstance();
    listener->setReplyHandler(&waiter, reply_selector(Waiter::onReply));
    for (auto _ : state) {
        for (const auto& bytes : wire) {
            auto obj = sfs::SFSObject::newFromBinaryData(bytes.data(), bytes.size());
            eng::VariantMap reply;
            reply["cmd"] = "user_pro.use_prop";
            eng::VariantMap params;
            QuaymarkServer::addISFSObjectToMap(obj, &params);
            reply["params"] = std::move(params);
            listener->onExtensionResponse(&reply);
        }
    }
    listener->clearReplyHandler();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Dispatch10000SmallRepliesFromBytes)->Unit(benchmark::kMillisecond);

} // namespace
