#include <gtest/gtest.h>

#include "ListRowsTestSupport.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table39Data.h"
#include "data/rows/Table44Data.h"

namespace ql::test {
namespace {

class Table39DataTest : public ListRowsTest {
protected:
    static void expectEntry(const RewardEntry* entry, int32_t type, int32_t value, const char* rowName,
                            int32_t extra) {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->type, type);
        EXPECT_EQ(entry->value, value);
        if (rowName == nullptr) {
            EXPECT_EQ(entry->row, nullptr);
        } else {
            ASSERT_NE(entry->row, nullptr);
            EXPECT_EQ(entry->row->getName(), rowName);
        }
        EXPECT_EQ(entry->extra, extra);
    }
};

constexpr const char kHead[] =
    "Name,Int1,Int2,Int3,Int4,Int5,Int6,Int7,Int8,Reward1Type,Reward1Value,Reward1Extra,Reward1Name,"
    "Reward2Type,Reward2Value,Reward2Extra,Reward2Name,Int9\n"
    "String,Int,Int,Int,Int,Int,Int,Int,Int,Int,Int,Int,String,Int,Int,Int,String,Int\n";

TEST_F(Table39DataTest, RewardSlotsBecomeEntriesByType) {
    ASSERT_TRUE(load());
    Table39Data* first = row<Table39Data>(39, "first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->int1, 1);
    EXPECT_EQ(first->int7, 5);
    EXPECT_EQ(first->int3, 30);
    EXPECT_EQ(first->int4, 40);
    EXPECT_EQ(first->getInt2() + first->getInt5() + first->getInt6() + first->getInt8(), 20 + 50 + 60 + 80);
    EXPECT_EQ(first->getInt9(), 11);
    ASSERT_NE(first->rewards, nullptr);
    ASSERT_EQ(first->rewards->count(), 2);
    expectEntry(first->rewards->at(0), 3, 1, "archer", 0); // the value cell (7) does not count
    expectEntry(first->rewards->at(1), 5, 40, nullptr, 2); // no look-up: value and extra from the cells

    Table39Data* empty = row<Table39Data>(39, "empty");
    ASSERT_NE(empty->rewards, nullptr);
    EXPECT_TRUE(empty->rewards->isEmpty());

    Table39Data* rows = row<Table39Data>(39, "rows");
    ASSERT_EQ(rows->rewards->count(), 2);
    expectEntry(rows->rewards->at(0), 19, 1, nullptr, 1); // emote_plain is row 1 of table 52
    expectEntry(rows->rewards->at(1), 35, 1, nullptr, 1); // fx_glow is row 1 of table 68

    Table39Data* characters = row<Table39Data>(39, "characters");
    ASSERT_EQ(characters->rewards->count(), 2);
    expectEntry(characters->rewards->at(0), 22, 1, "knight", 0);
    expectEntry(characters->rewards->at(1), 30, 1, "mage", 0);
}

TEST_F(Table39DataTest, UnknownNamesAreReportedAndOnlyCharacterSlotsKeepAnEntry) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table39.csv", std::string(kHead) +
                                               "lost,1,0,0,0,0,0,1,0,3,0,0,nobody,19,0,0,nothing,0\n"
                                               "lost_items,1,0,0,0,0,0,1,0,4,0,0,nobody,35,0,0,nothing,0\n"}}));
    EXPECT_EQ(errors.count(), 4);
    Table39Data* lost = row<Table39Data>(39, "lost");
    ASSERT_EQ(lost->rewards->count(), 1);
    expectEntry(lost->rewards->at(0), 3, 1, nullptr, 0);
    EXPECT_TRUE(row<Table39Data>(39, "lost_items")->rewards->isEmpty());
}

TEST_F(Table39DataTest, ItemRewardsNameThePartnersCharacter) {
    RowFactory::registerRowClass<Table29Data>(29, "Table29Data");
    RowFactory::registerRowClass<Table44Data>(44, "Table44Data");
    ASSERT_TRUE(load({{"data/table29.csv", "Name,Ref1\nString,String\nrow_29_a,variant_a\nrow_29_b,variant_b\n"},
                      {"data/table44.csv", "Name,Character\nString,String\nvariant_a,mage\nvariant_b,\n"},
                      {"data/table39.csv", std::string(kHead) +
                                               "items,1,0,0,0,0,0,1,0,4,9,9,row_29_b,24,9,9,row_29_a,0\n"}}));
    Table39Data* items = row<Table39Data>(39, "items");
    ASSERT_EQ(items->rewards->count(), 2);
    expectEntry(items->rewards->at(0), 4, 1, nullptr, 1);  // the partner has no character
    expectEntry(items->rewards->at(1), 24, 1, "mage", 0);  // row_29_a is row 0
}

TEST_F(Table39DataTest, AMissingTypeColumnIsReportedAndReadsTypeZero) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table39.csv", "Name,Int1,Reward1Value,Reward1Extra,Reward2Type\n"
                                           "String,Int,Int,Int,Int\n"
                                           "bare,1,6,7,-1\n"}}));
    EXPECT_GT(errors.count(), 0);
    Table39Data* bare = row<Table39Data>(39, "bare");
    ASSERT_EQ(bare->rewards->count(), 1);
    expectEntry(bare->rewards->at(0), 0, 6, nullptr, 7);
}

TEST_F(Table39DataTest, HighestLevelOfAKind) {
    ASSERT_TRUE(load());
    // Kind 1: levels 5 and 9; kind 2: -3 and -1.
    EXPECT_EQ(maxTable39Int7(1), 9);
    EXPECT_EQ(maxTable39Int7(2), 0); // never below 0
    EXPECT_EQ(maxTable39Int7(7), 0);
}

TEST_F(Table39DataTest, AReloadRebuildsTheRewards) {
    ASSERT_TRUE(load());
    Table39Data* first = row<Table39Data>(39, "first");
    ASSERT_EQ(first->rewards->count(), 2);
    ASSERT_TRUE(reload("data/table39.csv", std::string(kHead) + "first,1,0,0,0,0,0,2,0,6,1,2,,-1,0,0,,0\n"));
    EXPECT_EQ(row<Table39Data>(39, "first"), first);
    ASSERT_EQ(first->rewards->count(), 1);
    expectEntry(first->rewards->at(0), 6, 1, nullptr, 2);
    EXPECT_EQ(first->int7, 2);
    first->reset(); // as the table does before deleting its rows
    EXPECT_EQ(first->rewards, nullptr);
}

} // namespace
} // namespace ql::test
