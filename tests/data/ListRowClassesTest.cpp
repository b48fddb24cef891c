#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ListRowsTestSupport.h"
#include "data/RowFactory.h"

namespace ql::test {
namespace {

class ListRowClassesTest : public ListRowsTest {};

constexpr int kListTables[] = {2,  8,  11, 12, 14, 22, 25, 26, 30, 36, 39, 40, 41, 43, 46, 49, 51, 52, 53, 54,
                               56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 74, 75, 76};

TEST_F(ListRowClassesTest, EveryTableGetsItsClassAndTheFixtureLoadsWithoutAReport) {
    ErrorCounter errors;
    ASSERT_TRUE(load());
    EXPECT_EQ(errors.count(), 0);
    for (int table : kListTables) {
        SCOPED_TRACE(table);
        EXPECT_NE(RowFactory::getRowCreator(table), nullptr);
        ASSERT_NE(DataTables::getTable(table), nullptr);
        EXPECT_NE(DataTables::getTable(table)->getRowClassId(), rowClassId<GameData>());
        EXPECT_GT(DataTables::getTable(table)->rowCount(), 0);
    }
    // Tables 13, 19 and 55 keep plain rows.
    for (int table : {13, 19, 55}) {
        EXPECT_EQ(DataTables::getTable(table)->getRowClassId(), rowClassId<GameData>()) << table;
    }
}

TEST_F(ListRowClassesTest, ASecondRegistrationIsRefusedTableByTable) {
    registerListRowClasses();
    const int refused = errorsDuring([] { registerListRowClasses(); });
    EXPECT_EQ(refused, static_cast<int>(std::size(kListTables)));
}

} // namespace
} // namespace ql::test
