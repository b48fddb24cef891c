#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "core/MappedBuffer.h"

// Pools of retired objects that devices reuse instead of allocating: a pool of objects of one class
// (the oldest retired is handed out first) and the pool of 1 KB scratch records (the newest returned is
// handed out first). Every operation takes the pool's mutex; safe from any thread.

namespace ql {

template <typename T>
class RecycledObjectPool {
public:
    // A retired object when there is one (the oldest), else a new one; `make` resets or builds it.
    template <typename Reset>
    std::unique_ptr<T> take(Reset&& reset) {
        std::unique_ptr<T> object;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!retired_.empty()) {
                object = std::move(retired_.front());
                retired_.pop_front();
            }
        }
        if (!object) object = std::make_unique<T>();
        reset(*object);
        return object;
    }
    void retire(std::unique_ptr<T> object) {
        if (!object) return;
        std::lock_guard<std::mutex> lock(mutex_);
        if (retired_.size() < kMaxRetired) retired_.push_back(std::move(object));
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return retired_.size();
    }

private:
    static constexpr size_t kMaxRetired = 1024;
    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<T>> retired_;
};

struct ScratchRecord {
    static constexpr size_t kBytes = 1024;
    MappedBuffer bytes;
    uint64_t value = 0;
};

class ScratchBufferPool {
public:
    // The record returned last, else a new one over fresh zeroed memory.
    std::unique_ptr<ScratchRecord> take();
    void give(std::unique_ptr<ScratchRecord> record);
    size_t size() const;
    ~ScratchBufferPool();

private:
    static constexpr size_t kMaxKept = 256;
    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<ScratchRecord>> records_;
};

} // namespace ql
