#pragma once

#include <cstdint>
#include <optional>

#include "core/String.h"

// A text the server hands out on request and the client keeps until it expires (the group state's and the
// social state's). The request has no fields; it goes out only when no text is kept or the kept one has
// expired, and the holder then waits for the answer, whose text (or none) it keeps with a new expiry.
// Main thread only.

namespace ql {

class CachedText {
public:
    // True when no text is kept or `now` is at or past the expiry.
    bool isStale(int64_t now) const { return !text_.has_value() || now >= expiresAt_; }

    // Sends the request of `type` when the text is stale (a kept stale text is let go first) and marks
    // the holder as waiting with `value`. False when the text is still fresh or nothing went out.
    bool request(int32_t type, int64_t now, int32_t value = 0);

    // The answer: keeps `text` (none clears it) until `now + duration` seconds and ends the wait.
    void fill(const String* text, int64_t now, int64_t duration);

    // Lets the kept text go and ends the wait (the next request goes out).
    void clear() {
        text_.reset();
        expiresAt_ = 0;
        waiting_ = false;
    }

    const String* text() const { return text_.has_value() ? &*text_ : nullptr; }
    int64_t expiresAt() const { return expiresAt_; }
    bool isWaiting() const { return waiting_; }
    int32_t waitingValue() const { return waitingValue_; }

private:
    std::optional<String> text_;
    int64_t expiresAt_ = 0;
    bool waiting_ = false;
    int32_t waitingValue_ = 0;
};

} // namespace ql
