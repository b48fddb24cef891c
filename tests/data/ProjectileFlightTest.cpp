/*
 * Checks the arithmetic of projectile flight without loading any data tables: each test fills a
 * ProjectileFlightValues by hand and calls the free functions on it. Positions and heights are
 * compared with a table of precomputed cases, then swept with extreme inputs for the height
 * limits. The remaining tests pin the integer rounding, clamping and saturation of the duration,
 * scaling, arc and length helpers, so a reordered multiplication or division shows up as a changed
 * number.
 */
#include <gtest/gtest.h>

#include <climits>

#include "data/ProjectileFlight.h"

namespace ql::test {
namespace {

// One golden case. The flight lists start tick, end tick, start x and y, target x and y, then base
// height, so {10, 20, 0, 0, 1000, 0, 0} runs from (0, 0) to (1000, 0) in ticks 10 to 20 and is at
// x = 500 on tick 15.
struct FlightCase {
    const char* name;
    struct {
        int32_t flightParam, arc;
        bool arcFlag;
        int32_t speed, kindCode, delayTicks;
    } row;
    ProjectileFlight flight;
    // May lie outside the flight. Before the start the line is extended backwards: tick 7 of a
    // flight from x 100 to 1100 in ticks 10 to 20 gives 100 + 1000 * -3 / 10 = -200.
    int32_t tick;
    int32_t x, y, height;
};

// Computed by tests/data/fixtures/battle/flight_golden.py, an independent implementation of the rules.
const FlightCase kFlightCases[] = {
    {"straight, half way", {0, 0, false, 0, 0, 0}, {10, 20, 0, 0, 1000, 0, 0}, 15, 500, 0, 0},
    {"straight, landed", {0, 0, false, 0, 0, 0}, {10, 20, 0, 0, 1000, 0, 0}, 21, 1000, 0, 0},
    {"straight, at the end tick", {0, 0, false, 0, 0, 0}, {10, 20, 0, 0, 1000, 0, 250}, 20, 1000, 0, 250},
    {"straight, before the start", {0, 0, false, 0, 0, 0}, {10, 20, 100, 100, 1100, 600, 250}, 7, -200, -50, 250},
    {"delayed, still waiting", {0, 0, false, 0, 11, 5}, {0, 20, 300, 400, 1300, 900, 0}, 3, 300, 400, 0},
    {"delayed, moving", {0, 0, false, 0, 11, 5}, {0, 20, 300, 400, 1300, 900, 0}, 12, 766, 633, 0},
    {"straight, diagonal, height kept", {0, 0, false, 0, 0, 0}, {0, 7, 1200, 3000, 4500, 600, 180}, 3, 2613, 1971, 180},
    {"straight, same start and end tick", {0, 0, false, 0, 0, 0}, {5, 5, 600, 600, 900, 900, 100}, 5, 0, 0, 100},
    {"arc, quarter way", {0, 10, false, 300, 0, 0}, {0, 20, 0, 0, 1000, 0, 200}, 5, 250, 0, 654},
    {"arc, half way", {0, 10, false, 300, 0, 0}, {0, 20, 0, 0, 1000, 0, 200}, 10, 500, 0, 772},
    {"arc, landed", {0, 10, false, 300, 0, 0}, {0, 20, 0, 0, 1000, 0, 200}, 25, 1000, 0, 0},
    {"arc, slow projectile", {0, 3, false, 0, 0, 0}, {0, 30, 1500, 1500, 1500, 2100, 60}, 12, 1500, 1740, 3000},
    {"fixed-range arc, half way", {0, 10, true, 400, 0, 0}, {100, 130, 900, 900, 2900, 2400, 150}, 115, 1900, 1650, 1012},
    {"fixed-range arc, start on the target", {0, 10, true, 400, 0, 0}, {0, 10, 900, 900, 900, 900, 150}, 4, 900, 900, 90},
    {"huge arc is clamped", {0, 100000, false, 10, 0, 0}, {0, 40, 0, 0, 3000, 0, 0}, 20, 1500, 0, 3000},
    {"negative arc is clamped", {0, -5000, false, 10, 0, 0}, {0, 40, 0, 0, 3000, 0, 500}, 20, 1500, 0, 0},
    {"overshoot, early", {20, 0, false, 0, 0, 0}, {0, 40, 600, 600, 3600, 4600, 300}, 10, 1449, 1733, 206},
    {"overshoot, final phase", {20, 0, false, 0, 0, 0}, {0, 40, 600, 600, 3600, 4600, 300}, 37, 3530, 4508, 0},
    {"overshoot, after landing", {20, 0, false, 0, 0, 0}, {0, 40, 600, 600, 3600, 4600, 300}, 41, 3600, 4600, 300},
    {"overshoot with arc, early", {20, 20, false, 250, 0, 0}, {0, 40, 600, 600, 3600, 4600, 300}, 10, 1449, 1733, 3000},
    {"overshoot with arc, past the apex", {20, 20, false, 250, 0, 0}, {0, 40, 600, 600, 3600, 4600, 300}, 34, 3403, 4338, 378},
    {"overshoot with arc, final phase", {20, 20, false, 250, 0, 0}, {0, 40, 600, 600, 3600, 4600, 300}, 39, 3615, 4621, 0},
    {"overshoot, fixed-range arc", {5, 9, true, 600, 0, 0}, {10, 30, 2000, 500, 500, 2500, 0}, 21, 1148, 1636, 339},
    {"overshoot, start on the target", {10, 10, false, 200, 0, 0}, {0, 10, 700, 700, 700, 700, 100}, 5, 700, 700, 44},
    {"overshoot past the whole flight", {150, 0, false, 0, 0, 0}, {0, 20, 300, 300, 1500, 300, 80}, 10, 300, 300, 0},
};

// Sets just the fields the cases vary; the others keep their defaults. With kindCode 11 the delay
// shortens the moving part: delay 5 in a flight of ticks 0 to 20 puts tick 12 at 7/15 of the way,
// so x goes from 300 to 300 + 1000 * 7 / 15 = 766.
ProjectileFlightValues valuesOf(const FlightCase& c) {
    ProjectileFlightValues v;
    v.flightParam = c.row.flightParam;
    v.arc = c.row.arc;
    v.arcFlag = c.row.arcFlag;
    v.speed = c.row.speed;
    v.kindCode = c.row.kindCode;
    v.delayTicks = c.row.delayTicks;
    return v;
}

TEST(ProjectileFlightTest, PositionAndHeightMatchTheGoldenCases) {
    for (const FlightCase& c : kFlightCases) {
        // Names the case in a failure message, since all cases fail on the same source lines.
        SCOPED_TRACE(c.name);
        IntPoint out;
        const int32_t height = flightPosition(valuesOf(c), c.flight, c.tick, out);
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, c.y);
        EXPECT_EQ(height, c.height);
    }
}

// Only the returned height is checked; for such inputs the position may be anything. The ticks,
// coordinates, delay and base height are all drawn from the same two values, so start after end
// and zero-length flights occur too.
TEST(ProjectileFlightTest, HeightStaysInRangeAndNothingOverflowsForExtremeValues) {
    const int32_t values[] = {INT_MIN, -100000, -1, 0, 1, 7, 3000, 100000, INT_MAX};
    int checked = 0;
    for (int32_t param : {INT_MIN, 0, 1, 50, INT_MAX}) {
        for (int32_t arc : {INT_MIN, -40, 0, 40, INT_MAX}) {
            for (int32_t a : values) {
                for (int32_t b : values) {
                    ProjectileFlightValues row;
                    row.flightParam = param;
                    row.arc = arc;
                    // The low bit gives both settings across the list: -1, 1, 7 and INT_MAX are
                    // odd, the rest even.
                    row.arcFlag = (a & 1) != 0;
                    row.speed = b;
                    row.kindCode = kFlightKindDelayed;
                    row.delayTicks = a;
                    const ProjectileFlight flight{a, b, a, b, b, a, a};
                    IntPoint out;
                    // Halved before adding so that the tick itself cannot overflow: INT_MAX / 2
                    // twice is 2147483646, while INT_MAX + INT_MAX would not fit.
                    const int32_t height = flightPosition(row, flight, b / 2 + a / 2, out);
                    EXPECT_GE(height, 0);
                    EXPECT_LE(height, kMaxFlightHeight);
                    ++checked;
                }
            }
        }
    }
    // 2025 combinations; a changed value list must change this product as well.
    EXPECT_EQ(checked, 5 * 5 * 9 * 9);
}

// Without arcFlag the quotient is distance * 20 / speed. With it the distance is ignored and the
// numerator is 18000, the same as for a distance of 900.
TEST(ProjectileFlightTest, FlightDurationRoundsTheQuotientAndIsAtLeastOneTick) {
    struct Case {
        bool arcFlag;
        int32_t distance, speed, ticks;
    };
    const Case cases[] = {
        {true, 5000, 0, 18000}, // fixed range: 18000 / 1
        {true, 5000, 300, 60},
        {false, 1000, 30, 667}, // 20000 / 30 = 666.67, + 0.5, truncated
        {false, 1000, 40, 500}, // 500.0 + 0.5
        {false, 0, 30, 1},
        {false, 1000, 0, 20000},    // a speed below 1 counts as 1
        {false, 1000, -50, 20000},
        {false, -1000, 30, 1},
        {false, 10, 3000, 1},       // 0.0667 + 0.5 truncates to 0
        {false, 75, 1000, 2},       // 1.5 + 0.5
    };
    for (const Case& c : cases) {
        ProjectileFlightValues row;
        row.arcFlag = c.arcFlag;
        EXPECT_EQ(flightDuration(row, c.distance, c.speed), c.ticks) << c.distance << " / " << c.speed;
    }
}

TEST(ProjectileFlightTest, ScaleByDistanceAndArcValues) {
    ProjectileFlightValues row;
    EXPECT_EQ(scaleByDistance(row, -50, 600), 100);
    row.flag20 = true;
    row.int40 = 900;
    EXPECT_EQ(scaleByDistance(row, -50, 600), 150); // raised to int40
    EXPECT_EQ(scaleByDistance(row, 50, 1200), 200); // already farther
    row.arcFlag = true;
    EXPECT_EQ(scaleByDistance(row, -50, 600), 150);
    // The distance 0 is raised to 900, and 900 / 300 gives the factor 3. The product 6442450944
    // does not fit 32 bits, so the expected value is built in 64 bits and then narrowed in the
    // same way.
    EXPECT_EQ(scaleByDistance(row, INT_MIN, 0), static_cast<int32_t>(static_cast<int64_t>(INT_MIN) * -3));

    ProjectileFlightValues arc;
    arc.arc = 140;
    EXPECT_EQ(scaledArc(arc), 14);
    // A nonzero int3 lowers the result from 14 to 10 for the same arc.
    arc.int3 = 5;
    EXPECT_EQ(scaledArc(arc), 10);
    // arcFlag takes precedence over int3, which is still 5 here: half of 140.
    arc.arcFlag = true;
    EXPECT_EQ(scaledArc(arc), 70);

    ProjectileFlightValues step;
    step.arc = 140; // scaledArc 14
    // The step counts from 2, so 2 leaves nothing to divide by and gives 0; 5 gives a divisor of
    // 3, and the result is 30 + 21 = 51.
    EXPECT_EQ(scaledArcStep(step, 2, 0, 90), 0);
    EXPECT_EQ(scaledArcStep(step, 5, 0, 90), 90 / 3 + (14 * 3 + 1) / 2);
    EXPECT_EQ(scaledArcStep(step, 3, 100, 40), -60 + 7);
    step.arc = 9; // scaledArc 0
    // 9 / 10 truncates to 0, and a zero arc drops the height difference of 90 too.
    EXPECT_EQ(scaledArcStep(step, 5, 0, 90), 0);
}

// The limit is on the sum of squares, not on the length: 46341 squared is 2147488281, just past
// INT_MAX, so the result jumps to 65535 although the true length would be far smaller.
TEST(ProjectileFlightTest, FlightLengthSaturatesForFarPoints) {
    EXPECT_EQ(flightLength(3, 4), 5);
    EXPECT_EQ(flightLength(-3, -4), 5);
    EXPECT_EQ(flightLength(46341, 0), 65535);
    EXPECT_EQ(flightLength(40000, 40000), 65535);
    EXPECT_EQ(flightLength(INT64_MIN, 0), 65535);
}

} // namespace
} // namespace ql::test
