/*
 * Gathers frame time in one process-wide object and pays it out in whole seconds to integers owned
 * elsewhere. Registration stores bare pointers, so an owner must unregister before its integer
 * dies.
 */
#include "app/ElapsedSecondsCounter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ql {

namespace {
std::unique_ptr<ElapsedSecondsCounter> gCounter;
} // namespace

void ElapsedSecondsCounter::advance(double dt) {
    if (!(dt > 0.0) || !std::isfinite(dt)) {
        return; // a frame never takes time back, and a broken clock adds nothing
    }
    fraction_ += dt;
    const double whole = std::floor(fraction_);
    if (whole < static_cast<double>(kMinimumStep)) {
        return;
    }
    // With 59.5 gathered, a dt of 0.75 makes 60.25: each counter gains 60 and 0.25 stays. Without
    // counters the 60 is still subtracted, so a later registrant never receives it.
    fraction_ -= whole;
    const auto seconds = static_cast<int64_t>(whole);
    for (int64_t* counter : counters_) {
        *counter += seconds;
    }
}

void ElapsedSecondsCounter::registerCounter(int64_t* counter) {
    if (counter != nullptr && std::find(counters_.begin(), counters_.end(), counter) == counters_.end()) {
        counters_.push_back(counter);
    }
}

void ElapsedSecondsCounter::unregisterCounter(int64_t* counter) {
    counters_.erase(std::remove(counters_.begin(), counters_.end(), counter), counters_.end());
}

ElapsedSecondsCounter* getElapsedSecondsCounter() { return gCounter.get(); }

ElapsedSecondsCounter& createElapsedSecondsCounter() {
    gCounter = std::make_unique<ElapsedSecondsCounter>();
    return *gCounter;
}

void destroyElapsedSecondsCounter() { gCounter.reset(); }

} // namespace ql
