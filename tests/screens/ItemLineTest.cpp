#include "screens/rewards/ItemLine.h"

#include <gtest/gtest.h>

#include "CurrentHome.h"
#include "data/DataClasses.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"

namespace ql::test {
namespace {

// A line's item is the table-29 row its entry names, for the item rewards (kinds 4, 24 and 26) only; an
// index outside the table, another kind or no entry has none.
TEST(ItemLineTest, TheItemIsTheTable29RowOfAnItemEntry) {
    registerAllDataClasses();
    ASSERT_TRUE(useSampleContent(29));
    const DataTable* items = DataTables::getTable(29);
    ASSERT_NE(items, nullptr);
    ASSERT_GE(items->rowCount(), 2);
    const struct {
        int32_t type, extra;
        int row; // the expected table-29 row, -1 none
    } cases[] = {{4, 0, 0}, {24, 1, 1}, {26, 1, 1}, {5, 0, -1}, {4, -1, -1}, {4, items->rowCount(), -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " extra " << c.extra);
        const RewardEntry entry(c.type, 7, nullptr, c.extra);
        const ItemLine line(&entry);
        EXPECT_EQ(line.getItem(), c.row >= 0 ? items->rowAt(c.row) : nullptr);
    }
    EXPECT_EQ(ItemLine().getItem(), nullptr);
}

} // namespace
} // namespace ql::test
