/*
 * Checks an id made of two signed 32-bit halves: its hash, equality, cloning, clearing and 64-bit
 * form. Each test builds its own ids and shares no state with the others, so they can run in any
 * order. The halves are not interchangeable, and several tests swap them to prove it.
 */
#include "core/LongId.h"

#include <gtest/gtest.h>

#include <climits>
#include <unordered_set>

namespace ql {
namespace {

TEST(LongIdTest, HashCodeIsHighTimes31PlusLowWrapping) {
    struct Case {
        LongId id;
        int32_t hash;
    };
    // The last row in full: 2147483647 * 31 + 1 = 66571993058, which modulo 2^32 leaves
    // 2147483618, still positive as an int32_t.
    const Case cases[] = {
        {{1, 2}, 33},
        {{0, 0}, 0},
        {{-1, 0}, -31},
        {{INT_MAX, 1}, 2147483618}, // 0x7FFFFFFF * 31 + 1 wraps in 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id.hashCode(), c.hash) << c.id.high << "," << c.id.low;
    }
}

TEST(LongIdTest, ZeroAndEquality) {
    EXPECT_TRUE(LongId().isZero());
    EXPECT_FALSE(LongId(0, 1).isZero());
    EXPECT_FALSE(LongId(1, 0).isZero());

    const LongId a(5, -7);
    const LongId same(5, -7);
    const LongId swapped(-7, 5);
    EXPECT_TRUE(a == same);
    EXPECT_FALSE(a == swapped);
    EXPECT_TRUE(a.equals(&same));
    EXPECT_FALSE(a.equals(&swapped));
    EXPECT_FALSE(a.equals(nullptr));
    EXPECT_EQ(a.getHigh(), 5);
    EXPECT_EQ(a.getLow(), -7);
}

TEST(LongIdTest, CloneIsAnIndependentCopy) {
    LongId original(3, 4);
    std::unique_ptr<LongId> copy = original.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*copy, original);
    original.low = 9;
    EXPECT_EQ(copy->low, 4);
}

// Both arguments are addresses of pointers. A null address and a null pointer behind a valid
// address both compare as not equal, even though the other side is a real id.
TEST(LongIdTest, EqualsIndirectComparesPointeesAndRefusesMissingSlots) {
    LongId a(1, 2);
    LongId b(1, 2);
    LongId c(2, 1);
    LongId* pa = &a;
    LongId* pb = &b;
    LongId* pc = &c;
    LongId* none = nullptr;
    EXPECT_TRUE(LongId::equalsIndirect(&pa, &pb));
    EXPECT_FALSE(LongId::equalsIndirect(&pa, &pc));
    EXPECT_FALSE(LongId::equalsIndirect(&pa, &none));
    EXPECT_FALSE(LongId::equalsIndirect(nullptr, &pa));
}

TEST(LongIdTest, ZeroEightBytesClearsAndReturnsTheSameObject) {
    LongId id(-1, -1);
    LongId& result = zeroEightBytes(id);
    EXPECT_EQ(&result, &id);
    EXPECT_TRUE(id.isZero());
}

TEST(LongIdTest, HashSetTellsIdsApart) {
    // The repeated (1, 2) must collapse into one entry, while (2, 1) stays apart from it.
    std::unordered_set<LongId, LongIdHash> ids{{1, 2}, {2, 1}, {1, 2}};
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids.count(LongId(2, 1)), 1u);
}

// The 64-bit form puts the high half above the low one, each as its 32 unsigned bits, and goes back
// unchanged, the all-ones id included.
TEST(LongIdTest, Int64FormRoundTrips) {
    struct Case {
        LongId id;
        int64_t value;
    };
    // (0, -1) must give 4294967295: if the low half were sign-extended, it would fill the high
    // half with ones and give -1, the value of (-1, -1).
    const Case cases[] = {{LongId(0, 0), 0},
                          {LongId(1, 2), (int64_t{1} << 32) | 2},
                          {LongId(0, -1), 0xFFFFFFFFll},
                          {LongId(-1, -1), -1},
                          {LongId(INT32_MIN, 0), INT64_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.id.toInt64(), c.value) << c.id.high << "/" << c.id.low;
        EXPECT_EQ(LongId::fromInt64(c.value), c.id) << c.value;
    }
}

} // namespace
} // namespace ql
