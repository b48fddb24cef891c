#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "net/Message.h"

// A fixed-capacity ring of messages under its own mutex (held for one push or one pop only). The queue owns
// what it holds; whoever pops a message owns it. Storage is allocated once; push and pop never allocate.

namespace ql {

class MessageQueue {
public:
    explicit MessageQueue(int32_t capacity);
    ~MessageQueue(); // clears and deletes what is left
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Takes the message (message becomes null) and answers true; false when the queue is full, and the
    // message then stays with the caller.
    bool push(MessagePtr& message);
    // The oldest message, or false when the queue is empty.
    bool pop(MessagePtr& out);
    // Clears and deletes every message held.
    void clear();

    int32_t size() const;
    int32_t capacity() const { return capacity_; }
    bool isFull() const { return size() == capacity_; }

private:
    mutable std::mutex mutex_;
    std::unique_ptr<Message*[]> items_;
    int32_t capacity_;
    int32_t count_ = 0;
    int32_t head_ = 0;
    int32_t tail_ = 0;
};

// A counting semaphore that signals outgoing work; waits are bounded.
class WorkSignal {
public:
    void post();
    // True when a post was taken within the time; false on time-out.
    bool waitFor(int milliseconds);

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    int count_ = 0;
};

} // namespace ql
