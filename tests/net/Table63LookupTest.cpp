// Rows of table 63 found by their id in the sample data set.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/String.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "net/MessageRecord.h"

namespace ql {
namespace {

TEST(Table63LookupTest, RowsAreFoundByTheirIdInTableOrder) {
    EXPECT_EQ(findTable63RowById(16), nullptr); // nothing loaded
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ok());
    const GameData* first = DataTables::findInTable(String("cached_122"), 63, nullptr);
    const GameData* second = DataTables::findInTable(String("cached_123"), 63, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(findTable63RowById(16), first);
    EXPECT_EQ(findTable63RowById(17), second);
    EXPECT_EQ(findTable63RowById(18), nullptr);
    DataTables::unloadAll();
}

} // namespace
} // namespace ql
