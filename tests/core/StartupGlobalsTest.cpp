/*
 * Checks indexed texts, three values picked from a table and two text patterns. Lookups by index
 * run under errorsDuring, because a bad index still returns a text but reports an error.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "core/StartupGlobals.h"

namespace ql {
namespace {

using test::errorsDuring;

TEST(StartupGlobalsTest, IndexedTextsAndTheDefault) {
    struct Case {
        int index;
        const char* text;
        bool reported;
    };
    const Case cases[] = {{0, startup_texts::kFirstIndexedText, false}, {1, "", false}, {2, "", false},
                          {3, "", true}, {-1, "", true}};
    for (const Case& c : cases) {
        // Holds the address of the returned reference, so that the text can be read after the
        // lambda has ended.
        const String* got = nullptr;
        const int errors = errorsDuring([&] { got = &getIndexedGlobal(c.index); });
        EXPECT_EQ(errors, c.reported ? 1 : 0) << c.index;
        EXPECT_STREQ(got->c_str(), c.text) << c.index;
    }
    // Three distinct objects, and the default is none of them.
    const String* defaultText = nullptr;
    // Index 3 is known to report, so the call is wrapped here too and its count dropped.
    errorsDuring([&] { defaultText = &getIndexedGlobal(3); });
    // Texts 1, 2 and the default are all empty, so just their addresses can tell them apart.
    EXPECT_NE(&getIndexedGlobal(1), &getIndexedGlobal(2));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(&getIndexedGlobal(i), defaultText) << i;
    }
}

TEST(StartupGlobalsTest, ValuesAreEntriesTenEightAndNineOfTheTable) {
    EXPECT_EQ(startupValueA(), kStartupValueTable[10]);
    EXPECT_EQ(startupValueB(), kStartupValueTable[8]);
    EXPECT_EQ(startupValueC(), kStartupValueTable[9]);
    // If neighbouring entries were equal, a mix-up of the indices could pass the checks above.
    EXPECT_NE(startupValueA(), startupValueB());
    EXPECT_NE(startupValueB(), startupValueC());
}

TEST(StartupGlobalsTest, PatternsMatchWholeTexts) {
    struct Case {
        const char* text;
        bool number;
        bool nameKey;
    };
    // A number is an optional sign and at least one digit, with no space, point or exponent. A
    // name key is exactly one capital letter, so "AB" and "a" fail.
    const Case cases[] = {
        {"128", true, false}, {"-5", true, false}, {"+7", true, false}, {"", false, false},
        {"-", false, false},  {"12.5", false, false}, {"5e3", false, false}, {" 12", false, false},
        {"12 ", false, false}, {"A", false, true}, {"Z", false, true}, {"a", false, false},
        {"AB", false, false}, {"7", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesNumberPattern(String(c.text)), c.number) << c.text;
        EXPECT_EQ(isNameKey(String(c.text)), c.nameKey) << c.text;
    }
}

} // namespace
} // namespace ql
