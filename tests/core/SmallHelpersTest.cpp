#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "LogCapture.h"
#include "core/ActionSequence.h"
#include "core/LongId.h"
#include "core/Rect.h"
#include "core/ValueChecks.h"

namespace ql {
namespace {

using test::errorsDuring;

TEST(RectTest, SizesAndZeroing) {
    Rect rect{10.0f, 20.0f, 40.0f, 60.0f};
    EXPECT_EQ(rect.getWidth(), 30.0f);
    EXPECT_EQ(rect.getHeight(), 40.0f);
    zeroSixteenBytes(rect);
    EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 0.0f);
}

TEST(LongIdTest, NullableAndListComparisons) {
    const LongId a(1, 2);
    const LongId same(1, 2);
    const LongId other(2, 1);
    EXPECT_TRUE(LongId::equalsNullable(nullptr, nullptr));
    EXPECT_FALSE(LongId::equalsNullable(&a, nullptr));
    EXPECT_FALSE(LongId::equalsNullable(nullptr, &a));
    EXPECT_TRUE(LongId::equalsNullable(&a, &same));
    EXPECT_FALSE(LongId::equalsNullable(&a, &other));

    struct Case {
        std::vector<const LongId*> left;
        std::vector<const LongId*> right;
        bool equal;
    };
    const Case cases[] = {
        {{&a, nullptr}, {&same, nullptr}, true}, // null at the same place
        {{&a, nullptr}, {nullptr, &a}, false},
        {{&a}, {&a, &a}, false},                 // counts differ
        {{&a, &other}, {&same, &a}, false},
        {{}, {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LongId::listEquals(c.left.data(), static_cast<int>(c.left.size()), c.right.data(),
                                     static_cast<int>(c.right.size())),
                  c.equal);
    }
}

TEST(ValueChecksTest, RangeChecksReportWhatTheyRefuse) {
    struct Case {
        int64_t value;
        int64_t nonNegative;
        int nonNegativeReports;
        int negativeReports;
    };
    const Case cases[] = {
        {0, 0, 0, 1},
        {5, 5, 0, 1},
        {INT32_MAX, INT32_MAX, 0, 1},
        {int64_t{1} << 31, 0, 1, 0},
        {-5, 0, 1, 0},
        {INT64_MIN, 0, 1, 0},
    };
    for (const Case& c : cases) {
        int64_t result = -1;
        EXPECT_EQ(errorsDuring([&] { result = checkNonNegativeInt(c.value); }), c.nonNegativeReports) << c.value;
        EXPECT_EQ(result, c.nonNegative) << c.value;
        EXPECT_EQ(errorsDuring([&] { result = checkNegativeInt(c.value); }), c.negativeReports) << c.value;
        EXPECT_EQ(result, c.value) << c.value;
    }
    EXPECT_GT(getMemoryFootprintMb(), 0);
}

struct Named {
    const char* name;
    const char* getName() const { return name; }
};

TEST(ValueChecksTest, NamesInUseAreReported) {
    Named first{"alpha"};
    Named second{"beta"};
    const std::vector<Named*> items = {&first, nullptr, &second};
    EXPECT_EQ(errorsDuring([&] { EXPECT_TRUE(checkNameUnused(items, "gamma")); }), 0);
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(checkNameUnused(items, "beta")); }), 1);
    EXPECT_TRUE(checkNameUnused(items, nullptr));
}

TEST(ActionSequenceTest, ValuesAreSetNowOrWhenTheirActionRuns) {
    ActionSequence sequence;
    int32_t member = 7;
    setValueNowOrLater(sequence, &member, true, 3);
    EXPECT_EQ(member, 3);
    EXPECT_TRUE(sequence.isEmpty());

    setValueNowOrLater(sequence, &member, false, 1);
    EXPECT_EQ(member, 0); // cleared at once
    int32_t other = 9;
    setValueNowOrLater(sequence, &other, false, 0);
    EXPECT_EQ(other, 9); // a later 0 does not clear first
    EXPECT_EQ(sequence.count(), 2);
    EXPECT_TRUE(sequence.step());
    EXPECT_EQ(member, 1);
    EXPECT_EQ(other, 0);
    setValueNowOrLater(sequence, nullptr, false, 4);
    EXPECT_TRUE(sequence.isEmpty());
}

} // namespace
} // namespace ql
