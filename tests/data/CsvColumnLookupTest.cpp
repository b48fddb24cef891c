#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "data/CsvColumn.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "CsvTestSupport.h"

namespace ql {
namespace {

// Column lookups by a C string give the full lookup's answer however often the same pointer is asked
// with a changed text, and after every change of the names.
TEST(CsvColumnLookupTest, SamePointerWithChangingTextAndNames) {
    auto root = test::parseCsv("Name,Alpha,Beta,Alpha\nString,Int,Int,Int\nrow,1,2,3\n");
    CsvTable& table = *root->getTable();
    char name[16] = {};
    struct Step {
        const char* text;   // written into the one buffer before the lookup
        const char* addColumn; // a column appended before the lookup (null: none)
        int expected;
    };
    const Step steps[] = {
        {"Alpha", nullptr, 1}, // the first of two columns of the name
        {"Alpha", nullptr, 1},
        {"Beta", nullptr, 2},
        {"Bet", nullptr, -1},
        {"Beta", nullptr, 2},
        {"Gamma", nullptr, -1},
        {"Gamma", nullptr, -1},
        {"Gamma", "Gamma", 4}, // a name missing before is found once its column exists
        {"Alph", nullptr, -1},
        {"", nullptr, -1},
        {"Name", nullptr, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        std::memset(name, 0, sizeof(name));
        std::memcpy(name, step.text, std::strlen(step.text));
        if (step.addColumn != nullptr) {
            table.addColumn(String(step.addColumn), CsvColumnType::Int, false);
        }
        EXPECT_EQ(table.getColumnIndex(name), step.expected);
        EXPECT_EQ(table.getColumnIndex(String(name)), step.expected);
        EXPECT_EQ(table.getRow(0)->getColumnIndex(name), step.expected);
    }
    // Moving a column changes which index a name has.
    EXPECT_EQ(table.getColumnIndex("Beta"), 2);
    table.moveColumn(2, 0);
    EXPECT_EQ(table.getColumnIndex("Beta"), 0);
    EXPECT_EQ(table.getIntByName("Beta", 0), 2);
    // A name longer than any kept copy is still found every time.
    const std::string longName(200, 'x');
    table.addColumn(String(longName.c_str()), CsvColumnType::Int, false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.getColumnIndex(longName.c_str()), table.getColumnCount() - 1);
    }
}

// A byte is found in a line's text alike while the texts are kept as places in the file's bytes, as
// copies, and after they became Strings; a line outside the values gives false with a report.
TEST(CsvColumnLookupTest, TextHasByteBeforeAndAfterTheStringsAreMade) {
    auto bytes = std::make_shared<const std::string>("Key,Text\nString,String\na,plain\nb,back\\slash\nc,\n");
    CsvSourceBytesScope source(bytes, bytes->data(), bytes->size());
    auto root = test::parseCsv(*bytes);
    CsvColumn kept(CsvColumnType::Text, 4);
    kept.appendTextBytes("x\\y", 3); // copied: not inside the source bytes
    kept.appendTextBytes("xy", 2);
    for (const CsvColumn* column : {static_cast<const CsvColumn*>(root->getTable()->getColumn(1)), static_cast<const CsvColumn*>(&kept)}) {
        const bool fileColumn = column != &kept;
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "kept as bytes" : "made into Strings");
            if (fileColumn) {
                EXPECT_FALSE(column->textHasByte(0, '\\'));
                EXPECT_TRUE(column->textHasByte(1, '\\'));
                EXPECT_FALSE(column->textHasByte(2, '\\'));
                EXPECT_TRUE(column->textHasByte(0, 'p'));
            } else {
                EXPECT_TRUE(column->textHasByte(0, '\\'));
                EXPECT_FALSE(column->textHasByte(1, '\\'));
            }
            test::CsvLogCapture log;
            EXPECT_FALSE(column->textHasByte(7, 'x'));
            EXPECT_FALSE(log.errors.empty());
            column->getText(0); // makes the Strings
        }
    }
}

// Every change of a value in any column of a table, and every column added, moves the table's values
// stamp; reading cells (texts made into Strings among them) leaves it where it was.
TEST(CsvColumnLookupTest, ValuesStampMovesWithEveryValueChangedAndOnlyThen) {
    auto root = test::parseCsv("Name,Count,Label\nString,Int,String\nrow,1,first\nother,2,second\n");
    CsvTable& table = *root->getTable();
    CsvRow& row = *table.getRow(0);
    struct Step {
        const char* what;
        void (*change)(CsvTable&, CsvRow&);
        bool moves;
    };
    const Step steps[] = {
        {"int read", [](CsvTable&, CsvRow& r) { (void)r.getIntAt(1, 0); }, false},
        {"text read as a String", [](CsvTable&, CsvRow& r) { (void)r.getStringAt(2, 0); }, false},
        {"int set", [](CsvTable&, CsvRow& r) { r.setInt(1, 5); }, true},
        {"text set", [](CsvTable&, CsvRow& r) { r.setString(2, String("late")); }, true},
        {"cell emptied", [](CsvTable& t, CsvRow& r) { t.getColumn(1)->setEmpty(r.getFirstLine()); }, true},
        {"line inserted", [](CsvTable&, CsvRow& r) { r.insertLine(); }, true},
        {"column added", [](CsvTable& t, CsvRow&) { t.addColumn(String("Extra"), CsvColumnType::Int, false); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const uint64_t before = table.getValuesStamp();
        step.change(table, row);
        EXPECT_EQ(table.getValuesStamp() != before, step.moves);
    }
    EXPECT_EQ(row.getIntAt(1, 0), 0); // emptied above: the values the steps changed are there
}

} // namespace
} // namespace ql
