#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Small shared operations: dotted names split into their pieces, a stream read whole, and a guarded queue
// of entries handed from any thread to a waiting consumer.

namespace ql {

class Stream;

// Always (number of dots + 1) pieces, empty ones included ("" gives one empty piece).
std::vector<std::string> splitOnDots(const std::string& text);
// The pieces without the last one ("x.y.z" gives x and y; a text without a dot gives none).
std::vector<std::string> splitOnDotsDropLast(const std::string& text);

// The whole stream: its in-memory contents when it has them, else size() bytes read (bytes the read did not
// fill stay 0). Empty for a closed stream or one larger than maxBytes (reported).
std::string readStreamToString(Stream* stream, uint64_t maxBytes = 256ull << 20);

// A call through a weak reference: the target when it is still alive, after invoke (target, text) ran
// on it; null, and nothing called, when the reference has expired.
template <typename T, typename Invoke>
std::shared_ptr<T> lockAndInvoke(const std::weak_ptr<T>& holder, const char* text, Invoke&& invoke) {
    std::shared_ptr<T> target = holder.lock();
    if (target != nullptr) {
        invoke(*target, text);
    }
    return target;
}

// A text with 17 bytes of plain data.
struct QueuedEntry {
    std::string text;
    uint8_t data[17] = {};
};

// push is safe from any thread; one consumer waits for entries.
class EntryQueue {
public:
    void push(const QueuedEntry& entry);
    // Waits until an entry is there (or timeoutMilliseconds passed; negative: no bound) and takes it.
    bool waitAndTake(QueuedEntry& out, int timeoutMilliseconds = -1);
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable signal_;
    std::deque<QueuedEntry> entries_;
};

} // namespace ql
