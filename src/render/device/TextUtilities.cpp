#include "render/device/TextUtilities.h"

#include <chrono>

namespace ql {

std::vector<std::string> splitOnDots(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t p = text.find('.'); p != std::string::npos; p = text.find('.', start)) {
        pieces.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string> splitOnDotsDropLast(const std::string& text) {
    std::vector<std::string> pieces = splitOnDots(text);
    pieces.pop_back();
    return pieces;
}

void EntryQueue::push(const QueuedEntry& entry) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    signal_.notify_one();
}

bool EntryQueue::waitAndTake(QueuedEntry& out, int timeoutMilliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto ready = [this] { return !entries_.empty(); };
    if (timeoutMilliseconds < 0) {
        signal_.wait(lock, ready);
    } else if (!signal_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), ready)) {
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
