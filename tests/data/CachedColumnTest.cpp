#include <gtest/gtest.h>

#include <string>

#include "TablesTestSupport.h"
#include "data/CachedColumn.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataTables.h"

namespace ql::test {
namespace {

class CachedColumnTest : public TablesTest {
protected:
    static DataTable* makeColumnTable(int n, const std::string& text) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text, (numbered("cc", n) + ".csv").c_str());
        DataTables::createTable(payload->section(), n, payload);
        return DataTables::getTable(n);
    }
};

TEST_F(CachedColumnTest, ReadsEachTablesOwnColumn) {
    // The column stands at different places in the two tables; one cache serves rows of both.
    DataTable* first = makeColumnTable(16, "Name,Int1\nString,Int\na,5\nb,6\n");
    DataTable* second = makeColumnTable(17, "Name,Other,Int1\nString,Int,Int\nc,100,7\n");
    DataTable* without = makeColumnTable(18, "Name,Other\nString,Int\nd,9\n");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(without, nullptr);
    const CachedIntColumn column("Int1");
    struct Case {
        const GameData* row;
        int32_t expected;
    };
    const Case cases[] = {
        {first->rowAt(0), 5}, {first->rowAt(1), 6}, {second->rowAt(0), 7}, {first->rowAt(1), 6},
        {without->rowAt(0), 0}, // missing column: the reported default
        {nullptr, 0},
        {second->rowAt(0), 7},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(column.readCachedColumnInt(cases[i].row), cases[i].expected) << "case " << i;
    }
}

TEST_F(CachedColumnTest, ATableMadeAnewIsLookedUpAgain) {
    const CachedIntColumn column("Int1");
    makeColumnTable(16, "Name,Int1\nString,Int\na,5\n");
    EXPECT_EQ(column.readCachedColumnInt(DataTables::getRow(16, 0)), 5);
    DataTables::unloadAll();
    makeColumnTable(16, "Name,Pad,Int1\nString,Int,Int\na,1,8\n");
    EXPECT_EQ(column.readCachedColumnInt(DataTables::getRow(16, 0)), 8);
}

TEST_F(CachedColumnTest, TextColumnReadsEachTablesOwnCellAndEmptyWithoutIt) {
    // The text column stands at different places; a table without it, a null row and a table made anew
    // with the column moved all read what the row holds now.
    DataTable* first = makeColumnTable(16, "Name,TextureA\nString,String\na,sc/a.ktx\nb,\n");
    DataTable* second = makeColumnTable(17, "Name,Other,TextureA\nString,Int,String\nc,100,sc/c.ktx\n");
    DataTable* without = makeColumnTable(18, "Name,Other\nString,Int\nd,9\n");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(without, nullptr);
    const CachedTextColumn column("TextureA");
    struct Case {
        const GameData* row;
        const char* expected;
    };
    const Case cases[] = {
        {first->rowAt(0), "sc/a.ktx"}, {second->rowAt(0), "sc/c.ktx"}, {first->rowAt(1), ""},
        {without->rowAt(0), ""},       {nullptr, ""},                   {first->rowAt(0), "sc/a.ktx"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(std::string(column.readCachedColumnText(cases[i].row).c_str()), cases[i].expected) << "case " << i;
    }
    DataTables::unloadAll();
    makeColumnTable(16, "Name,Pad,Pad2,TextureA\nString,Int,Int,String\na,1,2,sc/moved.ktx\n");
    EXPECT_EQ(std::string(column.readCachedColumnText(DataTables::getRow(16, 0)).c_str()), "sc/moved.ktx");
}

TEST_F(CachedColumnTest, IndexesFollowEachTableAndItsColumnNames) {
    // Each name's index is what the record's own lookup by name gives: in a second table, in a table
    // without some of the names, and in the first table again after a column was put before them.
    DataTable* first = makeColumnTable(16, "Name,Int1,Text1\nString,Int,String\na,5,x\n");
    DataTable* second = makeColumnTable(17, "Name,Text1,Pad,Int1\nString,String,Int,Int\nc,y,0,7\n");
    DataTable* without = makeColumnTable(18, "Name,Other\nString,Int\nd,9\n");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(without, nullptr);
    const CachedColumnIndexes columns{"Int1", "Text1", "Missing"};
    const CsvRow& a = *first->rowAt(0)->getCsvRow();
    const CsvRow& c = *second->rowAt(0)->getCsvRow();
    const CsvRow& d = *without->rowAt(0)->getCsvRow();
    struct Case {
        const char* what;
        const CsvRow* record;
        int expected[3];
    };
    const Case cases[] = {
        {"first table", &a, {1, 2, -1}},
        {"second table", &c, {3, 1, -1}},
        {"table without the names", &d, {-1, -1, -1}},
        {"first table again", &a, {1, 2, -1}},
    };
    for (const Case& test : cases) {
        const int* indexes = columns.indexesFor(*test.record);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(indexes[k], test.expected[k]) << test.what << ", name " << k;
        }
    }
    EXPECT_EQ(a.getIntAt(columns.indexesFor(a)[0], 0), 5);

    // A column put before them moves both; the next read of the same record's table sees it.
    first->getCsvTable()->insertColumnAt(String("Pad"), CsvColumnType::Int, 1);
    const int* moved = columns.indexesFor(a);
    EXPECT_EQ(moved[0], 2);
    EXPECT_EQ(moved[1], 3);
    EXPECT_EQ(moved[2], -1);
    EXPECT_EQ(moved[0], a.getColumnIndex("Int1"));
}

TEST_F(CachedColumnTest, IndexesOfARecordWithoutATableAreMissing) {
    const CachedColumnIndexes columns{"Int1"};
    const CsvRow detached;
    EXPECT_EQ(columns.indexesFor(detached)[0], -1);
}

} // namespace
} // namespace ql::test
