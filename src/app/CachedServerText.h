#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"

// A text the server hands out on request and the client keeps until it expires: the social list's
// (asked with 15793, answered by 22089) and the group's (asked with 10309, answered by 23302). The
// request goes out only while the text is absent or expired and no answer is awaited; an answer with
// code 1 fills the cache and its expiry, any other code ends the wait and is shown as a floating text by
// the dispatcher. Main thread only.

namespace ql {

class CatalogueMessage;

class CachedServerText {
public:
    CachedServerText(int32_t requestType, int64_t durationSeconds)
        : requestType_(requestType), durationSeconds_(durationSeconds) {}

    // Whether a text is held and now is before its expiry.
    bool isFresh(int64_t now) const { return text_ != nullptr && now < expiry_; }
    // Sends the request (a message without fields) when the text is not fresh and no answer is awaited;
    // true when it went out (then the holder waits).
    bool requestIfStale(int64_t now);
    // Code 1 takes the text (the previous one freed) with the expiry now + duration and answers true;
    // every answer ends the wait.
    bool onAnswer(int32_t code, const String* text, int64_t now);
    void clear();

    const String* text() const { return text_.get(); }
    int64_t expiry() const { return expiry_; }
    bool isWaiting() const { return waiting_; }
    int32_t requestType() const { return requestType_; }

private:
    int32_t requestType_;
    int64_t durationSeconds_;
    std::unique_ptr<String> text_;
    int64_t expiry_ = 0;
    bool waiting_ = false;
};

namespace cached_text {
inline constexpr int32_t kSocialRequestType = 15793;
inline constexpr int32_t kSocialAnswerType = 22089;
inline constexpr int32_t kGroupRequestType = 10309;
inline constexpr int32_t kGroupAnswerType = 23302;
// How long a received text is kept, in seconds.
inline constexpr int64_t kSocialDurationSeconds = 3600;
inline constexpr int64_t kGroupDurationSeconds = 3600;
} // namespace cached_text

// The social list's and the group's cached texts (process-wide).
CachedServerText& socialCachedText();
CachedServerText& groupCachedText();
// The wall-clock seconds the expiries are counted in.
int64_t cachedTextNow();

// A 22089 or 23302 answer: code 1 goes into its holder and the answer is handled (true); another code
// ends the holder's wait and is left to the coded floating texts (false). False for any other message.
bool takeCachedTextAnswer(CatalogueMessage& message, int64_t now);

} // namespace ql
