/*
 * Passes owned messages through a mutex-guarded ring, and counts pending work in a semaphore that
 * a thread can wait on for a limited time; the two classes do not call each other.
 */
#include "net/MessageQueue.h"

#include <algorithm>
#include <chrono>

namespace ql {

// Zero or a negative capacity still gives one slot, because push and pop take their indices modulo
// capacity_.
MessageQueue::MessageQueue(int32_t capacity)
    : items_(new Message*[static_cast<size_t>(std::max(capacity, 1))]()), capacity_(std::max(capacity, 1)) {}

MessageQueue::~MessageQueue() { clear(); }

bool MessageQueue::push(MessagePtr& message) {
    if (message == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == capacity_) {
        return false;
    }
    items_[static_cast<size_t>(tail_)] = message.release();
    tail_ = (tail_ + 1) % capacity_;
    ++count_;
    return true;
}

bool MessageQueue::pop(MessagePtr& out) {
    Message* taken = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == 0) {
            return false;
        }
        taken = items_[static_cast<size_t>(head_)];
        items_[static_cast<size_t>(head_)] = nullptr;
        head_ = (head_ + 1) % capacity_;
        --count_;
    }
    // Done outside the lock, since reset may delete a message that out still held.
    out.reset(taken);
    return true;
}

void MessageQueue::clear() {
    MessagePtr message;
    while (pop(message)) {
        message.reset();
    }
}

int32_t MessageQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

void WorkSignal::post() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
    }
    condition_.notify_one();
}

bool WorkSignal::waitFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wake-ups and also posts made before the wait began.
    if (!condition_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return count_ > 0; })) {
        return false;
    }
    --count_;
    return true;
}

} // namespace ql
