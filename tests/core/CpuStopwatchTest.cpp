/*
 * Checks a stopwatch that counts processor time in microsecond ticks as it goes from idle to
 * running to stopped. The tests burn a known minimum of CPU time and compare readings with lower
 * bounds, since the busy loop may overshoot. Clock settings and base tick are shared by the whole
 * process, while each test makes its own stopwatches.
 */
#include "core/CpuStopwatch.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ql {
namespace {

// Spends processor time until the CPU clock has moved by at least `ticks`.
void burnCpu(CpuTick ticks) {
    const CpuTick start = readCpuClock();
    // Being volatile, the sink keeps the compiler from dropping the inner loop as work without
    // effect.
    volatile uint64_t sink = 0;
    while (readCpuClock() - start < ticks) {
        for (int i = 0; i < 1000; ++i) {
            sink = sink + static_cast<uint64_t>(i);
        }
    }
}

TEST(CpuStopwatchTest, SettingsAreFixedByTheFirstInitialisation) {
    CpuStopwatch stopwatch;
    const CpuClockSettings settings = getCpuClockSettings();
    EXPECT_EQ(settings.ticksPerSecond, 1'000'000u);
    // This is 1e-6 rounded to float and widened to double, so comparing with the literal 1e-6
    // would fail.
    EXPECT_EQ(settings.secondsPerTick, 9.999999974752427e-07);
    EXPECT_EQ(getCpuClockBase(), settings.baseTick);

    burnCpu(1000);
    initCpuClock();
    CpuStopwatch another(readCpuClock());
    EXPECT_EQ(getCpuClockBase(), settings.baseTick) << "initialisation happens once";
    EXPECT_EQ(getCpuClockSettings().ticksPerSecond, 1'000'000u);
}

TEST(CpuStopwatchTest, IdleGivesZero) {
    CpuStopwatch stopwatch;
    EXPECT_FALSE(stopwatch.isStarted());
    burnCpu(1000);
    EXPECT_EQ(stopwatch.elapsedMicroseconds(), 0u);
    stopwatch.stop();
    EXPECT_EQ(stopwatch.elapsedMicroseconds(), 0u) << "stop does not start";
}

TEST(CpuStopwatchTest, RunningTimeNeverGoesBackAndGrowsWithWork) {
    CpuStopwatch stopwatch;
    stopwatch.startNow();
    uint64_t previous = 0;
    for (int i = 0; i < 200; ++i) {
        const uint64_t now = stopwatch.elapsedMicroseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
    burnCpu(20'000);
    EXPECT_GE(stopwatch.elapsedMicroseconds(), 20'000u);
}

TEST(CpuStopwatchTest, StopFreezesTheValueUntilTheNextStop) {
    CpuStopwatch stopwatch(readCpuClock());
    EXPECT_TRUE(stopwatch.isStarted());
    burnCpu(5'000);
    stopwatch.stop();
    const uint64_t first = stopwatch.elapsedMicroseconds();
    EXPECT_GE(first, 5'000u);
    burnCpu(5'000);
    EXPECT_EQ(stopwatch.elapsedMicroseconds(), first);
    // A second stop keeps the start and moves only the end, so the ticks burned while stopped now
    // count as well.
    stopwatch.stop();
    EXPECT_GE(stopwatch.elapsedMicroseconds(), first + 5'000);

    stopwatch.startNow();
    EXPECT_FALSE(stopwatch.isStopped()) << "a start begins a new timing";
    // Holds because first is at least 5,000 microseconds and the new timing has barely begun.
    EXPECT_LT(stopwatch.elapsedMicroseconds(), first);
}

TEST(CpuStopwatchTest, AStartInTheFutureGivesAHugeValue) {
    CpuStopwatch stopwatch;
    // The start lies 1,000 seconds ahead, so stop minus start wraps to roughly 2^64 - 10^9.
    stopwatch.start(readCpuClock() + 1'000'000'000).stop();
    EXPECT_GT(stopwatch.elapsedMicroseconds(), uint64_t{1} << 63) << "unsigned difference, not a negative one";
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(CpuStopwatchSeconds, AStoppedStopwatchAnswersTheSameSecondsLater) {
    EXPECT_DOUBLE_EQ(CpuStopwatch().elapsedSeconds(), 0.0); // idle
    CpuStopwatch stopwatch;
    volatile double burn = 0;
    for (int i = 0; i < 2000000; ++i) burn = burn + i;
    stopwatch.start(0); // from the process's first tick
    stopwatch.stop();
    const double first = stopwatch.elapsedSeconds();
    EXPECT_NEAR(first, static_cast<double>(stopwatch.elapsedMicroseconds()) / 1e6, 1e-6);
    EXPECT_GT(first, 0.0);
    for (int i = 0; i < 2000000; ++i) burn = burn + i;
    EXPECT_DOUBLE_EQ(stopwatch.elapsedSeconds(), first);
    // With the float tick length a million ticks come to about 0.9999999975, hence the tolerance.
    EXPECT_NEAR(ticksToSeconds(1000000), 1.0, 1e-6);
}

} // namespace
} // namespace ql
