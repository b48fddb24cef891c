#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Objects made again and again (a view's framebuffer each frame) are kept for reuse: acquire hands out the
// free object released first, or a new one from the maker, in a shared pointer whose last release puts the
// object back (up to `maxFree` kept; more are deleted). The caller re-initialises what it takes. The pool may go
// before its objects: they are then deleted when released. Safe from any thread.
// A type with `void releaseToPool()` has it called when its last owner lets go, before it is kept (drop
// what it refers to there). The shared pointers' own bookkeeping comes from blocks the pool keeps too, so
// that a steady acquire-and-release cycle allocates nothing.

namespace ql {

template <class T>
class GpuObjectPool {
public:
    explicit GpuObjectPool(size_t maxFree = 4) : state_(std::make_shared<State>()) {
        state_->maxFree = maxFree;
        state_->free.reserve(maxFree);
    }
    GpuObjectPool(const GpuObjectPool&) = delete;
    GpuObjectPool& operator=(const GpuObjectPool&) = delete;

    // `make` () -> std::unique_ptr<T>, called without the lock when no free object is there. Null when it
    // gives none. `reused` (optional) tells whether the object came from the pool.
    template <class Make>
    std::shared_ptr<T> acquire(Make&& make, bool* reused = nullptr) {
        std::unique_ptr<T> object;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (!state_->free.empty()) { // first in, first out: the longest-released object first
                object = std::move(state_->free.front());
                state_->free.erase(state_->free.begin());
            }
        }
        if (reused != nullptr) *reused = object != nullptr;
        if (!object) {
            object = make();
            if (!object) return nullptr;
            std::lock_guard<std::mutex> lock(state_->mutex);
            ++state_->created;
        }
        std::weak_ptr<State> weak = state_;
        return std::shared_ptr<T>(
            object.release(),
            [weak](T* released) {
                std::unique_ptr<T> owned(released);
                if constexpr (requires(T& t) { t.releaseToPool(); }) {
                    released->releaseToPool();
                }
                if (auto state = weak.lock()) {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    if (state->free.size() < state->maxFree) state->free.push_back(std::move(owned));
                }
            },
            BlockAllocator<T>(state_->blocks));
    }

    // Deletes the free objects (those still handed out are deleted when released).
    void clear() {
        std::vector<std::unique_ptr<T>> dropped;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            dropped.swap(state_->free);
        }
    }

    size_t freeCount() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->free.size();
    }
    size_t createdCount() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->created;
    }

private:
    // Memory of one size (the shared pointers' control blocks) kept for reuse; other sizes, and blocks
    // beyond the cap, go to the heap. Outlives the pool while a control block is out.
    struct BlockStore {
        static constexpr size_t kMaxKept = 16;
        std::mutex mutex;
        std::vector<void*> kept;
        size_t blockSize = 0;
        BlockStore() { kept.reserve(kMaxKept); }
        ~BlockStore() {
            for (void* block : kept) ::operator delete(block);
        }
        void* take(size_t bytes) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (blockSize == 0) blockSize = bytes;
                if (bytes == blockSize && !kept.empty()) {
                    void* block = kept.back();
                    kept.pop_back();
                    return block;
                }
            }
            return ::operator new(bytes);
        }
        void give(void* block, size_t bytes) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (bytes == blockSize && kept.size() < kMaxKept) {
                    kept.push_back(block);
                    return;
                }
            }
            ::operator delete(block);
        }
    };
    template <class U>
    struct BlockAllocator {
        using value_type = U;
        std::shared_ptr<BlockStore> store;
        explicit BlockAllocator(std::shared_ptr<BlockStore> s) : store(std::move(s)) {}
        template <class V>
        BlockAllocator(const BlockAllocator<V>& other) : store(other.store) {}
        U* allocate(size_t n) { return static_cast<U*>(store->take(n * sizeof(U))); }
        void deallocate(U* p, size_t n) { store->give(p, n * sizeof(U)); }
        template <class V>
        bool operator==(const BlockAllocator<V>& other) const {
            return store == other.store;
        }
    };
    struct State {
        std::mutex mutex;
        std::vector<std::unique_ptr<T>> free;
        size_t maxFree = 4;
        size_t created = 0;
        std::shared_ptr<BlockStore> blocks = std::make_shared<BlockStore>();
    };
    std::shared_ptr<State> state_;
};

} // namespace ql
