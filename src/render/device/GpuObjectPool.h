#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Objects made again and again (a view's framebuffer each frame) are kept for reuse: acquire hands out a
// free object, or a new one from the maker, in a shared pointer whose last release puts the object back
// (up to `maxFree` kept; more are deleted). The caller re-initialises what it takes. The pool may go
// before its objects: they are then deleted when released. Safe from any thread.

namespace ql {

template <class T>
class GpuObjectPool {
public:
    explicit GpuObjectPool(size_t maxFree = 4) : state_(std::make_shared<State>()) { state_->maxFree = maxFree; }
    GpuObjectPool(const GpuObjectPool&) = delete;
    GpuObjectPool& operator=(const GpuObjectPool&) = delete;

    // `make` () -> std::unique_ptr<T>, called without the lock when no free object is there. Null when it
    // gives none. `reused` (optional) tells whether the object came from the pool.
    template <class Make>
    std::shared_ptr<T> acquire(Make&& make, bool* reused = nullptr) {
        std::unique_ptr<T> object;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (!state_->free.empty()) {
                object = std::move(state_->free.back());
                state_->free.pop_back();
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
        return std::shared_ptr<T>(object.release(), [weak](T* released) {
            std::unique_ptr<T> owned(released);
            if (auto state = weak.lock()) {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->free.size() < state->maxFree) state->free.push_back(std::move(owned));
            }
        });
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
    struct State {
        std::mutex mutex;
        std::vector<std::unique_ptr<T>> free;
        size_t maxFree = 4;
        size_t created = 0;
    };
    std::shared_ptr<State> state_;
};

} // namespace ql
