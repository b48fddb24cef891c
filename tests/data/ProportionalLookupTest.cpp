#include "data/ProportionalLookup.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>

#include "LogCapture.h"

namespace ql {
namespace {

Array<int32_t> ints(std::initializer_list<int32_t> values) {
    Array<int32_t> array;
    for (int32_t v : values) {
        array.add(v);
    }
    return array;
}

TEST(ProportionalLookupTest, ValuesScaleFromTheNearestKeyAtOrBelow) {
    const Array<int32_t> keys = ints({10, 20, 40});
    const Array<int32_t> values = ints({100, 300, 500});
    struct Case {
        int32_t a;
        int32_t expected;
    } cases[] = {
        {20, 300},  // exactly at a key
        {30, 450},  // 30 * 300 / 20
        {39, 585},  // truncated: 39 * 300 / 20 = 585
        {80, 1000}, // past the last key
        {10, 100},
        {5, -1},    // below every key
        {0, -1},
        {-20, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proportionalLookup(keys, values, c.a), c.expected) << "a = " << c.a;
    }
}

TEST(ProportionalLookupTest, UnorderedAndRepeatedKeys) {
    // The largest key below wins wherever it stands; of equal keys the first one's value counts.
    EXPECT_EQ(proportionalLookup(ints({40, 10, 20, 20}), ints({1, 2, 30, 50}), 25), 37); // 25 * 30 / 20
    // An exact key ends the scan even when a larger key below came first.
    EXPECT_EQ(proportionalLookup(ints({8, 5, 5}), ints({1, 7, 9}), 5), 7);
}

TEST(ProportionalLookupTest, SpecialKeysAndValues) {
    EXPECT_EQ(proportionalLookup(ints({-1}), ints({3}), 7), -21); // key -1: -(a * value)
    EXPECT_EQ(proportionalLookup(ints({0}), ints({3}), 7), 0);    // key 0: 0, no division
    EXPECT_EQ(proportionalLookup(ints({-4}), ints({3}), 8), -6);  // other negative keys divide
    EXPECT_EQ(proportionalLookup(ints({5}), ints({0}), 7), -1);   // a value that is not positive
    EXPECT_EQ(proportionalLookup(ints({5}), ints({-2}), 7), -1);
    EXPECT_EQ(proportionalLookup(ints({}), ints({}), 7), -1);
}

TEST(ProportionalLookupTest, BrokenRowsAreReportedNotRead) {
    int32_t result = 0;
    // The chosen key has no value: reported, -1.
    EXPECT_EQ(test::errorsDuring([&] { result = proportionalLookup(ints({1, 2, 3}), ints({4}), 3); }), 1);
    EXPECT_EQ(result, -1);
    // A quotient beyond the int range is reported and clamped.
    EXPECT_EQ(test::errorsDuring([&] { result = proportionalLookup(ints({1}), ints({INT32_MAX}), 3); }), 1);
    EXPECT_EQ(result, INT32_MAX);
    EXPECT_EQ(test::errorsDuring([&] { result = proportionalLookup(ints({-1}), ints({INT32_MAX}), INT32_MAX); }), 1);
    EXPECT_EQ(result, INT32_MIN);
    EXPECT_EQ(test::errorsDuring([&] { result = proportionalLookup(ints({2}), ints({INT32_MAX}), 2); }), 0);
    EXPECT_EQ(result, INT32_MAX);
}

TEST(ProportionalLookupTest, RowLookupChoosesTheValueArrayBySelector) {
    ProportionalValues row;
    row.keys = ints({10, 20});
    row.firstValues = ints({1, 2});
    row.secondValues = ints({100, 200});
    EXPECT_EQ(rowLookup(row, 40, kFirstValueSelector), 4);
    EXPECT_EQ(rowLookup(row, 40, kSecondValueSelector), 400);
    for (int32_t selector : {-1, 1, 2, 4}) {
        EXPECT_EQ(rowLookup(row, 40, selector), -1) << selector;
    }
}

} // namespace
} // namespace ql
