#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "data/rows/DataTable09.h"

namespace ql::test {
namespace {

using DataTable09ChecksTest = LanguageTest;

TEST_F(DataTable09ChecksTest, IntListMembership) {
    ASSERT_TRUE(loadTables());
    ASSERT_NE(DataTable09::getRegistered(), nullptr);
    const struct {
        Table09Setting id;
        int32_t value;
        bool expected;
    } cases[] = {
        {Table09Setting::IntListSetting01, 4, true},
        {Table09Setting::IntListSetting01, 5, true},
        {Table09Setting::IntListSetting01, 0, false}, // an absent value, not the list's default
        {Table09Setting::OptionalIntList01, 4, false}, // no row: an empty list
        {Table09Setting::IntSetting01, 4242, false},   // not a list setting
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table9IntListContains(c.id, c.value), c.expected) << static_cast<int>(c.id) << " " << c.value;
    }
}

TEST_F(DataTable09ChecksTest, FlagTests) {
    ASSERT_TRUE(loadTables());
    EXPECT_FALSE(isTable9FlagClear(Table09Setting::WebPageOption));  // TRUE in the file
    EXPECT_FALSE(isTable9FlagClear(Table09Setting::BoolSetting01));
    EXPECT_TRUE(isTable9FlagClear(Table09Setting::OptionalBool01)); // no row: false
    EXPECT_TRUE(isTable9FlagClear(Table09Setting::LoadingRetries)); // FALSE in the file, though it starts true
}

TEST_F(DataTable09ChecksTest, WithoutTableNineTheInitialValuesDecide) {
    ASSERT_EQ(DataTable09::getRegistered(), nullptr);
    EXPECT_FALSE(table9IntListContains(Table09Setting::IntListSetting01, 4));
    EXPECT_TRUE(isTable9FlagClear(Table09Setting::WebPageOption));  // starts false
    EXPECT_FALSE(isTable9FlagClear(Table09Setting::BoolSetting01)); // starts true
    EXPECT_FALSE(isTable9FlagClear(Table09Setting::LoadingRetries)); // retries are on without the settings
    EXPECT_TRUE(isTable9FlagClear(Table09Setting::IntSetting01));   // not a flag
}

TEST(DataTable09ThresholdTest, TheFirstQualifyingIndexOrTheLastOne) {
    Array<int32_t> ascending;
    for (int32_t v : {10, 50, 50, 100}) {
        ascending.add(v);
    }
    Array<int32_t> descending;
    for (int32_t v : {100, 50, 10}) {
        descending.add(v);
    }
    const Array<int32_t> none;
    const struct {
        const Array<int32_t>* list;
        bool ascending;
        int32_t value;
        int index;
    } cases[] = {
        {&ascending, true, 5, 0},    {&ascending, true, 10, 0}, {&ascending, true, 11, 1},
        {&ascending, true, 50, 1},   {&ascending, true, 100, 3}, {&ascending, true, 101, 3}, // above all: last
        {&descending, false, 200, 0}, {&descending, false, 60, 1}, {&descending, false, 10, 2},
        {&descending, false, 9, 2},   // below all: last
        {&none, true, 1, -1},         {&none, false, 1, -1},
    };
    for (const auto& c : cases) {
        const int got = c.ascending ? thresholdIndexAscending(*c.list, c.value)
                                    : thresholdIndexDescending(*c.list, c.value);
        EXPECT_EQ(got, c.index) << (c.ascending ? "ascending " : "descending ") << c.value;
    }
}

TEST(DataTable09ThresholdTest, WithoutTableNineTheKeyOfTheEmptyListsIndexIsLocalized) {
    ASSERT_EQ(DataTable09::getRegistered(), nullptr);
    EXPECT_STREQ(textForAscending(5).c_str(), "TID_THRESHOLD_UP_-1");
    EXPECT_STREQ(textForDescending(5).c_str(), "TID_THRESHOLD_DOWN_-1");
}

} // namespace
} // namespace ql::test
