/*
 * Pins down how CSV text becomes sections, tables, records and typed cells, and what is reported
 * when the text or a read is wrong. Most tests give a short text to parseCsv, which hands back the
 * root section, and then read through its table and rows. A header line and a type line come
 * before the data, and a data line with an empty first cell extends the record above it, so that
 * one column of a record reads as an array. A CsvLogCapture is opened before the parse when the
 * parser's own reports matter, and after it when only those of later reads should count.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CsvTestSupport.h"
#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "TestSupport.h"

namespace ql {
namespace {

using test::CsvLogCapture;
using test::parseCsv;
using test::str;

constexpr const char kUnits[] =
    "Name,Count,Enabled,Speed,Tags\n"
    "String,Int,Bool,Float,String\n"
    "alpha,3,TRUE,1.5,red\n"
    ",4,,,green\n"
    ",,,,blue\n"
    "beta,,false,-2,\n"
    "gamma,7,True,0.25,x\n";

TEST(CsvTest, ReadsHeaderTypesRowsAndArrays) {
    auto root = parseCsv(kUnits);
    CsvTable* table = root->getTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(root->getState(), CsvParseState::Finished);
    ASSERT_EQ(table->getColumnCount(), 5);
    EXPECT_EQ(table->getTypedColumnCount(), 5);
    const CsvColumnType types[] = {CsvColumnType::Text, CsvColumnType::Int, CsvColumnType::Bool, CsvColumnType::Float,
                                   CsvColumnType::Text};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(table->getColumnType(c), types[c]) << c;
    }
    EXPECT_EQ(str(table->getColumnName(3)), "Speed");
    // Lines and rows are counted apart: the two lines without a name add to alpha and open no row.
    EXPECT_EQ(table->getLineCount(), 5);
    ASSERT_EQ(table->getRowCount(), 3);

    CsvRow* alpha = table->getRow(0);
    EXPECT_EQ(str(alpha->getName()), "alpha");
    EXPECT_EQ(alpha->getSpan(), 3);
    // An array ends at its column's last filled cell within the record. Count holds 3, 4 and an
    // empty cell, which makes 2; Tags is filled on all three lines, which makes 3; Enabled has
    // only its first line.
    EXPECT_EQ(alpha->getArraySize(1), 2);
    EXPECT_EQ(alpha->getArraySize(4), 3);
    EXPECT_EQ(alpha->getArraySize(2), 1);
    EXPECT_EQ(alpha->getLineCount(), 3);
    // Element 1 is the value one line below the record's first line.
    EXPECT_EQ(alpha->getIntAt(1, 1), 4);
    EXPECT_EQ(str(alpha->getStringAt(4, 2)), "blue");
    EXPECT_TRUE(alpha->getBool(2));
    EXPECT_FLOAT_EQ(alpha->getFloat(3), 1.5f);

    CsvRow* beta = table->getRow(1);
    // First lines are data line numbers from 0, with the header and type line left out.
    EXPECT_EQ(beta->getFirstLine(), 3);
    // An empty Int reads as 0 just like a written 0; isEmptyAt is what tells the two apart.
    EXPECT_EQ(beta->getInt(1), 0);
    EXPECT_TRUE(beta->isEmptyAt(1, 0));
    EXPECT_FALSE(beta->isEmptyAt(2, 0)); // false is a value
    EXPECT_FALSE(beta->getBool(2));
    EXPECT_FLOAT_EQ(beta->getFloat(3), -2.0f);
    EXPECT_EQ(beta->getLineCount(), 1);

    CsvRow* gamma = table->getRow(2);
    EXPECT_TRUE(gamma->getBool(2)); // keywords ignore case
    EXPECT_EQ(gamma->getIntByName("Count"), 7);
    EXPECT_EQ(table->getRowLineCount(gamma), 1);
    EXPECT_EQ(table->indexOfRow(gamma), 2);
}

// A record's line count is its longest array: lines after the last filled cell do not count, and a filled
// cell on the last line of any column (the first or the last one) counts all of them.
TEST(CsvTest, ARecordsLineCountEndsAtItsLastFilledCell) {
    struct Case {
        const char* lines; // the data lines after the header and type line
        // Lines up to the next named record, trailing blank ones included, whereas lineCount stops
        // at the last filled cell.
        int span;
        int lineCount;
    };
    const Case cases[] = {
        {"a,1,,x\n,,,\n,,,\n", 3, 1},
        {"a,1,,x\n,2,,\n,,,\n", 3, 2},
        {"a,,,\n,,,\n,,,y\n", 3, 3},
        {"a,,,\n,3,,\n,,,\n,,TRUE,\n", 4, 4},
        {"a,,,\n", 1, 1},
    };
    for (const Case& each : cases) {
        // The added record b closes the first one, so its trailing blank lines are followed by
        // another record and not by the end of the text. It also shows that the count does not
        // leak into the next row.
        auto root = parseCsv(std::string("K,I,B,T\nString,Int,Bool,String\n") + each.lines + "b,5,,z\n");
        CsvTable* table = root->getTable();
        ASSERT_NE(table, nullptr) << each.lines;
        ASSERT_EQ(table->getRowCount(), 2) << each.lines;
        EXPECT_EQ(table->getRow(0)->getSpan(), each.span) << each.lines;
        EXPECT_EQ(table->getRow(0)->getLineCount(), each.lineCount) << each.lines;
        EXPECT_EQ(table->getRow(1)->getLineCount(), 1) << each.lines;
    }
}

TEST(CsvTest, EmptyCellsStoreTheEmptyValueAndReadAsDefaults) {
    auto root = parseCsv("K,I,B,F,T\nString,Int,Bool,Float,String\nk,,,,\n");
    const CsvTable& table = *root->getTable();
    // The column keeps a marker for an empty cell, and the table's getters turn it into 0, false
    // or 0.0. Code that reads the stored values directly has to handle the marker itself.
    EXPECT_EQ(table.getColumn(1)->getStoredInt(0), kCsvEmptyInt);
    EXPECT_EQ(table.getColumn(2)->getStoredBool(0), kCsvEmptyBool);
    EXPECT_EQ(table.getColumn(3)->getStoredFloat(0), kCsvEmptyFloat);
    EXPECT_EQ(table.getInt(1, 0), 0);
    EXPECT_FALSE(table.getBool(2, 0));
    EXPECT_EQ(table.getFloat(3, 0), 0.0f);
    EXPECT_TRUE(table.getString(4, 0).isEmpty());
    for (int c = 1; c < 5; ++c) {
        EXPECT_TRUE(table.isEmptyAt(c, 0)) << c;
    }
    // A missing column reads the defaults and counts as empty, without a report.
    CsvLogCapture log;
    EXPECT_EQ(table.getIntByName("nope", 0), 0);
    EXPECT_TRUE(table.isEmptyAtByName("nope", 0));
    EXPECT_TRUE(table.getString(-1, 0).isEmpty());
    EXPECT_TRUE(log.errors.empty());
}

// One data line and the texts its three cells must give.
struct CellCase {
    const char* line;
    std::vector<std::string> cells; // columns a, b, c
};

// A quoted cell runs to the next quote that is followed by a comma, so "x,1",y,z gives x,1 as its
// first cell. Without such an end the cell takes the rest of the line less its last character, as
// if that were the closing quote; this is why an unclosed "zw gives z.
TEST(CsvTest, SplitsCells) {
    const CellCase cases[] = {
        {"x,y,z", {"x", "y", "z"}},
        {"\"x,1\",y,z", {"x,1", "y", "z"}},
        {"x,\"y\",z", {"x", "y", "z"}},
        {"x,y,\"z\"", {"x", "y", "z"}},                 // the closing quote of the last cell is dropped
        {"x,y,\"z", {"x", "y", ""}},                    // no terminator: up to the line's last character
        {"x,y,\"zw", {"x", "y", "z"}},
        {"x,y,\"", {"x", "y", ""}},                     // a lone quote: empty, never a negative length
        {"x,y,\"ab\xC3\xA9", {"x", "y", "ab"}},         // the last character is dropped whole, not its last byte
        {"x,y,\"\xF0\x9F\x99\x82", {"x", "y", ""}},
        {"x,y,\"a\xE2\x82", {"x", "y", "a"}},          // a cut-off sequence at the end counts as the last character
        {"x,\"a\"\"b\",c", {"x", "a\"\"b", "c"}},       // doubled quotes stay
        {"x,a\"b,\"c,d\"", {"x", "a\"b", "\"c"}},      // only a cell starting at the line's first quote is quoted
        {"\"x\",a\"b,\"c\"", {"x", "a\"b", "\"c\""}},   // after a quoted cell the next quote takes its place
        {"x,y,", {"x", "y", ""}},                       // a trailing comma opens no cell
        {"x,,z", {"x", "", "z"}},
        {"x,\"\",z", {"x", "", "z"}},
        {"\"a\"\"\",b,c", {"a\"\"", "b", "c"}},
    };
    for (const CellCase& each : cases) {
        // Three String columns keep the cells as text, so no conversion hides how the line was
        // cut.
        const std::string text = std::string("a,b,c\nString,String,String\n") + each.line + "\n";
        auto root = parseCsv(text);
        const CsvTable* table = root->getTable();
        ASSERT_NE(table, nullptr) << each.line;
        ASSERT_EQ(table->getLineCount(), 1) << each.line;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(str(table->getString(c, 0)), each.cells[c]) << each.line << " cell " << c;
        }
    }
}

// The two empty lines before r1 leave no trace, while the line of two commas counts as data. That
// gives three data lines for two rows.
TEST(CsvTest, LineEndsEmptyLinesAndSeparatorOnlyLines) {
    auto root = parseCsv("a,b\r\nString,Int\r\n\r\n\nr1,1\r\n,,\r\nr2,2");
    const CsvTable& table = *root->getTable();
    EXPECT_EQ(str(table.getColumnName(1)), "b"); // the carriage return is not part of the name
    ASSERT_EQ(table.getRowCount(), 2);
    // The line of separators is a data line of empty values that belongs to r1.
    EXPECT_EQ(table.getLineCount(), 3);
    EXPECT_EQ(table.getRow(0)->getSpan(), 2);
    EXPECT_EQ(table.getRow(1)->getInt(1), 2); // the last line needs no line feed
}

// The header begins where two filled cells stand side by side. Here x is followed by an empty
// cell, so the table starts at the third cell of the line.
TEST(CsvTest, HeaderStartsAtTheFirstPairOfCells) {
    // A lone cell before the pair is not part of the header; the table starts at the pair.
    auto root = parseCsv("x,,a,b\n,,String,Int\n,,r,5\n");
    ASSERT_EQ(root->getChildCount(), 0);
    const CsvTable* table = root->getTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getColumnCount(), 2);
    // Column numbers count from the table's start: column 1 is the fourth cell of the text line.
    EXPECT_EQ(table->getInt(1, 0), 5);
    EXPECT_EQ(str(table->getRow(0)->getName()), "r");
}

// A line with a lone cell opens a section of that name, whose table stands one cell further right.
// Buildings, again in the first cell, closes Units and becomes its sibling, not its child.
TEST(CsvTest, NamedSectionsOpenAndClose) {
    auto root = parseCsv(
        "Units\n"
        ",Name,Hp\n"
        ",String,Int\n"
        ",a,1\n"
        ",b,2\n"
        "Buildings\n"
        ",Name,Size\n"
        ",String,Int\n"
        ",x,3\n");
    // The root only encloses the two sections; no header stands at its own level.
    EXPECT_EQ(root->getTable(), nullptr);
    ASSERT_EQ(root->getChildCount(), 2);
    CsvSection* units = root->getChild(0);
    CsvSection* buildings = root->getChild(1);
    EXPECT_EQ(str(units->getName()), "Units");
    EXPECT_EQ(str(buildings->getName()), "Buildings");
    EXPECT_EQ(units->getRoot(), root.get());
    EXPECT_EQ(units->getParent(), root.get());
    EXPECT_EQ(str(units->getFileName()), "test.csv");
    ASSERT_EQ(units->getTable()->getRowCount(), 2);
    EXPECT_EQ(units->getTable()->getRow(1)->getInt(1), 2);
    EXPECT_EQ(buildings->getTable()->getRow(0)->getInt(1), 3);
    EXPECT_EQ(root->findChild(String("Buildings")), buildings);
}

// Key,Value starts to the left of the Units table, so it ends that section and becomes the table
// of the root. A section can therefore hold children and a table at once.
TEST(CsvTest, HeaderLeftOfASectionBelongsToTheEnclosingSection) {
    auto root = parseCsv(
        "Units\n"
        ",Name,Hp\n"
        ",String,Int\n"
        ",a,1\n"
        "Key,Value\n"
        "String,Int\n"
        "k,5\n");
    ASSERT_EQ(root->getChildCount(), 1);
    EXPECT_EQ(root->getChild(0)->getTable()->getRowCount(), 1);
    ASSERT_NE(root->getTable(), nullptr);
    EXPECT_EQ(root->getTable()->getRow(0)->getInt(1), 5);
}

// Line d has d commas before its name, so s1 lies inside s0, s2 inside s1 and so on. The 60 levels
// asked for are more than the parser will nest.
TEST(CsvTest, NestingIsCapped) {
    std::string text;
    for (int depth = 0; depth < 60; ++depth) {
        text.append(static_cast<size_t>(depth), ',');
        text += 's';
        text += std::to_string(depth);
        text += '\n';
    }
    CsvLogCapture log;
    auto root = parseCsv(text);
    int depth = 0;
    // Follows the first child down and counts the sections below the root; the root itself is not
    // counted.
    for (CsvSection* section = root.get(); section->getChildCount() > 0; section = section->getChild(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, CsvSection::kMaxDepth);
    EXPECT_TRUE(log.errorContains("nested"));
}

TEST(CsvTest, EndMarkerStopsTheData) {
    auto root = parseCsv("a,b\nString,Int\nr,1\n#END\ns,2\n");
    EXPECT_EQ(root->getTable()->getRowCount(), 1);
}

// Keywords are matched without regard to case and have aliases: text stands for String, INTEGER
// for Int and Number for Float. The type line ends in two commas because one trailing comma opens
// no cell; the second is needed to give f an empty keyword.
TEST(CsvTest, TypeKeywordsAndTheirProblems) {
    CsvLogCapture log;
    auto root = parseCsv("a,b,c,d,e,f\ntext,INTEGER,bool,Number,wat,,\nr,1,true,2,x,y\n");
    const CsvTable& table = *root->getTable();
    ASSERT_EQ(table.getTypedColumnCount(), 6);
    EXPECT_EQ(table.getColumnType(0), CsvColumnType::Text);
    // The aliases text and INTEGER give the ordinary types but leave keyword flag 1 on the column.
    EXPECT_EQ(table.getColumn(0)->getKeywordFlag(), 1);
    EXPECT_EQ(table.getColumnType(1), CsvColumnType::Int);
    EXPECT_EQ(table.getColumn(1)->getKeywordFlag(), 1);
    EXPECT_EQ(table.getColumnType(2), CsvColumnType::Bool);
    EXPECT_EQ(table.getColumnType(3), CsvColumnType::Float);
    EXPECT_EQ(table.getColumnType(4), CsvColumnType::Invalid);
    // An empty keyword under a named column gives an Invalid column, just as an unknown word does,
    // and is reported with the column's name.
    EXPECT_EQ(table.getColumnType(5), CsvColumnType::Invalid);
    EXPECT_EQ(str(table.getString(4, 0)), "x"); // Invalid columns hold texts
    EXPECT_TRUE(log.errorContains("'wat'"));
    EXPECT_TRUE(log.errorContains("no column type for column 'f'"));
}

// Names and typed columns are counted separately, so an index found by name can lie past the last
// typed column.
TEST(CsvTest, ShortTypeLineLeavesNamesWithoutColumns) {
    CsvLogCapture log;
    auto root = parseCsv("a,b,c\nString,Int\nr,1,zzz\n");
    const CsvTable& table = *root->getTable();
    EXPECT_EQ(table.getColumnCount(), 3);
    EXPECT_EQ(table.getTypedColumnCount(), 2);
    EXPECT_TRUE(log.debugContains("3 column names but 2 column types"));
    // The lookup searches the names, so it still finds c although no column stands behind it.
    EXPECT_EQ(table.getColumnIndex("c"), 2);
    // The name has no column: reading it is reported and gives the default.
    EXPECT_TRUE(table.getStringByName("c", 0).isEmpty());
    EXPECT_TRUE(log.errorContains("column 2 is outside"));
}

// What one cell text gives in an Int column and in a Float column.
struct NumberCase {
    const char* cell;
    int32_t intValue;
    float floatValue;
};

// A cell must be a number as a whole: "1 " with its trailing space gives 0 in both columns. The
// Int column also refuses a plus sign, a fraction and an exponent, while a float too large for its
// type becomes infinity.
TEST(CsvTest, ConvertsNumbers) {
    const NumberCase cases[] = {
        {"12", 12, 12.0f},
        {"-12", -12, -12.0f},
        {"-2147483648", INT32_MIN, -2147483648.0f},
        {"2147483648", 0, 2147483648.0f}, // past int32: 0
        {"+5", 0, 5.0f},                  // a plus sign is no int
        {"1.5", 0, 1.5f},
        {"-2e3", 0, -2000.0f},
        {".5", 0, 0.5f},
        {"1e", 0, 0.0f},
        {"abc", 0, 0.0f},
        {"1 ", 0, 0.0f},
        {"1e400", 0, std::numeric_limits<float>::infinity()},
    };
    for (const NumberCase& each : cases) {
        const std::string text = std::string("k,i,f\nString,Int,Float\nr,") + each.cell + "," + each.cell + "\n";
        auto root = parseCsv(text);
        EXPECT_EQ(root->getTable()->getInt(1, 0), each.intValue) << each.cell;
        // Exact comparison works because the finite values, such as 1.5 and -2000, have exact
        // float forms.
        EXPECT_EQ(root->getTable()->getFloat(2, 0), each.floatValue) << each.cell;
    }
}

// The cell was filled, so it stores a plain false and not the marker for empty. The report names
// the text, the column and the file.
TEST(CsvTest, BadBoolIsReportedAndStoresFalse) {
    CsvLogCapture log;
    auto root = parseCsv("k,b\nString,Bool\nr,yes\n");
    EXPECT_EQ(root->getTable()->getColumn(1)->getStoredBool(0), 0);
    EXPECT_TRUE(log.errorContains("'yes' is not a bool (column 'b') in test.csv"));
}

// Each of the 500 lines has one bad cell. The cap limits the reports only: every row is still
// parsed.
TEST(CsvTest, ReportsOfOneFileAreCapped) {
    std::string text = "k,b\nString,Bool\n";
    for (int i = 0; i < 500; ++i) {
        text += "r,maybe\n";
    }
    CsvLogCapture log;
    auto root = parseCsv(text);
    EXPECT_EQ(root->getTable()->getRowCount(), 500);
    // The one extra message sums up what was held back. With 500 problems and 436 held back, 64
    // are shown, so a new cap needs a new number in the text below.
    EXPECT_EQ(static_cast<int>(log.errors.size()), CsvSection::kMaxReportsPerFile + 1);
    EXPECT_TRUE(log.errorContains("436 further problems"));
}

// The names r0, r1 and r2 repeat down the table, and each row holds its own number, so the value
// shows which duplicate was found.
TEST(CsvTest, FindRowByNameGivesTheLastOfDuplicates) {
    for (int rows : {3, 40}) { // below and above the size at which an index is built
        std::string text = "k,v\nString,Int\n";
        for (int i = 0; i < rows; ++i) {
            text += 'r';
            text += std::to_string(i % 3);
            text += ',';
            text += std::to_string(i);
            text += '\n';
        }
        auto root = parseCsv(text);
        CsvTable& table = *root->getTable();
        // The last row whose number divides by 3: 0 for 3 rows, 39 for 40 rows.
        const int last0 = (rows - 1) / 3 * 3;
        ASSERT_NE(table.findRowByName("r0"), nullptr);
        EXPECT_EQ(table.findRowByName("r0")->getInt(1), last0) << rows;
        EXPECT_EQ(table.findRowByName("zz"), nullptr);
        // Renaming a row is seen by the next lookup.
        table.getRow(0)->setName(String("fresh"));
        EXPECT_EQ(table.findRowByName("fresh"), table.getRow(0));
        // Now two rows bear the name, and the later one must win again.
        table.getRow(rows - 1)->setName(String("fresh"));
        EXPECT_EQ(table.findRowByName("fresh"), table.getRow(rows - 1));
    }
}

// Columns work the other way round from rows: the first of equal names is found, not the last.
TEST(CsvTest, ColumnLookupTakesTheFirstOfDuplicateNames) {
    auto root = parseCsv("k,v,v,w\nString,Int,Int,Int\nr,1,2,3\n");
    CsvTable& table = *root->getTable();
    EXPECT_EQ(table.getColumnIndex("v"), 1);
    EXPECT_EQ(table.getColumnIndex(String("w")), 3);
    EXPECT_EQ(table.getColumnIndex("x"), -1);
    // The cast picks the overload for C strings; a null name is simply not found.
    EXPECT_EQ(table.getColumnIndex(static_cast<const char*>(nullptr)), -1);
    // The order is now w, k, v, v.
    table.moveColumn(3, 0);
    EXPECT_EQ(table.getColumnIndex("w"), 0); // the index follows the change
    EXPECT_EQ(table.getColumnIndex("k"), 1);
}

// A wrong type is reported but the index is still returned, so the caller can go on reading; a
// missing column is reported and gives -1. The right type gives no report, which leaves two in
// all.
TEST(CsvTest, ColumnIndexOfTypeReportsMissingAndMistypedColumns) {
    auto root = parseCsv("k,v\nString,Int\nr,1\n");
    const CsvTable& table = *root->getTable();
    CsvLogCapture log;
    EXPECT_EQ(table.getIntColumnIndex("v"), 1);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(table.getBoolColumnIndex("v"), 1);
    EXPECT_EQ(table.getTextColumnIndex("missing"), -1);
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST(CsvTest, ClampedArrayReads) {
    auto root = parseCsv("k,v,t\nString,Int,String\nr,1,a\n,2,b\n,3,c\ns,,\n");
    const CsvRow& row = *root->getTable()->getRow(0);
    // The array has three elements, so index 5 is brought back to index 2, which holds 3.
    EXPECT_EQ(row.getIntAtClamped(1, 5), 3);
    EXPECT_EQ(str(row.getStringAtClamped("t", 5)), "c");
    EXPECT_EQ(row.getIntAtClamped(1, 1), 2);
    EXPECT_EQ(row.getIntAtClamped(-1, 1), 0);
    const CsvRow& empty = *root->getTable()->getRow(1);
    EXPECT_EQ(empty.getIntAtClamped(1, 4), 0); // no elements: element 4 is past the table, reported, 0
}

// The array of r is a, b. Index 2 falls on its blank line and index 3 on the line of s, whose z
// must not show through.
TEST(CsvTest, ArrayTextsOutsideTheArrayReadEmptyWithoutAReport) {
    auto root = parseCsv("k,t\nString,String\nr,a\n,b\n,\ns,z\n");
    const CsvRow& row = *root->getTable()->getRow(0);
    CsvLogCapture log;
    const struct Case {
        int column;
        int index;
        const char* text;
    } cases[] = {{1, 0, "a"}, {1, 1, "b"}, {1, 2, ""}, {1, 3, ""}, {1, -1, ""}, {-1, 0, ""}, {1, INT32_MAX, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(str(row.getArrayStringOrEmpty(c.column, c.index)), c.text) << c.column << " " << c.index;
    }
    EXPECT_TRUE(log.errors.empty());
}

TEST(CsvTest, ReadsPastTheValuesAreReportedAndGiveDefaults) {
    auto root = parseCsv(kUnits);
    const CsvTable& table = *root->getTable();
    const CsvRow& gamma = *table.getRow(2);
    CsvLogCapture log;
    EXPECT_EQ(gamma.getIntAt(1, 1), 0);
    EXPECT_TRUE(gamma.getStringAt(4, 100).isEmpty());
    // Index -1 would fall on beta's line, which is inside the table, but it is refused all the
    // same. The default and beta's value are both false, so it is the count of reports below that
    // shows the refusal.
    EXPECT_FALSE(gamma.getBoolAt(2, -1));
    // 4 + INT32_MAX does not fit into 32 bits, and the read must still count as past the end
    // instead of wrapping to a negative line.
    EXPECT_EQ(gamma.getFloatAt(3, INT32_MAX), 0.0f);
    EXPECT_EQ(table.getInt(1, 99), 0);
    EXPECT_EQ(table.getColumn(7), nullptr);
    EXPECT_EQ(table.getRow(9), nullptr);
    EXPECT_TRUE(table.getColumnName(12).isEmpty());
    // One report for each of the eight reads above, those of a missing column or row included.
    EXPECT_EQ(log.errors.size(), 8u);
    EXPECT_TRUE(log.errorContains("line 5 is outside the 5 values of column 'Count' in test.csv"));
    // Within the table, element reads follow the lines (the next record's values).
    EXPECT_EQ(table.getRow(0)->getIntAt(1, 4), 7);
}

TEST(CsvTest, CheckIntRangeLogsElementsOutside) {
    auto root = parseCsv("k,v\nString,Int\nr,1\n,9\ns,\n");
    CsvLogCapture log;
    // The record holds 1 and 9; only 9 lies outside [0, 5], so a single line is logged. The bounds
    // themselves are allowed.
    root->getTable()->getRow(0)->checkIntRange(1, 0, 5);
    EXPECT_EQ(log.debugLines.size(), 1u);
    EXPECT_TRUE(log.debugContains("row 'r' column 'v' holds 9"));
    root->getTable()->getRow(1)->checkIntRange(1, 1, 5); // empty array: 0 is outside [1, 5]
    EXPECT_EQ(log.debugLines.size(), 2u);
    root->getTable()->getRow(1)->checkIntRange(1, 0, 5);
    EXPECT_EQ(log.debugLines.size(), 2u);
    // A missing column is an empty array: logged only when 0 lies outside the range.
    root->getTable()->getRow(0)->checkIntRange(-1, 0, 5);
    EXPECT_EQ(log.debugLines.size(), 2u);
    root->getTable()->getRow(0)->checkIntRange(-1, 1, 5);
    ASSERT_EQ(log.debugLines.size(), 3u);
    EXPECT_TRUE(log.debugContains("row 'r' column '' holds 0"));
    EXPECT_TRUE(log.errors.empty());
}

// The cell contains backslash sequences: \n becomes a line feed, \q a double quote, and \r is
// dropped. The result replaces the cell, so a later getString sees the unescaped text.
TEST(CsvTest, UnescapedStringIsStoredBack) {
    auto root = parseCsv("k,t\nString,String\nr,one\\ntwo \\qq\\r\\q\ns,plain\n");
    CsvRow& row = *root->getTable()->getRow(0);
    EXPECT_EQ(str(row.getUnescapedString(1)), "one\ntwo \"q\"");
    EXPECT_EQ(str(row.getString(1)), "one\ntwo \"q\"");
    CsvRow& plain = *root->getTable()->getRow(1);
    const String& cell = plain.getString(1);
    // The addresses are compared to show that the stored cell itself is returned and not a copy.
    EXPECT_EQ(&plain.getUnescapedString(1), &cell);
}

// The slices carry no line ends, and the empty one is skipped like an empty line in a file. They
// point at string literals, which outlive the section.
TEST(CsvTest, PreparedLinesParseLikeBytes) {
    const char* texts[] = {"k,v", "String,Int", "", "r,4"};
    Array<CsvLineSlice> lines;
    for (const char* text : texts) {
        lines.add(CsvLineSlice{text, static_cast<int>(std::strlen(text))});
    }
    CsvSection root(lines, String("lines.csv"));
    ASSERT_NE(root.getTable(), nullptr);
    EXPECT_EQ(root.getTable()->getRow(0)->getInt(1), 4);
    EXPECT_EQ(str(root.getTable()->getFileName()), "lines.csv");
}

// The type line is a single comma, which opens no cell at the table's start, so the table has
// names but no typed column. Rows are still made for r1 and r2, yet their names read as empty
// because no column holds them.
TEST(CsvTest, RowsWithoutColumnsDoNotBreakTheTable) {
    CsvLogCapture log;
    auto root = parseCsv(",a,b\n,\n,r1\n,r2\n");
    const CsvTable& table = *root->getTable();
    EXPECT_EQ(table.getTypedColumnCount(), 0);
    EXPECT_EQ(table.getRowCount(), 2);
    EXPECT_TRUE(log.errorContains("starts at line 0"));
    EXPECT_TRUE(table.getRow(1)->getName().isEmpty());
    EXPECT_EQ(table.getLineCount(), 0);
}

// 2000 columns times 10000 lines would be 20 million values from a text of less than 40 KB.
TEST(CsvTest, OversizedFileIsDropped) {
    std::string text;
    for (int c = 0; c < 2000; ++c) {
        text += c ? ",c" : "c";
        text += std::to_string(c);
    }
    text += "\n";
    for (int c = 0; c < 2000; ++c) {
        text += c ? ",Int" : "Int";
    }
    text += "\n";
    for (int i = 0; i < 10000; ++i) {
        text += "x\n"; // each line adds 2000 values
    }
    CsvLogCapture log;
    const auto start = std::chrono::steady_clock::now();
    auto root = parseCsv(text);
    // The parser has to give up early; filling the columns first and checking afterwards would
    // cost the time and memory the limit is there to spare.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(root->hasFailed());
    // Nothing of the table is kept, not even the lines read before the limit was passed.
    EXPECT_EQ(root->getTable(), nullptr);
    EXPECT_TRUE(log.errorContains("holds more cells than its size allows"));
}

// A wide table whose data lines hold only their first cell: every line still gives every column a value,
// many more values than the file has bytes, and the file is parsed whole.
TEST(CsvTest, AWideFileWithShortLinesIsParsed) {
    // 300 columns times 2000 lines make 600000 values from about 7.5 KB of text. The size limit
    // has to let this ratio through while it stops the file of the test above.
    std::string text;
    for (int c = 0; c < 300; ++c) {
        text += c ? ",c" : "c";
        text += std::to_string(c);
    }
    text += "\n";
    for (int c = 0; c < 300; ++c) {
        text += c ? ",String" : "String";
    }
    text += "\n";
    for (int i = 0; i < 2000; ++i) {
        text += "a\n";
    }
    CsvLogCapture log;
    auto root = parseCsv(text);
    EXPECT_FALSE(root->hasFailed());
    ASSERT_NE(root->getTable(), nullptr);
    EXPECT_EQ(root->getTable()->getColumnCount(), 300);
    EXPECT_EQ(root->getTable()->getLineCount(), 2000);
    EXPECT_EQ(root->getTable()->getRowCount(), 2000);
    EXPECT_TRUE(log.errors.empty());
}

TEST(CsvTest, MalformedFixturesParseWithoutHarm) {
    const char* files[] = {"malformed_quotes.csv", "garbage.csv", "no_types.csv"};
    for (const char* name : files) {
        const std::string bytes = test::readFile(test::sourcePath(std::string("tests/data/fixtures/csv/") + name));
        // An empty text would make the checks below pass without testing anything.
        ASSERT_FALSE(bytes.empty()) << name;
        auto root = parseCsv(bytes, name);
        // A broken file may well give no table, which is accepted; a table that does exist has to
        // be consistent.
        if (CsvTable* table = root->getTable()) {
            for (int r = 0; r < table->getRowCount(); ++r) {
                EXPECT_GE(table->getRowLineCount(table->getRow(r)), 0);
            }
            for (int c = 1; c < table->getTypedColumnCount(); ++c) {
                // However the lines were cut, each of these columns has one value per data line,
                // so one line number fits them all.
                EXPECT_EQ(table->getColumn(c)->getValueCount(), table->getLineCount()) << name;
            }
        }
    }
}

// Reads a file from disk through the by-name getters, with a table in each of its two sections.
TEST(CsvTest, FixtureWithSectionsArraysAndQuotes) {
    const std::string bytes = test::readFile(test::sourcePath("tests/data/fixtures/csv/sections.csv"));
    auto root = parseCsv(bytes, "sections.csv");
    ASSERT_EQ(root->getChildCount(), 2);
    const CsvTable& heroes = *root->getChild(0)->getTable();
    const CsvRow* knight = heroes.findRowByName("Knight");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(str(knight->getStringByName("Title")), "Sir, the brave");
    EXPECT_EQ(knight->getArraySizeByName("Levels"), 3);
    // The second argument is the element: 2 is the third and last value of Levels.
    EXPECT_EQ(knight->getIntByName("Levels", 2), 30);
    EXPECT_TRUE(knight->getBoolByName("Melee"));
    const CsvTable& items = *root->getChild(1)->getTable();
    EXPECT_EQ(items.getRowCount(), 2);
    EXPECT_FLOAT_EQ(items.findRowByName("Potion")->getFloatByName("Weight"), 0.5f);
}

} // namespace
} // namespace ql
