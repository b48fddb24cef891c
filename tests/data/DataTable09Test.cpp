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

} // namespace
} // namespace ql::test
