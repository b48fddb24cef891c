/*
 * Keeps returned scratch records under a mutex, so that take can hand them out again before it
 * maps new memory.
 */
#include "render/RecycledObjects.h"

namespace ql {

// A reused record still has the bytes and value its last user left.
std::unique_ptr<ScratchRecord> ScratchBufferPool::take() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!records_.empty()) {
            auto record = std::move(records_.back());
            records_.pop_back();
            return record;
        }
    }
    // Made after the lock is released, so mapping memory does not hold up other threads.
    auto record = std::make_unique<ScratchRecord>();
    record->bytes = MappedBuffer::createAnonymous(ScratchRecord::kBytes);
    return record;
}

void ScratchBufferPool::give(std::unique_ptr<ScratchRecord> record) {
    if (!record) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // When the pool is full, the record is freed on return.
    if (records_.size() < kMaxKept) records_.push_back(std::move(record));
}

size_t ScratchBufferPool::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.size();
}

ScratchBufferPool::~ScratchBufferPool() {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!records_.empty()) records_.pop_back(); // the last first
}

} // namespace ql
