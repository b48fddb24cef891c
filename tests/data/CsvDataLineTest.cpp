#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CsvTestSupport.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"

namespace ql {
namespace {

using test::CsvLogCapture;
using test::ParseHelperThreads;
using test::str;

// A data line and the texts of the table's four columns it gives.
struct LineCase {
    const char* name;
    std::string line; // after the first cell, which each run fills to a different width
    std::vector<std::string> cells; // columns b, c, d
};

std::vector<LineCase> lineCases() {
    const std::string longCell(200, 'x');
    std::string manyEmpty;
    for (int i = 0; i < 150; ++i) {
        manyEmpty += ',';
    }
    return {
        {"plain", ",x,y,z", {"x", "y", "z"}},
        {"empty cells", ",,,", {"", "", ""}},
        {"fewer cells than columns", ",x", {"x", "", ""}},
        {"first cell only", "", {"", "", ""}},
        {"more cells than columns", ",x,y,z,extra,more", {"x", "y", "z"}},
        {"trailing comma", ",x,y,z,", {"x", "y", "z"}},
        {"trailing comma after an empty cell", ",x,,", {"x", "", ""}},
        {"many empty cells past the last column", ",x,y,z" + manyEmpty, {"x", "y", "z"}},
        {"many empty cells in a row", manyEmpty, {"", "", ""}},
        {"long cell", "," + longCell + ",y,z", {longCell, "y", "z"}},
        {"long last cell without a line end", ",x,y," + longCell, {"x", "y", longCell}},
        {"quoted cell with a comma", ",\"q,1\",y,z", {"q,1", "y", "z"}},
        {"quote inside a plain cell", ",a\"b,y,z", {"a\"b", "y", "z"}},
        {"quoted last cell without a terminator", ",x,y,\"z", {"x", "y", ""}},
        {"quoted last cell with its closing quote", ",x,y,\"z\"", {"x", "y", "z"}},
        {"quote in a plain cell before a quoted-looking one", ",a\"b,\"y,z\"", {"a\"b", "\"y", "z\""}},
        {"quoted cell past the last column", ",x,y,z,\"e,f\"", {"x", "y", "z"}},
        {"empty quoted cell and a lone quote", ",\"\",y,\"", {"", "y", ""}},
        {"long quoted cell", ",\"" + longCell + "," + longCell + "\",y,z", {longCell + "," + longCell, "y", "z"}},
        {"quote after many commas", manyEmpty + "\"", {"", "", ""}},
    };
}

struct ParsedFile {
    std::unique_ptr<CsvSection> root;
    std::vector<std::string> errors;
    std::vector<std::string> debugLines;
};

// Parses the text as the loader does, its texts kept as places in the bytes (or, without `keepPlaces`,
// copied).
ParsedFile parseText(const std::string& text, bool keepPlaces) {
    ParsedFile out;
    CsvLogCapture log;
    auto bytes = std::make_shared<const std::string>(text);
    std::unique_ptr<CsvSourceBytesScope> scope;
    if (keepPlaces) {
        scope = std::make_unique<CsvSourceBytesScope>(bytes, bytes->data(), bytes->size());
    }
    out.root = std::make_unique<CsvSection>(bytes->data(), static_cast<int>(bytes->size()), String("lines.csv"));
    out.errors = log.errors;
    out.debugLines = log.debugLines;
    return out;
}

// The same table values, rows and reports.
void expectSameParse(const ParsedFile& a, const ParsedFile& b, const std::string& where) {
    const CsvTable* tableA = a.root->getTable();
    const CsvTable* tableB = b.root->getTable();
    ASSERT_NE(tableA, nullptr) << where;
    ASSERT_NE(tableB, nullptr) << where;
    EXPECT_TRUE(tableA->equals(tableB)) << where;
    ASSERT_EQ(tableA->getRowCount(), tableB->getRowCount()) << where;
    for (int r = 0; r < tableA->getRowCount(); ++r) {
        EXPECT_EQ(tableA->getRow(r)->getFirstLine(), tableB->getRow(r)->getFirstLine()) << where << ", row " << r;
    }
    EXPECT_EQ(a.errors, b.errors) << where;
    EXPECT_EQ(a.debugLines, b.debugLines) << where;
}

// Every line case, its cells moved across the scan's 16- and 64-byte windows by a first cell of each width
// from 1 to 140 bytes, with LF and CRLF line ends, the line last in the file without a line end or followed
// by an empty line, texts kept as places or copied.
TEST(CsvDataLineTest, CellsAreTheSameWhereverTheWindowsFall) {
    for (const LineCase& each : lineCases()) {
        for (int width = 1; width <= 140; ++width) {
            for (int variant = 0; variant < 4; ++variant) {
                const std::string first = "r" + std::string(static_cast<size_t>(width - 1), 'n');
                const char* end = variant % 2 == 0 ? "\n" : "\r\n";
                std::string text = std::string("a,b,c,d") + end + "String,String,String,String" + end + first + each.line;
                if (variant >= 2) {
                    text += end;
                    text += end;
                }
                const ParsedFile parsed = parseText(text, variant % 2 == 0);
                const std::string where = std::string(each.name) + ", first cell " + std::to_string(width) + " bytes, variant " +
                                          std::to_string(variant);
                const CsvTable* table = parsed.root->getTable();
                ASSERT_NE(table, nullptr) << where;
                ASSERT_EQ(table->getLineCount(), 1) << where;
                ASSERT_EQ(table->getRowCount(), 1) << where;
                EXPECT_EQ(str(table->getString(0, 0)), first) << where;
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(str(table->getString(c + 1, 0)), each.cells[static_cast<size_t>(c)]) << where << ", column " << c + 1;
                }
                EXPECT_TRUE(parsed.errors.empty()) << where;
            }
        }
    }
}

// A line shorter than a window, followed in the file by lines of commas and filled cells: none of the
// following bytes is one of its cells, whatever its length, with texts kept as places in the file's bytes
// or copied, and also as the file's last line.
TEST(CsvDataLineTest, ShortLinesTakeNoCellsFromTheLinesAfterThem) {
    const std::string next = "n,,7,,w,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,x";
    for (int length = 1; length < 64; ++length) {
        // "k" and then "," and "5" by turns: the cells of columns 0 and up to 31.
        std::string line = "k";
        while (static_cast<int>(line.size()) < length) {
            line += line.back() == ',' ? "5" : ",";
        }
        std::vector<std::string> cells(4);
        size_t column = 0;
        for (const char c : line) {
            if (c == ',') {
                ++column;
            } else if (column < cells.size()) {
                cells[column] += c;
            }
        }
        for (const bool last : {false, true}) {
            for (const bool keepPlaces : {true, false}) {
                const std::string text = "a,b,c,d\nString,Int,Int,Int\n" + (last ? next + "\n" + line : line + "\n" + next + "\n");
                const ParsedFile parsed = parseText(text, keepPlaces);
                const std::string where = "line of " + std::to_string(length) + " bytes" + (last ? ", last" : "") +
                                          (keepPlaces ? ", texts kept" : ", texts copied");
                const CsvTable* table = parsed.root->getTable();
                ASSERT_NE(table, nullptr) << where;
                ASSERT_EQ(table->getRowCount(), 2) << where;
                const int at = last ? 1 : 0;
                EXPECT_EQ(str(table->getString(0, at)), cells[0]) << where;
                for (int c = 1; c < 4; ++c) {
                    const std::string& cell = cells[static_cast<size_t>(c)];
                    EXPECT_EQ(table->getInt(c, at), cell.empty() ? 0 : std::stoi(cell)) << where << ", column " << c;
                    EXPECT_EQ(table->getColumn(c)->isEmptyAt(at), cell.empty()) << where << ", column " << c;
                }
                EXPECT_EQ(table->getInt(2, 1 - at), 7) << where;
                EXPECT_TRUE(table->getColumn(1)->isEmptyAt(1 - at)) << where;
                EXPECT_TRUE(parsed.errors.empty()) << where;
            }
        }
    }
}

// Many lines of typed cells, array lines among them: the values, rows and reports are those of the lines
// read one after another, however the lines are grouped for the parse.
TEST(CsvDataLineTest, TypedColumnsOverManyLines) {
    constexpr int kLines = 700;
    std::string text = "Name,Count,On,Off,Scale,Note\nString,Int,Bool,Bool,Float,String\n";
    const auto count = [](int i) { return i % 5 == 4 ? std::string() : std::to_string(i * 7 - 300); };
    const auto on = [](int i) { return i % 3 == 0 ? "TRUE" : i % 3 == 1 ? "false" : ""; };
    for (int i = 0; i < kLines; ++i) {
        std::string line = i % 4 == 1 ? std::string() : "row" + std::to_string(i);
        line += "," + count(i) + "," + on(i) + ",";
        // Bad cells, in two columns, out of column order: reported in line order.
        line += i == 40 ? "maybe" : i == 300 ? "yes" : i % 2 ? "True" : "FALSE";
        line += "," + (i == 60 ? std::string("2.5x") : std::to_string(i) + ".5");
        line += i == 41 ? "" : ",note " + std::to_string(i);
        if (i == 500) {
            line = "row500,12x,nope,TRUE,1,n"; // a bad int and an unknown bool on one line
        }
        text += line + "\n";
    }
    const ParsedFile parsed = parseText(text, true);
    const CsvTable* table = parsed.root->getTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getLineCount(), kLines);
    int rows = 0;
    for (int i = 0; i < kLines; ++i) {
        const std::string where = "line " + std::to_string(i);
        if (i % 4 != 1) {
            ASSERT_LT(rows, table->getRowCount()) << where;
            EXPECT_EQ(table->getRow(rows)->getFirstLine(), i) << where;
            EXPECT_EQ(str(table->getString(0, i)), "row" + std::to_string(i)) << where;
            ++rows;
        } else {
            EXPECT_TRUE(table->isEmptyAt(0, i)) << where;
        }
        if (i == 500) {
            EXPECT_EQ(table->getInt(1, i), 0) << where;
            EXPECT_FALSE(table->getBool(2, i)) << where;
            EXPECT_FALSE(table->isEmptyAt(2, i)) << where;
            continue;
        }
        EXPECT_EQ(table->isEmptyAt(1, i), count(i).empty()) << where;
        EXPECT_EQ(table->getInt(1, i), count(i).empty() ? 0 : i * 7 - 300) << where;
        EXPECT_EQ(table->getColumn(2)->getStoredBool(i), i % 3 == 0 ? 1 : i % 3 == 1 ? 0 : kCsvEmptyBool) << where;
        EXPECT_EQ(table->getBool(3, i), i != 40 && i != 300 && i % 2 == 1) << where;
        EXPECT_FLOAT_EQ(table->getFloat(4, i), i == 60 ? 0.0f : static_cast<float>(i) + 0.5f) << where;
        EXPECT_EQ(str(table->getString(5, i)), i == 41 ? "" : "note " + std::to_string(i)) << where;
    }
    EXPECT_EQ(table->getRowCount(), rows);
    ASSERT_EQ(parsed.errors.size(), 3u);
    EXPECT_NE(parsed.errors[0].find("'maybe'"), std::string::npos) << parsed.errors[0];
    EXPECT_NE(parsed.errors[1].find("'yes'"), std::string::npos) << parsed.errors[1];
    EXPECT_NE(parsed.errors[2].find("'nope'"), std::string::npos) << parsed.errors[2];
}

// Lines that are no data lines of the table, at each place among the data lines: an end marker ends the
// data, a line whose first cell lies left of the table is skipped and the data goes on.
TEST(CsvDataLineTest, LinesOutsideTheTableAnywhereAmongTheData) {
    constexpr int kLines = 60;
    for (int at = 0; at < kLines; ++at) {
        for (const char* other : {"#END", "__END__,x", "left,,", "left"}) {
            std::string text = ",Name,Count\n,String,Int\n";
            for (int i = 0; i < kLines; ++i) {
                if (i == at) {
                    text += std::string(other) + "\n";
                }
                text += ",k" + std::to_string(i) + "," + std::to_string(i) + "\n";
            }
            const ParsedFile parsed = parseText(text, true);
            const std::string where = std::string(other) + " before data line " + std::to_string(at);
            const CsvTable* table = parsed.root->getTable();
            ASSERT_NE(table, nullptr) << where;
            const bool ends = other[0] == '#' || other[0] == '_';
            const int lines = ends ? at : kLines;
            ASSERT_EQ(table->getLineCount(), lines) << where;
            ASSERT_EQ(table->getRowCount(), lines) << where;
            for (int i = 0; i < lines; ++i) {
                EXPECT_EQ(table->getRow(i)->getFirstLine(), i) << where;
                EXPECT_EQ(str(table->getString(0, i)), "k" + std::to_string(i)) << where;
                EXPECT_EQ(table->getInt(1, i), i) << where;
            }
            EXPECT_EQ(parsed.root->getChildCount(), 0) << where;
        }
    }
}

// Random lines parsed as they are, and again with their first cell quoted, which sends every line through
// the quote-aware split: the same tables, rows and reports.
TEST(CsvDataLineTest, SameTablesAsTheQuoteAwareSplit) {
    const std::string longCell(70, 'y');
    const std::vector<std::string> tokens = {"",      "x",     "12",          "-7",    "TRUE", "false", "1.5",  "a\"b",
                                             "\"q,r\"", "\"open", "99999999999", longCell, "",     "fAlSe", "\"\"", "2e3"};
    std::mt19937 random(20240611);
    for (int file = 0; file < 4; ++file) {
        std::string plain = "Key,Number,Flag,Note,Scale\nString,Int,Bool,String,Float\n";
        std::string quoted = plain;
        for (int i = 0; i < 400; ++i) {
            const std::string key = random() % 3 == 0 ? std::string() : "k" + std::to_string(i);
            std::string rest;
            const int cells = static_cast<int>(random() % 9);
            for (int c = 0; c < cells; ++c) {
                rest += (c > 0 ? "," : "") + tokens[random() % tokens.size()];
            }
            const char* end = random() % 4 == 0 ? "\r\n" : "\n";
            plain += key + "," + rest + end;
            quoted += "\"" + key + "\"," + rest + end;
        }
        const ParsedFile a = parseText(plain, file % 2 == 0);
        const ParsedFile b = parseText(quoted, file % 2 == 0);
        const std::string where = "file " + std::to_string(file);
        const CsvTable* tableA = a.root->getTable();
        const CsvTable* tableB = b.root->getTable();
        ASSERT_NE(tableA, nullptr) << where;
        ASSERT_NE(tableB, nullptr) << where;
        EXPECT_EQ(tableA->getLineCount(), 400) << where;
        expectSameParse(a, b, where);
        EXPECT_FALSE(a.errors.empty()) << where; // the bad cells were there to be reported
    }
}

// A table whose columns all hold texts keeps the cells after the first unsplit until they are read (with
// the file's bytes kept). Random lines, array lines, quoted keys and quoted cells with commas among them,
// parsed on this thread and with helpers: the same cells, rows and reports as a parse that copies its
// texts, whichever reader comes first and from however many threads.
TEST(CsvDataLineTest, TextTablesSplitTheirLaterCellsWhenRead) {
    const std::vector<std::string> tokens = {"", "x", "a\"b", "\"q,r\"", "\"open", "\"\"", std::string(90, 'y'), "z z"};
    std::mt19937 random(7031);
    for (int file = 0; file < 6; ++file) {
        std::string text = "Key,A,B,C,D\nString,String,String,Text,String\n";
        for (int i = 0; i < 700; ++i) {
            const int kind = static_cast<int>(random() % 40);
            std::string key = kind == 0 ? std::string() : kind == 1 ? "\"k," + std::to_string(i) + "\"" : "k" + std::to_string(i);
            if (file == 5 && i > 300) {
                key = "k" + std::to_string(i); // from here on no line needs a whole split
            }
            std::string rest;
            const int cells = static_cast<int>(random() % 7);
            for (int c = 0; c < cells; ++c) {
                rest += "," + tokens[random() % tokens.size()];
            }
            text += key + rest + (random() % 5 == 0 ? "\r\n" : "\n");
        }
        const std::string where = "file " + std::to_string(file);
        const ParsedFile copied = parseText(text, false);
        ParsedFile kept;
        if (file % 2 == 0) {
            kept = parseText(text, true);
        } else {
            ParseHelperThreads helpers;
            CsvParseHelpers scope([&helpers](std::function<void()> call) { return helpers.post(std::move(call)); }, 3, 64);
            kept = parseText(text, true);
        }
        const CsvTable* expected = copied.root->getTable();
        const CsvTable* table = kept.root->getTable();
        ASSERT_NE(expected, nullptr) << where;
        ASSERT_NE(table, nullptr) << where;
        ASSERT_EQ(table->getLineCount(), expected->getLineCount()) << where;
        const int lines = table->getLineCount();
        // Four threads read the kept table at once, each column in another order of readers.
        std::vector<std::vector<std::string>> seen(5);
        std::vector<std::thread> readers;
        for (int c = 1; c < 5; ++c) {
            readers.emplace_back([&, c] {
                const CsvColumn* column = table->getColumn(c);
                for (int l = 0; l < lines; ++l) {
                    const int line = c % 2 == 0 ? l : lines - 1 - l;
                    std::string value(column->getTextView(line));
                    if (column->isEmptyAt(line) != value.empty() || column->textHasByte(line, 'q') != (value.find('q') != std::string::npos)) {
                        value = "<mismatch>";
                    }
                    seen[static_cast<size_t>(c)].push_back(value);
                }
            });
        }
        for (std::thread& reader : readers) {
            reader.join();
        }
        for (int c = 1; c < 5; ++c) {
            for (int l = 0; l < lines; ++l) {
                const int line = c % 2 == 0 ? l : lines - 1 - l;
                ASSERT_EQ(seen[static_cast<size_t>(c)][static_cast<size_t>(l)], str(expected->getString(c, line)))
                    << where << ", column " << c << ", line " << line;
            }
        }
        expectSameParse(kept, copied, where);
    }
}

// A text appended after cells kept unsplit comes after them.
TEST(CsvDataLineTest, AppendingAfterUnsplitCells) {
    const ParsedFile parsed = parseText("Key,A,B\nString,String,String\nk1,a1,b1\nk2,\"a,2\",b2\nk3,,b3\n", true);
    CsvTable* table = parsed.root->getTable();
    ASSERT_NE(table, nullptr);
    CsvColumn* column = table->getColumn(1);
    column->appendText(String("a4"));
    column->appendParsedText("a5", 2);
    ASSERT_EQ(column->getValueCount(), 5);
    const std::vector<std::string> expected = {"a1", "a,2", "", "a4", "a5"};
    for (int l = 0; l < 5; ++l) {
        EXPECT_EQ(std::string(column->getTextView(l)), expected[static_cast<size_t>(l)]) << l;
    }
    EXPECT_EQ(std::string(table->getColumn(2)->getTextView(2)), "b3");
}

// Float cells read as the correctly rounded double, narrowed: short decimals (read in one division) and
// the others alike.
TEST(CsvDataLineTest, FloatCellsAreTheNarrowedNearestDouble) {
    const std::vector<std::string> cells = {"1.5",       "-0",         "0",          "0.1",        "-7.125",     ".5",
                                            "5.",        "+2.25",      "16777217",   "0.3",        "2.675",      "123456789012345",
                                            "1234567890123456", "0.30000000000000004", "99999999999999.9", "1e3", "2.5e-3",
                                            "-000012.50", "0.000000000000001", "0.1000000000000001", "1.17549435e-38"};
    std::string text = "Key,Value\nString,Float\n";
    for (size_t i = 0; i < cells.size(); ++i) {
        text += "k" + std::to_string(i) + "," + cells[i] + "\n";
    }
    const ParsedFile parsed = parseText(text, true);
    const CsvTable* table = parsed.root->getTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getLineCount(), static_cast<int>(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) {
        const float expected = static_cast<float>(std::strtod(cells[i].c_str(), nullptr));
        const float got = table->getFloat(1, static_cast<int>(i));
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << cells[i] << ": " << got << " against " << expected;
    }
    EXPECT_TRUE(parsed.errors.empty());
}

// Random data lines of a table whose Int and Float columns come after many text columns, parsed in blocks:
// the same values, rows and reports as a free table given each line's cells by addRow and appendCell, one
// line after another. Among them: array lines (their first non-empty cell past the first 16 bytes), lines
// of empty cells, Float cells of every form (the largest float, which is the stored empty value, one too
// large for a float) and, in some stretches of lines only, bad Int and Float cells.
TEST(CsvDataLineTest, BlocksOfTypedLinesAsLineByLine) {
    constexpr int kPads = 18;
    constexpr int kLines = 1500;
    const std::vector<std::string> scales = {"", "1.5", "-0", "7", ".25", "+3.", "2e3", "3.4028235e38", "1e39", "-1e39",
                                             "0.1", "123456789012345678", "1e-50"};
    const std::vector<std::string> counts = {"", "0", "-12", "2147483647", "99", "-2147483648"};
    std::mt19937 random(20251218);
    std::string text = "Key";
    for (int c = 0; c < kPads; ++c) {
        text += ",Pad" + std::to_string(c);
    }
    text += ",Count,Scale\nString";
    for (int c = 0; c < kPads; ++c) {
        text += ",String";
    }
    text += ",Int,Float\n";
    std::vector<std::vector<std::string>> lines;
    int bad = 0;
    for (int i = 0; i < kLines; ++i) {
        std::vector<std::string> cells(kPads + 3);
        const int kind = static_cast<int>(random() % 8);
        if (kind != 0) {
            cells[0] = kind == 1 ? std::string() : "k" + std::to_string(i);
            if (kind > 2) {
                cells[1 + random() % kPads] = "p" + std::to_string(i);
            }
            cells[kPads + 1] = counts[random() % counts.size()];
            cells[kPads + 2] = scales[random() % scales.size()];
            // Bad cells in two stretches of lines: those blocks store their cells line by line.
            if (((i >= 200 && i < 230) || (i >= 900 && i < 910)) && random() % 3 == 0 && bad < 40) {
                cells[kPads + 1 + random() % 2] = random() % 2 ? "12x" : "1.5.2";
                ++bad;
            }
        }
        std::string line;
        for (size_t c = 0; c < cells.size(); ++c) {
            line += (c > 0 ? "," : "") + cells[c];
        }
        text += line + "\n";
        lines.push_back(cells);
    }
    ASSERT_GT(bad, 4);

    const ParsedFile parsed = parseText(text, true);
    const CsvTable* table = parsed.root->getTable();
    ASSERT_NE(table, nullptr);

    CsvLogCapture log;
    CsvTable expected(nullptr, 0);
    expected.addColumnName(String("Key"));
    expected.addTypedColumn(CsvColumnType::Text, 0);
    for (int c = 0; c < kPads; ++c) {
        expected.addColumnName(String(("Pad" + std::to_string(c)).c_str()));
        expected.addTypedColumn(CsvColumnType::Text, 0);
    }
    expected.addColumnName(String("Count"));
    expected.addTypedColumn(CsvColumnType::Int, 0);
    expected.addColumnName(String("Scale"));
    expected.addTypedColumn(CsvColumnType::Float, 0);
    for (const std::vector<std::string>& cells : lines) {
        if (!cells[0].empty()) {
            expected.addRow();
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            expected.appendCell(cells[c].data(), static_cast<int>(cells[c].size()), static_cast<int>(c));
        }
    }
    EXPECT_TRUE(table->equals(&expected));
    ASSERT_EQ(table->getRowCount(), expected.getRowCount());
    for (int r = 0; r < table->getRowCount(); ++r) {
        EXPECT_EQ(table->getRow(r)->getFirstLine(), expected.getRow(r)->getFirstLine()) << "row " << r;
        EXPECT_EQ(table->getRow(r)->getIndex(), r);
        EXPECT_EQ(table->getRow(r)->getTable(), table);
    }
    EXPECT_EQ(parsed.debugLines, log.debugLines);
    EXPECT_EQ(parsed.errors, log.errors);
    EXPECT_EQ(parsed.debugLines.size(), static_cast<size_t>(bad));
}

// Lines of every length from 1 to 300 bytes, with LF and CRLF ends and empty lines between them, so that
// the line feeds fall at every place of the 64-byte windows the lines are found in.
TEST(CsvDataLineTest, LinesWhereverTheLineFeedsFall) {
    std::mt19937 random(7);
    for (int file = 0; file < 3; ++file) {
        std::string text = "Key,Note\nString,String\n";
        std::vector<std::string> notes;
        for (int length = 1; length <= 300; ++length) {
            const std::string key = "k" + std::to_string(length);
            const std::string note(static_cast<size_t>(std::max(0, length - static_cast<int>(key.size()) - 1)), 'x');
            const char* end = random() % 3 == 0 ? "\r\n" : "\n";
            text += key + (length > static_cast<int>(key.size()) ? "," + note : std::string()) + end;
            notes.push_back(note);
            if (random() % 5 == 0) {
                text += random() % 2 ? "\n" : "\r\n";
            }
        }
        if (file == 1) {
            text.pop_back(); // the last line without its line end
        }
        const ParsedFile parsed = parseText(text, file != 2);
        const CsvTable* table = parsed.root->getTable();
        const std::string where = "file " + std::to_string(file);
        ASSERT_NE(table, nullptr) << where;
        ASSERT_EQ(table->getLineCount(), 300) << where;
        ASSERT_EQ(table->getRowCount(), 300) << where;
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(str(table->getString(0, i)), "k" + std::to_string(i + 1)) << where << ", line " << i;
            EXPECT_EQ(str(table->getString(1, i)), notes[static_cast<size_t>(i)]) << where << ", line " << i;
        }
        EXPECT_TRUE(parsed.errors.empty()) << where;
    }
}

// A table of very many columns, its lines taken a few at a time: every value in its place.
TEST(CsvDataLineTest, WideTable) {
    constexpr int kColumns = 5000;
    constexpr int kLines = 40;
    std::string names;
    std::string types;
    for (int c = 0; c < kColumns; ++c) {
        names += (c > 0 ? ",c" : "c") + std::to_string(c);
        types += c % 2 == 0 ? (c > 0 ? ",String" : "String") : ",Int";
    }
    std::string text = names + "\n" + types + "\n";
    for (int i = 0; i < kLines; ++i) {
        std::string line = "r" + std::to_string(i);
        // Line i holds the columns up to kColumns - i (the rest empty).
        for (int c = 1; c < kColumns - i; ++c) {
            line += "," + std::to_string(c % 2 == 0 ? c : i * c);
        }
        text += line + "\n";
    }
    const ParsedFile parsed = parseText(text, true);
    const CsvTable* table = parsed.root->getTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getTypedColumnCount(), kColumns);
    ASSERT_EQ(table->getLineCount(), kLines);
    ASSERT_EQ(table->getRowCount(), kLines);
    for (int i = 0; i < kLines; ++i) {
        EXPECT_EQ(table->getRow(i)->getFirstLine(), i);
        for (int c : {1, 2, 3, kColumns / 2, kColumns / 2 + 1, kColumns - kLines - 1, kColumns - i - 1, kColumns - i, kColumns - 1}) {
            const std::string where = "line " + std::to_string(i) + ", column " + std::to_string(c);
            const bool present = c < kColumns - i;
            EXPECT_EQ(table->isEmptyAt(c, i), !present) << where;
            if (c % 2 == 0) {
                EXPECT_EQ(str(table->getString(c, i)), present ? std::to_string(c) : "") << where;
            } else {
                EXPECT_EQ(table->getInt(c, i), present ? i * c : 0) << where;
            }
        }
    }
    EXPECT_TRUE(parsed.errors.empty());
}

// Lines of a wide table of every column type, most of their cells empty, as the lines of the shipped data
// tables are: the same values, rows and reports as a free table given each line's cells one after another.
// Among them: filled cells of 1 to 150 bytes at any place (so that they start, end and run across the
// 64-byte windows), lines shorter and longer than the columns, trailing commas, array lines, lines whose
// only filled cells lie past the columns, and lines with a quoted cell (a comma inside) at any place.
TEST(CsvDataLineTest, WideLinesOfMostlyEmptyCellsAsLineByLine) {
    constexpr int kColumns = 130;
    constexpr int kLines = 1200;
    const CsvColumnType types[] = {CsvColumnType::Text, CsvColumnType::Int, CsvColumnType::Bool, CsvColumnType::Float};
    const char* const typeWords[] = {"String", "Int", "Boolean", "Float"};
    std::mt19937 random(20261220);
    const auto typeOf = [](int c) { return c == 0 ? 0 : (c * 7 + c / 5) % 4; };
    std::string names = "Key";
    std::string typeLine = "String";
    for (int c = 1; c < kColumns; ++c) {
        names += ",C" + std::to_string(c);
        typeLine += std::string(",") + typeWords[typeOf(c)];
    }
    std::string text = names + "\n" + typeLine + "\n";
    // The cells each line gives (what a plain split yields), and the line as written.
    std::vector<std::vector<std::string>> expectedCells;
    int quotedLines = 0;
    for (int i = 0; i < kLines; ++i) {
        const int kind = static_cast<int>(random() % 10);
        const int width = kind == 0 ? 1 + static_cast<int>(random() % 20)
                                    : (kind == 1 ? kColumns + 1 + static_cast<int>(random() % 40) : kColumns);
        std::vector<std::string> cells(static_cast<size_t>(width));
        std::vector<bool> quoted(static_cast<size_t>(width), false);
        if (kind != 2) { // kind 2: an array line
            cells[0] = "k" + std::to_string(i);
        }
        const int filled = kind == 3 ? 0 : static_cast<int>(random() % 12);
        for (int f = 0; f < filled; ++f) {
            const int c = static_cast<int>(random() % static_cast<unsigned>(width));
            if (c == 0) {
                continue;
            }
            const int type = c < kColumns ? typeOf(c) : 0;
            if (type == 1) {
                cells[static_cast<size_t>(c)] = std::to_string(static_cast<int>(random() % 200000) - 100000);
            } else if (type == 2) {
                cells[static_cast<size_t>(c)] = random() % 2 ? "TRUE" : "false";
            } else if (type == 3) {
                cells[static_cast<size_t>(c)] = std::to_string(static_cast<int>(random() % 1000)) + ".25";
            } else {
                std::string cell(1 + random() % 150, 'a');
                for (char& ch : cell) {
                    ch = static_cast<char>('a' + random() % 26);
                }
                if (random() % 12 == 0) {
                    cell[cell.size() / 2] = ',';
                    quoted[static_cast<size_t>(c)] = true;
                }
                cells[static_cast<size_t>(c)] = cell;
            }
        }
        if (kind == 3 && width > kColumns) {
            cells[static_cast<size_t>(kColumns + 2)] = "past";
        }
        std::string line;
        for (size_t c = 0; c < cells.size(); ++c) {
            line += c > 0 ? "," : "";
            line += quoted[c] ? "\"" + cells[c] + "\"" : cells[c];
        }
        if (kind == 4) {
            line += ",,,"; // trailing commas open no further cells
        }
        quotedLines += std::count(quoted.begin(), quoted.end(), true) > 0 ? 1 : 0;
        text += line + "\n";
        cells.resize(kColumns);
        expectedCells.push_back(cells);
    }
    ASSERT_GT(quotedLines, 20);

    for (const bool keepPlaces : {true, false}) {
        const std::string where = keepPlaces ? "texts kept as places" : "texts copied";
        const ParsedFile parsed = parseText(text, keepPlaces);
        const CsvTable* table = parsed.root->getTable();
        ASSERT_NE(table, nullptr) << where;

        CsvLogCapture log;
        CsvTable expected(nullptr, 0);
        expected.addColumnName(String("Key"));
        expected.addTypedColumn(CsvColumnType::Text, 0);
        for (int c = 1; c < kColumns; ++c) {
            expected.addColumnName(String(("C" + std::to_string(c)).c_str()));
            expected.addTypedColumn(types[typeOf(c)], 0);
        }
        for (const std::vector<std::string>& cells : expectedCells) {
            if (!cells[0].empty()) {
                expected.addRow();
            }
            for (size_t c = 0; c < cells.size(); ++c) {
                expected.appendCell(cells[c].data(), static_cast<int>(cells[c].size()), static_cast<int>(c));
            }
        }
        EXPECT_TRUE(table->equals(&expected)) << where;
        ASSERT_EQ(table->getLineCount(), kLines) << where;
        ASSERT_EQ(table->getRowCount(), expected.getRowCount()) << where;
        for (int r = 0; r < table->getRowCount(); ++r) {
            EXPECT_EQ(table->getRow(r)->getFirstLine(), expected.getRow(r)->getFirstLine()) << where << ", row " << r;
        }
        // Spot checks that do not go through equals: a filled text cell and a filled Int cell read back.
        for (int i = 0; i < kLines; i += 37) {
            for (int c = 1; c < kColumns; ++c) {
                const std::string& cell = expectedCells[static_cast<size_t>(i)][static_cast<size_t>(c)];
                if (typeOf(c) == 0) {
                    EXPECT_EQ(str(table->getString(c, i)), cell) << where << ", line " << i << ", column " << c;
                } else if (typeOf(c) == 1) {
                    EXPECT_EQ(table->getInt(c, i), cell.empty() ? 0 : std::atoi(cell.c_str())) << where << ", line " << i;
                }
            }
        }
        EXPECT_EQ(parsed.errors, log.errors) << where;
        EXPECT_EQ(parsed.debugLines, log.debugLines) << where;
        EXPECT_TRUE(parsed.errors.empty()) << where;
    }
}

// Lines of a mixed table whose filled cells run across one, two or three 64-byte windows, end at a window's
// last byte or at the line's end, are followed by a quoted cell (the line is split again whole) or by
// cells past the table's last column, and carry cells the column fill refuses: each line between two plain
// ones, with a first cell of every width from 1 to 70 bytes, against the same cells appended one by one.
TEST(CsvDataLineTest, FilledCellsAcrossWindowsAsCellByCell) {
    const std::string wide(150, 'w');
    struct Case {
        const char* name;
        std::string rest;               // the line after its first cell
        std::vector<std::string> cells; // Name, Count, Flag, Scale, Note
    };
    const std::vector<Case> cases = {
        {"a text over two windows", "," + wide + ",12,true,1.5,n", {wide, "12", "true", "1.5", "n"}},
        {"a text over three windows then empty cells", "," + wide + wide + ",,,,", {wide + wide, "", "", "", ""}},
        {"a text to the line's end", ",,,,," + wide, {"", "", "", "", wide}},
        {"a text ending at a window's edge", "," + std::string(62, 'e') + ",7", {std::string(62, 'e'), "7", "", "", ""}},
        {"a quoted cell after filled ones", ",x,5,false,2.25,\"q," + wide + "\"", {"x", "5", "false", "2.25", "q," + wide}},
        {"a quoted cell after a long one", "," + wide + ",\"3\",,,z", {wide, "3", "", "", "z"}},
        {"cells past the last column", ",x,1,true,0.5,n," + wide + ",\"p,q\"", {"x", "1", "true", "0.5", "n"}},
        {"bad cells after a long text", "," + wide + ",12x,maybe,1.5.2,n", {wide, "12x", "maybe", "1.5.2", "n"}},
        {"a number that reads as empty", ",,,,0,n", {"", "", "", "0", "n"}},
        {"an array line", ",," + wide + ",,,", {"", wide, "", "", ""}},
        // Short lines: with the first cell's widths below they fit in one window, fill it, or run past it.
        {"short filled cells", ",x,5,false,2.25,n", {"x", "5", "false", "2.25", "n"}},
        {"a short quoted cell", ",\"q,r\",5,,,", {"q,r", "5", "", "", ""}},
        {"short cells past the last column", ",x,1,true,0.5,n,\"p,q\",e", {"x", "1", "true", "0.5", "n"}},
        {"a short line with its last cell only", ",,,,,z", {"", "", "", "", "z"}},
        {"short bad cells", ",a,12x,maybe,1.5.2,n", {"a", "12x", "maybe", "1.5.2", "n"}},
    };
    const CsvColumnType types[] = {CsvColumnType::Text, CsvColumnType::Text, CsvColumnType::Int,
                                   CsvColumnType::Bool, CsvColumnType::Float, CsvColumnType::Text};
    const char* const names[] = {"Key", "Name", "Count", "Flag", "Scale", "Note"};
    for (const Case& lineCase : cases) {
        for (int width = 1; width <= 70; ++width) {
            const std::string where = std::string(lineCase.name) + ", first cell of " + std::to_string(width);
            const std::vector<std::vector<std::string>> lines = {
                {"k0", "a", "1", "true", "1", "b"},
                {std::string(static_cast<size_t>(width), 'k'), lineCase.cells[0], lineCase.cells[1], lineCase.cells[2],
                 lineCase.cells[3], lineCase.cells[4]},
                {"", "c", "2", "false", "2", "d"},
            };
            const std::string text = "Key,Name,Count,Flag,Scale,Note\nString,String,Int,Boolean,Float,String\nk0,a,1,true,1,b\n" +
                                     lines[1][0] + lineCase.rest + "\n,c,2,false,2,d\n";
            for (const bool keepPlaces : {true, false}) {
                const ParsedFile parsed = parseText(text, keepPlaces);
                const CsvTable* table = parsed.root->getTable();
                ASSERT_NE(table, nullptr) << where;

                CsvLogCapture log;
                CsvTable expected(nullptr, 0);
                for (int c = 0; c < 6; ++c) {
                    expected.addColumnName(String(names[c]));
                    expected.addTypedColumn(types[c], 0);
                }
                for (const std::vector<std::string>& cells : lines) {
                    if (!cells[0].empty()) {
                        expected.addRow();
                    }
                    for (size_t c = 0; c < cells.size(); ++c) {
                        expected.appendCell(cells[c].data(), static_cast<int>(cells[c].size()), static_cast<int>(c));
                    }
                }
                EXPECT_TRUE(table->equals(&expected)) << where;
                EXPECT_EQ(str(table->getString(1, 1)), lineCase.cells[0]) << where;
                EXPECT_EQ(str(table->getString(5, 1)), lineCase.cells[4]) << where;
                ASSERT_EQ(table->getRowCount(), 2) << where;
                EXPECT_EQ(table->getRow(1)->getFirstLine(), 0 + 1) << where;
                // The free table's reports name no file.
                std::vector<std::string> errors = parsed.errors;
                for (std::string& error : errors) {
                    const size_t at = error.rfind("lines.csv");
                    if (at != std::string::npos) {
                        error.erase(at);
                    }
                }
                EXPECT_EQ(errors, log.errors) << where;
                EXPECT_EQ(parsed.debugLines, log.debugLines) << where;
            }
        }
    }
}

// Int cells of one and two bytes (the common case, read without the general loop) and their near misses,
// each alone among good cells of other widths (a bad cell sends its whole block the slow way): the same
// values, emptiness and reports as the cells appended one by one.
TEST(CsvDataLineTest, ShortIntCellsAsCellByCell) {
    struct IntCase {
        const char* cell;
        bool known; // the value below is what the cell holds
        int value;
    };
    const IntCase cases[] = {
        {"0", true, 0},     {"7", true, 7},   {"42", true, 42}, {"09", true, 9}, {"99", true, 99}, {"-5", true, -5},
        {"123", true, 123}, {"-", false, 0},  {"4x", false, 0}, {"x4", false, 0}, {"+1", false, 0}, {" 3", false, 0},
        {"3 ", false, 0},   {":", false, 0},  {"/", false, 0},  {"9:", false, 0}, {":9", false, 0},
    };
    constexpr int kLines = 24;
    constexpr int kAt = 9; // the line of the case's cell
    for (const IntCase& c : cases) {
        std::string text = "Key,Count\nString,Int\n";
        std::vector<std::string> cells;
        for (int i = 0; i < kLines; ++i) {
            cells.push_back(i == kAt ? std::string(c.cell) : i % 3 == 2 ? std::string() : std::to_string(i * 37 - 200));
            text += "k" + std::to_string(i) + "," + cells.back() + "\n";
        }
        for (const bool keepPlaces : {true, false}) {
            const std::string where = std::string("'") + c.cell + "', kept places " + (keepPlaces ? "on" : "off");
            const ParsedFile parsed = parseText(text, keepPlaces);
            const CsvTable* table = parsed.root->getTable();
            ASSERT_NE(table, nullptr) << where;
            CsvLogCapture log;
            CsvTable expected(nullptr, 0);
            expected.addColumnName(String("Key"));
            expected.addTypedColumn(CsvColumnType::Text, 0);
            expected.addColumnName(String("Count"));
            expected.addTypedColumn(CsvColumnType::Int, 0);
            for (int i = 0; i < kLines; ++i) {
                const std::string key = "k" + std::to_string(i);
                expected.addRow();
                expected.appendCell(key.data(), static_cast<int>(key.size()), 0);
                expected.appendCell(cells[static_cast<size_t>(i)].data(), static_cast<int>(cells[static_cast<size_t>(i)].size()), 1);
            }
            EXPECT_TRUE(table->equals(&expected)) << where;
            for (int i = 0; i < kLines; ++i) {
                EXPECT_EQ(table->isEmptyAt(1, i), cells[static_cast<size_t>(i)].empty()) << where << ", line " << i;
                EXPECT_EQ(table->getInt(1, i), expected.getInt(1, i)) << where << ", line " << i;
            }
            if (c.known) {
                EXPECT_EQ(table->getInt(1, kAt), c.value) << where;
            }
            std::vector<std::string> errors = parsed.errors;
            for (std::string& error : errors) {
                const size_t at = error.rfind("lines.csv");
                if (at != std::string::npos) {
                    error.erase(at);
                }
            }
            EXPECT_EQ(errors, log.errors) << where;
            EXPECT_EQ(parsed.debugLines, log.debugLines) << where;
        }
    }
}

} // namespace
} // namespace ql
