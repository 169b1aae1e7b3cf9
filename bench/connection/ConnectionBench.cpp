// Costs of the reply road: a whole player state from its wire bytes into the profile and the cache,
// and many small replies through the dispatcher to a pending handler.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "SFS/QuaymarkServer.h"
#include "core/CatalogueLoader.h"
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
    // The catalogues the loading scene fills: the equipment order reads the kinds.
    auto* cache = DataCacheManager::getInstance();
    CatalogueLoader::loadProperties("new/plist/bm_property.xml", cache->propertyMap);
    CatalogueLoader::loadEquipments("new/plist/equipment.xml", cache->equipmentMap);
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

// The state of a long-played account at 1x, 2x and 4x: 500 heroes, 50 manors, 1,000 prop
// stacks and 500 pieces at 1x.
sfs::SFSObjectPtr scaledState(int scale) {
    return conntest::variedPlayerState(500 * scale, 50 * scale, 1000 * scale, 500 * scale);
}

// The least any reader must do: one pass over every record text that ends a field at each of
// its separators and converts the field with from_chars. Nothing is kept.
long long readAll(const std::string& text, const char* seps) {
    bool sep[256] = {};
    for (const char* s = seps; *s; ++s) sep[static_cast<unsigned char>(*s)] = true;
    long long sum = 0;
    const char* start = text.data();
    const char* end = start + text.size();
    for (const char* p = start;; ++p) {
        if (p == end || sep[static_cast<unsigned char>(*p)]) {
            int v = 0;
            std::from_chars(start, p, v);
            sum += v;
            if (p == end) return sum;
            start = p + 1;
        }
    }
}

void BM_PlayerStateBaseline(benchmark::State& state) {
    quietSetup();
    auto obj = scaledState(static_cast<int>(state.range(0)));
    struct Text {
        std::string text;
        const char* seps;
    };
    const std::vector<Text> texts = {
        {obj->getUtfString("city_status"), "!,"}, {obj->getUtfString("user_pro"), "!,"},
        {obj->getUtfString("equipment_product"), "!$"}, {obj->getUtfString("heros"), "!,$"},
        {obj->getUtfString("manors"), "!,$"}, {obj->getUtfString("kmzs"), "$"},
    };
    for (auto _ : state) {
        long long sum = 0;
        for (const auto& t : texts) sum += readAll(t.text, t.seps);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlayerStateBaseline)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// Bytes to a filled profile and cache: decode, convert to the reply map, apply. The dispatcher's
// scene change after it is not part of this.
void applyState(const std::string& bytes) {
    auto obj = sfs::SFSObject::newFromBinaryData(bytes.data(), bytes.size());
    eng::VariantMap params;
    QuaymarkServer::addISFSObjectToMap(obj, &params);
    UserInfo::getInstance()->updateUserInfo(&params);
}

void BM_ApplyPlayerState(benchmark::State& state) {
    quietSetup();
    const int scale = static_cast<int>(state.range(0));
    const std::string bytes = scaledState(scale)->toBinary();
    DataCacheManager* cache = DataCacheManager::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        cache->clearAllCache();
        state.ResumeTiming();
        applyState(bytes);
        benchmark::DoNotOptimize(cache->heroList.size());
    }
    if (cache->heroList.size() != static_cast<size_t>(500 * scale) ||
        cache->equipmentProductList.size() != static_cast<size_t>(500 * scale) ||
        cache->userPropertyList.size() != static_cast<size_t>(1000 * scale))
        state.SkipWithError("cache not filled");
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ApplyPlayerState)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The same from cold caches, as a login meets it: the apply above reuses memory its last round
// left in the caches, which a small state fits and a large one does not.
void BM_ApplyPlayerStateCold(benchmark::State& state) {
    quietSetup();
    const int scale = static_cast<int>(state.range(0));
    const std::string bytes = scaledState(scale)->toBinary();
    DataCacheManager* cache = DataCacheManager::getInstance();
    std::vector<char> evict(64u << 20);  // beyond the last-level cache
    for (auto _ : state) {
        state.PauseTiming();
        cache->clearAllCache();
        for (size_t i = 0; i < evict.size(); i += 64) evict[i] = static_cast<char>(evict[i] + 1);
        benchmark::ClobberMemory();
        state.ResumeTiming();
        applyState(bytes);
        benchmark::DoNotOptimize(cache->heroList.size());
    }
}
BENCHMARK(BM_ApplyPlayerStateCold)->Arg(1)->Arg(2)->Arg(4)->Iterations(150)->Unit(benchmark::kMicrosecond);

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
