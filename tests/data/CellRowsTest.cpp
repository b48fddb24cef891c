/*
 * Loads the list fixtures, in some tests with a file's text replaced, and checks what the row
 * accessors return and how many errors are reported. Rows are looked up by name, so a test has to
 * load the tables before it asks for one. Where reports matter, an ErrorCounter is made just
 * before the step being measured, to keep earlier steps out of the count. The tests tell two ways
 * of reporting apart: a missing or mistyped column counts once per load, an unknown row name again
 * on each lookup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "ListRowsTestSupport.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table74Data.h"
#include "data/rows/Table76Data.h"

namespace ql::test {
namespace {

class CellRowsTest : public ListRowsTest {};

TEST_F(CellRowsTest, AccessorsReadTheCellsOfTheFirstLine) {
    ASSERT_TRUE(load());
    EXPECT_EQ(row<Table08Data>(8, "popup_a")->getText1(), "hello");
    Table11Data* link = findInTable11(String("link_a"), nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getText1(), "t1");
    EXPECT_EQ(link->getText7(), "t7");
    EXPECT_EQ(findInTable30(String("model_a"), nullptr)->getText1(), "meshes/a.fla");
    EXPECT_EQ(findInTable60(String("status_a"), nullptr)->getInt4(), 4);
    EXPECT_TRUE(findInTable60(String("status_a"), nullptr)->getFlag9());
    EXPECT_EQ(findInTable60(String("status_a"), nullptr)->getMaxHeight(), 5);
    EXPECT_EQ(findInTable60(String("status_a"), nullptr)->getTopScale(), 7);
    EXPECT_TRUE(findInTable60(String("status_a"), nullptr)->getFlightTurn());
    EXPECT_FALSE(findInTable60(String("status_a"), nullptr)->getSteadySteering());
    EXPECT_EQ(row<Table61Data>(61, "value_a")->getInt2(), 2);
    EXPECT_EQ(row<Table63Data>(63, "cached_123")->getInt1(), 17);
    // The cached pointer must be the very row that the lookup by name finds, not a copy with equal
    // cells.
    EXPECT_EQ(DataTables::getCachedRow123(), row<Table63Data>(63, "cached_123"));
    EXPECT_EQ(row<Table67Data>(67, "profile_a")->getText7(), "t7");
    EXPECT_EQ(row<Table72Data>(72, "panel_a")->getText2(), "b");
    EXPECT_EQ(findInTable57(String("shop_b"), nullptr)->getText3(), "export_b");
}

TEST_F(CellRowsTest, Table26ReadsItsColumnsByNameInAnyOrder) {
    ASSERT_TRUE(load());
    Table26Data* style = row<Table26Data>(26, "style_a");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->getInt1(), 1);
    EXPECT_EQ(style->getInt18(), 18);
    EXPECT_EQ(style->getText12(), "text12");
    EXPECT_TRUE(style->getFlag5());

    // The same cells with the columns reversed.
    std::string header = "Name", types = "String", values = "style_a";
    // Cell values are derived from the column names, so a value read from the wrong column shows
    // up: Int13 holds 13, Text1 holds "Text1", and the flags hold TRUE.
    for (int i = Table26Data::Col::kColumnCount - 1; i >= 0; --i) {
        const std::string name = table26_texts::kColumnNames[i];
        header += "," + name;
        const bool isInt = name.rfind("Int", 0) == 0, isFlag = name.rfind("Flag", 0) == 0;
        types += isInt ? ",Int" : isFlag ? ",Boolean" : ",String";
        values += "," + (isInt ? name.substr(3) : isFlag ? std::string("TRUE") : name);
    }
    ErrorCounter errors;
    ASSERT_TRUE(reload("data/table26.csv", header + "\n" + types + "\n" + values + "\n"));
    EXPECT_EQ(errors.count(), 0);
    // The pointer was taken before the reload and is still used: reloading refills the existing
    // row object. "Text1" can only come from the new text.
    EXPECT_EQ(style->getInt1(), 1);
    EXPECT_EQ(style->getInt13(), 13);
    EXPECT_EQ(style->getText1(), "Text1");
    EXPECT_TRUE(style->getFlag3());
}

TEST_F(CellRowsTest, Table40FlagAndKindTests) {
    ASSERT_TRUE(load());
    struct Case {
        const char* row;
        bool flag1Clear;
        int32_t kind;
        bool kind3Or8;
    };
    // Both accepted kinds, 3 and 8, appear beside two that must be refused, 5 and 6.
    const Case cases[] = {
        {"entry_a", true, 3, true}, // an empty Flag1 counts as not true
        {"entry_b", false, 8, true},
        {"entry_c", true, 5, false},
        {"entry_d", true, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Table40Data* entry = row<Table40Data>(40, c.row);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->isFlag1Clear(), c.flag1Clear);
        EXPECT_EQ(entry->getKind(), c.kind);
        EXPECT_EQ(entry->isKind3Or8(), c.kind3Or8);
    }
}

TEST_F(CellRowsTest, AMissingColumnIsReportedOnceAndReadsItsDefault) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table40.csv", "Name,Kind\nString,Int\nentry_a,3\nentry_b,4\n"},
                      {"data/table61.csv", "Name,Int1,Int2\nString,String,Int\nvalue_a,one,2\n"}}));
    // Table 40 has two rows here, yet its missing columns count eight and not sixteen, because the
    // report belongs to the column and not to the row.
    EXPECT_EQ(errors.count(), 8 + 1); // table 40's eight missing columns, table 61's mistyped Int1
    EXPECT_TRUE(row<Table40Data>(40, "entry_b")->isFlag1Clear());
    EXPECT_TRUE(row<Table40Data>(40, "entry_b")->getText3().isEmpty());
    EXPECT_EQ(row<Table61Data>(61, "value_a")->getInt1(), 0);
}

// The fixture's file cut to its name column and the first `count` columns after it.
std::string firstColumnsOf(const std::string& text, int count) {
    std::string cut, line;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the end of the text; the result still gets one.
        end = end == std::string::npos ? text.size() : end;
        line = text.substr(start, end - start);
        size_t at = 0;
        // Stops at the comma that closes the last wanted column. With count 3, "N,A,B,C,D" takes
        // four searches and leaves "N,A,B,C". A line with fewer commas ends the loop with npos,
        // and substr then keeps it whole. Each comma counts as a separator, so the text must have
        // no quoted cells that contain one.
        for (int field = 0; field <= count && at != std::string::npos; ++field) {
            at = line.find(',', at == 0 && field == 0 ? 0 : at + 1);
        }
        cut += line.substr(0, at) + "\n";
        start = end + 1;
    }
    return cut;
}

TEST_F(CellRowsTest, AFileWithTheLoaderColumnsOnlyMakesNoReport) {
    struct Case {
        int table;
        int columns; // the columns every file of the table has; the rest may be left out
    };
    // The name column is not counted: 35 for table 26 means 36 fields on a line.
    const Case cases[] = {{26, 35}, {53, 3}, {60, 15}, {63, 8}};
    const std::map<std::string, std::string> fixture = listFixtureFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string name = "data/table" + std::to_string(c.table) + ".csv";
        ASSERT_EQ(fixture.count(name), 1u);
        const std::string cut = firstColumnsOf(fixture.at(name), c.columns);
        // Counts the commas of the header line only, which proves that the fixture had at least
        // that many columns and that the cut took effect.
        ASSERT_EQ(std::count(cut.begin(), cut.begin() + cut.find('\n'), ','), c.columns);
        ErrorCounter errors;
        ASSERT_TRUE(load({{name, cut}}));
        EXPECT_EQ(errors.count(), 0);
        // The test framework calls these two only around the whole test, so they are called by
        // hand to give the next case fresh tables. The order leaves a set-up fixture behind for
        // the framework's own final TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(CellRowsTest, Table74ResolvesOneElementAtATime) {
    ASSERT_TRUE(load());
    Table74Data* set = row<Table74Data>(74, "set_a");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getClipFile(), "clips/sets.clip");
    ASSERT_EQ(set->getTable52RowCount(), 3);
    ASSERT_EQ(set->getTable28RowCount(), 3);
    // Elements 0 and 2 are filled and element 1 is empty, so the count of 3 includes gaps and a
    // caller must expect null below it.
    EXPECT_EQ(set->getTable52Row(0), findInTable52(String("emote_wave"), nullptr));
    EXPECT_EQ(set->getTable52Row(2), findInTable52(String("emote_plain"), nullptr));
    EXPECT_EQ(set->getTable28Row(0).row()->getName(), "row_28_a");
    EXPECT_EQ(set->getTable76Row(1), row<Table76Data>(76, "label_b"));
    EXPECT_EQ(set->getTable76RowName(0), "label_a");

    // Counting starts after the successful lookups: an index out of range or an empty element is
    // an ordinary "none" and must stay silent.
    ErrorCounter errors;
    EXPECT_EQ(set->getTable52Row(-1), nullptr);
    EXPECT_EQ(set->getTable52Row(3), nullptr); // the array size
    EXPECT_EQ(set->getTable52Row(1), nullptr); // an empty element
    EXPECT_FALSE(set->getTable28Row(1).isSet());
    EXPECT_EQ(set->getTable76Row(2), nullptr);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(CellRowsTest, Table74ReportsAnUnknownNameOnEveryCall) {
    ASSERT_TRUE(load({{"data/table74.csv", "Name,Table52Rows,Table28Rows,Table76Rows,Clip,ClipExport\n"
                                           "String,String,String,String,String,String\n"
                                           "set_a,nobody,,,,\n"}}));
    Table74Data* set = row<Table74Data>(74, "set_a");
    ASSERT_NE(set, nullptr);
    ErrorCounter errors;
    EXPECT_EQ(set->getTable52Row(0), nullptr);
    // The failed lookup is not remembered, so asking again searches again and adds a second
    // report. Code that asks repeatedly for a bad name repeats the error too.
    EXPECT_EQ(set->getTable52Row(0), nullptr);
    EXPECT_EQ(errors.count(), 2);
}

} // namespace
} // namespace ql::test
