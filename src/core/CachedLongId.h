#pragma once

#include <memory>

#include "core/LongId.h"

// A LongId that an object shows for a while after it arrives: a new id waits as pending until the
// countdown has fallen below kRefreshBelow, then becomes the shown id and the countdown restarts at
// kShowSeconds; once the countdown is negative with nothing pending, the shown id is dropped. The owner
// lowers the countdown (advance) as time passes. Main thread only.

namespace ql {

class CachedLongId {
public:
    static constexpr float kRefreshBelow = 2.0f;
    static constexpr float kShowSeconds = 5.0f;

    // The shown id after the refresh step above (null when none).
    const LongId* get();

    // The id to show next (null clears what is pending).
    void setPending(const LongId* id) { pending_ = id != nullptr ? id->clone() : nullptr; }
    const LongId* getPending() const { return pending_.get(); }

    void advance(float seconds) { countdown_ -= seconds; }
    void setCountdown(float seconds) { countdown_ = seconds; }
    float getCountdown() const { return countdown_; }

private:
    std::unique_ptr<LongId> cached_;
    std::unique_ptr<LongId> pending_;
    float countdown_ = 0.0f;
};

} // namespace ql
