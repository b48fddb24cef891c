/*
 * Checks the plain value types and free functions that screens keep their state with. Pure
 * functions run through tables of inputs and expected results, while holders, records and lists
 * are walked through several calls, so there each expectation depends on the calls before it. No
 * state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ui/ScreenRecords.h"

namespace ql::test {
namespace {

TEST(ScreenRecords, EasingAndDeadZone) {
    // The curve is from + (to - from) * t^3: halfway from 2 to 10 gives 2 + 8 * 0.125 = 3, and
    // falling from 10 to 2 gives 9.
    const struct {
        float t, from, to, expected;
    } easing[] = {{0.0f, 2.0f, 10.0f, 2.0f}, {0.5f, 2.0f, 10.0f, 3.0f}, {1.0f, 2.0f, 10.0f, 10.0f}, {0.5f, 10.0f, 2.0f, 9.0f}};
    for (const auto& c : easing) {
        EXPECT_FLOAT_EQ(cubicApproach(c.t, c.from, c.to), c.expected) << c.t;
    }
    // The result is zero only while both x and the size of the value are below the limit; x
    // exactly at 0.5 already lets 0.1 through.
    const struct {
        float x, value, limit, expected;
    } zones[] = {{0.1f, 0.2f, 0.5f, 0.0f}, {0.6f, 0.2f, 0.5f, 0.2f}, {0.1f, -0.7f, 0.5f, -0.7f}, {0.5f, 0.1f, 0.5f, 0.1f}};
    for (const auto& c : zones) {
        EXPECT_FLOAT_EQ(deadZone(c.x, c.value, c.limit), c.expected) << c.x << " " << c.value;
    }
}

TEST(ScreenRecords, StepValueAndLevels) {
    // Results stay within 3..5 unless base is higher, as with 7. The last row's difference does
    // not fit 32 bits, yet must still end at 5.
    const struct {
        int32_t base, target, current, expected;
    } steps[] = {{7, 0, 0, 7}, {1, 2, 2, 4}, {1, 10, 2, 5}, {4, 1, 5, 4}, {0, 1, 10, 3}, {1, INT_MAX, INT_MIN, 5}};
    for (const auto& c : steps) {
        EXPECT_EQ(clampStepValue(c.base, c.target, c.current), c.expected) << c.base << " " << c.target << " " << c.current;
    }
    EXPECT_STRNE(textForLevel(1).c_str(), textForLevel(2).c_str());
    EXPECT_STREQ(textForLevel(0).c_str(), textForLevel(4).c_str());
    EXPECT_STRNE(textForLevel(3).c_str(), textForLevel(4).c_str());
}

TEST(ScreenRecords, HoldersSlotsAndItemLists) {
    IntValueHolder holder;
    holder.setFromFlag(false);
    EXPECT_EQ(holder.getValue(), 2);
    holder.setFromFlag(true); // already settled
    EXPECT_EQ(holder.getValue(), 2);
    // Zero means undecided: only then does the flag choose 1 or 2.
    holder.setValue(0);
    holder.setFromFlag(true);
    EXPECT_EQ(holder.getValue(), 1);

    ItemSlotState slot;
    EXPECT_EQ(slot.indices.second, -1);
    slot.count = 4;
    EXPECT_EQ(slot.nextCount(), 5);
    slot.clearCount();
    EXPECT_EQ(slot.count, 0);

    std::vector<ScreenItem> items = {{3, 1}, {5, 2}, {3, 7}, {9, 4}};
    EXPECT_EQ(findItemById(items, 3), &items[0]);
    // The third argument counts matches to skip, not a start index: from index 2 the last call
    // would still find items[2].
    EXPECT_EQ(findItemById(items, 3, 1), &items[2]);
    EXPECT_EQ(findItemById(items, 3, 2), nullptr);
    EXPECT_EQ(findItemById(items, 8), nullptr);
    clearItemCounts(items);
    for (const ScreenItem& item : items) {
        EXPECT_EQ(item.count, 0);
    }
}

TEST(ScreenRecords, ATransitionStartsFromWhereTheRecordIs) {
    TransitionRecord record;
    record.current = {10.0f, 20.0f, 1.5f};
    // Stale start and counter values, which the call must replace so that the move begins without
    // a jump.
    record.start = {1.0f, 1.0f, 1.0f};
    record.counter = 7;
    startTransition(record, 2, 0.1f, 0.2f, 0.3f, 0.4f, 0.25f);
    EXPECT_EQ(record.start, (std::array<float, 3>{10.0f, 20.0f, 1.5f}));
    EXPECT_EQ(record.params, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(record.duration, 0.25f);
    EXPECT_EQ(record.mode, 2);
    EXPECT_EQ(record.counter, 0);
    EXPECT_TRUE(record.active);
}

TEST(ScreenRecords, OptionalValuesAndWatchedObjects) {
    const std::optional<int32_t> none;
    // The first present value wins, and a present 0 counts: the third row gives 0, not 7.
    const struct {
        std::optional<int32_t> a, b, c;
        int32_t value;
    } cases[] = {{none, none, none, 0}, {5, 6, 7, 5}, {none, 0, 7, 0}, {none, none, -3, -3}};
    for (const auto& c : cases) {
        EXPECT_EQ(getOptionalValue(c.a, c.b, c.c), c.value);
    }
    int x = 0, y = 0;
    std::vector<std::pair<const void*, int>> watched{{&x, 1}, {&y, 2}, {&x, 3}};
    EXPECT_TRUE(removeWatchedObject(watched, &x));
    EXPECT_EQ(watched, (std::vector<std::pair<const void*, int>>{{&y, 2}, {&x, 3}})); // only the first, later ones move down
    EXPECT_FALSE(removeWatchedObject(watched, nullptr));
    EXPECT_EQ(watched.size(), 2u);
}

} // namespace
} // namespace ql::test
