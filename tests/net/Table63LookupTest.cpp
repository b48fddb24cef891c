// Rows of table 63 found by their id in the sample data set.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/String.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "net/MessageRecord.h"

namespace ql {
namespace {

TEST(Table63LookupTest, RowsAreFoundByTheirIdInTableOrder) {
    EXPECT_EQ(findTable63RowById(16), nullptr); // nothing loaded
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ok());
    const GameData* first = DataTables::findInTable(String("cached_122"), 63, nullptr);
    const GameData* second = DataTables::findInTable(String("cached_123"), 63, nullptr);
    // Without this check two missing rows would compare equal to two failed lookups, and the test
    // would pass on null.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(findTable63RowById(16), first);
    EXPECT_EQ(findTable63RowById(17), second);
    EXPECT_EQ(findTable63RowById(18), nullptr);
    // The tables are shared by the whole process, and the next test begins by expecting nothing
    // loaded.
    DataTables::unloadAll();
}

TEST(Table63LookupTest, PlaceholderItemsTakeTheirTwoValuesFromTheRowWithTheId) {
    const auto bare = makePlaceholderItem(16, nullptr); // nothing loaded: both values 1
    // The id goes into the second place of head as given, even though no row with that id can be
    // found.
    EXPECT_EQ(bare->head, (std::array<int32_t, 5>{-12345, 16, -100000, 100000, 0}));
    EXPECT_EQ(bare->row, nullptr);
    EXPECT_EQ(bare->afterRow, (std::array<int32_t, 2>{-1, 0}));
    EXPECT_TRUE(bare->values.empty());
    EXPECT_EQ(bare->priceLadder, nullptr);
    EXPECT_EQ(bare->table15Rows, nullptr);
    ASSERT_NE(bare->sixInts, nullptr);
    EXPECT_EQ(bare->sixInts->values, (std::array<int32_t, 6>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(bare->sixIntsValue, 1);

    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ok());
    const GameData* shown = DataTables::getRow(63, 0);
    ASSERT_NE(shown, nullptr);
    const auto item = makePlaceholderItem(17, shown);
    // The row passed in is only kept: row 0 is stored, while the two values come from the row
    // whose id is 17.
    EXPECT_EQ(item->row, shown);
    EXPECT_EQ(item->sixInts->values, (std::array<int32_t, 6>{0, 0, 0, 4, 0, 0})); // Int3 of cached_123
    EXPECT_EQ(item->sixIntsValue, 1);                                          // its Int2
    // No row is passed here, yet the value is 3 and not the default 1, so the lookup depends on
    // the id alone.
    EXPECT_EQ(makePlaceholderItem(16, nullptr)->sixIntsValue, 3);
    const auto unknown = makePlaceholderItem(18, nullptr);
    // An id without a row gives the same defaults as having no data loaded.
    EXPECT_EQ(unknown->sixInts->values[3], 1);
    EXPECT_EQ(unknown->sixIntsValue, 1);
    DataTables::unloadAll();
}

} // namespace
} // namespace ql
