#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "data/CsvColumn.h"

namespace ql {
namespace {

// A text column filled from the source bytes of a parse (places in them), from bytes elsewhere (copies),
// with Strings and with empty cells: every line reads back as the same bytes through getTextView as
// through getText, before and after the Strings are made.
struct ViewCase {
    const char* name;
    bool settleFirst; // getText before the views are taken
};

TEST(CsvColumnTextViewTest, ViewsReadTheSameBytesAsTheStrings) {
    const ViewCase cases[] = {{"deferred", false}, {"settled", true}};
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<std::string>("first cell of the file,a second rather long cell,tail");
        const char* bytes = source->data();
        CsvColumn column(CsvColumnType::Text, 8);
        {
            CsvSourceBytesScope scope(source, bytes, source->size());
            column.appendTextBytes(bytes, 22);
            const std::string elsewhere = "a text from somewhere else entirely";
            column.appendTextBytes(elsewhere.data(), static_cast<int>(elsewhere.size()));
            column.appendEmpty();
            column.appendParsedText(bytes + source->size() - 4, 4);
        }
        column.appendText(String("kept as a String"));
        source.reset();
        const char* const expected[] = {"first cell of the file", "a text from somewhere else entirely", "",
                                        "tail", "kept as a String"};
        if (c.settleFirst) {
            EXPECT_EQ(column.getText(1), String(expected[1]));
        }
        for (int line = 0; line < 5; ++line) {
            EXPECT_EQ(column.getTextView(line), std::string_view(expected[line])) << line;
            EXPECT_EQ(column.getTextView(line), column.getText(line).view()) << line;
        }
    }
}

// A view taken before the column's Strings are made still reads its bytes afterwards, also when nothing
// else keeps the parsed file alive.
TEST(CsvColumnTextViewTest, ViewOutlivesTheMakingOfStrings) {
    auto source = std::make_shared<std::string>("alpha,a copied text that is long enough");
    CsvColumn column(CsvColumnType::Text, 2);
    const std::string elsewhere = "a copied text that is long enough";
    {
        CsvSourceBytesScope scope(source, source->data(), source->size());
        column.appendTextBytes(source->data(), 5);
        column.appendTextBytes(elsewhere.data(), static_cast<int>(elsewhere.size()));
    }
    source.reset();
    const std::string_view inSource = column.getTextView(0);
    const std::string_view copied = column.getTextView(1);
    EXPECT_EQ(column.getText(0), String("alpha")); // makes the Strings
    EXPECT_EQ(inSource, "alpha");
    EXPECT_EQ(copied, elsewhere);
}

// Lines outside the values are reported (as getText reports them) and, like the cells of a column of
// another type, read as an empty view.
TEST(CsvColumnTextViewTest, OutsideLinesAndOtherTypesGiveEmptyViews) {
    CsvColumn text(CsvColumnType::Text, 1);
    text.appendTextBytes("x", 1);
    CsvColumn ints(CsvColumnType::Int, 1);
    ints.appendInt(7);
    struct Case {
        const CsvColumn* column;
        int line;
        int reports;
    };
    const Case cases[] = {{&text, -1, 1}, {&text, 1, 1}, {&ints, 0, 0}, {&ints, 3, 1}};
    for (const Case& c : cases) {
        const int before = getErrorCount();
        EXPECT_TRUE(c.column->getTextView(c.line).empty()) << c.line;
        EXPECT_EQ(getErrorCount() - before, c.reports) << c.line;
    }
    EXPECT_EQ(text.getTextView(0), "x");
}

// Whether a column holds only empty values, for every type, with the filled value first, last or absent;
// a text column answers the same from its kept bytes as from its Strings.
TEST(CsvColumnTextViewTest, OnlyEmptyValuesAreFoundInEveryKindOfColumn) {
    enum class Fill { None, First, Last };
    struct Case {
        CsvColumnType type;
        Fill fill;
        int lines;
        bool onlyEmpty;
    };
    const Case cases[] = {
        {CsvColumnType::Int, Fill::None, 40, true},    {CsvColumnType::Int, Fill::Last, 40, false},
        {CsvColumnType::Int, Fill::None, 0, true},     {CsvColumnType::Bool, Fill::None, 9, true},
        {CsvColumnType::Bool, Fill::First, 9, false},  {CsvColumnType::Float, Fill::None, 9, true},
        {CsvColumnType::Float, Fill::Last, 9, false},  {CsvColumnType::Text, Fill::None, 30, true},
        {CsvColumnType::Text, Fill::Last, 30, false},  {CsvColumnType::Text, Fill::First, 30, false},
        {CsvColumnType::Text, Fill::None, 0, true},
    };
    for (const bool settleFirst : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " fill " << static_cast<int>(c.fill)
                                            << " lines " << c.lines << (settleFirst ? " settled" : " kept"));
            CsvColumn column(c.type, c.lines);
            for (int line = 0; line < c.lines; ++line) {
                const bool filled = (c.fill == Fill::First && line == 0) || (c.fill == Fill::Last && line == c.lines - 1);
                if (!filled) {
                    column.appendEmpty();
                } else if (c.type == CsvColumnType::Int) {
                    column.appendInt(0); // a stored 0 is a value, not an empty cell
                } else if (c.type == CsvColumnType::Bool) {
                    column.appendBool(false);
                } else if (c.type == CsvColumnType::Float) {
                    column.appendFloat(0.0f);
                } else {
                    column.appendTextBytes("x", 1);
                }
            }
            if (settleFirst && c.lines > 0) {
                (void)column.getText(0);
            }
            const uint32_t version = column.getVersion();
            EXPECT_EQ(column.holdsOnlyEmptyValues(), c.onlyEmpty);
            EXPECT_EQ(column.getVersion(), version); // asking changes nothing
        }
    }
}


// The answer follows every write after runs of empty values: a value stored into, inserted into or copied
// into a column of empty runs is seen, emptying it again is seen, and a copy of the column answers alike.
TEST(CsvColumnTextViewTest, OnlyEmptyValuesFollowTheWritesAfterEmptyRuns) {
    struct Case {
        const char* what;
        CsvColumnType type;
        void (*write)(CsvColumn&);
        bool onlyEmpty;
    };
    const Case cases[] = {
        {"runs only", CsvColumnType::Int, [](CsvColumn&) {}, true},
        {"runs only", CsvColumnType::Text, [](CsvColumn&) {}, true},
        {"a value set", CsvColumnType::Int, [](CsvColumn& c) { c.setInt(5, 0); }, false},
        {"a value set", CsvColumnType::Bool, [](CsvColumn& c) { c.setBool(9, false); }, false},
        {"a value set", CsvColumnType::Float, [](CsvColumn& c) { c.setFloat(0, 0.0f); }, false},
        {"a text set", CsvColumnType::Text, [](CsvColumn& c) { c.setTextBytes(3, "x"); }, false},
        {"a value set, then emptied", CsvColumnType::Int,
         [](CsvColumn& c) {
             c.setInt(5, 7);
             c.setEmpty(5);
         },
         true},
        {"a value inserted", CsvColumnType::Int, [](CsvColumn& c) { c.insertInt(2, 1); }, false},
        {"a value appended", CsvColumnType::Int, [](CsvColumn& c) { c.appendInt(1); }, false},
        {"a value appended, then more runs", CsvColumnType::Int,
         [](CsvColumn& c) {
             c.appendInt(1);
             c.appendEmptyRun(4);
             c.appendEmpty();
         },
         false},
        {"a value copied in", CsvColumnType::Int,
         [](CsvColumn& c) {
             CsvColumn from(CsvColumnType::Int, 1);
             from.appendInt(3);
             c.copyValue(1, from, 0);
         },
         false},
        {"an empty line removed", CsvColumnType::Int, [](CsvColumn& c) { c.removeAt(0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " type " << static_cast<int>(c.type));
        CsvColumn column(c.type, 16);
        column.appendEmptyRun(6);
        column.appendEmpty();
        column.appendEmptyRun(5);
        c.write(column);
        EXPECT_EQ(column.holdsOnlyEmptyValues(), c.onlyEmpty);
        const std::unique_ptr<CsvColumn> copy(column.clone());
        EXPECT_EQ(copy->holdsOnlyEmptyValues(), c.onlyEmpty);
    }
}

} // namespace
} // namespace ql
