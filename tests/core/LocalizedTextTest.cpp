#include "core/LocalizedText.h"

#include "core/Log.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ql {
namespace {

// A text table in memory: one row per key with a cell per language after the key cell. The escape text
// "\\n" in a cell becomes a line feed when the cell is first read.
class FakeTextTable : public ITextTable {
public:
    struct Row {
        std::vector<String> cells; // cells[0] is the key
    };

    std::vector<std::string> languages;
    std::map<std::string, Row> rows;
    int loadedCount = 1;
    bool forceLookup = false; // answer every find with forcedLookup
    Lookup forcedLookup;
    int unescapeCalls = 0;
    mutable int languageSearches = 0;
    int lastFindLanguage = -2;

    void addRow(const std::string& key, std::vector<const char*> texts) {
        Row row;
        row.cells.push_back(String(key.c_str()));
        for (const char* t : texts) {
            row.cells.push_back(String(t));
        }
        rows[key] = row;
    }

    int getLoadedCount() const override { return loadedCount; }

    int findLanguageIndex(const String& name) const override {
        ++languageSearches;
        for (int i = static_cast<int>(languages.size()) - 1; i >= 0; --i) {
            if (name.equalsIgnoreCase(languages[static_cast<size_t>(i)].c_str())) {
                return i;
            }
        }
        return -1;
    }

    Lookup find(std::string_view key, int languageIndex) override {
        lastFindLanguage = languageIndex;
        if (forceLookup) {
            return forcedLookup;
        }
        auto it = rows.find(std::string(key));
        if (it == rows.end()) {
            return {};
        }
        return {&it->second, languageIndex + 1};
    }

    const String& getUnescapedString(void* row, int column) override {
        ++unescapeCalls;
        String& cell = static_cast<Row*>(row)->cells.at(static_cast<size_t>(column));
        cell = cell.replace(String("\\n"), String("\n"));
        return cell;
    }
};

class Lines : public IDebugLogListener {
public:
    void onLogLine(const String& text, uint32_t colour) override {
        (colour == kErrorLogColour ? errors : debug).emplace_back(text.c_str());
    }
    std::vector<std::string> debug;
    std::vector<std::string> errors;
};

class LocalizedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.languages = {"FR", "en", "DE"};
        table.addRow("HELLO", {"bonjour", "hello", "hallo"});
        table.addRow("TWO_LINES", {"un\\ndeux", "one\\ntwo", "eins\\nzwei"});
        setTextTable(&table);
        setCurrentLanguageIndex(-1);
        setDebugLogListener(&lines);
        ::testing::internal::CaptureStdout(); // error reports print backtraces
    }
    void TearDown() override {
        ::testing::internal::GetCapturedStdout();
        setDebugLogListener(nullptr);
        setTextTable(nullptr);
        setCurrentLanguageIndex(-1);
    }

    FakeTextTable table;
    Lines lines;
};

std::string text(const String* s) {
    return s == nullptr ? "<null>" : std::string(s->c_str(), static_cast<size_t>(s->length()));
}

TEST_F(LocalizedTextTest, FindsTheTextInTheDefaultLanguage) {
    const String* hello = getLocalizedText("HELLO");
    EXPECT_EQ(text(hello), "hello");
    EXPECT_FALSE(lastLookupFailed());
    EXPECT_EQ(getCurrentLanguageIndex(), 1); // "en" matched "EN" ignoring case
    EXPECT_EQ(table.lastFindLanguage, 1);
    const String key("HELLO");
    EXPECT_EQ(localize(key), hello); // the table's own cell
    EXPECT_TRUE(lines.debug.empty());
    EXPECT_TRUE(lines.errors.empty());
}

TEST_F(LocalizedTextTest, ShowKeysSwitchGivesTheKeyWhileTextsAreLoaded) {
    const String key("HELLO");
    setShowTextKeys(true);
    EXPECT_EQ(localize(key), &key);
    EXPECT_TRUE(lines.debug.empty()); // the texts are there: nothing to log
    setShowTextKeys(false);
    EXPECT_EQ(text(localize(key)), "hello");
}

TEST_F(LocalizedTextTest, LanguageIsLookedUpOnceThenKeptUntilChanged) {
    getLocalizedText("HELLO");
    getLocalizedText("HELLO");
    EXPECT_EQ(table.languageSearches, 1);
    setCurrentLanguageIndex(2);
    EXPECT_EQ(text(getLocalizedText("HELLO")), "hallo");
    EXPECT_EQ(table.languageSearches, 1);
}

TEST_F(LocalizedTextTest, CellIsUnescapedAndTheResultKept) {
    const String* first = getLocalizedText("TWO_LINES");
    EXPECT_EQ(text(first), "one\ntwo");
    const String* second = getLocalizedText("TWO_LINES");
    EXPECT_EQ(second, first);
    EXPECT_EQ(text(second), "one\ntwo");
}

TEST_F(LocalizedTextTest, MissingKeyComesBackAsASharedCopy) {
    const String* first = getLocalizedText("NO_SUCH_KEY");
    EXPECT_EQ(text(first), "NO_SUCH_KEY");
    EXPECT_FALSE(lastLookupFailed());
    const String* second = getLocalizedText("OTHER_MISSING_KEY");
    EXPECT_EQ(second, first);
    EXPECT_EQ(text(first), "OTHER_MISSING_KEY");

    EXPECT_TRUE(lines.debug.empty());
    EXPECT_TRUE(lines.errors.empty());
}

// A temporary key cannot be handed to localize (its answer may be the key itself); localized copies.
template <typename Key>
concept LocalizableKey = requires(Key&& key) { localize(static_cast<Key&&>(key)); };
static_assert(LocalizableKey<String&> && LocalizableKey<const String&>);
static_assert(!LocalizableKey<String> && !LocalizableKey<const String>);

// What localize answers stays what it was after the statement and after further lookups: the table's cell,
// or the caller's key when the table does not hold it, shows keys, or there are no texts (the keys are
// longer than a String keeps inline, so a freed copy would be heap memory the sanitizer watches).
TEST_F(LocalizedTextTest, TheAnswerOutlivesTheStatementAndLaterLookups) {
    struct Case {
        const char* name;
        bool install;
        bool showKeys;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"the table's text", true, false, "HELLO", "hello"},
        {"a key the table does not hold", true, false, "NO_SUCH_KEY_IN_THE_TABLE", "NO_SUCH_KEY_IN_THE_TABLE"},
        {"keys shown", true, true, "HELLO", "HELLO"},
        {"no texts", false, false, "NO_TEXTS_LOADED_KEY", "NO_TEXTS_LOADED_KEY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTextTable(c.install ? &table : nullptr);
        setShowTextKeys(c.showKeys);
        const String key(c.key);
        const String* kept = localize(key);
        const String copy = localized(String(c.key));
        // Other lookups in between, missed ones too: they leave the first answer alone.
        const String other("ANOTHER_MISSING_KEY_TEXT");
        EXPECT_EQ(text(localize(other)), "ANOTHER_MISSING_KEY_TEXT");
        EXPECT_STREQ(localized(String("YET_ANOTHER_MISSING_KEY")).c_str(), "YET_ANOTHER_MISSING_KEY");
        EXPECT_EQ(text(kept), c.expected);
        EXPECT_EQ(text(&copy), c.expected);
        setShowTextKeys(false);
    }
}

TEST_F(LocalizedTextTest, WithoutTextsGivesEmptyTextOrTheKeyItself) {
    struct Case {
        const char* name;
        bool install;
        int loadedCount;
    };
    const Case cases[] = {{"no table", false, 1}, {"nothing loaded", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.debug.clear();
        setTextTable(c.install ? &table : nullptr);
        table.loadedCount = c.loadedCount;

        const String* result = getLocalizedText("HELLO");
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(result->isEmpty());
        EXPECT_TRUE(lastLookupFailed());
        ASSERT_EQ(lines.debug.size(), 1u);
        EXPECT_NE(lines.debug[0].find("HELLO"), std::string::npos);

        String key("HELLO");
        EXPECT_EQ(localize(key), &key);
        ASSERT_EQ(lines.debug.size(), 2u);
        EXPECT_NE(lines.debug[1].find("HELLO"), std::string::npos);
    }
    EXPECT_EQ(table.languageSearches, 0);
}

TEST_F(LocalizedTextTest, NullKeyGivesEmptyTextAndOneLine) {
    const String* result = getLocalizedText(nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isEmpty());
    EXPECT_TRUE(lastLookupFailed());
    EXPECT_EQ(lines.debug.size(), 1u);
    getLocalizedText("HELLO");
    EXPECT_FALSE(lastLookupFailed()); // cleared by the next call
}

TEST_F(LocalizedTextTest, MissingLanguageIsRetriedOnTheNextCall) {
    table.languages = {"FR", "DE"};
    const String* result = getLocalizedText("HELLO");
    EXPECT_TRUE(result->isEmpty());
    EXPECT_TRUE(lastLookupFailed());
    EXPECT_EQ(getCurrentLanguageIndex(), -1);
    ASSERT_EQ(lines.debug.size(), 1u);
    EXPECT_NE(lines.debug[0].find("HELLO"), std::string::npos);

    String key("HELLO");
    EXPECT_EQ(localize(key), &key);

    table.languages = {"FR", "De", "EN"};
    EXPECT_EQ(text(getLocalizedText("HELLO")), "hallo"); // column 3 of the row
    EXPECT_EQ(getCurrentLanguageIndex(), 2);
    EXPECT_EQ(table.languageSearches, 3);
}

TEST_F(LocalizedTextTest, InconsistentAnswersAreReported) {
    struct Case {
        const char* name;
        bool row;
        int column;
        std::string expected;
        bool reported;
    };
    const Case cases[] = {
        {"key column", true, 0, "HELLO", true},       // the key cell is read all the same
        {"row without column", true, -1, "KEY", true}, // then as a missing key
        {"column without row", false, 2, "KEY", true},
        {"nothing", false, -1, "KEY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.errors.clear();
        table.forceLookup = true;
        table.forcedLookup = {c.row ? &table.rows["HELLO"] : nullptr, c.column};
        EXPECT_EQ(text(getLocalizedText("KEY")), c.expected);
        EXPECT_FALSE(lastLookupFailed());
        ASSERT_EQ(lines.errors.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(lines.errors[0], ""); // a report without a message
        }
    }
}

TEST_F(LocalizedTextTest, TableCanBeReadBack) {
    EXPECT_EQ(getTextTable(), &table);
    setTextTable(nullptr);
    EXPECT_EQ(getTextTable(), nullptr);
}

} // namespace
} // namespace ql
