#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LogCapture.h"
#include "battle_view/state/ViewUtilities.h"
#include "core/Time.h"

namespace ql::test {
namespace {

TEST(ViewUtilitiesTest, CalendarDaysFrom2011) {
    const struct {
        int32_t year, day, number;
    } cases[] = {{2011, 1, 0}, {2012, 1, 365}, {2013, 1, 731}, {2010, 5, 4}, {2012, 60, 424}, {2101, 1, 32873} /* 2100 counts as a leap year */};
    for (const auto& c : cases) {
        CalendarDate date;
        date.setYear(c.year);
        date.setDayOfYear(c.day);
        EXPECT_EQ(date.dayNumber, c.number) << c.year << "/" << c.day;
    }
}

// Setting the day number directly leaves the record's year and day of the year as they were.
TEST(ViewUtilitiesTest, SetDayNumberChangesOnlyTheDayNumber) {
    const struct {
        int32_t day, year, number;
    } cases[] = {{1, 2011, 0},    {365, 2011, 364}, {1, 2012, 365},       {1, 2013, 731},
                 {1, 2016, 1826}, {40, 1999, 39},   {INT32_MIN, 2011, INT32_MIN}};
    for (const auto& c : cases) {
        CalendarDate date;
        date.setYear(2020);
        date.setDayOfYear(77);
        date.setDayNumber(c.day, c.year);
        EXPECT_EQ(date.dayNumber, c.number) << c.year << "/" << c.day;
        EXPECT_EQ(date.year, 2020);
        EXPECT_EQ(date.dayOfYear, 77);
    }
}

TEST(ViewUtilitiesTest, KeyPairSearch) {
    const KeyPairEntry one[] = {{4, 2, 42}};
    const KeyPairTable single{1, one};
    EXPECT_EQ(single.find(4, 2), &one[0]);
    EXPECT_EQ(single.find(4, 3), nullptr);
    const KeyPairEntry three[] = {{1, 1, 10}, {1, 5, 15}, {3, 0, 30}};
    const KeyPairTable table{3, three};
    EXPECT_EQ(table.find(3, 0), &three[2]);
    EXPECT_EQ(table.find(1, 5), &three[1]);
    EXPECT_EQ(table.find(1, 1), &three[0]);
    EXPECT_EQ(table.find(2, 0), nullptr);
    EXPECT_EQ(table.find(0, 0), nullptr);
    EXPECT_EQ(table.find(9, 0), nullptr);
    EXPECT_EQ(KeyPairTable{}.find(1, 1), nullptr);
}

TEST(ViewUtilitiesTest, CircleOffsetsColoursAndWindows) {
    EXPECT_EQ(circleOffsetX(0, 1000), 1000);
    EXPECT_EQ(circleOffsetY(0, 1000), 0);
    EXPECT_EQ(circleOffsetY(-90, 1000), -1000);
    EXPECT_EQ(circleOffsetX(180, 3), -3);
    float r = 0, g = 0, b = 0;
    unpackRgb(0xFF8000, r, g, b);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    const ViewWindowMargins margins{2, 4};
    const struct {
        int32_t p, dir, s, e;
        bool flag;
        int32_t want;
    } windows[] = {
        {10, 1, 12, 30, false, 12 + 0},     // s > p within the margin: s
        {3, 1, 12, 30, false, 12 + 5},      // s > p beyond the margin (4): moved forward by 5
        {10, 1, 0, 30, false, 0},           // inside the window
        {40, 1, 0, 30, false, 0 - 7},       // past the end: p - (e - s + m) + 1 = 40 - 34 + 1
        {40, -1, 0, 30, true, 0 + 7},       // backward with the flag: margin B as well
        {40, -1, 0, 30, false, 0 + 9},      // backward without the flag: margin A (2)
    };
    for (const auto& w : windows) {
        EXPECT_EQ(clampWindowStart(w.p, w.dir, w.s, w.e, w.flag, margins), w.want) << w.p << " " << w.dir;
    }
}

TEST(ViewUtilitiesTest, CameraParametersFromItsMatrices) {
    // A camera at (0, 0, 10) looking down -z: identity rotation, translation -10 in z (fourth row).
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
    const float f = 1.0f / std::tan(0.5f); // a field of view of 1 radian
    const float projection[16] = {f / 2.0f, 0, 0, 0, 0, f, 0, 0, 0, 0, -1, -1, 0, 0, -0.2f, 0};
    CameraParameters camera;
    EXPECT_EQ(errorsDuring([&] { EXPECT_TRUE(extractCameraParameters(view, projection, camera)); }), 0);
    EXPECT_FLOAT_EQ(camera.position[2], 10.0f);
    EXPECT_FLOAT_EQ(camera.forward[2], -1.0f);
    EXPECT_FLOAT_EQ(camera.right[0], 1.0f);
    EXPECT_NEAR(camera.fov, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(camera.aspect, 2.0f);
    float orthographic[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(errorsDuring([&] { extractCameraParameters(view, orthographic, camera); }), 1);
}

TEST(ViewUtilitiesTest, MicrosecondsBetweenTicks) {
    EXPECT_FLOAT_EQ(elapsedMicrosecondsF(100, 50), 0.0f);
    const TickTimebase base = tickTimebase();
    const float us = elapsedMicrosecondsF(0, 1000000);
    EXPECT_NEAR(us, 1000000.0 * base.numer / base.denom / 1000.0, 1.0);
}

} // namespace
} // namespace ql::test

#include "battle_view/state/OwnCharacterObject.h"

namespace ql::test {
namespace {

// The facing of a predicted step: from the farther of the waypoint and the old position; backwards turned
// round; a zero step keeps the facing.
TEST(ViewUtilitiesTest, FacingFromMotion) {
    const struct {
        IntPoint next, waypoint;
        int32_t oldX, oldY;
        bool backwards;
        int32_t facing;
    } cases[] = {
        {{100, 0}, {0, 0}, 90, 0, false, -1},   // the waypoint is farther: along +x
        {{100, 0}, {100, 0}, 100, 0, false, 7}, // no step: unchanged
        {{100, 0}, {0, 0}, 90, 0, true, -2},    // backwards: turned round
    };
    int32_t along = -1;
    for (const auto& c : cases) {
        OwnCharacterObject own;
        own.facing = 7;
        own.movesBackwards = c.backwards;
        own.facingFromMotion(c.next, c.waypoint, c.oldX, c.oldY);
        if (c.facing == -1) {
            along = own.facing;
        } else if (c.facing == -2) {
            EXPECT_EQ(own.facing, (along + 180) % 360);
        } else {
            EXPECT_EQ(own.facing, c.facing);
        }
    }
    OwnCharacterObject reference;
    reference.facingFromMotion(IntPoint{0, 100}, IntPoint{0, 0}, 0, 0);
    EXPECT_NE(reference.facing, along); // another direction, another facing
}

TEST(ViewUtilitiesTest, FrameTimesStayWithinAFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float dt;
        float limit;
        float expected;
    };
    const Case cases[] = {
        {0.016f, 0.25f, 0.016f}, {0.25f, 0.25f, 0.25f}, {3.0f, 0.25f, 0.25f}, {0.0f, 0.25f, 0.0f},
        {-0.5f, 0.25f, 0.0f},    {nan, 0.25f, 0.0f},    {inf, 0.25f, 0.0f},   {-inf, 0.25f, 0.0f},
        {0.05f, 0.0f, 0.0f},     {0.05f, nan, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampedFrameSeconds(c.dt, c.limit), c.expected) << c.dt << " within " << c.limit;
    }
}

} // namespace
} // namespace ql::test
