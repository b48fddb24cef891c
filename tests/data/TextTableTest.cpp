/*
 * Drives the text table through whole data sets: each table test loads the tables, selects a
 * language where texts are wanted, and reads through core's lookup, the table itself or its JSON
 * list of translations. The data set is the checked-in fixture or a scratch copy with some files
 * replaced, which has to be written and chosen before the load. Loading alone brings no language
 * file, so the selection comes second. Error counters and log captures start at the point from
 * which reports matter. The last test leaves the tables out and indexes one parsed file directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "CsvTestSupport.h"
#include "LanguageTestSupport.h"
#include "LogCapture.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/TextTable.h"
#include "json/JsonNode.h"

namespace ql::test {
namespace {

class TextTableTest : public LanguageTest {
protected:
    // Loads the fixture and selects the language.
    void loadAndSelect(const char* name) {
        // A failed assertion leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_TRUE(loadTables());
        selectLanguage(languageIndex(name), false);
    }
};

TEST_F(TextTableTest, IsBuiltFromTableOneAndInstalledInCore) {
    ASSERT_TRUE(loadTables());
    TextTable& table = texts();
    // Compared by address: core has to hold this very object, not another table with the same
    // contents.
    EXPECT_EQ(getTextTable(), &table);
    EXPECT_EQ(table.getLanguageCount(), 4);
    // No language file yet: the common file alone does not count as texts.
    EXPECT_EQ(table.getLoadedLanguageCount(), 0);
    EXPECT_EQ(table.getLoadedCount(), 0);
    EXPECT_FALSE(hasTextTable());
    EXPECT_EQ(getCurrentLanguageName(), "");
    EXPECT_EQ(table.getLanguageName(1), "DE");
    EXPECT_EQ(table.getTextFilePath(0), "texts/en.csv");
    EXPECT_TRUE(table.isLanguageEnabled(0));
    EXPECT_FALSE(table.isLanguageEnabled(3));
    EXPECT_EQ(table.getCommonColumn(languageIndex("FR")), 3);
    // A language without a column in the common file has -1 here, and the lookup and translation
    // tests below depend on JP being such a language.
    EXPECT_EQ(table.getCommonColumn(languageIndex("JP")), -1);
    EXPECT_EQ(getDefaultLanguageIndex(), 0);
    // Unloading has to clear both pointers, the class's own and the one installed in core, or a
    // later lookup would reach a table that is gone.
    DataTables::unloadAll();
    EXPECT_EQ(TextTable::getGlobal(), nullptr);
    EXPECT_EQ(getTextTable(), nullptr);
}

TEST_F(TextTableTest, CommonTextsWinOverTheLanguageFile) {
    loadAndSelect("EN");
    EXPECT_TRUE(hasTextTable());
    EXPECT_EQ(getCurrentLanguageName(), "EN");
    EXPECT_EQ(textOf("HELLO"), "Hello");
    // The common file is asked first. The language file answers only for keys the common file
    // lacks, such as ONLY_EN in the next check.
    EXPECT_EQ(textOf("BOTH"), "common text");
    EXPECT_EQ(textOf("ONLY_EN"), "only in English");
    EXPECT_EQ(std::string(localized(String("ONLY_EN")).view()), "only in English");
}

TEST_F(TextTableTest, LanguageFilesGiveTheirLastColumnAndTheLaterDuplicate) {
    // Opened ahead of the load so that it also covers what is logged while the language file is
    // taken in.
    CsvLogCapture log;
    loadAndSelect("EN");
    EXPECT_EQ(textOf("TWICE"), "second");
    EXPECT_TRUE(log.debugContains("TWICE"));
    // Selecting another language on the same loaded tables is enough to change what the same key
    // gives, HELLO going from Hello to Hallo.
    selectLanguage(languageIndex("DE"), false);
    EXPECT_EQ(textOf("ONLY_DE"), "nur auf Deutsch");
    EXPECT_EQ(textOf("HELLO"), "Hallo");
}

TEST_F(TextTableTest, EscapesAreUndoneOnceAndStoredBack) {
    loadAndSelect("EN");
    TextTable& table = texts();
    // Bound by reference so that the addresses can be compared below. A lookup that handed out a
    // fresh conversion would give the same text at another address.
    const String& first = table.getText(String("QUOTED"), 0);
    // The file stores the escapes \q and \n. The stored say \qhi\q\nnow is read as say, a quoted
    // hi, a line break and now.
    EXPECT_EQ(str(first), "say \"hi\"\nnow");
    const String& again = table.getText(String("QUOTED"), 0);
    EXPECT_EQ(&first, &again); // the converted cell itself
    EXPECT_EQ(textOf("QUOTED"), "say \"hi\"\nnow");
}

TEST_F(TextTableTest, AMissingKeyShowsTheKeyWithoutAReport) {
    loadAndSelect("EN");
    // Both counters start after the load, so that only the lookups are measured.
    CsvLogCapture log;
    ErrorCounter errors;
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(textOf("NO_SUCH_KEY"), "NO_SUCH_KEY");
        EXPECT_EQ(std::string(localized(String("NO_SUCH_KEY")).view()), "NO_SUCH_KEY");
    }
    // Five frames with two lookups each make ten misses. Even one debug line naming the key would
    // mean that a missing text floods the log while it is on screen.
    int lines = 0;
    for (const std::string& line : log.debugLines) {
        lines += line.find("NO_SUCH_KEY") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(str(texts().getText(String("OTHER_KEY"), 0)), "OTHER_KEY");
    // A miss is told apart from a text only here, since getText answers with the key in place of
    // an error.
    EXPECT_FALSE(texts().hasTranslation(String("OTHER_KEY"), 0));
    EXPECT_TRUE(texts().hasTranslation(String("HELLO"), 0));
}

TEST_F(TextTableTest, ATranslationIsATextThatDiffersFromItsKey) {
    TempDir dir;
    writeLanguageDataSet(dir, {{"texts/en.csv", "Key,Text\nString,String\nSAME,SAME\nOWN,own text\n"}});
    useDataSet(dir.path());
    loadAndSelect("EN");
    struct Case {
        const char* key;
        bool translated;
    };
    // SAME is in the file but its text equals its key, and NO_SUCH_KEY comes back as itself, so
    // both compare equal to the key and count as untranslated. HELLO has its text from the common
    // file.
    const Case cases[] = {{"SAME", false}, {"OWN", true}, {"HELLO", true}, {"NO_SUCH_KEY", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(texts().hasTranslation(String(c.key), 0), c.translated) << c.key;
    }
}

TEST_F(TextTableTest, ALanguageWithoutACommonColumnIsReportedAtEachLookupAndShowsKeys) {
    TempDir dir;
    std::string languages = readFile(languageFixture() + "/data/table01.csv");
    const size_t jp = languages.find("\nJP,,");
    ASSERT_NE(jp, std::string::npos);
    // The five characters replaced are the line break, JP and two commas. The empty cell between
    // the commas becomes the path of a language file, and the rest of the record stays.
    languages.replace(jp, 5, "\nJP,texts/jp.csv,");
    writeLanguageDataSet(dir, {{"data/table01.csv", languages},
                               {"texts/jp.csv", "Key,Text\nString,String\nOWN_JP,eigen\nHELLO,not this\n"}});
    useDataSet(dir.path());
    loadAndSelect("JP");
    ErrorCounter errors;
    // This key is not in the common file, so the missing column does not matter and the count is
    // still 0 when the loop starts.
    EXPECT_EQ(textOf("OWN_JP"), "eigen");
    for (int frame = 0; frame < 5; ++frame) {
        // HELLO stands in the common file, which settles the lookup: the key is shown, and the
        // language file's own text for it is not used.
        EXPECT_EQ(textOf("HELLO"), "HELLO");
        // The lookup is reported but does not count as failed, because the key is a valid answer.
        EXPECT_FALSE(lastLookupFailed());
    }
    EXPECT_EQ(errors.count(), 5);
    EXPECT_EQ(std::string(localized(String("BOTH")).view()), "BOTH");
    // The five lookups of the loop and this one through localized make six, so reports are not
    // limited to the first for a key or a language.
    EXPECT_EQ(errors.count(), 6);
}

TEST_F(TextTableTest, ALanguageWithoutACommonColumnStillFindsItsOwnTexts) {
    TempDir dir;
    // DE's texts without a DE column in the common file.
    writeLanguageDataSet(dir, {{"data/common_texts.csv", "Key,EN\nString,String\nBOTH,common\nHELLO,Hello\n"}});
    useDataSet(dir.path());
    loadAndSelect("DE");
    ErrorCounter errors;
    // A key of the common file is the key itself, even where the language file has a text for it.
    EXPECT_EQ(textOf("BOTH"), "BOTH");
    EXPECT_EQ(textOf("HELLO"), "HELLO");
    // Only the language file has this key, so it is found without a report and the count below
    // stays at the two common keys.
    EXPECT_EQ(textOf("ONLY_DE"), "nur auf Deutsch");
    EXPECT_EQ(errors.count(), 2) << "one report per lookup of a common key";
    // Translations report each language that has the common key but no column for it, and list it with the
    // empty text there is without a column.
    std::unique_ptr<JsonObject> both;
    // The common file has a column for EN alone, so DE, FR and JP each report once.
    EXPECT_EQ(errorsDuring([&] { both.reset(texts().getTranslations(String("BOTH"))); }), 3);
    EXPECT_EQ(str(JsonNode::toText(both.get())), R"({"EN":"common","DE":"","FR":"","JP":""})");
}

// The text is the language file's last column whatever its type: one that holds no texts gives the empty
// text, unreported.
TEST_F(TextTableTest, ALanguageFileWhoseLastColumnHoldsNoTextsGivesEmptyTexts) {
    TempDir dir;
    writeLanguageDataSet(dir, {{"texts/en.csv", "Key,Count\nString,Int\nNUM,5\n"}});
    useDataSet(dir.path());
    loadAndSelect("EN");
    ErrorCounter errors;
    EXPECT_EQ(str(texts().getText(String("NUM"), 0)), "");
    EXPECT_EQ(textOf("NUM"), "");
    // The common file is untouched by the replaced language file and still gives its texts.
    EXPECT_EQ(textOf("HELLO"), "Hello");
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(TextTableTest, FindsLanguagesIgnoringCaseFromTheEnd) {
    TempDir dir;
    writeLanguageDataSet(dir, {{"data/table01.csv",
                                "Name,TextFile,Text1,Enabled\nString,String,String,Boolean\nen,,,TRUE\nEN,,,TRUE\n"
                                "Fr,,,TRUE\n"}});
    useDataSet(dir.path());
    loadTables();
    TextTable& table = texts();
    // Records 0 and 1 both match when case is ignored. The search runs from the last record down,
    // so it meets 1 first.
    EXPECT_EQ(table.findLanguageIndex(String("En")), 1);
    EXPECT_EQ(table.findLanguageIndexExact(String("en")), 0);
    EXPECT_EQ(table.findLanguageIndex(String("fr")), 2);
    EXPECT_EQ(table.findLanguageIndex(String("DE")), -1);
    // The record is written Fr, which the exact search does not take for FR, while the search
    // ignoring case found fr at 2.
    EXPECT_EQ(table.findLanguageIndexExact(String("FR")), -1);
}

TEST_F(TextTableTest, TranslationsListEveryLanguageThatHasTheKey) {
    loadAndSelect("EN");
    selectLanguage(languageIndex("DE"), false);
    // The caller owns the returned object, so each list goes into a unique_ptr.
    std::unique_ptr<JsonObject> hello(texts().getTranslations(String("HELLO")));
    // JP has no column in the common file: reported, and listed with the empty text.
    EXPECT_EQ(str(JsonNode::toText(hello.get())), R"({"EN":"Hello","DE":"Hallo","FR":"Bonjour","JP":""})");
    // The skip marker is left out; texts are listed as stored, their escapes undone only in the cells that
    // a lookup has read (and stored back).
    std::unique_ptr<JsonObject> quoted(texts().getTranslations(String("QUOTED")));
    // Four languages less FR, whose cell holds the skip marker, leave three entries. JP is among
    // them with the empty text.
    EXPECT_EQ(quoted->size(), 3);
    EXPECT_FALSE(quoted->has("FR"));
    EXPECT_EQ(str(quoted->getStringRef("EN")), "say \\qhi\\q\\nnow");
    EXPECT_EQ(str(quoted->getStringRef("DE")), "sag \\qhallo\\q");
    // This lookup is the step that changes the DE cell. The next list shows DE without escapes and
    // EN, which has not been read, still with them.
    EXPECT_EQ(str(texts().getText(String("QUOTED"), languageIndex("DE"))), "sag \"hallo\"");
    quoted.reset(texts().getTranslations(String("QUOTED")));
    EXPECT_EQ(str(quoted->getStringRef("EN")), "say \\qhi\\q\\nnow");
    EXPECT_EQ(str(quoted->getStringRef("DE")), "sag \"hallo\"");
    std::unique_ptr<JsonObject> skipped(texts().getTranslations(String("SKIPPED")));
    EXPECT_FALSE(skipped->has("EN"));
    EXPECT_EQ(str(skipped->getStringRef("DE")), "nicht");
    std::unique_ptr<JsonObject> onlyDe(texts().getTranslations(String("ONLY_DE")));
    // The key is missing from the common file, so languages without it are left out instead of
    // being listed with an empty text.
    EXPECT_EQ(str(JsonNode::toText(onlyDe.get())), R"({"DE":"nur auf Deutsch"})");
}

TEST_F(TextTableTest, AddMissingTextsFillsOnlyNewFilteredKeys) {
    loadAndSelect("EN");
    std::unordered_map<String, String> map;
    map[String("HELLO")] = String("kept");
    const std::unordered_set<String> keys = {String("HELLO"), String("BOTH"), String("ONLY_EN"), String("NOPE")};
    StringArray filters;
    filters.add(String("O"));
    filters.add(String("NLY"));
    // All four keys contain O, and BOTH lacks NLY, so one matching filter is enough. HELLO is
    // already in the map and keeps its value, which leaves three additions.
    EXPECT_EQ(TextTable::addMissingTexts(map, &keys, filters, 0), 3);
    EXPECT_EQ(str(map[String("HELLO")]), "kept");
    EXPECT_EQ(str(map[String("BOTH")]), "common text");
    // A key without a text anywhere is still added and counted, with itself as the text.
    EXPECT_EQ(str(map[String("NOPE")]), "NOPE");
    // Without a key set there is nothing to add, and the result is 0.
    EXPECT_EQ(TextTable::addMissingTexts(map, nullptr, filters, 0), 0);

    LanguageKeySets sets;
    // The sets are found by language index, so the first one pushed belongs to language 0, the
    // index passed below.
    sets.perLanguage.push_back(std::make_unique<std::unordered_set<String>>(
        std::unordered_set<String>{String("TWICE"), String("QUOTED")}));
    std::unordered_map<String, String> second;
    filters.clear();
    // An empty filter list lets every key through, so both keys of the set are added.
    EXPECT_EQ(TextTable::addMissingTextsForLanguage(&sets, second, filters, 0), 2);
    EXPECT_EQ(str(second[String("TWICE")]), "second");
}

TEST_F(TextTableTest, DuplicateKeysAreListedPairwise) {
    TempDir dir;
    writeLanguageDataSet(dir, {{"texts/en.csv", "Key,Text\nString,String\nA,1\nB,2\nA,3\nA,4\n"}});
    useDataSet(dir.path());
    loadAndSelect("EN");
    // Opened after the load, so that duplicates logged while loading do not add to the three lines
    // expected.
    CsvLogCapture log;
    texts().logDuplicateKeys();
    // A occurs three times: three pairs.
    EXPECT_EQ(log.debugLines.size(), 3u);
    EXPECT_EQ(textOf("A"), "4");
}

TEST_F(TextTableTest, ReloadingKeepsTheSelectedLanguage) {
    TempDir dir;
    writeLanguageDataSet(dir);
    useDataSet(dir.path());
    loadAndSelect("DE");
    // Overwrites the scratch copy, never the checked-in fixture. The new file drops most common
    // keys and changes HELLO, which shows that the reload read it.
    ASSERT_TRUE(writeFile(dir.file("data/common_texts.csv"), "Key,EN,DE\nString,String,String\nHELLO,Hi,Servus\n"));
    ASSERT_TRUE(loader().reloadAll());
    EXPECT_EQ(getCurrentLanguageName(), "DE");
    EXPECT_EQ(textOf("HELLO"), "Servus");
    // The selected language's own file has to be in place again after the reload, not just the
    // language's name.
    EXPECT_EQ(textOf("ONLY_DE"), "nur auf Deutsch");
}

TEST_F(TextTableTest, LookupsOutsideTheLanguagesAreReportedOnce) {
    ASSERT_TRUE(loadTables());
    selectLanguage(languageIndex("EN"), false);
    ErrorCounter errors;
    TextTable& table = texts();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.find(String("HELLO"), 17).row, nullptr);
        EXPECT_EQ(str(table.getText(String("HELLO"), -2)), "HELLO");
    }
    // The loop makes six lookups with an index out of range, three at 17 and three at -2, and
    // together they give one report.
    EXPECT_EQ(errors.count(), 1);
}

TEST(RowIndexTest, FindsEveryKeyOfALargeFileAndNoOther) {
    std::string text = "Key,Text\nString,String\n";
    for (int i = 0; i < 5000; ++i) {
        text += "key" + std::to_string(i) + ",text" + std::to_string(i) + "\n";
    }
    // Held for the whole test, since the index is built over this section's table.
    auto section = parseCsv(std::string_view(text));
    LanguageTexts texts;
    texts.setTable(section->getTable());
    EXPECT_EQ(texts.keyCount(), 5000);
    // Steps of 7 try 715 keys spread over the whole file, enough to meet keys that share a place
    // in the index.
    for (int i = 0; i < 5000; i += 7) {
        const CsvRow* row = texts.find(String(("key" + std::to_string(i)).c_str()));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(str(row->getString(1)), "text" + std::to_string(i));
    }
    // One past the last key made, so it resembles the stored keys closely and only a full
    // comparison can turn it down.
    EXPECT_EQ(texts.find(String("key5000")), nullptr);
    EXPECT_EQ(texts.find(String("")), nullptr);
    texts.reset();
    EXPECT_EQ(texts.find(String("key1")), nullptr);
}

} // namespace
} // namespace ql::test
