#pragma once
// A whole list arriving makes thousands of small records at once, and a clear frees them all
// again: one heap block each cost the allocator more than reading them, and scattered them over
// memory. A RecordPool carves the records of one list (and the parts they hold) one after the
// other out of a few large chunks. Each record still has its own shared_ptr and goes when its
// last holder lets go, as one made with make_shared does; a chunk goes back to the heap when
// the last record in it has gone and the pool has moved on from it (a weak_ptr keeps its
// record's room, as with make_shared, and so its chunk).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace records {

class RecordPool {
public:
    static constexpr size_t kChunkBytes = size_t(1) << 15;

    RecordPool() = default;
    ~RecordPool() { leaveChunk(); }
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // Room for bytes aligned to align, in the current chunk or a new one.
    void* allocate(size_t bytes, size_t align) {
        uintptr_t at = (next_ + (align - 1)) & ~(uintptr_t(align) - 1);
        if (!chunk_ || at + bytes > chunkEnd()) {
            leaveChunk();
            void* raw = std::aligned_alloc(kChunkBytes, kChunkBytes);
            if (!raw) throw std::bad_alloc();
            chunk_ = new (raw) Chunk();
            held_.fetch_add(1, std::memory_order_relaxed);
            next_ = reinterpret_cast<uintptr_t>(chunk_) + sizeof(Chunk);
            at = (next_ + (align - 1)) & ~(uintptr_t(align) - 1);
        }
        next_ = at + bytes;
        chunk_->live.fetch_add(1, std::memory_order_relaxed);
        return reinterpret_cast<void*>(at);
    }

    // Gives back what allocate gave; needs no pool, as the pool may be long gone.
    static void release(void* p) noexcept {
        auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t(kChunkBytes) - 1));
        dropOne(c);
    }

    // Chunks of all pools not yet given back.
    static size_t chunksHeld() { return held_.load(std::memory_order_relaxed); }

    // Fits in a chunk beside others: larger records go to the heap on their own.
    template <typename T>
    static constexpr bool pooled() {
        return sizeof(T) + 64 <= kChunkBytes / 8 && alignof(T) <= alignof(std::max_align_t);
    }

    template <typename T>
    struct Allocator {
        using value_type = T;
        RecordPool* pool;
        explicit Allocator(RecordPool* p) : pool(p) {}
        template <typename U>
        Allocator(const Allocator<U>& o) : pool(o.pool) {}
        T* allocate(size_t n) { return static_cast<T*>(pool->allocate(n * sizeof(T), alignof(T))); }
        void deallocate(T* p, size_t) noexcept { release(p); }
        template <typename U>
        bool operator==(const Allocator<U>& o) const { return pool == o.pool; }
        template <typename U>
        bool operator!=(const Allocator<U>& o) const { return pool != o.pool; }
    };

private:
    struct Chunk {
        // Records in it, and one more while the pool still carves from it.
        std::atomic<uint32_t> live{1};
    };

    uintptr_t chunkEnd() const { return reinterpret_cast<uintptr_t>(chunk_) + kChunkBytes; }
    void leaveChunk() {
        if (chunk_) dropOne(chunk_);
        chunk_ = nullptr;
    }
    static void dropOne(Chunk* c) noexcept {
        if (c->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            c->~Chunk();
            std::free(c);
            held_.fetch_sub(1, std::memory_order_relaxed);
        }
    }

    Chunk* chunk_ = nullptr;
    uintptr_t next_ = 0;
    static inline std::atomic<size_t> held_{0};
};

// A new record, from the pool when there is one.
template <typename T>
std::shared_ptr<T> makeRecord(RecordPool* pool) {
    if constexpr (RecordPool::pooled<T>()) {
        if (pool) return std::allocate_shared<T>(RecordPool::Allocator<T>(pool));
    }
    return std::make_shared<T>();
}

}  // namespace records
