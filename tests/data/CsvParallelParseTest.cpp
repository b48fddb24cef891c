/*
 * Checks that a large CSV text parsed with helper threads gives what one thread gives: the same
 * sections, tables, errors and debug lines. The texts are built in memory, parsed once without
 * helpers as the reference and once with them, and both trees are walked side by side. The tests
 * also check whether calls were posted, since a parse that quietly stayed on one thread would
 * compare equal and prove nothing. The last test holds the posted calls back and runs them after
 * the parse is done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Task.h"
#include "data/CsvColumn.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "CsvTestSupport.h"

namespace ql {
namespace {

using test::CsvLogCapture;

using test::ParseHelperThreads;
using HelperThreads = ParseHelperThreads;

// The logs are kept beside the tree because reports must match in text and order, not only the
// parsed values.
struct Parsed {
    std::unique_ptr<CsvSection> root;
    std::vector<std::string> errors;
    std::vector<std::string> debugLines;
};

// Parses the text as the loader does (its cells kept as places in the bytes), with or without helpers.
Parsed parse(const std::shared_ptr<const std::string>& text, HelperThreads* helpers) {
    Parsed out;
    // Capturing starts before the section is built: its constructor does the parsing, and reports
    // made there would be missed otherwise.
    CsvLogCapture capture;
    CsvSourceBytesScope source(text, text->data(), text->size());
    // Held by pointer so that the scope exists only when helpers are given; without it the parse
    // below stays on this thread. It has to live until the section is built.
    std::unique_ptr<CsvParseHelpers> scope;
    if (helpers != nullptr) {
        scope = std::make_unique<CsvParseHelpers>([helpers](std::function<void()> call) { return helpers->post(std::move(call)); }, 3);
    }
    out.root = std::make_unique<CsvSection>(text->data(), static_cast<int>(text->size()), String("big.csv"));
    // Copied out here because the capture ends with this function.
    out.errors = capture.errors;
    out.debugLines = capture.debugLines;
    return out;
}

// Goes depth first and adds each child's name to the path in where, so a failure names its place,
// as in "root/Child". A failed ASSERT leaves only the current call; the caller goes on with the
// next sibling.
void expectSameTree(const CsvSection& a, const CsvSection& b, const std::string& where) {
    EXPECT_EQ(test::str(a.getName()), test::str(b.getName())) << where;
    EXPECT_EQ(a.getState(), b.getState()) << where;
    EXPECT_EQ(a.hasFailed(), b.hasFailed()) << where;
    // Either both have a table or neither has, otherwise the block below would use a null pointer
    // on one side.
    ASSERT_EQ(a.getTable() == nullptr, b.getTable() == nullptr) << where;
    if (a.getTable() != nullptr) {
        EXPECT_TRUE(a.getTable()->equals(b.getTable())) << where;
        for (int c = 0; c < a.getTable()->getTypedColumnCount(); ++c) {
            EXPECT_EQ(a.getTable()->getColumnType(c), b.getTable()->getColumnType(c)) << where << " column " << c;
        }
    }
    // Equal counts are required first, because the loop indexes b with a's count.
    ASSERT_EQ(a.getChildCount(), b.getChildCount()) << where;
    for (int i = 0; i < a.getChildCount(); ++i) {
        expectSameTree(*a.getChild(i), *b.getChild(i), where + "/" + test::str(a.getChild(i)->getName()));
    }
}

// n data lines; line i is made by `line(i)` (which returns it with its line end).
std::string table(const std::string& head, int n, const std::function<std::string(int)>& line) {
    std::string text = head;
    for (int i = 0; i < n; ++i) {
        text += line(i);
    }
    return text;
}

const char kHead[] = "Name,Count,On,Scale,Note\nString,Int,Bool,Float,String\n";

// For i = 3 this gives "row3,3,TRUE,3.25,note 3". The first cell is filled, so each such line
// opens a record of its own.
std::string plainLine(int i) {
    return "row" + std::to_string(i) + "," + std::to_string(i) + "," + (i % 2 ? "TRUE" : "false") + "," +
           std::to_string(i) + ".25,note " + std::to_string(i) + "\n";
}

// Large files parsed with helper threads give the same sections, tables, rows, values and reports, in the
// same order, as parsed on one thread.
TEST(CsvParallelParseTest, SameResultAsOneThread) {
    struct Case {
        const char* name;
        std::string text;
        bool shared; // whether the data lines are large enough to be shared
    };
    const Case cases[] = {
        {"plain rows", table(kHead, 5000, plainLine), true},
        {"CRLF line ends and empty lines", table(kHead, 5000, [](int i) {
             std::string line = plainLine(i);
             // size() - 1 is the place of the line feed, so the carriage return lands right before
             // it.
             line.insert(line.size() - 1, "\r");
             // Every seventh line is followed by two empty ones, the first ended by CRLF and the
             // second by a line feed alone.
             return i % 7 == 0 ? line + "\r\n\n" : line;
         }),
         true},
        {"quoted cells with commas and line feeds", table(kHead, 5000, [](int i) {
             const std::string key = "row" + std::to_string(i);
             if (i % 5 == 0) {
                 return key + ",1,TRUE,2.5,\"a, b\nc\", d\",tail\n"; // the line feed ends the line
             }
             if (i % 5 == 1) {
                 return "\"" + key + "\",2,FALSE,1,\"x,y\"\n";
             }
             return plainLine(i);
         }),
         true},
        {"array lines and short lines", table(kHead, 5000, [](int i) {
             // The empty first cell makes the line carry on the record above, here with a value in
             // Note only.
             if (i % 3 == 1) {
                 return std::string(",,,,extra ") + std::to_string(i) + "\n";
             }
             if (i % 3 == 2) {
                 // i = 5 gives a line of separators, i = 2 gives "short2", a name with no further
                 // cells.
                 return std::string(i % 2 ? ",,,,\n" : "short" + std::to_string(i) + "\n");
             }
             return plainLine(i);
         }),
         true},
        {"bad cells in different blocks", table(kHead, 5000, [](int i) {
             // These lines lie near the start, in the middle and near the end, so their reports
             // arise far apart and must still come out in the order of the serial parse.
             if (i == 3 || i == 1500 || i == 4990) {
                 return "bad" + std::to_string(i) + ",12x,maybe,1.2.3,n\n";
             }
             if (i == 2600) {
                 return std::string("bad,,yes,,n\n");
             }
             return plainLine(i);
         }),
         true},
        {"more bad cells than are shown", table(kHead, 4000, [](int i) {
             // 100 of the 4000 lines are bad, and their Bool cells alone exceed the cap on
             // reports. Which ones are shown must not depend on which thread got there first.
             return i % 40 == 0 ? "r" + std::to_string(i) + ",nope,bad,x,n\n" : plainLine(i);
         }),
         true},
        {"end marker in the middle", table(kHead, 5000, [](int i) {
             // 1899 lines follow the marker; none of their rows may turn up because a helper
             // reached them early.
             return i == 3100 ? std::string("#END,ignored\n") : plainLine(i);
         }),
         true},
        {"sections after a large table", table(",Name,Count\n,String,Int\n", 6000, [](int i) {
             // Child has its header two cells in, while the lines after it, such as ",k2701,2701",
             // start one cell in, to the left of that header.
             if (i == 2700) {
                 return std::string("Child\n,,Key,Value\n,,String,String\n");
             }
             if (i == 5200) {
                 return std::string("Other,\n");
             }
             return ",k" + std::to_string(i) + "," + std::to_string(i) + "\n";
         }),
         true},
        {"lines outside the table between its lines", table(",Name,Count\n,String,Int\n", 9000, [](int i) {
             return i % 3 == 0 || i == 4000 ? "skip" + std::to_string(i) + "\n" : ",k" + std::to_string(i) + "," + std::to_string(i) + "\n";
         }),
         true},
        {"too many values for the file's size", table(std::string("A") + std::string(300, ',') + "Z\n" + std::string("String,") +
                                                          std::string(299, ',') + "String\n",
                                                      5000, [](int i) { return i % 2 ? std::string("x\n") : std::string("y\n"); }),
         false},
        {"small file", table(kHead, 100, plainLine), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = std::make_shared<const std::string>(c.text);
        const Parsed serial = parse(text, nullptr);
        // Created anew for each case, so posts counts the calls of this parse alone.
        HelperThreads helpers;
        const Parsed shared = parse(text, &helpers);
        EXPECT_EQ(helpers.posts.load() > 0, c.shared);
        expectSameTree(*serial.root, *shared.root, "root");
        EXPECT_EQ(serial.errors, shared.errors);
        EXPECT_EQ(serial.debugLines, shared.debugLines);
    }
}

// Files large enough to have their lines found in chunks on the helpers give the same lines wherever the
// chunk ends fall: inside CRLF pairs, runs of empty lines and long lines, and at a file end without a line feed.
TEST(CsvParallelParseTest, LargeFilesSplitIntoTheSameLines) {
    const std::string longNote(200 * 1024, 'n');
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"CRLF everywhere, no final line end", table(kHead, 30000, [](int i) {
             std::string line = plainLine(i);
             line.insert(line.size() - 1, "\r");
             return line;
         }) + "last,1,TRUE,1.5,end"},
        {"runs of empty lines and lone carriage returns", table(kHead, 20000, [](int i) {
             return i % 97 == 0 ? plainLine(i) + std::string(static_cast<size_t>(i % 500), '\n') + "\r\n\r\n" : plainLine(i);
         }) + "\r"},
        {"lines longer than a chunk", table(kHead, 6000, [&](int i) {
             return i % 2000 == 7 ? "long" + std::to_string(i) + ",1,TRUE,1," + longNote + "\n" : plainLine(i);
         })},
        {"nothing but line ends", std::string(600 * 1024, '\n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the cases themselves: a text shortened below this size might no longer be split
        // at all.
        ASSERT_GE(c.text.size(), 300u * 1024u);
        auto text = std::make_shared<const std::string>(c.text);
        const Parsed serial = parse(text, nullptr);
        HelperThreads helpers;
        const Parsed shared = parse(text, &helpers);
        EXPECT_GT(helpers.posts.load(), 0);
        expectSameTree(*serial.root, *shared.root, "root");
        EXPECT_EQ(serial.errors, shared.errors);
        EXPECT_EQ(serial.debugLines, shared.debugLines);
    }
}

// Helpers that never run what they are given (busy or stopped) leave the whole parse to the caller.
TEST(CsvParallelParseTest, HelpersThatNeverRunCostNothingButTime) {
    auto text = std::make_shared<const std::string>(table(kHead, 6000, plainLine));
    const Parsed serial = parse(text, nullptr);
    std::vector<std::function<void()>> dropped;
    CsvSourceBytesScope source(text, text->data(), text->size());
    CsvParseHelpers scope([&](std::function<void()> call) {
        // The call is stored and reported as taken, although nothing runs it yet. A parse that
        // waited for it would never return.
        dropped.push_back(std::move(call));
        return true;
    }, 4);
    CsvSection root(text->data(), static_cast<int>(text->size()), String("big.csv"));
    EXPECT_FALSE(dropped.empty());
    expectSameTree(*serial.root, root, "root");
    // The calls run while source, scope and root still exist.
    for (const auto& call : dropped) {
        call(); // late: finds nothing left to do
    }
    expectSameTree(*serial.root, root, "root after late helpers");
}

} // namespace
} // namespace ql
