#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

#include "CsvTestSupport.h"
#include "core/CrashScope.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/CsvWriter.h"

namespace ql {
namespace {

using test::CsvLogCapture;
using test::parseCsv;
using test::str;

std::string joinLines(const StringArray& lines) {
    std::string text;
    for (const String& line : lines) {
        text += line.c_str();
        text += '\n';
    }
    return text;
}

std::string writeText(const CsvSection& section, bool padAndQuote) {
    CsvWriter writer;
    return str(writer.toText(section, padAndQuote));
}

constexpr const char kTable[] =
    "Name,Count,On,Rate,Note\n"
    "String,Int,Bool,Float,String\n"
    "a,3,TRUE,0.1,\"x, y\"\n"
    ",0,,2.5,\n"
    ",7,,,\n"
    "b,0,FALSE,0,plain\n";

TEST(CsvWriterTest, WritesRecordsWithArraysAndEmptyZeros) {
    auto root = parseCsv(kTable);
    EXPECT_EQ(writeText(*root, false),
              "Name,Count,On,Rate,Note\n"
              "String,Int,Boolean,Float,String\n"
              "a,3,TRUE,0.1,\"x, y\"\n"
              ",,,2.5,\n"
              ",7,,,\n"
              "b,,,,plain\n");
    EXPECT_EQ(writeText(*root, true),
              "\"Name\",\"Count\",\"On\",\"Rate\",\"Note\"\n"
              "\"String\",\"Int\",\"Boolean\",\"Float\",\"String\"\n"
              "\"a\",3,\"TRUE\",0.1,\"x, y\"\n"
              ",,,2.5,\n"
              ",7,,,\n"
              "\"b\",,,,\"plain\"\n");
}

TEST(CsvWriterTest, KeyCellOfANumberOrBoolKeyIsAlwaysWritten) {
    auto root = parseCsv("Id,On\nInt,Bool\n0,TRUE\n5,\n");
    auto boolKey = parseCsv("On,Id\nBool,Int\nFALSE,1\n");
    EXPECT_EQ(writeText(*root, false), "Id,On\nInt,Boolean\n0,TRUE\n5,\n");
    EXPECT_EQ(writeText(*boolKey, false), "On,Id\nBoolean,Int\nFALSE,1\n");
}

TEST(CsvWriterTest, SaveAndReloadKeepsNamesTypesAndValues) {
    auto root = parseCsv(kTable);
    test::TempDir dir;
    const String path(dir.file("out.csv").c_str());
    ASSERT_TRUE(root->save(path));
    const std::string bytes = test::readFile(path.c_str());
    auto again = parseCsv(bytes);
    const CsvTable& table = *again->getTable();
    const CsvTable& original = *root->getTable();
    ASSERT_EQ(table.getColumnCount(), original.getColumnCount());
    for (int c = 0; c < table.getColumnCount(); ++c) {
        EXPECT_EQ(table.getColumnName(c), original.getColumnName(c));
        EXPECT_EQ(table.getColumnType(c), original.getColumnType(c));
    }
    ASSERT_EQ(table.getRowCount(), 2);
    EXPECT_EQ(table.getLineCount(), 4);
    for (int line = 0; line < 4; ++line) {
        EXPECT_EQ(table.getInt(1, line), original.getInt(1, line)) << line;
        EXPECT_EQ(table.getBool(2, line), original.getBool(2, line)) << line;
        EXPECT_EQ(table.getFloat(3, line), original.getFloat(3, line)) << line;
        EXPECT_EQ(table.getString(4, line), original.getString(4, line)) << line;
    }
    // Zeros and false come back as empty cells (which read the same).
    EXPECT_TRUE(table.isEmptyAt(1, 1));
    EXPECT_TRUE(table.isEmptyAt(2, 3));
    EXPECT_FALSE(original.isEmptyAt(2, 3));
}

TEST(CsvWriterTest, TextsWithSeparatorsQuotesAndLineFeedsRoundTrip) {
    CsvSection root(String("t.csv"));
    CsvTable* table = new CsvTable(&root, 0);
    root.setTable(table);
    table->addColumn(String("Key"), CsvColumnType::Text, false);
    table->addColumn(String("Text"), CsvColumnType::Text, false);
    const char* texts[] = {"a,b", "say \"hi\", then go", "two\nlines", "\"", "\",", "ends with quote\""};
    for (const char* text : texts) {
        CsvRow* row = table->addRow();
        row->setString(0, String("k"), 0);
        row->setString(1, String(text), 0);
    }
    for (bool padAndQuote : {false, true}) {
        auto again = parseCsv(writeText(root, padAndQuote));
        const CsvTable& read = *again->getTable();
        ASSERT_EQ(read.getRowCount(), 6) << padAndQuote;
        for (int r = 0; r < 6; ++r) {
            EXPECT_EQ(str(read.getRow(r)->getUnescapedString(1)), texts[r]) << padAndQuote << " " << r;
        }
    }
    // A cell holding the separator is quoted even without padAndQuote.
    EXPECT_NE(writeText(root, false).find("k,\"a,b\""), std::string::npos);
}

// Names are written as they are, quoted where a quote mark or the separator would mislead the reader; only
// a line feed, which would end the line, comes back as its escape.
TEST(CsvWriterTest, SectionAndColumnNamesKeepQuotes) {
    const char* names[] = {"say \"hi\"", "\"lead", "a,b", "end\"", "plain", "two\nlines"};
    const char* readBack[] = {"say \"hi\"", "\"lead", "a,b", "end\"", "plain", "two\\nlines"};
    CsvSection root(String("n.csv"));
    CsvSection* child = new CsvSection(String("n.csv"));
    root.addChild(child);
    CsvTable* table = new CsvTable(child, 0);
    child->setTable(table);
    for (const char* name : names) {
        table->addColumn(String(name), CsvColumnType::Text, false);
    }
    table->addRow()->setString(0, String("k"), 0);
    for (const char* sectionName : {"say \"hi\"", "\"lead"}) {
        child->setName(String(sectionName));
        for (bool padAndQuote : {false, true}) {
            const std::string text = writeText(root, padAndQuote);
            auto again = parseCsv(text);
            ASSERT_EQ(again->getChildCount(), 1) << text;
            EXPECT_EQ(str(again->getChild(0)->getName()), sectionName) << text;
            const CsvTable* read = again->getChild(0)->getTable();
            ASSERT_NE(read, nullptr) << text;
            ASSERT_EQ(read->getColumnCount(), 6) << text;
            for (int c = 0; c < 6; ++c) {
                EXPECT_EQ(str(read->getColumnName(c)), readBack[c]) << text;
            }
            EXPECT_EQ(str(read->getString(0, 0)), "k") << text;
        }
    }
}

TEST(CsvWriterTest, NestedSectionsRoundTrip) {
    const std::string bytes = test::readFile(test::sourcePath("tests/data/fixtures/csv/sections.csv"));
    auto root = parseCsv(bytes, "sections.csv");
    CsvWriter writer;
    const StringArray lines = writer.toLines(*root, true);
    EXPECT_EQ(writer.getWidth(), 5);
    EXPECT_EQ(str(lines[0]), "\"Heroes\",,,,");
    auto again = parseCsv(joinLines(lines), "sections.csv");
    ASSERT_EQ(again->getChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(again->getChild(i)->getName(), root->getChild(i)->getName());
        EXPECT_TRUE(again->getChild(i)->getTable()->equals(root->getChild(i)->getTable())) << i;
    }
}

TEST(CsvWriterTest, SaveIsAtomicAndReportsFailure) {
    auto root = parseCsv(kTable);
    test::TempDir dir;
    const std::string path = dir.file("keep.csv");
    ASSERT_TRUE(test::writeFile(path, "old contents\n"));
    CsvLogCapture log;
    // A folder that does not exist: nothing is written, false is returned.
    clearCrashScopeValues();
    EXPECT_FALSE(root->save(String((dir.path() + "/missing/out.csv").c_str())));
    EXPECT_FALSE(log.errors.empty());
    // A crash report would name the file that failed.
    EXPECT_NE(std::string(getCrashScopeValue(String(kFileErrorScopeKey)).view()).find(")out.csv:"), std::string::npos);
    // A read-only folder (when not running as a user who may write anyway): the old file stays.
    ::chmod(dir.path().c_str(), 0500);
    const bool saved = root->save(String(path.c_str()));
    ::chmod(dir.path().c_str(), 0700);
    if (!saved) {
        EXPECT_EQ(test::readFile(path), "old contents\n");
    }
    EXPECT_TRUE(root->save(String(path.c_str())));
    EXPECT_EQ(test::readFile(path), writeText(*root, true));
}

TEST(CsvWriterTest, CloneIsDeepAndMarked) {
    const std::string bytes = test::readFile(test::sourcePath("tests/data/fixtures/csv/sections.csv"));
    auto root = parseCsv(bytes, "sections.csv");
    std::unique_ptr<CsvSection> copy(root->clone());
    EXPECT_TRUE(copy->isCopied());
    EXPECT_FALSE(root->isCopied());
    ASSERT_EQ(copy->getChildCount(), 2);
    CsvSection* heroes = copy->getChild(0);
    EXPECT_TRUE(heroes->isCopied());
    EXPECT_EQ(heroes->getRoot(), copy.get());
    EXPECT_EQ(str(heroes->getFileName()), "sections.csv");
    EXPECT_TRUE(heroes->getTable()->equals(root->getChild(0)->getTable()));
    heroes->getTable()->getRow(0)->setInt(2, 99, 0);
    EXPECT_FALSE(heroes->getTable()->equals(root->getChild(0)->getTable()));
    EXPECT_EQ(root->getChild(0)->getTable()->getRow(0)->getInt(2), 10);
}

TEST(CsvWriterTest, SettingByNameAddsTheColumnAndPads) {
    auto root = parseCsv("k,v\nString,Int\na,1\nb,2\n");
    CsvTable& table = *root->getTable();
    CsvRow* b = table.getRow(1);
    b->setIntByName("extra", 5);
    ASSERT_EQ(table.getColumnCount(), 3);
    EXPECT_EQ(table.getColumnType(2), CsvColumnType::Int);
    EXPECT_EQ(table.getColumn(2)->getValueCount(), 2);
    EXPECT_TRUE(table.isEmptyAt(2, 0));
    EXPECT_EQ(b->getIntByName("extra"), 5);
    // Past the end of the table: every column is padded so that the line exists.
    table.setStringByName(String("z"), "k", 4);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(table.getColumn(c)->getValueCount(), 5) << c;
    }
    EXPECT_EQ(b->getSpan(), 4);
}

TEST(CsvWriterTest, RemoveRowWithAndWithoutShift) {
    for (bool shift : {false, true}) {
        auto root = parseCsv("k,v\nString,Int\na,1\nb,2\n,3\nc,4\n");
        CsvTable& table = *root->getTable();
        CsvRow* c = table.getRow(2);
        table.removeRow(1, shift); // b spans two lines
        ASSERT_EQ(table.getRowCount(), 2);
        EXPECT_EQ(table.getRow(1), c);
        EXPECT_EQ(c->getFirstLine(), 1);
        EXPECT_EQ(str(c->getName()), "c");
        EXPECT_EQ(c->getInt(1), 4);
        EXPECT_EQ(table.getLineCount(), shift ? 4 : 2);
        if (shift) {
            EXPECT_TRUE(table.isEmptyAt(1, 3));
            EXPECT_EQ(c->getArraySize(1), 1); // the freed lines are empty elements of the last record
        }
    }
}

TEST(CsvWriterTest, AppendInAMiddleRowMovesTheFollowingRows) {
    auto root = parseCsv("k,v\nString,Int\na,1\nb,2\nc,3\n");
    CsvTable& table = *root->getTable();
    CsvRow* a = table.getRow(0);
    a->appendInt(10, 1);
    EXPECT_EQ(a->getArraySize(1), 2);
    EXPECT_EQ(a->getIntAt(1, 1), 10);
    EXPECT_EQ(table.getRow(1)->getFirstLine(), 2);
    EXPECT_EQ(table.getRow(2)->getFirstLine(), 3);
    EXPECT_EQ(table.getRow(2)->getInt(1), 3);
    a->appendString(String("t"), 0);
    EXPECT_EQ(table.getRow(1)->getFirstLine(), 3);
}

TEST(CsvWriterTest, SettingPastARecordGrowsItInsteadOfOverwritingTheNext) {
    auto root = parseCsv("k,v\nString,Int\na,1\nb,2\n");
    CsvTable& table = *root->getTable();
    CsvRow* a = table.getRow(0);
    CsvRow* b = table.getRow(1);
    a->setInt(1, 7, 2);
    EXPECT_EQ(a->getSpan(), 3);
    EXPECT_EQ(a->getIntAt(1, 2), 7);
    EXPECT_EQ(str(b->getName()), "b");
    EXPECT_EQ(b->getInt(1), 2);
    EXPECT_EQ(b->getFirstLine(), 3);
}

TEST(CsvWriterTest, InsertEmptyLineMovesRowsAtAndAfterIt) {
    auto root = parseCsv("k,v\nString,Int\na,1\nb,2\n");
    CsvTable& table = *root->getTable();
    table.insertEmptyLine(1);
    EXPECT_EQ(table.getLineCount(), 3);
    EXPECT_EQ(table.getRow(1)->getFirstLine(), 2);
    EXPECT_EQ(str(table.getRow(1)->getName()), "b");
    table.insertEmptyLine(-1);
    EXPECT_EQ(table.getLineCount(), 4);
    table.appendEmptyLine();
    EXPECT_EQ(table.getRow(1)->getSpan(), 3);
}

TEST(CsvWriterTest, CopyFromAddsMissingColumnsAndCopiesArrays) {
    auto source = parseCsv("k,v,extra\nString,Int,Bool\ns,1,TRUE\n,2,\n");
    auto target = parseCsv("k,v\nString,Int\na,5\nb,6\n");
    CsvRow* a = target->getTable()->getRow(0);
    a->copyFrom(*source->getTable()->getRow(0), true);
    const CsvTable& table = *target->getTable();
    EXPECT_EQ(table.getColumnIndex("extra"), 2);
    EXPECT_EQ(str(a->getName()), "s");
    EXPECT_EQ(a->getArraySize(1), 2);
    EXPECT_EQ(a->getIntAt(1, 1), 2);
    EXPECT_TRUE(a->getBoolByName("extra"));
    EXPECT_EQ(table.getRow(1)->getInt(1), 6);
    EXPECT_EQ(table.getRow(1)->getFirstLine(), 2);

    // Within one table the same column indices are used.
    CsvRow* b = table.getRow(1);
    b->copyFrom(*a, false);
    EXPECT_EQ(b->getIntAt(1, 1), 2);
}

TEST(CsvWriterTest, CopyValueBetweenTypes) {
    CsvColumn ints(CsvColumnType::Int, 2);
    CsvColumn texts(CsvColumnType::Text, 2);
    CsvColumn invalid(CsvColumnType::Invalid, 2);
    ints.appendInt(4);
    ints.appendEmpty();
    texts.appendText(String("t"));
    CsvLogCapture log;
    CsvColumn target(CsvColumnType::Int, 2);
    target.copyValue(0, ints, 0);
    target.copyValue(1, ints, 1);
    EXPECT_EQ(target.getStoredInt(0), 4);
    EXPECT_EQ(target.getStoredInt(1), kCsvEmptyInt);
    EXPECT_TRUE(log.errors.empty());
    target.copyValue(0, texts, 0); // another type: reported, the empty value
    EXPECT_TRUE(target.isEmptyAt(0));
    invalid.copyValue(0, texts, 0); // Text into Invalid: reported, the text kept
    EXPECT_EQ(str(invalid.getText(0)), "t");
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST(CsvWriterTest, ColumnWithAnUnknownTypeHasNoStorage) {
    CsvLogCapture log;
    CsvColumn column(static_cast<CsvColumnType>(7), 4);
    EXPECT_FALSE(column.hasStorage());
    column.appendInt(3);
    column.appendEmpty();
    EXPECT_EQ(column.getValueCount(), 0);
    EXPECT_EQ(column.getInt(0), 0);
    EXPECT_FALSE(log.errors.empty());
}

TEST(CsvWriterTest, InsertAndMoveColumns) {
    auto root = parseCsv("a,b,c\nString,Int,Int\nr,1,2\n");
    CsvTable& table = *root->getTable();
    CsvLogCapture log;
    table.insertColumnAt(String("n"), CsvColumnType::Bool, 1);
    EXPECT_EQ(str(table.getColumnName(1)), "n");
    EXPECT_EQ(table.getColumn(1)->getValueCount(), 0); // empty until padded
    table.padColumns(table.getLineCount());
    EXPECT_EQ(table.getColumn(1)->getValueCount(), 1);
    EXPECT_EQ(table.getIntByName("c", 0), 2);
    table.insertColumnAt(String("bad"), CsvColumnType::Int, 9);
    EXPECT_EQ(table.getColumnCount(), 4);
    table.moveColumn(0, 4); // to the end
    EXPECT_EQ(str(table.getColumnName(3)), "a");
    table.moveColumn(3, 0);
    EXPECT_EQ(str(table.getColumnName(0)), "a");
    table.moveColumn(2, 1);
    EXPECT_EQ(str(table.getColumnName(1)), "b");
    EXPECT_EQ(table.getIntByName("b", 0), 1);
    table.moveColumn(-1, 0);
    table.moveColumn(0, 5);
    EXPECT_EQ(log.debugLines.size(), 3u);
    EXPECT_TRUE(log.errors.empty());
}

} // namespace
} // namespace ql
