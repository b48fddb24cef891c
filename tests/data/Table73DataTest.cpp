/*
 * Checks tables 73 and 28. For table 73, resolving turns the value and kind columns into a list of
 * slots and a number text into an integer, and reports each cell that it cannot convert. Lookups
 * by threshold and the display texts are tested on the same rows. For table 28, the tests cover
 * the character reference and the sorting of rows, either directly or through structs that hold a
 * row pointer.
 */
#include <gtest/gtest.h>

#include "EntryRowsTestSupport.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table73Data.h"

namespace ql::test {
namespace {

class Table73DataTest : public EntryRowsTest {};

TEST_F(Table73DataTest, SlotsTakeTheirValuesAndKinds) {
    ErrorCounter errors;
    loadAndResolve({73});
    EXPECT_EQ(errors.count(), 0);
    const Table73Data* bronze = findInTable73(String("bronze"), nullptr);
    ASSERT_EQ(bronze->getSlotCount(), Table73Data::kSlotCount);
    const int32_t values[] = {100, 0, 0, 0, 0, 0, 5};
    // -1 marks a slot without a kind. 0 is a real kind, the one named "Gold", so an empty slot
    // cannot be recognised by testing for 0.
    const int32_t kinds[] = {0, -1, -1, -1, -1, -1, 7};
    for (int k = 0; k < Table73Data::kSlotCount; ++k) {
        EXPECT_EQ(bronze->getSlotValue(k), values[k]) << k;
        EXPECT_EQ(bronze->getSlotKind(k), kinds[k]) << k;
    }
    // One past the last slot, whose index is 6. The read gives the same -1 as an empty slot.
    EXPECT_EQ(bronze->getSlotKind(7), -1);
    EXPECT_EQ(bronze->number, 12);
    EXPECT_EQ(bronze->getThreshold(), 10);
    EXPECT_EQ(bronze->getInt1() + bronze->getInt2() + bronze->getInt3(), 6);

    const Table73Data* silver = findInTable73(String("silver"), nullptr);
    for (int k = 0; k < Table73Data::kSlotCount; ++k) {
        EXPECT_EQ(silver->getSlotKind(k), -1) << k;
    }
    EXPECT_EQ(silver->number, 0);
    EXPECT_EQ(findInTable73(String("gold"), nullptr)->number, -7);
}

TEST_F(Table73DataTest, UnknownKindsAndNumbersAreReportedPerCell) {
    struct Case {
        const char* name;
        const char* kind2;
        const char* numberText;
        int errors;
        int kind;
        int number;
    };
    // The two cells are converted independently: with "Gem" the kind becomes -1 but the number is
    // still 40. Kind names are case sensitive, so "item" fails where "Item" gives 5. 2147483648 is
    // one above the largest 32-bit value and reads as 0, while -2147483648 is the smallest one and
    // is accepted.
    const Case cases[] = {
        {"known", "Item", "40", 0, 5, 40},
        {"unknown kind", "Gem", "40", 1, -1, 40},
        {"other case", "item", "", 1, -1, 0},
        {"hexadecimal text", "", "0x1A", 1, -1, 0},
        {"too large", "", "2147483648", 1, -1, 0},
        {"smallest", "", "-2147483648", 0, -1, INT32_MIN},
        {"lone minus", "", "-", 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "Name,Threshold,Value2,Kind1,Kind2,NumberText\nString,Int,Int,String,String,String\n";
        text.append("row,1,9,Gold,").append(c.kind2).append(",").append(c.numberText).append("\n");
        loadText(73, text);
        ErrorCounter errors;
        DataTables::resolveReferences();
        // The loader columns the file lacks (all but its five) are reported once per load.
        const int missingColumns = table73_texts::kColumnCount - 5;
        EXPECT_EQ(errors.count() - missingColumns, c.errors);
        const Table73Data* row = findInTable73(String("row"), nullptr);
        EXPECT_EQ(row->getSlotKind(0), 0);
        EXPECT_EQ(row->getSlotKind(1), c.kind);
        // The value stays even if its kind is unknown, so a slot can hold 9 together with kind -1.
        EXPECT_EQ(row->getSlotValue(1), 9);
        EXPECT_EQ(row->number, c.number);
    }
}

TEST_F(Table73DataTest, SlotKindIndexAndSetSlotHandleEveryText) {
    EXPECT_EQ(slotKindIndex(String("")), -1);
    EXPECT_EQ(slotKindIndex(String("Gold")), 0);
    EXPECT_EQ(slotKindIndex(String("Title")), 7);
    // Started after the calls above, so the one report counted belongs to "Nothing". An unknown
    // text gives the same -1 as an empty one.
    ErrorCounter errors;
    EXPECT_EQ(slotKindIndex(String("Nothing")), -1);
    EXPECT_EQ(errors.count(), 1);

    loadAndResolve({73});
    Table73Data* bronze = findInTable73(String("bronze"), nullptr);
    // Writing to index 9 lengthens the list from 7 slots to 10. The slots skipped on the way, such
    // as 8, get value 0 and kind -1. The last two arguments are columns, from which the row's 100
    // and 7 are read.
    bronze->setSlot(9, table73_texts::kValue1, table73_texts::kKind7);
    EXPECT_EQ(bronze->getSlotCount(), 10);
    EXPECT_EQ(bronze->getSlotValue(8), 0);
    EXPECT_EQ(bronze->getSlotKind(8), -1);
    EXPECT_EQ(bronze->getSlotValue(9), 100);
    EXPECT_EQ(bronze->getSlotKind(9), 7);
    // A negative index is ignored and the list keeps its length.
    bronze->setSlot(-1, table73_texts::kValue1, table73_texts::kKind1);
    EXPECT_EQ(bronze->getSlotCount(), 10);
    // Resolving builds the slots again from the cells, which drops those added by setSlot.
    DataTables::resolveReferences();
    EXPECT_EQ(bronze->getSlotCount(), Table73Data::kSlotCount);
}

TEST_F(Table73DataTest, DisplayTextsCarryTheNumber) {
    loadAndResolve({73});
    const Table73Data* bronze = findInTable73(String("bronze"), nullptr);
    EXPECT_EQ(formatWithNumber(3, String("x")), "3 x");
    // Without a text table the keys stand for their texts.
    EXPECT_EQ(bronze->formatText1(), "12 TID_BRONZE");
    loadText(73, "Name,Threshold,Text1,Text2,NumberText\nString,Int,String,String,String\n"
                 "row,1,KEY1,<TEXT1> and <TEXT1>,4\n");
    DataTables::resolveReferences();
    // Both places marked <TEXT1> in the second text take the first text, here its key, and the
    // number stands in front.
    EXPECT_EQ(findInTable73(String("row"), nullptr)->formatText2(), "4 KEY1 and KEY1");
}

TEST_F(Table73DataTest, RowsAtOrBelowAValueAreTheLastOfThemInRowOrder) {
    loadAndResolve({73}); // thresholds 10, 50, 50
    EXPECT_EQ(findRowAtOrBelowInTable73(9), nullptr);
    EXPECT_EQ(nameOf(findRowAtOrBelowInTable73(10)), "bronze");
    EXPECT_EQ(nameOf(findRowAtOrBelowInTable73(49)), "bronze");
    // Two rows have the threshold 50 and the later one is returned. At 49 neither qualifies and
    // the answer is still bronze.
    EXPECT_EQ(nameOf(findRowAtOrBelowInTable73(50)), "gold");
    EXPECT_EQ(nameOf(DataTables::getHighestRankedRow()), "gold");
}

// ---- table 28 ----

struct Holder {
    // May be null; both sorts have to cope with a holder that has no row.
    Table28Data* row;
    int id;
};

TEST_F(Table73DataTest, Table28RowsResolveTheirCharacterAndSortByOrder) {
    // Table 16 supplies the knight that the rows name, so ghost is the only name left unresolved.
    loadFixtures({16});
    loadText(28, readFile(entryFixture(28)) + "lost,,,,ghost,0,,\n");
    ErrorCounter errors;
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 1); // ghost is reported naming the row
    Table28Data* third = findInTable28(String("third"), nullptr);
    Table28Data* first = findInTable28(String("first"), nullptr);
    Table28Data* second = findInTable28(String("second"), nullptr);
    EXPECT_EQ(nameOf(third->getCharacter().row()), "knight");
    EXPECT_EQ(findInTable28(String("lost"), nullptr)->getCharacter().row(), nullptr);
    EXPECT_EQ(third->getOrder(), 3);
    EXPECT_EQ(third->getInt1() + third->getInt2() + third->getInt3(), 6);
    EXPECT_TRUE(third->getFlag1());
    EXPECT_FALSE(third->getFlag2());

    Array<Table28Data*> rows;
    // Added in table order, which is not the sorted order, so the sort has to move them.
    for (Table28Data* row : {third, first, second}) {
        rows.add(row);
    }
    sortTable28RowsByOrder(rows);
    EXPECT_EQ(rows[0], first);
    EXPECT_EQ(rows[1], second);
    EXPECT_EQ(rows[2], third);

    Array<Holder> holders;
    holders.add(Holder{third, 1});
    holders.add(Holder{first, 2});
    holders.add(Holder{nullptr, 3});
    holders.add(Holder{second, 4});
    // The sort knows nothing of Holder and gets the row through this function, so other structs
    // that hold a row can be sorted too.
    sortHoldersByOrder(holders, [](const Holder& h) { return h.row; });
    // The holder without a row comes first, followed by first, second and third by their order.
    const int byOrder[] = {3, 2, 4, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(holders[i].id, byOrder[i]) << i;
    }
    // The return type is written out because the lambda would otherwise return Table28Data* and
    // not the base class pointer.
    sortHoldersByRowIndex(holders, [](const Holder& h) -> const GameData* { return h.row; });
    const int byIndex[] = {3, 1, 2, 4}; // third, first, second are rows 0, 1, 2
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(holders[i].id, byIndex[i]) << i;
    }
}

} // namespace
} // namespace ql::test
