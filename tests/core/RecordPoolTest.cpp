// Records made side by side in a pool live and go one by one, as records made on their own do,
// and the pool's memory goes back once nothing in it is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "CoreTestSupport.h"
#include "core/RecordPool.h"

namespace {

using records::RecordPool;

struct Tracked {
    static inline int alive = 0;
    int value = 0;
    std::string text = "a text longer than a short string holds";
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};

TEST(RecordPool, EachRecordGoesWithItsLastHolderAndTheChunksWithTheLastRecord) {
    const size_t before = RecordPool::chunksHeld();
    std::vector<std::shared_ptr<Tracked>> held;
    std::weak_ptr<Tracked> firstGone, lastGone;
    {
        RecordPool pool;
        for (int i = 0; i < 3000; ++i) {
            held.push_back(records::makeRecord<Tracked>(&pool));
            held.back()->value = i;
        }
        EXPECT_GT(RecordPool::chunksHeld(), before + 2);  // the test spans several chunks
        firstGone = held.front();
        lastGone = held.back();
    }  // the pool goes first: its records stay
    EXPECT_EQ(Tracked::alive, 3000);
    std::vector<uintptr_t> addresses;
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i]->value, static_cast<int>(i));
        addresses.push_back(reinterpret_cast<uintptr_t>(held[i].get()));
        EXPECT_EQ(addresses.back() % alignof(Tracked), 0u);
    }
    std::sort(addresses.begin(), addresses.end());
    for (size_t i = 1; i < addresses.size(); ++i) EXPECT_GE(addresses[i], addresses[i - 1] + sizeof(Tracked));

    held.front().reset();
    held.back().reset();
    EXPECT_TRUE(firstGone.expired());
    EXPECT_TRUE(lastGone.expired());
    EXPECT_EQ(Tracked::alive, 2998);
    held.erase(held.begin());
    held.pop_back();
    std::shuffle(held.begin(), held.end(), std::mt19937(7));
    while (held.size() > 1) {
        held.pop_back();
        EXPECT_EQ(held.back()->text, "a text longer than a short string holds");
    }
    EXPECT_GT(RecordPool::chunksHeld(), before);  // one record keeps its chunk
    held.clear();
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_GT(RecordPool::chunksHeld(), before);  // a weak holder keeps a record's room, as with make_shared
    firstGone.reset();
    lastGone.reset();
    EXPECT_EQ(RecordPool::chunksHeld(), before);
}

TEST(RecordPool, AChunkStaysWhileThePoolStillCarvesFromIt) {
    const size_t before = RecordPool::chunksHeld();
    RecordPool pool;
    records::makeRecord<Tracked>(&pool).reset();  // the only record goes at once
    EXPECT_EQ(RecordPool::chunksHeld(), before + 1);
    auto next = records::makeRecord<Tracked>(&pool);
    EXPECT_EQ(RecordPool::chunksHeld(), before + 1);
    next.reset();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(RecordPool, WithoutAPoolARecordIsMadeOnItsOwn) {
    const size_t before = RecordPool::chunksHeld();
    auto r = records::makeRecord<Tracked>(nullptr);
    EXPECT_EQ(RecordPool::chunksHeld(), before);
    EXPECT_EQ(Tracked::alive, 1);
}

// A whole player state's records through the cache: what an open screen holds outlives a clear,
// with the parts it wears, and the rest goes.
TEST(RecordPool, HeldRecordsOfAListOutliveItsClear) {
    resetCoreState();
    const size_t before = RecordPool::chunksHeld();
    auto* c = DataCacheManager::getInstance();
    auto heroText = [](int id, bool worn) {
        std::string s;
        for (int i = 0; i < 40; ++i) {
            if (i) s += ',';
            if (i == 0) s += std::to_string(id);
            else if (i == 2) s += "name of hero " + std::to_string(id);
            else if (i == 22) s += "0$0$100$0$1700040000";
            else if (i == 34 && worn) s += std::to_string(id * 10) + "$1$1$0$0$0$0$0$0$0$0$0$0$1$0$0$0$0$0$0$0$0";
            else if (i < 22 || i > 26) s += "1";
        }
        return s;
    };
    std::string list;
    for (int id = 1; id <= 400; ++id) list += (id > 1 ? "!" : "") + heroText(id, id % 2 == 0);
    c->writeHeros2Cache(list);
    c->writeUserPropertys2Cache("1,10,20,1!2,10,5,1");
    ASSERT_EQ(c->heroList.size(), 400u);
    HeroPtr held = c->getHeroById(7);
    EquipmentProductPtr worn = c->getHeroById(8)->weapon;
    ASSERT_TRUE(worn);
    std::weak_ptr<Hero> other = c->getHeroById(9);
    UserProPtr stack = c->getUserPropertyByProId(20);
    c->clearAllCache();
    EXPECT_TRUE(other.expired());
    EXPECT_EQ(held->name, "name of hero 7");
    ASSERT_TRUE(held->prop_slot1);
    EXPECT_EQ(held->prop_slot1->prop_id, 100);
    EXPECT_EQ(worn->id, 80);
    EXPECT_EQ(stack->prop_id, 20);
    held.reset();
    worn.reset();
    stack.reset();
    other.reset();
    EXPECT_EQ(RecordPool::chunksHeld(), before);
}

}  // namespace
