#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "data/CsvColumn.h"

namespace ql {
namespace {

// One column of each type holding a value and an empty value. Every reader on every column: a line inside
// the values reads the value (its own type) or the reader's default (another type) without a report; a
// line outside them, below or above, reads the default and is reported once.
TEST(CsvColumnReadTest, EveryReaderOnEveryTypeInsideAndOutsideTheValues) {
    CsvColumn text(CsvColumnType::Text, 2);
    text.appendTextBytes("a text value long enough to be kept as bytes", 44);
    text.appendEmpty();
    CsvColumn ints(CsvColumnType::Int, 2);
    ints.appendInt(-7);
    ints.appendEmpty();
    CsvColumn bools(CsvColumnType::Bool, 2);
    bools.appendBool(true);
    bools.appendEmpty();
    CsvColumn floats(CsvColumnType::Float, 2);
    floats.appendFloat(2.5f);
    floats.appendEmpty();

    struct Read {
        int32_t value;
        bool flag;
        float number;
        std::string_view view;
    };
    auto readAll = [](const CsvColumn& column, int line) {
        return Read{column.getInt(line), column.getBool(line), column.getFloat(line), column.getTextView(line)};
    };
    struct Case {
        const char* name;
        const CsvColumn* column;
        Read line0;
    };
    const Case cases[] = {
        {"text", &text, {0, false, 0.0f, "a text value long enough to be kept as bytes"}},
        {"int", &ints, {-7, false, 0.0f, {}}},
        {"bool", &bools, {0, true, 0.0f, {}}},
        {"float", &floats, {0, false, 2.5f, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = getErrorCount();
        const Read first = readAll(*c.column, 0);
        EXPECT_EQ(first.value, c.line0.value);
        EXPECT_EQ(first.flag, c.line0.flag);
        EXPECT_EQ(first.number, c.line0.number);
        EXPECT_EQ(first.view, c.line0.view);
        const Read empty = readAll(*c.column, 1);
        EXPECT_EQ(empty.value, 0);
        EXPECT_FALSE(empty.flag);
        EXPECT_EQ(empty.number, 0.0f);
        EXPECT_TRUE(empty.view.empty());
        EXPECT_EQ(getErrorCount(), before);
        for (int line : {-1, 2, INT32_MAX}) {
            const int reportsBefore = getErrorCount();
            EXPECT_EQ(c.column->getInt(line), 0);
            EXPECT_FALSE(c.column->getBool(line));
            EXPECT_EQ(c.column->getFloat(line), 0.0f);
            EXPECT_TRUE(c.column->getTextView(line).empty());
            EXPECT_EQ(getErrorCount() - reportsBefore, 4) << line;
        }
    }
    EXPECT_EQ(ints.getStoredInt(1), kCsvEmptyInt);
    EXPECT_EQ(bools.getStoredBool(1), kCsvEmptyBool);
    EXPECT_EQ(floats.getStoredFloat(1), kCsvEmptyFloat);
}

// Threads reading views of a column whose texts are still bytes while others make its Strings: every
// reader sees every line's bytes, before, while and after the Strings are made.
TEST(CsvColumnReadTest, ViewsReadWhileOtherThreadsMakeTheStrings) {
    for (int round = 0; round < 10; ++round) {
        CsvColumn column(CsvColumnType::Text, 300);
        std::vector<std::string> expected;
        for (int i = 0; i < 300; ++i) {
            expected.push_back("cell " + std::to_string(i) + " of a column read from several threads");
            column.appendTextBytes(expected.back().data(), static_cast<int>(expected.back().size()));
        }
        std::vector<int> mismatches(6, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                int& wrong = mismatches[static_cast<size_t>(t)];
                for (int i = 0; i < 300; ++i) {
                    const int line = (i * 7 + t * 31) % 300;
                    if (t % 3 == 0 && i == 150) {
                        wrong += column.getText(line).view() == expected[static_cast<size_t>(line)] ? 0 : 1;
                    }
                    wrong += column.getTextView(line) == expected[static_cast<size_t>(line)] ? 0 : 1;
                    wrong += column.textHasByte(line, 'f') ? 0 : 1;
                    wrong += column.isEmptyAt(line) ? 1 : 0;
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int count : mismatches) {
            EXPECT_EQ(count, 0);
        }
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(column.getTextView(i), expected[static_cast<size_t>(i)]);
        }
    }
}

} // namespace
} // namespace ql
