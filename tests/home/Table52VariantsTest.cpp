#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "home/Table52Variants.h"

namespace ql {
namespace {

class Table52VariantsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
};

TEST_F(Table52VariantsTest, LookupsOverTheSampleRows) {
    const GameData* archer = home_fixture::named(16, "archer");
    const GameData* withCharacter = home_fixture::named(52, "category_archer");
    const GameData* plain = home_fixture::named(52, "category_plain");
    ASSERT_NE(withCharacter, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(table52LinkedRow(withCharacter), archer);
    EXPECT_EQ(table52LinkedRow(plain), nullptr);
    EXPECT_EQ(table52LinkedRow(archer), nullptr) << "a row of another table";
    EXPECT_TRUE(table52IsListed(withCharacter, home_fixture::named(53, "main_archer")));
    EXPECT_FALSE(table52IsListed(plain, home_fixture::named(53, "main_archer")));
    EXPECT_FALSE(table52IsListed(withCharacter, nullptr));
    EXPECT_EQ(findTable52VariantByLinkedRow(archer), nullptr) << "no second flag and no default variant";
    EXPECT_EQ(findTable52VariantOfKind(5, nullptr), plain) << "the first variant without a linked row";

    std::vector<const GameData*> all;
    collectTable52Variants(nullptr, all);
    EXPECT_EQ(all.size(), 2u) << "neither names an item";
    std::vector<const GameData*> usable;
    collectUsableTable52Variants(nullptr, usable);
    EXPECT_TRUE(usable.empty());
}

TEST_F(Table52VariantsTest, OrderPutsLinkedVariantsFirst) {
    const GameData* withCharacter = home_fixture::named(52, "category_archer");
    const GameData* plain = home_fixture::named(52, "category_plain");
    EXPECT_TRUE(compareTable52Variants(withCharacter, plain));
    EXPECT_FALSE(compareTable52Variants(plain, withCharacter));
    EXPECT_FALSE(compareTable52Variants(plain, plain)) << "strict";
    EXPECT_TRUE(compareTable52Variants(plain, nullptr)) << "rows before nothing";
    std::vector<const GameData*> list = {nullptr, plain, withCharacter};
    std::sort(list.begin(), list.end(), compareTable52Variants);
    EXPECT_EQ(list, (std::vector<const GameData*>{withCharacter, plain, nullptr}));
}

} // namespace
} // namespace ql
