#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/Time.h"

// The tick clock in a test's hands while this object lives: it runs on with the system's steady clock (so
// code that waits on it never stands still) plus the time the test adds with advance(), for frames that
// stand for longer than they take or for a pause the test does not sleep through. The boot clock follows,
// so no added time reads as the device sleeping.

namespace ql::test {

class SteppedTickClock {
public:
    SteppedTickClock() {
        added().store(0);
        setTickClockSources(&host, &boot);
    }
    ~SteppedTickClock() { setTickClockSources(nullptr, nullptr); }
    SteppedTickClock(const SteppedTickClock&) = delete;
    SteppedTickClock& operator=(const SteppedTickClock&) = delete;

    void advance(double seconds) { added().fetch_add(static_cast<int64_t>(seconds * 1e9)); }

private:
    // Read by every thread that asks the clock (the network threads too).
    static std::atomic<int64_t>& added() {
        static std::atomic<int64_t> nanoseconds{0};
        return nanoseconds;
    }
    static int64_t host() {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() + added().load();
    }
    static int64_t boot() { return host() / 1000; }
};

} // namespace ql::test
