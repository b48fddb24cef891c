#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The process-wide elapsed-seconds counter: the home mode advances it by every frame's time; whenever
// 60 or more whole seconds have gathered, those whole seconds are added to every registered counter and
// the rest is kept for later. A counter is an int64_t the registrant owns and unregisters before it goes.
// Made empty by the mode manager's constructor. Main thread only.

namespace ql {

class ElapsedSecondsCounter {
public:
    static constexpr int64_t kMinimumStep = 60;

    void advance(double dt);
    // A counter is registered once; registering it again does nothing.
    void registerCounter(int64_t* counter);
    void unregisterCounter(int64_t* counter);
    size_t counterCount() const { return counters_.size(); }
    // The seconds gathered and not yet handed out.
    double pending() const { return fraction_; }

private:
    double fraction_ = 0.0;
    std::vector<int64_t*> counters_;
};

// Null until createElapsedSecondsCounter.
ElapsedSecondsCounter* getElapsedSecondsCounter();
// A new empty counter (replacing an earlier one).
ElapsedSecondsCounter& createElapsedSecondsCounter();
void destroyElapsedSecondsCounter();

} // namespace ql
