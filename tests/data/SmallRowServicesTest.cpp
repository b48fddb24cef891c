#include <gtest/gtest.h>

#include "TablesTestSupport.h"
#include "data/ColumnCursor.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ItemRef.h"
#include "data/RatingUpdate.h"
#include "data/rows/Table01Data.h"

namespace ql::test {
namespace {

TEST(RatingUpdate, ExpectedResultsFallAsTheOpponentGetsStronger) {
    const auto& table = ratingExpectedResults();
    EXPECT_EQ(table[1000], 5000); // equal ratings
    EXPECT_EQ(table[0] + table[2000], 10000);
    for (std::size_t i = 1; i < table.size(); ++i) {
        ASSERT_LE(table[i], table[i - 1]) << i;
    }
}

TEST(RatingUpdate, ResultsFollowTheTableTheFactorAndTruncation) {
    const auto& table = ratingExpectedResults();
    struct Case {
        bool won;
        int32_t rating, opponent, factor;
        int32_t expected;
    };
    const Case cases[] = {
        {true, 1500, 1500, 0, 1500},                                    // factor 0: unchanged
        {true, 1500, 1500, 32, 1516},                                   // 5000 x 32 / 10000
        {false, 1500, 1500, 32, 1484},
        {false, 1500, 1500, 3, 1499},                                   // -1.5 truncates toward 0
        {true, 0, 2000, 100, (10000 - table[2000]) * 100 / 10000},         // difference 2000 reads the entry for 1000
        {false, 3000, 0, 100, 3000 - table[0] * 100 / 10000},           // difference -3000 reads the entry for -1000
    };
    for (const Case& c : cases) {
        EXPECT_EQ(updateRating(c.won, c.rating, c.opponent, c.factor), c.expected)
            << c.won << " " << c.rating << " " << c.opponent << " " << c.factor;
    }
}

TEST(RatingUpdate, TheScaledFormScalesTheDifferenceOnlyWhenAllThreeArePositive) {
    const auto& table = ratingExpectedResults();
    // percent = max(20, 100 - 10 x (1000 + 1400) / 400) = max(20, 40) = 40: the difference 400 becomes 160.
    EXPECT_EQ(updateRatingScaled(true, 1000, 1400, 10000, 10, 20, 400), 1000 + 10000 - table[1160]);
    // The minimum percent holds: 100 - 10 x 2400 / 100 is negative, so 20: 400 becomes 80.
    EXPECT_EQ(updateRatingScaled(true, 1000, 1400, 10000, 10, 20, 100), 1000 + 10000 - table[1080]);
    for (const auto& [p, minPercent, q] : {std::array{0, 20, 400}, std::array{10, 0, 400}, std::array{10, 20, 0}}) {
        EXPECT_EQ(updateRatingScaled(true, 1000, 1400, 10000, p, minPercent, q), updateRating(true, 1000, 1400, 10000));
    }
}

TEST(ItemRefTest, FormsCloneAndClear) {
    int object = 0;
    const ItemRef none;
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(none.target, nullptr);
    EXPECT_EQ(none.index, -1);

    ItemRef byTarget(&object, 4);
    byTarget.index = 7; // an index set by hand is dropped by a clone of a targeted reference
    const ItemRef targetCopy = byTarget.clone();
    EXPECT_EQ(targetCopy.kind, 4);
    EXPECT_EQ(targetCopy.target, &object);
    EXPECT_EQ(targetCopy.index, -1);

    const ItemRef indexCopy = ItemRef(3, 2).clone();
    EXPECT_EQ(indexCopy.kind, 2);
    EXPECT_EQ(indexCopy.target, nullptr);
    EXPECT_EQ(indexCopy.index, 3);

    byTarget.clear();
    EXPECT_EQ(byTarget.kind, 0);
    EXPECT_EQ(byTarget.target, nullptr);
    EXPECT_EQ(byTarget.index, 0);
}

class RowVariantAccessorsTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        std::shared_ptr<CsvPayload> payload = parsePayload(
            "Name,Flag,FlagAlt,Text,TextAlt,List\n"
            "String,Boolean,Boolean,String,String,Int\n"
            "first,TRUE,FALSE,main,other,1\n"
            ",,,,,2\n"
            ",,,,,3\n"
            "second,FALSE,TRUE,x,y,4\n");
        DataTables::createTable(payload->section(), 3, payload);
    }
    void TearDown() override {
        setUseAlternateColumns(false);
        TablesTest::TearDown();
    }
};

TEST_F(RowVariantAccessorsTest, TheSwitchChoosesTheColumnOfEachPair) {
    GameData* first = DataTables::getRow(3, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(str(first->getStringOfVariant(3, 4)), "main");
    EXPECT_TRUE(first->getBoolOfVariant(1, 2));
    setUseAlternateColumns(true);
    EXPECT_EQ(str(first->getStringOfVariant(3, 4)), "other");
    EXPECT_FALSE(first->getBoolOfVariant(1, 2));
}

TEST_F(RowVariantAccessorsTest, LineCountNameAndCursorReadTheRowsRecords) {
    GameData* first = DataTables::getRow(3, 0);
    GameData* second = DataTables::getRow(3, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getLineCount(), 3);
    EXPECT_EQ(second->getLineCount(), 1);
    EXPECT_TRUE(first->isNamed("first"));
    EXPECT_FALSE(first->isNamed("firs"));

    const ColumnCursor cursor{DataTables::getTable(3)->getCsvTable(), 1, 2, 3};
    EXPECT_TRUE(cursor.getBool(0));
    EXPECT_FALSE(cursor.getBoolB(0));
    EXPECT_FALSE(cursor.getBool(1));
    EXPECT_TRUE(cursor.getBoolB(1));
    EXPECT_EQ(str(cursor.getString(1)), "x");
    const ColumnCursor detached{};
    EXPECT_FALSE(detached.getBool(0));
    EXPECT_EQ(str(detached.getString(0)), "");
}

} // namespace
} // namespace ql::test
