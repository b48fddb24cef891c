#include "core/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace ql {
namespace {

// Restores the process-wide timebase after each test.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = tickTimebase(); }
    void TearDown() override { setTickTimebase(saved_); }

private:
    TickTimebase saved_;
};

TEST_F(TimeTest, ElapsedMillisecondsConvertsThroughTheTimebase) {
    struct Case {
        TickTimebase timebase;
        int64_t from;
        int64_t to;
        double expected;
    };
    const Case cases[] = {
        {{1, 1}, 5000, 5000, 0.0},
        {{1, 1}, 0, 1500000, 1.5},
        {{125, 3}, 1000, 1000 + 3000000, 125.0},
        // An earlier `to` gives a negative value, not a huge one.
        {{1, 1}, 1500000, 0, -1.5},
        {{125, 3}, 3000000, 0, -125.0},
        // A difference whose scaling exceeds 64 bits: 10^17 ticks of 125/3 ns.
        {{125, 3}, 0, 100000000000000000, 4166666666666.6665},
        // No timebase: 0 rather than a division by zero.
        {{1, 0}, 0, 1500000, 0.0},
    };
    for (const Case& c : cases) {
        setTickTimebase(c.timebase);
        EXPECT_DOUBLE_EQ(elapsedMilliseconds(c.from, c.to), c.expected) << c.from << " -> " << c.to;
        EXPECT_FLOAT_EQ(elapsedMillisecondsF(c.from, c.to), static_cast<float>(c.expected));
    }
}

TEST_F(TimeTest, InitSetsNanosecondTimebaseAndZeroOffset) {
    setTickTimebase({7, 9});
    initTickClock();
    EXPECT_EQ(tickTimebase().numer, 1u);
    EXPECT_EQ(tickTimebase().denom, 1u);
    EXPECT_EQ(tickOffset(), 0);
    resyncTickOffset();
    EXPECT_EQ(tickOffset(), 0);
}

TEST_F(TimeTest, TicksAdvanceWithRealTime) {
    initTickClock();
    const int64_t start = getTimeTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64_t end = getTimeTicks();
    EXPECT_GE(elapsedMilliseconds(start, end), 19.0);
    EXPECT_LT(elapsedMilliseconds(start, end), 5000.0);
    EXPECT_LE(elapsedMilliseconds(end, start), -19.0);
}

} // namespace
} // namespace ql
