#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "data/CsvColumn.h"
#include "data/CsvSection.h"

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

// How a text column keeps its texts as bytes: copies of them, places in the source bytes of the parse, or
// places in lines of the source not split yet (the first reader splits them).
enum class Kept { Copies, Places, Unsplit };

// A text column holding `texts` (cell 1 of the lines "k,<text>" of a source text), kept as bytes the given
// way. Only the column holds the source bytes (`source` watches them); `lines` are the unsplit lines.
struct KeptColumn {
    std::unique_ptr<CsvColumn> column;
    std::weak_ptr<std::string> source;
    std::shared_ptr<CsvUnsplitLines> lines;
};

KeptColumn makeKeptColumn(const std::vector<std::string>& texts, Kept kept) {
    const int count = static_cast<int>(texts.size());
    KeptColumn made{std::make_unique<CsvColumn>(CsvColumnType::Text, count), {}, std::make_shared<CsvUnsplitLines>(1, 1)};
    auto source = std::make_shared<std::string>();
    std::vector<size_t> starts;
    for (const std::string& text : texts) {
        starts.push_back(source->size());
        *source += "k," + text + "\n";
    }
    made.source = source;
    CsvColumn& column = *made.column;
    if (kept == Kept::Copies) {
        for (const std::string& text : texts) {
            column.appendTextBytes(text.data(), static_cast<int>(text.size()));
        }
        return made;
    }
    const char* bytes = source->data();
    CsvSourceBytesScope scope(source, bytes, source->size());
    for (int i = 0; i < count; ++i) {
        const CsvLineSlice line{bytes + starts[static_cast<size_t>(i)], static_cast<int>(texts[static_cast<size_t>(i)].size()) + 2};
        if (kept == Kept::Places) {
            column.appendParsedText(line.data + 2, line.length - 2);
        } else {
            made.lines->add(line);
        }
    }
    if (kept == Kept::Unsplit) {
        made.lines->seal();
        EXPECT_TRUE(column.canKeepUnsplitTexts(bytes, bytes + source->size()) &&
                    column.appendUnsplitTexts(made.lines, 0, count, 1));
    }
    return made;
}

// Texts of a kept column: some empty, some holding a 'q'.
std::vector<std::string> keptTexts(int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        texts.push_back(i % 5 == 2 ? std::string() : "cell " + std::to_string(i) + (i % 3 == 0 ? " quoted" : " read") + " from several threads");
    }
    return texts;
}

const char* keptName(Kept kept) {
    return kept == Kept::Copies ? "copies" : kept == Kept::Places ? "places" : "unsplit";
}

// Threads reading a column whose texts are still bytes while others make its Strings: every reader sees
// every line's bytes, emptiness and bytes held, before, while and after the Strings are made, and every
// view it took still reads its text after all threads are done. For each way of keeping the texts, with
// the first view read before the threads start (the readers find the kept texts published) or by them.
TEST(CsvColumnReadTest, ViewsReadWhileOtherThreadsMakeTheStrings) {
    struct Case {
        Kept kept;
        bool viewFirst;
    };
    const Case cases[] = {{Kept::Copies, false}, {Kept::Copies, true}, {Kept::Places, true}, {Kept::Unsplit, false},
                          {Kept::Unsplit, true}};
    const std::vector<std::string> expected = keptTexts(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(keptName(c.kept)) + (c.viewFirst ? ", view first" : ""));
        for (int round = 0; round < 10; ++round) {
            const KeptColumn made = makeKeptColumn(expected, c.kept);
            const CsvColumn& column = *made.column;
            if (c.viewFirst) {
                EXPECT_EQ(column.getTextView(1), expected[1]);
            }
            std::vector<int> mismatches(6, 0);
            std::vector<std::vector<std::string_view>> views(6);
            std::atomic<int> ready{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 6; ++t) {
                threads.emplace_back([&, t] {
                    int& wrong = mismatches[static_cast<size_t>(t)];
                    ready.fetch_add(1);
                    while (ready.load() < 6) {
                        std::this_thread::yield();
                    }
                    for (int i = 0; i < 300; ++i) {
                        const int line = (i * 7 + t * 31) % 300;
                        const std::string& text = expected[static_cast<size_t>(line)];
                        if (t % 3 == 0 && i == 150) {
                            wrong += column.getText(line).view() == text ? 0 : 1;
                        }
                        views[static_cast<size_t>(t)].push_back(column.getTextView(line));
                        wrong += views[static_cast<size_t>(t)].back() == text ? 0 : 1;
                        wrong += column.textHasByte(line, 'q') == (text.find('q') != std::string::npos) ? 0 : 1;
                        wrong += column.isEmptyAt(line) == text.empty() ? 0 : 1;
                    }
                });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
            for (int t = 0; t < 6; ++t) {
                EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << t;
                for (int i = 0; i < 300; ++i) {
                    ASSERT_EQ(views[static_cast<size_t>(t)][static_cast<size_t>(i)], expected[static_cast<size_t>((i * 7 + t * 31) % 300)]);
                }
            }
            for (int i = 0; i < 300; ++i) {
                EXPECT_EQ(column.getTextView(i), expected[static_cast<size_t>(i)]);
            }
        }
    }
}

// Views read before the Strings are made stay valid and read what the views and Strings read after, for
// each way of keeping the texts. Views handed out keep the source bytes alive; a column asked only
// whether its cells are empty or hold a byte lets them go once its Strings are made.
TEST(CsvColumnReadTest, ViewsBeforeAndAfterTheStringsAreMadeAgree) {
    const std::vector<std::string> expected = keptTexts(40);
    for (Kept kept : {Kept::Copies, Kept::Places, Kept::Unsplit}) {
        for (bool handOutViews : {true, false}) {
            SCOPED_TRACE(std::string(keptName(kept)) + (handOutViews ? ", views" : ", no views"));
            const KeptColumn made = makeKeptColumn(expected, kept);
            const CsvColumn& column = *made.column;
            std::vector<std::string_view> before;
            for (int i = 0; i < 40; ++i) {
                const std::string& text = expected[static_cast<size_t>(i)];
                if (handOutViews) {
                    before.push_back(column.getTextView(i));
                }
                EXPECT_EQ(column.isEmptyAt(i), text.empty()) << i;
                EXPECT_EQ(column.textHasByte(i, 'q'), text.find('q') != std::string::npos) << i;
            }
            EXPECT_EQ(column.getText(0), String(expected[0].c_str())); // makes the Strings
            EXPECT_EQ(made.source.expired(), kept == Kept::Copies || !handOutViews);
            for (int i = 0; i < 40; ++i) {
                const std::string& text = expected[static_cast<size_t>(i)];
                EXPECT_EQ(column.getTextView(i), text) << i;
                EXPECT_EQ(column.getText(i).view(), text) << i;
                EXPECT_EQ(column.isEmptyAt(i), text.empty()) << i;
                if (handOutViews) {
                    EXPECT_EQ(before[static_cast<size_t>(i)], text) << i;
                }
            }
        }
    }
}

// Appends after reads that published the kept texts (the first read split the unsplit lines): each kind of
// append, 100 times (the places grow and move), and then every line reads its text, before and after the
// Strings are made.
// The lines whose text holds a byte, found in one pass, are those whose own text holds it: a byte at a
// text's first or last place, twice in one text or in neighbouring texts counts once per line; the same
// byte in the key cells between the texts (every line of the source starts "k,") and in empty texts
// counts for no line. For each way of keeping the texts, alone and followed by texts copied into the
// column's own bytes (which splits the unsplit lines first), before and after the Strings are made.
TEST(CsvColumnReadTest, LinesWithAByteAreThoseWhoseTextHoldsIt) {
    const std::vector<std::string> texts = {"kite", "walk", "", "a k b", "kk", "none here", "x", "", "kelp", "look",
                                            "no such byte", "b"};
    const std::vector<const char*> copies = {"okay", "plain", "kin"};
    for (Kept kept : {Kept::Copies, Kept::Places, Kept::Unsplit}) {
        for (bool withCopies : {false, true}) {
            SCOPED_TRACE(std::string(keptName(kept)) + (withCopies ? ", with copies" : ""));
            std::vector<std::string> all = texts;
            const KeptColumn made = makeKeptColumn(texts, kept);
            if (withCopies) {
                for (const char* text : copies) {
                    made.column->appendTextBytes(text, static_cast<int>(std::strlen(text)));
                    all.emplace_back(text);
                }
            }
            std::vector<int> expected;
            for (int i = 0; i < static_cast<int>(all.size()); ++i) {
                if (all[static_cast<size_t>(i)].find('k') != std::string::npos) {
                    expected.push_back(i);
                }
            }
            std::vector<int> lines = {99};
            made.column->findLinesWithByte('k', lines);
            EXPECT_EQ(lines, expected);
            made.column->findLinesWithByte('#', lines);
            EXPECT_TRUE(lines.empty());
            // The texts read as before once the lines have been searched, and the same lines are found
            // after the Strings are made.
            for (int i = 0; i < static_cast<int>(all.size()); ++i) {
                EXPECT_EQ(made.column->getTextView(i), all[static_cast<size_t>(i)]) << i;
            }
            made.column->findLinesWithByte('k', lines);
            EXPECT_EQ(lines, expected);
            (void)made.column->getText(0);
            made.column->findLinesWithByte('k', lines);
            EXPECT_EQ(lines, expected);
        }
    }
}

TEST(CsvColumnReadTest, AppendsAfterPublishedReads) {
    const std::vector<std::string> texts = keptTexts(30);
    struct Append {
        const char* name;
        void (*append)(KeptColumn& made, const std::string& text);
        bool empty; // appends an empty text
    };
    const Append appends[] = {
        {"text bytes", [](KeptColumn& m, const std::string& t) { m.column->appendTextBytes(t.data(), static_cast<int>(t.size())); }, false},
        {"parsed text", [](KeptColumn& m, const std::string& t) { m.column->appendParsedText(t.data(), static_cast<int>(t.size())); }, false},
        {"String", [](KeptColumn& m, const std::string& t) { m.column->appendText(String(t.c_str())); }, false},
        {"empty", [](KeptColumn& m, const std::string&) { m.column->appendEmpty(); }, true},
        {"reserve and text bytes",
         [](KeptColumn& m, const std::string& t) {
             m.column->reserve(m.column->getValueCount() + 2);
             EXPECT_EQ(m.column->getTextView(1), "cell 1 read from several threads");
             m.column->appendTextBytes(t.data(), static_cast<int>(t.size()));
         },
         false},
        {"parsed block",
         [](KeptColumn& m, const std::string& t) {
             const CsvLineSlice line{t.data(), static_cast<int>(t.size())};
             const CsvCellRef cell{0, line.length};
             m.column->appendParsedTexts(&line, &cell, 1, line.data, line.data + line.length);
         },
         false},
        {"after the Strings",
         [](KeptColumn& m, const std::string& t) {
             (void)m.column->getText(0);
             m.column->appendTextBytes(t.data(), static_cast<int>(t.size()));
         },
         false},
    };
    for (const Append& a : appends) {
        SCOPED_TRACE(a.name);
        KeptColumn made = makeKeptColumn(texts, Kept::Unsplit);
        std::vector<std::string> expected = texts;
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(made.column->getTextView(i), texts[static_cast<size_t>(i)]);
        }
        for (int j = 0; j < 100; ++j) {
            const std::string text = "an appended text long enough to be kept as bytes, number " + std::to_string(j);
            a.append(made, text);
            expected.push_back(a.empty ? std::string() : text);
            EXPECT_EQ(made.column->getTextView(29 + j), expected[static_cast<size_t>(29 + j)]);
        }
        ASSERT_EQ(made.column->getValueCount(), 130);
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < 130; ++i) {
                const std::string& text = expected[static_cast<size_t>(i)];
                EXPECT_EQ(made.column->getTextView(i), text) << pass << ", " << i;
                EXPECT_EQ(made.column->isEmptyAt(i), text.empty()) << pass << ", " << i;
                EXPECT_EQ(made.column->textHasByte(i, 'q'), text.find('q') != std::string::npos) << pass << ", " << i;
            }
            (void)made.column->getText(0); // the second pass reads the Strings
        }
    }
    // Lines kept unsplit appended after a published read: the next reader splits them.
    KeptColumn made = makeKeptColumn(texts, Kept::Unsplit);
    EXPECT_EQ(made.column->getTextView(3), texts[3]);
    ASSERT_TRUE(made.column->appendUnsplitTexts(made.lines, 0, 30, 1));
    EXPECT_EQ(made.column->getTextView(59), texts[29]); // splits them
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(made.column->getTextView(i), texts[static_cast<size_t>(i % 30)]) << i;
        EXPECT_EQ(made.column->isEmptyAt(i), texts[static_cast<size_t>(i % 30)].empty()) << i;
    }
}

} // namespace
} // namespace ql
