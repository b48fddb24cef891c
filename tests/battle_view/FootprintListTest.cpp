#include "battle_view/view/FootprintList.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql::test {
namespace {

TEST(FootprintListTest, FootprintsEveryStepFadeAndMakeRoomForNewOnes) {
    struct Step {
        char op; // 't' track id at (x, y); 'u' update by t seconds
        int32_t id, x, y;
        float t;
        int32_t expectedPrints;
        int32_t expectedTracked;
    };
    const Step steps[] = {
        {'t', 1, 0, 0, 0, 0, 1},       // the first sight leaves none
        {'t', 1, 150, 0, 0, 0, 1},     // 150 units: not yet a step
        {'t', 1, 200, 0, 0, 1, 1},     // 200 from the start: one
        {'t', 1, 300, 0, 0, 1, 1},     // counted from the last footprint
        {'t', 2, 0, 0, 0, 1, 2},
        {'u', 0, 0, 0, 1.0f, 1, 2},    // both seen: kept
        {'t', 2, 0, 500, 0, 2, 2},
        {'u', 0, 0, 0, 0.6f, 1, 1},    // the first faded (1.6 s), character 1 not seen: forgotten
        {'u', 0, 0, 0, 0.0f, 1, 0},
        {'t', 1, 300, 0, 0, 1, 1},     // seen again: a new first sight
        {'u', 0, 0, 0, 1.0f, 0, 1},
    };
    FootprintList list;
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        const Step& s = steps[i];
        if (s.op == 't') {
            list.track(s.id, s.x, s.y, 0);
        } else {
            list.update(s.t);
        }
        EXPECT_EQ(static_cast<int32_t>(list.footprints().size()), s.expectedPrints) << "step " << i;
        EXPECT_EQ(list.trackedCount(), s.expectedTracked) << "step " << i;
    }
    // A full list drops its oldest.
    list.clear();
    for (int32_t i = 0; i <= FootprintList::kMaxFootprints + 1; ++i) {
        list.track(7, i * FootprintList::kStepUnits, 0, 2);
    }
    ASSERT_EQ(static_cast<int32_t>(list.footprints().size()), FootprintList::kMaxFootprints);
    EXPECT_EQ(list.footprints().front().x, 2 * FootprintList::kStepUnits);
    EXPECT_EQ(list.footprints().back().side, 2);
    list.update(-1.0f); // a negative or odd time ages nothing
    EXPECT_FLOAT_EQ(list.footprints().front().timeLeft, FootprintList::kLifetime);
}

} // namespace
} // namespace ql::test
