#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/CsvColumn.h"

namespace ql {
namespace {

// Texts appended as bytes read back exactly like texts appended as Strings, whatever happens to the column
// first. Each case builds the same lines both ways (long texts, short inline ones, empty lines and String
// appends mixed), applies one operation to both, and compares every line and the column as a whole.
const char* const kLines[] = {"a text long enough for the heap", "short", "", "another fairly long text #2",
                              "Gr\xC3\xA9goire \xE6\x9D\x8E\xE5\x9B\x9B and more", "12345678", "1234567"};
constexpr int kLineCount = static_cast<int>(std::size(kLines));

void build(CsvColumn& column, bool asBytes) {
    for (int i = 0; i < kLineCount; ++i) {
        const std::string text = kLines[i];
        if (text.empty()) {
            column.appendEmpty();
        } else if (asBytes && i != 3) { // line 3 always comes as a String, between byte-appended ones
            column.appendTextBytes(text.data(), static_cast<int>(text.size()));
        } else {
            column.appendText(String(text.c_str()));
        }
    }
}

TEST(CsvColumnTextBytesTest, ReadsAndEditsMatchStringAppends) {
    struct Case {
        const char* name;
        std::function<void(CsvColumn&)> apply;
    };
    const Case cases[] = {
        {"read only", [](CsvColumn&) {}},
        {"append after", [](CsvColumn& c) { c.appendTextBytes("appended after the others", 25); }},
        {"set", [](CsvColumn& c) { c.setText(0, String("replaced")); }},
        {"insert", [](CsvColumn& c) { c.insertText(1, String("inserted text of some length")); }},
        {"insert empty", [](CsvColumn& c) { c.insertEmpty(0); }},
        {"remove", [](CsvColumn& c) { c.removeAt(0); }},
        {"remove range", [](CsvColumn& c) { c.removeRange(1, 3); }},
        {"shift up", [](CsvColumn& c) { c.shiftUp(0, 4); }},
        {"set empty", [](CsvColumn& c) { c.setEmpty(4); }},
        {"set as bytes", [](CsvColumn& c) { c.setTextBytes(5, "set as bytes"); }},
        {"set as bytes to empty", [](CsvColumn& c) { c.setTextBytes(0, {}); }},
        {"set as bytes past the values", [](CsvColumn& c) { c.setTextBytes(c.getValueCount(), "appended by a set"); }},
        {"set as bytes after a view", [](CsvColumn& c) {
             const std::string_view held = c.getTextView(0);
             c.setTextBytes(1, std::string(300, 'v'));
             c.setTextBytes(2, "then one more");
             EXPECT_EQ(held, kLines[0]); // the view handed out still reads the old bytes
         }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CsvColumn bytes(CsvColumnType::Text, 4);
        CsvColumn strings(CsvColumnType::Text, 4);
        build(bytes, true);
        build(strings, false);
        testCase.apply(bytes);
        testCase.apply(strings);
        ASSERT_EQ(bytes.getValueCount(), strings.getValueCount());
        for (int line = 0; line < strings.getValueCount(); ++line) {
            EXPECT_EQ(bytes.copyText(line), strings.getText(line)) << "line " << line;
            EXPECT_EQ(bytes.getText(line), strings.getText(line)) << "line " << line;
            EXPECT_EQ(bytes.getText(line).length(), strings.getText(line).length()) << "line " << line;
            EXPECT_EQ(bytes.isEmptyAt(line), strings.isEmptyAt(line)) << "line " << line;
        }
        EXPECT_EQ(bytes.countValues(0, bytes.getValueCount()), strings.countValues(0, strings.getValueCount()));
    }
}

// Whole-column operations on a column whose texts were never read, on either side.
TEST(CsvColumnTextBytesTest, CompareCloneAndCopyBeforeAnyRead) {
    CsvColumn bytes(CsvColumnType::Text, 0);
    CsvColumn strings(CsvColumnType::Text, 0);
    build(bytes, true);
    build(strings, false);
    EXPECT_TRUE(strings.equals(bytes));

    CsvColumn other(CsvColumnType::Text, 0);
    build(other, true);
    EXPECT_TRUE(bytes.equals(other));
    std::unique_ptr<CsvColumn> copy(other.clone());
    EXPECT_TRUE(copy->equals(strings));

    CsvColumn target(CsvColumnType::Text, 0);
    target.appendText(String("x"));
    CsvColumn source(CsvColumnType::Text, 0);
    build(source, true);
    target.copyValue(0, source, 4);
    EXPECT_EQ(target.getText(0), String(kLines[4]));
}

// A column of another type refuses the text as appendText does and keeps one value per line.
TEST(CsvColumnTextBytesTest, OtherTypesAppendAnEmptyValue) {
    CsvColumn ints(CsvColumnType::Int, 0);
    ints.appendTextBytes("a long text for an int column", 29);
    ASSERT_EQ(ints.getValueCount(), 1);
    EXPECT_TRUE(ints.isEmptyAt(0));
}

// Many threads reading a column whose texts are still bytes all see the same Strings.
TEST(CsvColumnTextBytesTest, ConcurrentFirstReadsAgree) {
    for (int round = 0; round < 20; ++round) {
        CsvColumn column(CsvColumnType::Text, 0);
        for (int i = 0; i < 200; ++i) {
            const std::string text = "text number " + std::to_string(i) + " of the column";
            column.appendTextBytes(text.data(), static_cast<int>(text.size()));
        }
        std::vector<std::thread> readers;
        std::vector<int> mismatches(4, 0);
        for (int t = 0; t < 4; ++t) {
            readers.emplace_back([&column, &mismatches, t] {
                for (int i = 199; i >= 0; --i) {
                    const std::string expected = "text number " + std::to_string(i) + " of the column";
                    mismatches[static_cast<size_t>(t)] += column.getText(i) == String(expected.c_str()) ? 0 : 1;
                }
            });
        }
        for (std::thread& reader : readers) {
            reader.join();
        }
        for (int count : mismatches) {
            EXPECT_EQ(count, 0);
        }
    }
}

// Cells appended from inside the source bytes of a parse keep places there: the bytes stay alive with the
// column after the parse's own reference is gone, and texts from elsewhere are copied. Read back, every line is what was appended.
// A run of empty values leaves a column as that many single empty appends do, for every kind of column
// (its values, count and version), and the column takes values after it as before.
TEST(CsvColumnTextBytesTest, ARunOfEmptyValuesMatchesSingleEmptyAppends) {
    struct Case {
        const char* what;
        CsvColumnType type;
        bool keepsBytes; // a text column being filled (reserved) keeps its texts as bytes
        std::function<void(CsvColumn&)> value;
    };
    const Case cases[] = {
        {"int", CsvColumnType::Int, false, [](CsvColumn& c) { c.appendInt(-7); }},
        {"bool", CsvColumnType::Bool, false, [](CsvColumn& c) { c.appendBool(true); }},
        {"float", CsvColumnType::Float, false, [](CsvColumn& c) { c.appendFloat(2.5f); }},
        {"text", CsvColumnType::Text, false, [](CsvColumn& c) { c.appendText(String("plain text")); }},
        {"kept text", CsvColumnType::Text, true, [](CsvColumn& c) { c.appendTextBytes("a text kept as bytes here", 25); }},
        {"invalid", CsvColumnType::Invalid, true, [](CsvColumn& c) { c.appendTextBytes("no keyword", 10); }},
        {"no storage", static_cast<CsvColumnType>(7), false, [](CsvColumn& c) { c.appendInt(1); }},
    };
    for (const Case& each : cases) {
        for (const int run : {0, 1, 300}) {
            CsvColumn single(each.type, 2);
            CsvColumn inOne(each.type, 2);
            for (CsvColumn* column : {&single, &inOne}) {
                if (each.keepsBytes) {
                    column->reserve(8);
                }
                each.value(*column);
            }
            for (int i = 0; i < run; ++i) {
                single.appendEmpty();
            }
            inOne.appendEmptyRun(run);
            each.value(single);
            each.value(inOne);
            const std::string where = std::string(each.what) + ", run of " + std::to_string(run);
            ASSERT_EQ(inOne.getValueCount(), single.getValueCount()) << where;
            EXPECT_EQ(inOne.getVersion(), single.getVersion()) << where;
            for (int line = 0; line < single.getValueCount(); ++line) {
                ASSERT_EQ(inOne.isEmptyAt(line), single.isEmptyAt(line)) << where << ", line " << line;
                ASSERT_EQ(inOne.getTextView(line), single.getTextView(line)) << where << ", line " << line;
                ASSERT_EQ(inOne.getStoredInt(line), single.getStoredInt(line)) << where << ", line " << line;
            }
            EXPECT_TRUE(inOne.equals(single)) << where;
        }
    }
}

TEST(CsvColumnTextBytesTest, CellsInSourceBytesOutliveTheParse) {
    auto source = std::make_shared<std::string>("first cell of the file,a second rather long cell,tail");
    const char* bytes = source->data();
    CsvColumn column(CsvColumnType::Text, 4);
    {
        CsvSourceBytesScope scope(source, bytes, source->size());
        column.appendTextBytes(bytes, 22);
        const std::string elsewhere = "a text from somewhere else entirely";
        column.appendTextBytes(elsewhere.data(), static_cast<int>(elsewhere.size()));
        column.appendTextBytes(bytes + 23, 25);
        column.appendTextBytes(bytes + source->size() - 4, 4); // ends at the end of the source
    }
    EXPECT_EQ(CsvSourceBytesScope::current(), nullptr);
    const std::weak_ptr<std::string> watch = source;
    source.reset();
    EXPECT_FALSE(watch.expired()); // the column holds the bytes until its texts are made
    EXPECT_EQ(column.getText(0), String("first cell of the file"));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(column.getText(1), String("a text from somewhere else entirely"));
    EXPECT_EQ(column.getText(2), String("a second rather long cell"));
    EXPECT_EQ(column.getText(3), String("tail"));
}

} // namespace
} // namespace ql
