/*
 * Checks that the tick clock is corrected for time the device slept, using two fake clock sources
 * that the tests advance by hand. The fixture installs them and then calls
 * SleepAwareClock::start(), so later readings are measured from a known beginning. Each test moves
 * the counters, announces the foreground and reads the offset that getTimeTicks has gained.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "app/ForegroundNotice.h"
#include "app/SleepAwareClock.h"
#include "core/Time.h"

namespace ql {
namespace {

// Clocks the test steps: the host clock in nanoseconds (standing still while the device sleeps) and the
// boot clock in microseconds (counting the sleep).
int64_t gClockTestHostTicks = 0;
int64_t gClockTestBootMicros = 0;

int64_t clockTestHost() { return gClockTestHostTicks; }
int64_t clockTestBoot() { return gClockTestBootMicros; }

class SleepAwareClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clocks begin at 5 s and 9 s, so an offset taken from their raw difference instead of
        // their growth since start() would show up as 4 s.
        gClockTestHostTicks = 5000000000;
        gClockTestBootMicros = 9000000;
        setTickClockSources(&clockTestHost, &clockTestBoot);
        SleepAwareClock::start();
    }
    void TearDown() override {
        setTickClockSources(nullptr, nullptr);
        initTickClock();
    }
};

constexpr int64_t kClockTestMinute = 60LL * 1000000000;

TEST_F(SleepAwareClockTest, TheForegroundNotificationAddsTheTimeTheDeviceSlept) {
    struct Case {
        const char* what;
        int64_t awakeNanoseconds;  // both clocks advance
        int64_t sleptNanoseconds;  // only the boot clock advances
        int64_t expectedOffset;
    };
    const Case cases[] = {
        {"ten minutes asleep in the background", 2 * kClockTestMinute, 10 * kClockTestMinute, 10 * kClockTestMinute},
        {"no sleep at all", 3 * kClockTestMinute, 0, 0},
        {"a few microseconds between the readings are no sleep", kClockTestMinute, 4000, 0},
        {"a sleep of two milliseconds", 0, 2000000, 2000000},
    };
    for (const Case& c : cases) {
        // Starts the row afresh, because its expected offset counts that row's sleep alone.
        SetUp();
        const int64_t before = getTimeTicks();
        gClockTestHostTicks += c.awakeNanoseconds;
        // Nanoseconds become microseconds here: 2 minutes awake and 10 asleep add 720000000.
        gClockTestBootMicros += (c.awakeNanoseconds + c.sleptNanoseconds) / 1000;
        postWillEnterForeground();
        EXPECT_EQ(tickOffset(), c.expectedOffset) << c.what;
        EXPECT_EQ(getTimeTicks() - before, c.awakeNanoseconds + c.expectedOffset) << c.what;
        EXPECT_NEAR(SleepAwareClock::secondsSinceStart(), (c.awakeNanoseconds + c.expectedOffset) / 1e9, 1e-6) << c.what;
    }
}

TEST_F(SleepAwareClockTest, SleepsAddUpAndTheClockNeverRunsBackwards) {
    gClockTestBootMicros += 10 * kClockTestMinute / 1000;
    SleepAwareClock::update();
    gClockTestBootMicros += 5 * kClockTestMinute / 1000;
    postWillEnterForeground();
    EXPECT_EQ(tickOffset(), 15 * kClockTestMinute);
    const int64_t ticks = getTimeTicks();
    // The boot clock reads earlier than before (it was read late): the offset keeps the sleep counted.
    gClockTestBootMicros -= kClockTestMinute / 1000;
    // The boot clock now accounts for 14 minutes of sleep against the 15 already counted.
    postWillEnterForeground();
    EXPECT_EQ(tickOffset(), 15 * kClockTestMinute);
    EXPECT_EQ(getTimeTicks(), ticks);
}

TEST_F(SleepAwareClockTest, WithoutABootClockTheOffsetStays) {
    gClockTestBootMicros += 10 * kClockTestMinute / 1000;
    postWillEnterForeground();
    ASSERT_EQ(tickOffset(), 10 * kClockTestMinute);
    // A boot reading of 0 means there is no boot clock. Taken as a time, it would wipe out the ten
    // minutes.
    gClockTestBootMicros = 0;
    gClockTestHostTicks += kClockTestMinute;
    postWillEnterForeground();
    EXPECT_EQ(tickOffset(), 10 * kClockTestMinute);
    EXPECT_EQ(bootMicroseconds(), 0);
}

} // namespace
} // namespace ql
