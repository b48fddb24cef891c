/*
 * Holds one process-wide millisecond count in a relaxed atomic: reads are never torn but order no
 * other data.
 */
#include "core/GameClock.h"

#include <atomic>

namespace ql {

namespace {
std::atomic<int64_t> gameClock{0};
}

int64_t gameClockMilliseconds() { return gameClock.load(std::memory_order_relaxed); }

void setGameClockMilliseconds(int64_t milliseconds) {
    gameClock.store(milliseconds > 0 ? milliseconds : 0, std::memory_order_relaxed);
}

} // namespace ql
