// The home screen's small rules that need no screen: the connection quality's bars by round trip.
#include <gtest/gtest.h>

#include "screens/home/HomeButtonRules.h"

namespace ql {
namespace {

TEST(HomeButtonRulesTest, TheSlowestRoundTripGivesTheConnectionsBars) {
    const struct {
        int32_t ms;
        int32_t bars;
    } cases[] = {{-1, -1}, {0, 5}, {59, 5}, {60, 4}, {79, 4}, {80, 3}, {99, 3}, {100, 2}, {139, 2}, {140, 1}, {10000, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(connectionQualityBars(c.ms), c.bars) << c.ms << " ms";
    }
}

} // namespace
} // namespace ql
