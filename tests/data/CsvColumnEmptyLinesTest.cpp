#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "data/CsvColumn.h"
#include "data/CsvSection.h"

namespace ql {
namespace column_empty_lines_test {

// A column that has been given only empty lines counts them without storing them: its stored-values
// pointer is null until a value comes, and every reader gives the empty value as a stored empty value
// would. Each kind of column is compared with a twin whose empty lines are stored (a value appended
// first and removed again).
struct Kind {
    const char* what;
    CsvColumnType type;
    bool keepsBytes; // reserved: a text column being filled keeps its texts as bytes
    std::function<void(CsvColumn&)> value;
};

const Kind kKinds[] = {
    {"int", CsvColumnType::Int, false, [](CsvColumn& c) { c.appendInt(-7); }},
    {"bool", CsvColumnType::Bool, false, [](CsvColumn& c) { c.appendBool(true); }},
    {"float", CsvColumnType::Float, false, [](CsvColumn& c) { c.appendFloat(2.5f); }},
    {"text", CsvColumnType::Text, false, [](CsvColumn& c) { c.appendText(String("plain text")); }},
    {"kept text", CsvColumnType::Text, true, [](CsvColumn& c) { c.appendTextBytes("a text kept as bytes here", 25); }},
};

constexpr int kLines = 303;

// `kLines` empty lines, given the ways the parse gives them: single empty cells, a run, an empty parsed
// cell and a block without a listed cell.
std::unique_ptr<CsvColumn> onlyEmptyLines(const Kind& kind) {
    auto column = std::make_unique<CsvColumn>(kind.type, kind.keepsBytes ? 8 : 0);
    column->appendEmpty();
    column->appendEmptyRun(250);
    column->appendParsedText("", 0);
    const CsvLineSlice lines[1] = {};
    const CsvCellRef cells[1] = {};
    const uint16_t lineOf[1] = {};
    column->appendListedTexts(lines, cells, lineOf, 0, 51);
    return column;
}

std::unique_ptr<CsvColumn> storedEmptyLines(const Kind& kind) {
    auto column = std::make_unique<CsvColumn>(kind.type, kind.keepsBytes ? 8 : 0);
    kind.value(*column);
    column->appendEmptyRun(kLines);
    column->removeAt(0);
    return column;
}

const void* storedValues(const CsvColumn& column) {
    switch (column.getType()) {
    case CsvColumnType::Int:
        return column.storedInts();
    case CsvColumnType::Bool:
        return column.storedBools();
    case CsvColumnType::Float:
        return column.storedFloats();
    default:
        return nullptr;
    }
}

// Every reader of every line of both columns gives the same, without a report.
void expectSameLines(const CsvColumn& got, const CsvColumn& want, const std::string& where) {
    const int before = getErrorCount();
    ASSERT_EQ(got.getValueCount(), want.getValueCount()) << where;
    for (int line = 0; line < want.getValueCount(); ++line) {
        ASSERT_EQ(got.getStoredInt(line), want.getStoredInt(line)) << where << ", line " << line;
        ASSERT_EQ(got.getStoredBool(line), want.getStoredBool(line)) << where << ", line " << line;
        ASSERT_EQ(got.getStoredFloat(line), want.getStoredFloat(line)) << where << ", line " << line;
        ASSERT_EQ(got.getTextView(line), want.getTextView(line)) << where << ", line " << line;
        ASSERT_EQ(got.getText(line), want.getText(line)) << where << ", line " << line;
        ASSERT_EQ(got.copyText(line), want.copyText(line)) << where << ", line " << line;
        ASSERT_EQ(got.textHasByte(line, 'a'), want.textHasByte(line, 'a')) << where << ", line " << line;
        ASSERT_EQ(got.isEmptyAt(line), want.isEmptyAt(line)) << where << ", line " << line;
        ASSERT_EQ(got.isTextEmptyAt(line, line), want.isTextEmptyAt(line, line)) << where << ", line " << line;
    }
    EXPECT_EQ(got.holdsOnlyEmptyValues(), want.holdsOnlyEmptyValues()) << where;
    EXPECT_EQ(got.countValues(0, kLines + 5), want.countValues(0, kLines + 5)) << where;
    EXPECT_TRUE(got.equals(want)) << where;
    EXPECT_TRUE(want.equals(got)) << where;
    EXPECT_EQ(getErrorCount(), before) << where;
}

TEST(CsvColumnEmptyLinesTest, EmptyLinesOfAColumnWithoutValuesAreCountedNotStoredAndReadAsEmpty) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        const std::unique_ptr<CsvColumn> counted = onlyEmptyLines(kind);
        const std::unique_ptr<CsvColumn> stored = storedEmptyLines(kind);
        EXPECT_EQ(counted->getValueCount(), kLines);
        EXPECT_EQ(storedValues(*counted), nullptr);
        EXPECT_TRUE(counted->holdsOnlyEmptyValues());
        expectSameLines(*counted, *stored, "as counted");
        const std::unique_ptr<CsvColumn> copy(counted->clone());
        expectSameLines(*copy, *stored, "its copy");
        // A line past the values is reported as before.
        for (const int line : {-1, kLines}) {
            const int before = getErrorCount();
            EXPECT_EQ(counted->getInt(line), 0);
            EXPECT_TRUE(counted->getTextView(line).empty());
            EXPECT_EQ(getErrorCount() - before, 2) << line;
        }
        // A column with a value differs from it.
        const std::unique_ptr<CsvColumn> valued = storedEmptyLines(kind);
        kind.value(*valued);
        valued->removeAt(0);
        EXPECT_FALSE(counted->equals(*valued));
        EXPECT_FALSE(valued->equals(*counted));
    }
}

// Whatever changes the column first, the counted lines get their places and the column ends as its
// twin with stored empty lines does under the same change.
TEST(CsvColumnEmptyLinesTest, EveryChangeAfterCountedEmptyLinesLeavesTheColumnAsWithStoredOnes) {
    struct Change {
        const char* what;
        std::function<void(CsvColumn&, const Kind&)> apply;
    };
    const Change changes[] = {
        {"a value appended", [](CsvColumn& c, const Kind& k) { k.value(c); }},
        {"more empty lines", [](CsvColumn& c, const Kind&) { c.appendEmptyRun(7); c.appendEmpty(); }},
        {"a line set",
         [](CsvColumn& c, const Kind& k) {
             auto from = std::make_unique<CsvColumn>(k.type, 1);
             k.value(*from);
             c.copyValue(5, *from, 0);
         }},
        {"a line set empty", [](CsvColumn& c, const Kind&) { c.setEmpty(9); }},
        {"an empty line inserted", [](CsvColumn& c, const Kind&) { c.insertEmpty(0); }},
        {"a line removed", [](CsvColumn& c, const Kind&) { c.removeAt(1); }},
        {"lines removed", [](CsvColumn& c, const Kind&) { c.removeRange(10, 100); }},
        {"lines shifted up", [](CsvColumn& c, const Kind&) { c.shiftUp(0, 20); }},
        {"a text set as bytes", [](CsvColumn& c, const Kind&) { c.setTextBytes(3, "set afterwards"); }},
        {"a parsed text appended", [](CsvColumn& c, const Kind&) { c.appendParsedText("parsed cell", 11); }},
    };
    for (const Kind& kind : kKinds) {
        for (const Change& change : changes) {
            const std::string where = std::string(kind.what) + ", " + change.what;
            const std::unique_ptr<CsvColumn> counted = onlyEmptyLines(kind);
            const std::unique_ptr<CsvColumn> stored = storedEmptyLines(kind);
            const int before = getErrorCount();
            change.apply(*counted, kind);
            const int reports = getErrorCount() - before;
            change.apply(*stored, kind);
            EXPECT_EQ(getErrorCount() - before, 2 * reports) << where; // the same reports, if any
            ASSERT_EQ(counted->getValueCount(), stored->getValueCount()) << where;
            for (int line = 0; line < stored->getValueCount(); ++line) {
                ASSERT_EQ(counted->getStoredInt(line), stored->getStoredInt(line)) << where << ", line " << line;
                ASSERT_EQ(counted->getStoredBool(line), stored->getStoredBool(line)) << where << ", line " << line;
                ASSERT_EQ(counted->getStoredFloat(line), stored->getStoredFloat(line)) << where << ", line " << line;
                ASSERT_EQ(counted->getTextView(line), stored->getTextView(line)) << where << ", line " << line;
            }
            EXPECT_TRUE(counted->equals(*stored)) << where;
            EXPECT_EQ(counted->holdsOnlyEmptyValues(), stored->holdsOnlyEmptyValues()) << where;
        }
    }
}

// A counted empty line copied into another column stores the empty value there.
TEST(CsvColumnEmptyLinesTest, ACountedEmptyLineCopiesAsTheEmptyValue) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        const std::unique_ptr<CsvColumn> counted = onlyEmptyLines(kind);
        CsvColumn target(kind.type, 2);
        kind.value(target);
        kind.value(target);
        target.copyValue(0, *counted, 100);
        target.copyValue(2, *counted, 0);
        ASSERT_EQ(target.getValueCount(), 3);
        EXPECT_TRUE(target.isEmptyAt(0));
        EXPECT_FALSE(target.isEmptyAt(1));
        EXPECT_TRUE(target.isEmptyAt(2));
        if (!target.isTextType()) {
            EXPECT_NE(storedValues(target), nullptr);
        }
    }
}

} // namespace column_empty_lines_test
} // namespace ql
