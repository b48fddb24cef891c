/*
 * Splits dotted names, copies a stream into a string and passes entries between threads. The
 * queue's mutex guards its deque, and its condition variable wakes the consumer after a push.
 */
#include "render/device/TextUtilities.h"

#include <chrono>

#include "stream/Stream.h"
#include "core/Log.h"
#include "core/MappedBuffer.h"

namespace ql {

namespace {
constexpr const char* kStreamTooLarge = "readStreamToString: the stream is too large to read whole";
} // namespace

std::vector<std::string> splitOnDots(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // For "a..b" the dots at 1 and 2 give "a" and "", and the tail after the loop gives "b".
    for (size_t p = text.find('.'); p != std::string::npos; p = text.find('.', start)) {
        pieces.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    // After a trailing dot start equals the length, which substr accepts and answers with an empty
    // piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string> splitOnDotsDropLast(const std::string& text) {
    std::vector<std::string> pieces = splitOnDots(text);
    // pop_back needs a non-empty vector; splitOnDots gives at least one piece even for "".
    pieces.pop_back();
    return pieces;
}

std::string readStreamToString(Stream* stream, uint64_t maxBytes) {
    if (stream == nullptr || !stream->isOpen()) {
        return std::string();
    }
    const uint64_t size = stream->size();
    if (size > maxBytes) {
        reportError(kStreamTooLarge, false);
        return std::string();
    }
    if (stream->hasContents()) {
        const MappedBuffer& contents = stream->contents();
        // Contents shorter than the reported size are not used; the stream is read instead.
        if (contents.data() != nullptr && contents.length() >= size) {
            return std::string(reinterpret_cast<const char*>(contents.data()), static_cast<size_t>(size));
        }
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0) {
        stream->read(bytes.data(), size);
    }
    return bytes;
}

void EntryQueue::push(const QueuedEntry& entry) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    // Notifying after the lock is released lets the woken consumer take the mutex at once.
    signal_.notify_one();
}

bool EntryQueue::waitAndTake(QueuedEntry& out, int timeoutMilliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wakeups and entries pushed before the wait began.
    const auto ready = [this] { return !entries_.empty(); };
    if (timeoutMilliseconds < 0) {
        signal_.wait(lock, ready);
    } else if (!signal_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), ready)) {
        // On a timeout out is left untouched.
        return false;
    }
    out = std::move(entries_.front());
    entries_.pop_front();
    return true;
}

size_t EntryQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

} // namespace ql
