/*
 * Passes bytes through a ring: the writer fills what writeSpace offers and publishes it with
 * commit, while read copies what readSpace offers and frees it with consume. The mutex guards the
 * index updates and the tests made before a wait; readSpace takes no lock and relies on the atomic
 * fill.
 */
#include "core/BytePipe.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/Log.h"

namespace ql {

namespace {

// Stored texts of BytePipe.
constexpr const char* kCommitTooLarge = "BytePipe::commit: more bytes than the free space";
constexpr const char* kConsumeTooLarge = "BytePipe::consume: more bytes than the pipe holds";
constexpr const char* kPipeNoMemory = "BytePipe: cannot allocate the ring";

} // namespace

BytePipe::BytePipe(size_t capacity) {
    if (capacity > 0) {
        data_.reset(new (std::nothrow) uint8_t[capacity]);
        if (data_ == nullptr) {
            reportError(kPipeNoMemory, false);
        } else {
            // Stays 0 when the allocation fails, which writeSpace and commit test before they use
            // the ring.
            capacity_ = capacity;
        }
    }
}

BytePipe::~BytePipe() {
    close();
}

BytePipe::Space BytePipe::writeSpace() {
    if (capacity_ == 0) {
        return {};
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (closed_.load(std::memory_order_acquire)) {
            return {};
        }
        const size_t fill = fill_.load(std::memory_order_acquire);
        // Only the run up to the end of the array is offered: with capacity 10, write index 8 and
        // fill 4, six bytes are free but min(2, 6) = 2 are given, and the next call starts at
        // index 0.
        const size_t free = std::min(capacity_ - writeIndex_, capacity_ - fill);
        if (free > 0) {
            return {data_.get() + writeIndex_, free};
        }
        spaceFreed_.wait_for(lock, kWaitRound);
    }
}

void BytePipe::commit(size_t n) {
    if (n == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t fill = fill_.load(std::memory_order_relaxed);
    if (capacity_ == 0 || n > capacity_ - fill || n > capacity_ - writeIndex_) {
        reportError(kCommitTooLarge, false);
        return;
    }
    writeIndex_ = (writeIndex_ + n) % capacity_;
    // The release store pairs with the acquire load in readSpace, so a reader that sees the new
    // fill also sees the bytes behind it.
    fill_.store(fill + n, std::memory_order_release);
    dataAdded_.notify_all();
    spaceFreed_.notify_all();
}

void BytePipe::finishWriting(bool succeeded) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!succeeded) {
        // Stored before the finished flag, so atEnd, which looks at that flag first, cannot take
        // failed data for complete.
        writerFailed_.store(true, std::memory_order_release);
    }
    writerFinished_.store(true, std::memory_order_release);
    dataAdded_.notify_all();
    spaceFreed_.notify_all();
}

BytePipe::Space BytePipe::readSpace() const {
    const size_t fill = fill_.load(std::memory_order_acquire);
    if (fill == 0) {
        return {};
    }
    return {data_.get() + readIndex_, std::min(fill, capacity_ - readIndex_)};
}

void BytePipe::consume(size_t n) {
    if (n == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t fill = fill_.load(std::memory_order_relaxed);
    if (n > fill || n > capacity_ - readIndex_) {
        reportError(kConsumeTooLarge, false);
        return;
    }
    readIndex_ = (readIndex_ + n) % capacity_;
    fill_.store(fill - n, std::memory_order_release);
    spaceFreed_.notify_all();
}

size_t BytePipe::read(void* out, size_t n, std::chrono::milliseconds timeout) {
    uint8_t* target = static_cast<uint8_t*>(out);
    size_t copied = 0;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (copied < n) {
        const Space space = readSpace();
        if (space.size > 0) {
            const size_t take = std::min(space.size, n - copied);
            std::memcpy(target + copied, space.bytes, take);
            consume(take);
            copied += take;
            // Progress restarts the timeout, which therefore limits the silence between bytes and
            // not the whole call.
            deadline = std::chrono::steady_clock::now() + timeout;
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // A commit may have come between readSpace and the lock. Leaving the scope also unlocks
        // the mutex, which consume needs.
        if (fill_.load(std::memory_order_acquire) > 0) {
            continue;
        }
        // Tested after the fill, so bytes still in the ring are delivered before the end is
        // noticed.
        if (writerFinished_.load(std::memory_order_acquire) || closed_.load(std::memory_order_acquire)) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            timedOut_.store(true, std::memory_order_release);
            break;
        }
        dataAdded_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now, kWaitRound));
    }
    return copied;
}

void BytePipe::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_.store(true, std::memory_order_release);
    dataAdded_.notify_all();
    spaceFreed_.notify_all();
}

} // namespace ql
