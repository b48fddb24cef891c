#include "battle_view/view/FootprintList.h"

#include <gtest/gtest.h>

#include <vector>

#include "../battle/BattleTestSupport.h"
#include "battle/TileMap.h"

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

// A step's footprint of kind 1 needs ground that takes it; other kinds are always taken, and a full
// list lets its oldest record go.
TEST(FootprintListTest, StepsLeaveRecordsWhereTheGroundTakesThem) {
    FootprintList list;
    list.setGroundCheck([](int32_t x, int32_t) { return x < 3000; });
    const struct {
        int32_t x, kind;
        bool taken;
    } cases[] = {{300, 1, true}, {3300, 1, false}, {3300, 2, true}, {3300, 0, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.add(c.x, 600, 0, 45, c.kind, "footprint"), c.taken) << c.x << " kind " << c.kind;
    }
    ASSERT_EQ(list.footprints().size(), 3u);
    EXPECT_EQ(list.footprints()[0].facing, 45);
    EXPECT_EQ(list.footprints()[0].clipName, "footprint");
    EXPECT_EQ(list.footprints()[1].kind, 2);
    for (int32_t i = 0; i < FootprintList::kMaxFootprints; ++i) {
        list.add(i, 0, 0, 0, 2, "");
    }
    EXPECT_EQ(static_cast<int32_t>(list.footprints().size()), FootprintList::kMaxFootprints);
    EXPECT_EQ(list.footprints().front().x, 0) << "the three first records went";
    EXPECT_EQ(list.stepsAdded(), 3 + FootprintList::kMaxFootprints);
}

// The arena's ground check: a print needs a cell of the map that shows a tile and does not hide what stands
// on it; points off the map (on either side, rounded down) and a missing map take none.
TEST(FootprintListTest, TheArenaTakesPrintsOnlyOnOpenGround) {
    const TileKindSet kinds = testKinds(); // 'b' a hiding bush, '#' a wall
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "..b.\n.#..\n", {}, 0)); // 4 x 2 cells of 300 units
    const struct {
        int32_t x, y;
        bool taken;
        const char* what;
    } cases[] = {
        {150, 150, true, "open ground"},
        {599, 10, true, "the last unit before the bush"},
        {700, 150, false, "the bush's overlay"},
        {450, 450, true, "a wall cell is no overlay"},
        {1199, 599, true, "the map's last unit"},
        {1200, 150, false, "right of the map"},
        {150, 600, false, "below the map"},
        {-1, 150, false, "left of the map (not rounded onto column 0)"},
        {150, -299, false, "above the map"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FootprintList::groundTakesPrint(&map, c.x, c.y), c.taken) << c.what;
    }
    EXPECT_FALSE(FootprintList::groundTakesPrint(nullptr, 150, 150)) << "no map, no ground";
    // Installed as the list's check it refuses the kind-1 step prints only.
    FootprintList list;
    list.setGroundCheck([&map](int32_t x, int32_t y) { return FootprintList::groundTakesPrint(&map, x, y); });
    EXPECT_TRUE(list.add(150, 150, 0, 0, 1, "print"));
    EXPECT_FALSE(list.add(700, 150, 0, 0, 1, "print"));
    EXPECT_TRUE(list.add(700, 150, 0, 0, 2, "print"));
    EXPECT_EQ(list.stepsAdded(), 2);
}

} // namespace
} // namespace ql::test
