/*
 * Checks how rows of table 2 are filled from CSV text, what a reload replaces or keeps, and which
 * row findTable02RowNearestAmount picks. Each test loads the tables itself, from the default
 * fixtures or from a text given for one path, and then reads the row. Such a text holds a line of
 * column names, a line of types and then the data. A reload keeps a row at its address, so a
 * pointer taken before it still serves afterwards.
 */
#include <gtest/gtest.h>

#include "ListRowsTestSupport.h"
#include "data/rows/Table02Data.h"

namespace ql::test {
namespace {

class Table02DataTest : public ListRowsTest {};

TEST_F(Table02DataTest, ReadsEveryColumnIntoItsMember) {
    ErrorCounter errors;
    ASSERT_TRUE(load());
    EXPECT_EQ(errors.count(), 0);
    Table02Data* offer = row<Table02Data>(2, "gems_small");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getAmount(), 80);
    EXPECT_EQ(offer->getPurchaseValue(), 99);
    EXPECT_FALSE(offer->flag1Inverted); // Flag1 TRUE
    EXPECT_TRUE(offer->flag2);
    EXPECT_FALSE(offer->flag3);
    EXPECT_TRUE(offer->flag4);
    EXPECT_EQ(offer->text1, "offer_gems_small");
    EXPECT_EQ(offer->int1, 1);
    EXPECT_EQ(offer->int7, 7);
    EXPECT_EQ(offer->category, 1);
    EXPECT_TRUE(offer->flag5);
    EXPECT_EQ(offer->int8, 8);
    EXPECT_EQ(offer->iconFrame, 2);
    EXPECT_EQ(offer->text2, "sku_gems_small");
    EXPECT_EQ(offer->int9, 9);
    EXPECT_EQ(offer->int10, 10);
    EXPECT_EQ(offer->optionalInt, 7);
    EXPECT_EQ(offer->text3, "note");
    EXPECT_FALSE(offer->flag6);
    EXPECT_TRUE(offer->flag7);
    EXPECT_TRUE(offer->purchasable);
    // No column fills this value; it follows the member flagged, which starts out false.
    EXPECT_EQ(offer->getClassFlag(), 0);
    EXPECT_TRUE(row<Table02Data>(2, "gems_medium")->flag1Inverted); // Flag1 FALSE
    EXPECT_FALSE(row<Table02Data>(2, "gems_medium")->purchasable);
    EXPECT_FALSE(row<Table02Data>(2, "gold_pack")->purchasable); // an empty cell
}

TEST_F(Table02DataTest, MissingColumnsReadTheirDefaultsWithoutAReport) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table02.csv", "Name,Amount,Category\nString,Int,Int\nlonely,5,1\n"}}));
    EXPECT_EQ(errors.count(), 0);
    Table02Data* offer = row<Table02Data>(2, "lonely");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->amount, 5);
    // A missing Flag1 reads false and the member stores the negation, so it comes out true while
    // flag2 to flag4 stay false.
    EXPECT_TRUE(offer->flag1Inverted); // not the (false) default of a missing Flag1
    EXPECT_FALSE(offer->flag2);
    EXPECT_FALSE(offer->flag3);
    EXPECT_FALSE(offer->flag4);
    EXPECT_EQ(offer->optionalInt, 0);
    EXPECT_TRUE(offer->text1.isEmpty());
    EXPECT_FALSE(offer->purchasable);
}

TEST_F(Table02DataTest, AReloadWithoutOptionalIntKeepsTheOldValue) {
    ASSERT_TRUE(load());
    Table02Data* offer = row<Table02Data>(2, "gems_small");
    ASSERT_EQ(offer->optionalInt, 7);
    // Set by hand to show that a reload leaves alone what does not come from a cell.
    offer->flagged = true;
    ASSERT_TRUE(reload("data/table02.csv", "Name,Amount,Category\nString,Int,Int\ngems_small,90,1\n"));
    EXPECT_EQ(row<Table02Data>(2, "gems_small"), offer);
    EXPECT_EQ(offer->amount, 90);
    EXPECT_EQ(offer->optionalInt, 7) << "the new file lacks the column";
    EXPECT_EQ(offer->getClassFlag(), 1); // not a cell: kept until the row is reset

    ASSERT_TRUE(reload("data/table02.csv", "Name,Amount,OptionalInt\nString,Int,Int\ngems_small,90,\n"));
    EXPECT_EQ(offer->optionalInt, 0) << "a file with the column reads it, an empty cell included";
    // With the column gone again the 0 of the previous load stays; the first 7 does not come back.
    ASSERT_TRUE(reload("data/table02.csv", "Name,Amount\nString,Int\ngems_small,90\n"));
    EXPECT_EQ(offer->optionalInt, 0);
    offer->reset();
    EXPECT_EQ(offer->getClassFlag(), 0);
}

TEST_F(Table02DataTest, NearestAmountAmongCategoryOneOffers) {
    ASSERT_TRUE(load());
    // Amounts of category 1: 80, 500, 1200 (rows 0, 1, 3); gold_pack (1000) is of category 2.
    struct Case {
        int32_t n;
        const char* expected;
    };
    // For 1000 the distances to 80, 500 and 1200 are 920, 500 and 200, so gems_large wins. For the
    // lowest int32 the distance to 80 is 2147483728, which is more than an int32 can hold, so the
    // comparison needs a wider type to rank the rows correctly.
    const Case cases[] = {
        {1000, "gems_large"},  // gold_pack's exact amount does not count
        {850, "gems_medium"},  // 350 from 500 and from 1200: the earlier row
        {0, "gems_small"},
        {-2147483647 - 1, "gems_small"}, // distances beyond 32 bits
        {2147483647, "gems_large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Table02Data* found = findTable02RowNearestAmount(c.n);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getName(), c.expected);
    }
}

TEST_F(Table02DataTest, NoCategoryOneOfferFindsNothing) {
    // Row a matches the amount 5 exactly but has category 2, so it must not be returned.
    ASSERT_TRUE(load({{"data/table02.csv", "Name,Amount,Category\nString,Int,Int\na,5,2\nb,6,0\n"}}));
    EXPECT_EQ(findTable02RowNearestAmount(5), nullptr);
}

} // namespace
} // namespace ql::test
