/*
 * Loads table rows from CSV text and checks the values that reach their members and getters, along
 * with lookups by name and by key. A test calls load(), passing its own CSV text where it needs
 * special rows, then fetches a row and reads it. Where errors are counted, the ErrorCounter exists
 * before load() so that it is there while the rows are read. reload() comes after load(), because
 * it is checked through rows fetched earlier.
 */
#include <gtest/gtest.h>

#include "ListRowsTestSupport.h"
#include "data/rows/Table14Data.h"
#include "data/rows/Table25Data.h"
#include "data/rows/Table46Data.h"
#include "data/rows/Table58Data.h"
#include "data/rows/Table64Data.h"
#include "data/rows/Table71Data.h"
#include "data/rows/Table75Data.h"

namespace ql::test {
namespace {

class ValueMemberRowsTest : public ListRowsTest {};

// The 0x prefix is optional and letter case does not matter. An empty line inside the cell still
// takes a place in the list: it gives 0 at index 2, and 0X10 (16) lands at index 3.
TEST_F(ValueMemberRowsTest, HexadecimalCellsBecomeNumbers) {
    ASSERT_TRUE(load());
    Table46Data* palette = findInTable46(String("palette"), nullptr);
    ASSERT_NE(palette, nullptr);
    // 0xFF8800, 00ff00, an empty line (0), 0X10.
    ASSERT_EQ(palette->values.count(), 4);
    EXPECT_EQ(palette->values[0], 0xFF8800);
    EXPECT_EQ(palette->values[1], 0x00FF00);
    EXPECT_EQ(palette->values[2], 0);
    EXPECT_EQ(palette->values[3], 0x10);
    EXPECT_EQ(palette->getInt2(), 2);
    EXPECT_TRUE(findInTable46(String("plain"), nullptr)->values.isEmpty());

    EXPECT_EQ(row<Table58Data>(58, "tier_a")->hexValue, 0xFF8800);
    EXPECT_EQ(row<Table58Data>(58, "tier_b")->hexValue, 0);
    EXPECT_EQ(row<Table64Data>(64, "badge_a")->hexValue, -1);
    EXPECT_EQ(row<Table64Data>(64, "badge_a")->getText5(), "e");
    Table71Data* tint = findInTable71(String("tint_a"), nullptr);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->hexValue, 0x00FF00);
    EXPECT_TRUE(tint->getFlag1());
    EXPECT_EQ(tint->getText1(), "green");
}

// G is no hexadecimal digit, and the whole cell then gives 0 rather than the 0xFF that its leading
// digits would make.
TEST_F(ValueMemberRowsTest, ABadHexadecimalCellIsReportedAndGivesZero) {
    ErrorCounter errors;
    // The first CSV line names the columns, the second gives their types and the rows follow.
    // HexValue is typed String, so its cell is text that still has to be parsed as a number.
    ASSERT_TRUE(load({{"data/table58.csv", "Name,Ordinal,Text1,Text2,Text3,HexValue\n"
                                           "String,Int,String,String,String,String\n"
                                           "tier_a,1,,,,FFG000\n"}}));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(row<Table58Data>(58, "tier_a")->hexValue, 0);
}

// The key is the row's ordinal, not its index; a key that no row has gives null.
TEST_F(ValueMemberRowsTest, Table58RowsAreFoundByOrdinal) {
    ASSERT_TRUE(load());
    EXPECT_EQ(findTable58RowByKey(2)->getName(), "tier_b");
    EXPECT_EQ(findTable58RowByKey(1)->getText3(), "c");
    EXPECT_EQ(findTable58RowByKey(3), nullptr);
}

TEST_F(ValueMemberRowsTest, Table14FindsTheFirstEnabledRowOfAName) {
    ASSERT_TRUE(load());
    Table14Data* setting = findTable14RowByName(String("setting"));
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->getRowIndex(), 1); // row 0 has the name but is not enabled
    EXPECT_EQ(setting->text1, "on");
    EXPECT_FALSE(setting->flag2);
    EXPECT_EQ(setting->getInt1(), 2);
    // Names match by exact case, so this differs from the "setting" found above.
    EXPECT_EQ(findTable14RowByName(String("Setting")), nullptr);
    EXPECT_EQ(findTable14RowByName(String("missing")), nullptr);
}

// The row exists, but without the column that enables it the lookup passes over it. Unlike table
// 25's Flag3 below, the absent columns raise no error.
TEST_F(ValueMemberRowsTest, Table14ByNameColumnsMayBeMissing) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table14.csv", "Name,Int1\nString,Int\nsetting,1\n"}}));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(findTable14RowByName(String("setting")), nullptr); // not enabled
}

TEST_F(ValueMemberRowsTest, Table25ReadsItsMembers) {
    ASSERT_TRUE(load());
    Table25Data* rule = row<Table25Data>(25, "rule_a");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->int1, 4);
    EXPECT_TRUE(rule->flag1);
    EXPECT_FALSE(rule->flag2);
    EXPECT_TRUE(rule->flag5);
    EXPECT_FALSE(rule->flag6);
    EXPECT_EQ(rule->int2, 9);
}

// Flag3 is left out of the header while the columns after it are still read correctly, as flag4
// shows: cells are matched to members by column name, not by position. Two rows without the column
// make two errors.
TEST_F(ValueMemberRowsTest, Table25ReportsAMissingColumnOnEveryRow) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table25.csv", "Name,Int1,Flag1,Flag2,Flag4,Flag5,Flag6,Int2\n"
                                           "String,Int,Boolean,Boolean,Boolean,Boolean,Boolean,Int\n"
                                           "rule_a,1,TRUE,TRUE,TRUE,TRUE,TRUE,2\n"
                                           "rule_b,1,TRUE,TRUE,TRUE,TRUE,TRUE,2\n"}}));
    EXPECT_EQ(errors.count(), 2); // Flag3, once per row
    EXPECT_FALSE(row<Table25Data>(25, "rule_a")->flag3);
    EXPECT_TRUE(row<Table25Data>(25, "rule_b")->flag4);
}

// The row pointers taken before the reloads are read again after them, so a reload must refill the
// existing row objects. An empty cell has to overwrite the old value: int3 goes from 9 to 0
// instead of staying 9.
TEST_F(ValueMemberRowsTest, AReloadWithEmptyCellsResetsTheMembers) {
    ASSERT_TRUE(load());
    Table46Data* palette = findInTable46(String("palette"), nullptr);
    Table75Data* range = row<Table75Data>(75, "range_a");
    ASSERT_EQ(range->int3, 9);
    ASSERT_TRUE(reload("data/table46.csv", "Name,HexValues,Int1,Int2\nString,String,Int,Int\npalette,,1,2\n"));
    EXPECT_TRUE(palette->values.isEmpty());
    // The trailing comma leaves Int3 present but empty, while Int2 gets a new value in the same
    // row.
    ASSERT_TRUE(reload("data/table75.csv", "Name,Int1,Int2,Int3\nString,Int,Int,Int\nrange_a,1,5,\n"));
    EXPECT_EQ(range->int3, 0);
    EXPECT_EQ(range->int2, 5);
}

} // namespace
} // namespace ql::test
