#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "LogCapture.h"
#include "core/IntLists.h"

namespace ql {
namespace {

std::vector<int32_t> toVector(const Array<int32_t>& list) {
    return std::vector<int32_t>(list.begin(), list.end());
}

TEST(IntLists, AppendsEntries) {
    Array<int32_t> list;
    list.add(9);
    EXPECT_TRUE(appendInts(list, 1, 2));
    EXPECT_TRUE(appendInts(list, 3, 4, 5));
    EXPECT_TRUE(appendCell(list, 2, 3, 10, 7));     // cell 32
    EXPECT_TRUE(appendCell(list, 0, 0, 10, -1, -2)); // cell 0
    EXPECT_EQ(toVector(list), (std::vector<int32_t>{9, 1, 2, 3, 4, 5, 32, 7, 0, -1, -2}));
}

TEST(IntLists, CellIndexThatDoesNotFitIsReportedAndNothingAppended) {
    const struct {
        int32_t x, y, width;
        bool fits;
        int32_t index;
    } cases[] = {
        {4, 5, 100, true, 504},
        {-1, 0, 100, true, -1},
        {47, 21474836, 100, true, INT_MAX}, // 2,147,483,647 exactly
        {48, 21474836, 100, false, 0},
        {0, INT_MAX, INT_MAX, false, 0},
        {0, INT_MIN, 2, false, 0},
    };
    for (const auto& c : cases) {
        Array<int32_t> list;
        bool appended = false;
        EXPECT_EQ(test::errorsDuring([&] { appended = appendCell(list, c.x, c.y, c.width, 1, 2); }), c.fits ? 0 : 1)
            << c.x << "," << c.y;
        EXPECT_EQ(appended, c.fits);
        if (c.fits) {
            EXPECT_EQ(toVector(list), (std::vector<int32_t>{c.index, 1, 2}));
        } else {
            EXPECT_TRUE(list.isEmpty());
        }
    }
}

// Taking over another record appends its list after this one's and takes its five values; from itself
// nothing changes.
TEST(IntLists, ARecordTakesOverAnothersListAndValues) {
    IntListRecord record;
    record.list.add(1);
    record.values[0] = 9;
    IntListRecord other;
    other.list.add(2);
    other.list.add(3);
    for (int i = 0; i < IntListRecord::kValueCount; ++i) {
        other.values[i] = 10 + i;
    }
    EXPECT_TRUE(record.takeOver(other));
    ASSERT_EQ(record.list.count(), 3);
    EXPECT_EQ(record.list[0], 1);
    EXPECT_EQ(record.list[2], 3);
    for (int i = 0; i < IntListRecord::kValueCount; ++i) {
        EXPECT_EQ(record.values[i], 10 + i) << i;
    }
    EXPECT_EQ(other.list.count(), 2);
    EXPECT_TRUE(record.takeOver(record));
    EXPECT_EQ(record.list.count(), 3);
}

TEST(IntLists, CopyReplacesTheContents) {
    Array<int32_t> from;
    from.add(1);
    from.add(2);
    Array<int32_t> to;
    to.add(7);
    to.add(8);
    to.add(9);
    EXPECT_TRUE(copyIntList(to, from));
    EXPECT_EQ(toVector(to), (std::vector<int32_t>{1, 2}));
    EXPECT_GE(to.capacity(), 3); // the room is kept

    // Onto itself: unchanged (clearing first would lose the list).
    EXPECT_TRUE(copyIntList(from, from));
    EXPECT_EQ(toVector(from), (std::vector<int32_t>{1, 2}));

    EXPECT_TRUE(copyIntList(to, Array<int32_t>()));
    EXPECT_TRUE(to.isEmpty());
}

class IntListNodeTest : public ::testing::Test {
protected:
    IntListNode root;
    IntListNode middle{&root};
    IntListNode leaf{&middle};
};

TEST_F(IntListNodeTest, AddsUpwardUntilAListHoldsTheValue) {
    EXPECT_TRUE(leaf.addUpward(5));
    EXPECT_EQ(toVector(leaf.values()), std::vector<int32_t>{5});
    EXPECT_EQ(toVector(middle.values()), std::vector<int32_t>{5});
    EXPECT_EQ(toVector(root.values()), std::vector<int32_t>{5});

    EXPECT_FALSE(leaf.addUpward(5)); // already here: nothing changes
    EXPECT_EQ(root.values().count(), 1);

    // The walk stops at the first list that holds the value: the root never gets 6.
    middle.setParent(nullptr);
    EXPECT_TRUE(middle.addUpward(6));
    middle.setParent(&root);
    EXPECT_TRUE(leaf.addUpward(6));
    EXPECT_TRUE(leaf.contains(6));
    EXPECT_EQ(toVector(middle.values()), (std::vector<int32_t>{5, 6}));
    EXPECT_FALSE(root.contains(6));
}

TEST_F(IntListNodeTest, ACycleOfParentsEnds) {
    root.setParent(&leaf);
    EXPECT_TRUE(middle.addUpward(3));
    EXPECT_TRUE(root.contains(3));
    EXPECT_TRUE(leaf.contains(3));
    EXPECT_EQ(middle.values().count(), 1);
}

TEST(IntLists, AnIntSetKeepsDistinctValuesInOrder) {
    struct Step {
        bool add;
        int32_t value;
        bool changed;
        std::vector<int32_t> after;
    };
    const Step steps[] = {
        {true, 16, true, {16}},         {true, 3, true, {3, 16}},     {true, 16, false, {3, 16}},
        {true, -4, true, {-4, 3, 16}},  {false, 3, true, {-4, 16}},   {false, 3, false, {-4, 16}},
        {true, 3, true, {-4, 3, 16}},   {false, -4, true, {3, 16}},   {false, 16, true, {3}},
    };
    IntSet set;
    for (const Step& step : steps) {
        EXPECT_EQ(step.add ? set.add(step.value) : set.remove(step.value), step.changed) << step.value;
        EXPECT_EQ(set.values(), step.after) << step.value;
        EXPECT_EQ(set.contains(step.value), step.add) << step.value;
    }
}

TEST(IntLists, TheSetsSortMatchesAStableSortOnBothSidesOfItsBufferLimit) {
    uint32_t seed = 12345;
    for (const size_t n : {size_t{0}, size_t{1}, size_t{2}, IntSet::kInPlaceSortLimit, IntSet::kInPlaceSortLimit + 1,
                           size_t{1000}}) {
        std::vector<int32_t> values(n);
        for (int32_t& v : values) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<int32_t>(seed >> 8) % 50 - 25; // many repeats, negatives too
        }
        std::vector<int32_t> expected = values;
        std::stable_sort(expected.begin(), expected.end());
        IntSet::sortInts(values);
        EXPECT_EQ(values, expected) << n;
    }
    // A large set stays sorted and without repeats as values come and go.
    IntSet set;
    for (int32_t i = 0; i < 300; ++i) set.add((i * 37) % 301);
    EXPECT_EQ(set.count(), 300u);
    EXPECT_FALSE(set.add(0));
    EXPECT_TRUE(set.remove(150));
    EXPECT_FALSE(set.contains(150));
    EXPECT_TRUE(std::is_sorted(set.values().begin(), set.values().end()));
}

} // namespace
} // namespace ql
