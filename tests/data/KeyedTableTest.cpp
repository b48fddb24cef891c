#include <gtest/gtest.h>

#include <string>

#include "CsvTestSupport.h"
#include "data/CsvTable.h"
#include "data/KeyedTable.h"

namespace ql {
namespace {

using test::CsvLogCapture;
using test::parseCsv;
using test::str;

constexpr const char kTable[] =
    "Key,Text,Count\n"
    "String,String,Int\n"
    "x,first,1\n"
    "A,alpha,2\n"
    "y,why,3\n"
    ",more,4\n"
    "z,zed,5\n"
    "A,again,6\n";

StringArray texts(std::initializer_list<const char*> values) {
    StringArray result;
    for (const char* value : values) {
        result.add(String(value));
    }
    return result;
}

class KeyedTableTest : public ::testing::Test {
protected:
    void TearDown() override { KeyedTable::destroyGlobal(); }
};

TEST_F(KeyedTableTest, IndexKeepsTheFirstOfDuplicatesAndAddRowsReplaces) {
    auto root = parseCsv(kTable);
    CsvLogCapture log;
    KeyedTable* keyed = KeyedTable::createGlobal(root->getTable());
    EXPECT_EQ(getKeyedTable(), keyed);
    EXPECT_TRUE(log.debugContains("duplicate key A"));
    EXPECT_EQ(keyed->findRow(String("A")), root->getTable()->getRow(1));
    EXPECT_TRUE(keyed->contains(String("z")));
    EXPECT_FALSE(keyed->contains(String("q")));

    auto other = parseCsv("Key,Text\nString,String\nA,other\n");
    keyed->addRows(other->getTable());
    EXPECT_EQ(keyed->findRow(String("A")), other->getTable()->getRow(0));
    EXPECT_EQ(str(keyed->getText(String("A"), 1)), "other");
    keyed->clear();
}

TEST_F(KeyedTableTest, AddRowsNeedsTheGlobalInstance) {
    auto root = parseCsv(kTable);
    KeyedTable keyed(root->getTable());
    auto other = parseCsv("Key,Text\nString,String\nq,other\n");
    CsvLogCapture log;
    keyed.addRows(other->getTable());
    EXPECT_FALSE(keyed.contains(String("q")));
    EXPECT_EQ(log.debugLines.size(), 1u);
}

TEST_F(KeyedTableTest, SetRowAddsAndChangesRows) {
    auto root = parseCsv(kTable);
    CsvTable& table = *root->getTable();
    KeyedTable keyed(&table);
    keyed.setRow(String("new"), texts({"hello", "12"}));
    const CsvRow* row = keyed.findRow(String("new"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(table.getRowCount(), 6);
    EXPECT_EQ(row->getFirstLine(), 6);
    EXPECT_EQ(str(row->getString(1)), "hello");
    EXPECT_EQ(row->getInt(2), 12);

    keyed.setRow(String("y"), texts({"changed"}));
    EXPECT_EQ(str(table.findRowByName("y")->getString(1)), "changed");
    EXPECT_EQ(table.findRowByName("y")->getInt(2), 3);

    CsvLogCapture log;
    keyed.setRow(String("z"), texts({"a", "7", "surplus"}));
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(table.findRowByName("z")->getInt(2), 7);
    EXPECT_EQ(table.getColumnCount(), 3);
}

TEST_F(KeyedTableTest, RemoveRowTakesTheWholeRecordFromItsOwnTable) {
    auto root = parseCsv(kTable);
    CsvTable& table = *root->getTable();
    KeyedTable* keyed = KeyedTable::createGlobal(&table);
    auto other = parseCsv("Key,Text\nString,String\nq,one\n,two\nr,three\n");
    keyed->addRows(other->getTable());

    EXPECT_FALSE(keyed->removeRow(String("missing")));
    EXPECT_EQ(table.getRowCount(), 5);

    // y spans two lines: both go, and the rows after it keep their records.
    EXPECT_TRUE(keyed->removeRow(String("y")));
    EXPECT_FALSE(keyed->contains(String("y")));
    EXPECT_EQ(table.getRowCount(), 4);
    EXPECT_EQ(table.getLineCount(), 4);
    EXPECT_EQ(keyed->findRow(String("z"))->getInt(2), 5);
    EXPECT_EQ(str(table.getRow(2)->getName()), "z");

    // A key of another table: removed from that table, this one is untouched.
    EXPECT_TRUE(keyed->removeRow(String("q")));
    EXPECT_EQ(other->getTable()->getRowCount(), 1);
    EXPECT_EQ(other->getTable()->getLineCount(), 1);
    EXPECT_EQ(str(keyed->getText(String("r"), 1)), "three");
    EXPECT_EQ(table.getRowCount(), 4);
}

TEST_F(KeyedTableTest, RowsRemovedBehindTheIndexNeverAnswerForTheirKey) {
    auto root = parseCsv(kTable);
    CsvTable& table = *root->getTable();
    KeyedTable keyed(&table);
    CsvRow* y = table.findRowByName("y");
    ASSERT_NE(y, nullptr);
    table.removeRow(y, false);
    EXPECT_FALSE(keyed.contains(String("y")));
    EXPECT_EQ(keyed.findRow(String("y")), nullptr);

    // The table hands the freed row object out again, for another key.
    CsvRow* reused = table.addRow();
    reused->setString(0, String("w"), 0);
    EXPECT_FALSE(keyed.contains(String("y")));
    EXPECT_EQ(keyed.findRow(String("y")), nullptr);
    EXPECT_TRUE(keyed.contains(String("x")));
}

TEST_F(KeyedTableTest, GetTextReplacesEscapesAndGivesTheKeyWhenMissing) {
    auto root = parseCsv("Key,Text\nString,String\nk,a\\nb \\qc\\q\n");
    KeyedTable keyed(root->getTable());
    EXPECT_EQ(str(keyed.getText(String("k"), 1)), "a\nb \"c\"");
    EXPECT_EQ(str(root->getTable()->getString(1, 0)), "a\nb \"c\"");
    CsvLogCapture log;
    EXPECT_EQ(str(keyed.getText(String("nope"), 1)), "nope");
    EXPECT_EQ(log.debugLines.size(), 1u);
}

TEST_F(KeyedTableTest, ColumnLookups) {
    auto root = parseCsv("Key,text,Other,TEXT\nString,String,String,String\nk,1,2,3\n");
    KeyedTable keyed(root->getTable());
    EXPECT_EQ(keyed.getColumnCount(), 4);
    EXPECT_EQ(str(keyed.getColumnName(2)), "Other");
    EXPECT_EQ(keyed.findColumnFromEnd(String("Text")), 3);
    EXPECT_EQ(keyed.findColumnFromEnd(String("key")), -1); // column 0 is never found
    CsvLogCapture log;
    EXPECT_EQ(keyed.getColumnIndex("Other"), 2);
    EXPECT_EQ(keyed.getColumnIndex("none"), -1);
    EXPECT_EQ(log.debugLines.size(), 1u);
}

TEST_F(KeyedTableTest, CreatingTwiceReplacesTheGlobalInstance) {
    auto root = parseCsv(kTable);
    KeyedTable::createGlobal(root->getTable());
    CsvLogCapture log;
    KeyedTable* second = KeyedTable::createGlobal(root->getTable());
    EXPECT_EQ(getKeyedTable(), second);
    EXPECT_TRUE(log.debugContains("replacing"));
    KeyedTable::destroyGlobal();
    EXPECT_EQ(getKeyedTable(), nullptr);
}

} // namespace
} // namespace ql
