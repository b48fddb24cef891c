#include "battle_view/mapedit/MapEditTour.h"

#include <gtest/gtest.h>

#include <vector>

// The camera tour of a map the editor only shows: its points and their times by map width, its start
// after five idle seconds, and its stop.

namespace ql::test {
namespace {

struct Taken {
    int32_t column, row;
    float seconds;
    bool operator==(const Taken& o) const { return column == o.column && row == o.row && seconds == o.seconds; }
};

// Runs the tour in 0.1 s frames for `seconds` of idle time after the idle start; the points taken.
std::vector<Taken> run(MapEditTour& tour, int32_t width, int32_t height, float seconds) {
    std::vector<Taken> taken;
    float idle = MapEditTour::kIdleSeconds + 0.05f;
    for (float t = 0.0f; t < seconds; t += 0.1f, idle += 0.1f) {
        MapEditTour::Point p;
        if (tour.update(idle, 0.1f, width, height, p)) {
            taken.push_back({p.column, p.row, p.seconds});
        }
    }
    return taken;
}

TEST(MapEditTourTest, PointsAndTimesFollowTheMapsWidthAndStartOver) {
    struct Case {
        int32_t width, height;
        float seconds;
        std::vector<Taken> points;
    };
    const Case cases[] = {
        // Four points near the corners, 15.1 s each, then from the second point on again.
        {60, 40, 15.1f * 5 + 0.05f, {{10, 5, 15}, {50, 33, 15}, {50, 5, 15}, {10, 33, 15}, {10, 5, 15}, {50, 33, 15}}},
        // Top and bottom middle, 10.1 s each.
        {21, 33, 10.1f * 3 + 0.05f, {{10, 0, 10}, {10, 33, 10}, {10, 0, 10}, {10, 33, 10}}},
    };
    for (const Case& c : cases) {
        MapEditTour tour;
        EXPECT_EQ(run(tour, c.width, c.height, c.seconds), c.points) << c.width;
    }
}

TEST(MapEditTourTest, ItWaitsForFiveIdleSecondsAndStopsWhenTouchedOrDisabled) {
    MapEditTour tour;
    MapEditTour::Point p;
    EXPECT_FALSE(tour.update(5.0f, 0.1f, 21, 33, p)); // five seconds are not yet more than five
    EXPECT_TRUE(tour.update(5.1f, 0.1f, 21, 33, p));
    EXPECT_EQ(tour.step, 1);
    EXPECT_FALSE(tour.update(0.0f, 0.1f, 21, 33, p)); // touched: back to the start
    EXPECT_EQ(tour.step, 0);
    EXPECT_FLOAT_EQ(tour.timer, 0.0f);
    tour.enabled = false;
    EXPECT_FALSE(tour.update(9.0f, 0.1f, 21, 33, p));
    tour.enabled = true;
    EXPECT_FALSE(tour.update(9.0f, 0.1f, 0, 0, p)); // no map: nothing to tour
}

} // namespace
} // namespace ql::test
