/*
 * Applies patch tables to a small target table and checks the result cell by cell or as text. Each
 * patch line carries a command that says which target line it overwrites or that it is appended,
 * and its values are matched to the target's columns by name. A patch whose columns do not fit is
 * refused as a whole, while a bad command costs just its own line. The last tests copy chosen
 * lines into an extract, turn it into JSON and read it back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CsvTestSupport.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"
#include "data/CsvWriter.h"
#include "data/DataPatch.h"
#include "json/JsonNode.h"

namespace ql {
namespace {

using test::CsvLogCapture;
using test::parseCsv;
using test::str;

constexpr const char kTarget[] =
    "Name,Hp,Fast\n"
    "String,Int,Bool\n"
    "knight,100,FALSE\n"
    "archer,60,TRUE\n"
    ",5,\n"
    "mage,40,\n";

// Turns a table into text so that a test can show that nothing in it changed.
std::string tableText(const CsvSection& section) {
    CsvWriter writer;
    return str(writer.toText(section, false));
}

TEST(DataPatchTest, ReplaceLineAndAppend) {
    auto target = parseCsv(kTarget);
    auto patch = parseCsv(
        "Name,Hp,Fast,PatchCommand\n"
        "String,Int,Bool,String\n"
        "knight,120,TRUE,replace:knight\n"
        "archer2,,,line:2\n"
        "rogue,70,TRUE,append\n"
        ",8,,append:\n"); // no key: an array element of the last record
    CsvLogCapture log;
    EXPECT_TRUE(applyPatch(*target->getTable(), *patch->getTable()));
    EXPECT_TRUE(log.errors.empty());
    const CsvTable& table = *target->getTable();
    EXPECT_EQ(table.findRowByName("knight")->getInt(1), 120);
    EXPECT_TRUE(table.findRowByName("knight")->getBool(2));
    // Line 2 was archer's array element; its key cell now names it, empty values copied too.
    EXPECT_EQ(str(table.getString(0, 2)), "archer2");
    EXPECT_TRUE(table.isEmptyAt(1, 2));
    ASSERT_EQ(table.getRowCount(), 4);
    const CsvRow* rogue = table.findRowByName("rogue");
    ASSERT_NE(rogue, nullptr);
    // The target's lines were 0 to 3, so the first appended line is 4.
    EXPECT_EQ(rogue->getFirstLine(), 4);
    EXPECT_EQ(rogue->getArraySize(1), 2);
    EXPECT_EQ(rogue->getIntAt(1, 1), 8);
    EXPECT_EQ(table.getLineCount(), 6);
}

TEST(DataPatchTest, ExtraPatchColumnsAreIgnored) {
    auto target = parseCsv(kTarget);
    // The columns come in another order, with Note unknown to the target. Values find their column
    // by name, and the target does not gain a column.
    auto patch = parseCsv("PatchCommand,Fast,Note,Hp,Name\nString,Bool,String,Int,String\nreplace:mage,TRUE,zz,41,mage\n");
    EXPECT_TRUE(applyPatch(*target->getTable(), *patch->getTable()));
    EXPECT_EQ(target->getTable()->findRowByName("mage")->getInt(1), 41);
    EXPECT_EQ(target->getTable()->getColumnCount(), 3);
}

TEST(DataPatchTest, MissingOrMistypedColumnRefusesTheWholePatch) {
    // The first patch lacks Fast, the second declares it as Int instead of Bool. Both name an
    // existing knight, so a partly applied patch would show up in the text.
    const char* patches[] = {
        "Name,Hp,PatchCommand\nString,Int,String\nknight,1,replace:knight\n",
        "Name,Hp,Fast,PatchCommand\nString,Int,Int,String\nknight,1,1,replace:knight\n",
    };
    for (const char* text : patches) {
        auto target = parseCsv(kTarget);
        const std::string before = tableText(*target);
        auto patch = parseCsv(text);
        CsvLogCapture log;
        EXPECT_FALSE(applyPatch(*target->getTable(), *patch->getTable()));
        // One report for the refused patch, not one for each of its lines.
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(tableText(*target), before);
    }
}

TEST(DataPatchTest, BadInstructionsAreReportedAndSkipped) {
    struct Case {
        const char* command;
        const char* report; // what the one error names: the operation code of a bad command
    };
    // The codes in the reports are 0 for replace, 1 for line, 2 for append and -1 for an unknown
    // word. A line of -1 means that no target line was found; append already has its line, 4, the
    // first after the existing ones, when its third part turns out to be bad.
    const Case cases[] = {
        {"replace:nobody", "operation 0, line -1"}, // key not in the target
        {"line:x", "operation 1, line -1"},         // not a number
        {"line:-1", "operation 1, line -1"},
        {"line:-0", "operation 1, line -1"},        // digits only: no sign, not even on zero
        {"line:+1", "operation 1, line -1"},
        {"line:", "operation 1, line -1"},
        {"line:99999999", "names line 99999999"},   // beyond any table: refused, never padded to
        {"append:k:x", "operation 2, line 4, part 3 -1"}, // bad third part
        {"append:k:-2", "operation 2, line 4, part 3 -1"},
        {"append:k:-0", "operation 2, line 4, part 3 -1"},
        {"frobnicate:k", "operation -1"},           // unknown word
        {"append:a:1:2", "4 parts"},                // four parts
        {"", "operation -1"},                       // nothing
    };
    for (const auto& [command, report] : cases) {
        auto target = parseCsv(kTarget);
        const std::string before = tableText(*target);
        auto patch = parseCsv(std::string("Name,Hp,Fast,PatchCommand\nString,Int,Bool,String\nz,1,TRUE,") + command + "\n");
        CsvLogCapture log;
        // True in spite of the error: a false result is kept for patches whose columns do not fit.
        EXPECT_TRUE(applyPatch(*target->getTable(), *patch->getTable())) << command;
        EXPECT_EQ(log.errors.size(), 1u) << command;
        EXPECT_TRUE(log.errorContains(report)) << command << ": " << (log.errors.empty() ? "" : log.errors[0]);
        EXPECT_EQ(tableText(*target), before) << command;
        // Still four lines, so a refused command has not padded or appended anything either.
        EXPECT_EQ(target->getTable()->getLineCount(), 4) << command;
    }
}

// A line past the end pads the table with empty lines up to it; a new row starts there when the patch
// line names one, else the line joins the last row.
TEST(DataPatchTest, ALinePastTheEndPadsTheTable) {
    struct Case {
        const char* name;
        int rowsAfter;
    } cases[] = {{"rogue", 4}, {"", 3}};
    for (const Case& c : cases) {
        auto target = parseCsv(kTarget);
        auto patch = parseCsv(std::string("Name,Hp,Fast,PatchCommand\nString,Int,Bool,String\n") + c.name +
                              ",7,TRUE,line:6\n");
        CsvLogCapture log;
        EXPECT_TRUE(applyPatch(*target->getTable(), *patch->getTable())) << c.name;
        EXPECT_TRUE(log.errors.empty()) << c.name;
        const CsvTable& table = *target->getTable();
        EXPECT_EQ(table.getLineCount(), 7) << c.name;
        EXPECT_EQ(table.getRowCount(), c.rowsAfter) << c.name;
        EXPECT_EQ(table.getInt(1, 6), 7) << c.name;
        EXPECT_TRUE(table.getColumn(1)->isEmptyAt(4)) << c.name;
        EXPECT_TRUE(table.getColumn(1)->isEmptyAt(5)) << c.name;
    }
}

TEST(DataPatchTest, GoodThirdPartAndCaseOfWords) {
    auto target = parseCsv(kTarget);
    auto patch = parseCsv("Name,Hp,Fast,PatchCommand\nString,Int,Bool,String\nmage,1,TRUE,REPLACE:mage:3\nknight,2,,Line:0:99999999999\n");
    CsvLogCapture log;
    EXPECT_TRUE(applyPatch(*target->getTable(), *patch->getTable()));
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(target->getTable()->findRowByName("mage")->getInt(1), 1);
    EXPECT_EQ(target->getTable()->getInt(1, 0), 2);
}

TEST(DataPatchTest, WithoutCommandColumnColumnZeroHoldsTheCommands) {
    // The target has a Cmd column as well, because a patch must contain the columns of its target.
    auto target = parseCsv("Cmd,Hp\nString,Int\nappend,1\n");
    auto patch = parseCsv("Cmd,Hp\nString,Int\nappend,5\n");
    CsvLogCapture log;
    EXPECT_TRUE(applyPatch(*target->getTable(), *patch->getTable()));
    // The fallback to column 0 is noted at debug level and is not an error.
    EXPECT_TRUE(log.debugContains("no command column"));
    EXPECT_EQ(target->getTable()->getRowCount(), 2);
    EXPECT_EQ(target->getTable()->getInt(1, 1), 5);
}

TEST(DataPatchTest, FindLineOfKey) {
    auto target = parseCsv(kTarget);
    EXPECT_EQ(findLineOfKey(String("archer"), *target->getTable()), 1);
    EXPECT_EQ(findLineOfKey(String("nobody"), *target->getTable()), -1);
    EXPECT_EQ(findLineOfKey(String(), *target->getTable()), -1);
    auto numbers = parseCsv("Id,v\nInt,Int\n1,2\n");
    CsvLogCapture log;
    // Keys are looked up in a text first column only, so "1" does not match the number 1 and the
    // Int column is reported instead.
    EXPECT_EQ(findLineOfKey(String("1"), *numbers->getTable()), -1);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(log.errorContains("'Id'")); // the report names the column
}

TEST(DataPatchTest, ExtractReportsRowIdsThatDoNotMatchItsLines) {
    auto source = parseCsv("Name,Hp\nString,Int\nknight,1\n");
    TableExtract extract;
    Array<int> lines;
    lines.add(0);
    // Records one row id for each line it copies, here one.
    extract.build(7, *source->getTable(), lines);
    // Adding a row directly to the table bypasses build, so the table now has two lines but still
    // one row id.
    extract.getTable()->addRow()->setInt(1, 5, 0); // a line without a row id
    CsvLogCapture log;
    std::unique_ptr<JsonObject> json(extract.toJson());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(log.errorContains("1 row ids for the 2 lines"));
}

TEST(DataPatchTest, ExtractToJsonAndBack) {
    auto source = parseCsv(
        "Name,Hp,Fast,Rate,Note\n"
        "String,Int,Bool,Float,String\n"
        "knight,100,FALSE,1.5,-\n"
        ",7,,,\n"
        "archer,,TRUE,,bow\n");
    TableExtract extract;
    Array<int> lines;
    lines.add(2);
    lines.add(0);
    lines.add(9); // not a line of the source: reported, skipped
    CsvLogCapture log;
    extract.build(42, *source->getTable(), lines);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(extract.getTableId(), 42);
    ASSERT_EQ(extract.getTable()->getRowCount(), 2);
    // The id remembers the line in the source, not the position in the extract.
    EXPECT_EQ(extract.getRowIds()[0].line, 2);

    std::unique_ptr<JsonObject> json(extract.toJson());
    // The Float column is left out, once for the schema and once per line that has a value.
    EXPECT_EQ(log.errors.size(), 3u);
    // Columns are grouped by type in the schema. Empty cells are left out of the values, so archer
    // has no "Hp", and knight's "-" is dropped as well. The table id inside each row id is 0 and
    // not the extract's 42.
    EXPECT_EQ(str(JsonNode::toText(json.get())),
              "{\"tableId\":42,\"schema\":{\"text\":[\"Name\",\"Note\"],\"int\":[\"Hp\"],\"bool\":[\"Fast\"]},"
              "\"rows\":[{\"id\":{\"tableId\":0,\"line\":2},\"values\":{\"Name\":\"archer\",\"Fast\":true,\"Note\":\"bow\"}},"
              "{\"id\":{\"tableId\":0,\"line\":0},\"values\":{\"Name\":\"knight\",\"Hp\":100,\"Fast\":false}}]}");

    TableExtract back;
    ASSERT_TRUE(back.fromJson(*json));
    EXPECT_EQ(back.getTableId(), 42);
    const CsvTable& table = *back.getTable();
    ASSERT_EQ(table.getColumnCount(), 4); // texts, then ints, then bools
    EXPECT_EQ(str(table.getColumnName(1)), "Note");
    EXPECT_EQ(table.getColumnType(2), CsvColumnType::Int);
    ASSERT_EQ(table.getRowCount(), 2);
    EXPECT_EQ(str(table.getRow(0)->getName()), "archer");
    // Column 2 is Hp after the grouping; archer had no value there, and it comes back as an empty
    // cell, not as 0.
    EXPECT_TRUE(table.isEmptyAt(2, 0));
    EXPECT_EQ(table.getInt(2, 1), 100);
    EXPECT_FALSE(table.getBool(3, 1));
    // Together with the line above this tells a stored FALSE from a cell without a value.
    EXPECT_FALSE(table.isEmptyAt(3, 1));
    EXPECT_TRUE(table.isEmptyAt(1, 1)); // the skip marker was left out
    EXPECT_EQ(back.getRowIds()[1].line, 0);

    // Drops the table, so the reference named table must not be used after this.
    back.reset();
    EXPECT_EQ(back.getTableId(), -1);
    EXPECT_EQ(back.getTable(), nullptr);
}

TEST(DataPatchTest, ExtractFromJsonWithWrongKindsAndMissingIds) {
    JsonObject document;
    document.addInt(csv_texts::kExtractTableIdKey, 3);
    JsonObject* schema = new JsonObject();
    JsonArray* ints = new JsonArray();
    ints->addString(String("n"));
    schema->add(csv_texts::kExtractIntColumnsKey, ints);
    document.add(csv_texts::kExtractSchemaKey, schema);
    JsonArray* rows = new JsonArray();
    JsonObject* row = rows->addNewObject();
    JsonObject* values = new JsonObject();
    // The schema declares n as an integer column, but the row gives it a text.
    values->addString("n", String("text"));
    row->add(csv_texts::kExtractValuesKey, values);
    document.add(csv_texts::kExtractRowsKey, rows);

    TableExtract extract;
    CsvLogCapture log;
    ASSERT_TRUE(extract.fromJson(document));
    // The wrong kind does not stop the reading: the cell is left empty and the row is kept. There
    // is one error in all, although the row also lacks an id.
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(extract.getTable()->isEmptyAt(0, 0));
    EXPECT_EQ(extract.getRowIds()[0].first, 0);
    // A row without an id still gets an entry, with line -1, so the ids stay in step with the
    // lines.
    EXPECT_EQ(extract.getRowIds()[0].line, -1);

    JsonArray notAnObject;
    // The top level has to be an object; an array is turned down.
    EXPECT_FALSE(extract.fromJson(notAnObject));
}

} // namespace
} // namespace ql
