#include <gtest/gtest.h>

#include <array>

#include "CsvTestSupport.h"
#include "LanguageTestSupport.h"
#include "core/Log.h"
#include "core/TextUtilities.h"
#include "data/CsvTable.h"
#include "data/SelectedGameData.h"
#include "data/rows/Table01Data.h"
#include "files/DownloadManager.h"

namespace ql::test {
namespace {

class LanguageTableTest : public LanguageTest {
protected:
    Table01Data* language(const char* name) { return findLanguage(String(name)); }
};

TEST_F(LanguageTableTest, LoadsTheLanguageRowsWithTheirMembers) {
    ErrorCounter errors;
    ASSERT_TRUE(loadTables());
    EXPECT_EQ(errors.count(), 0);
    Table01Data* en = language("EN");
    Table01Data* de = language("DE");
    ASSERT_NE(en, nullptr);
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(en->textFile, "texts/en.csv");
    EXPECT_EQ(en->text1, "EN Text1");
    EXPECT_TRUE(en->isEnabled());
    EXPECT_TRUE(en->groupDigits);
    EXPECT_TRUE(en->replaceMarkup);
    EXPECT_FALSE(en->swapSides);
    EXPECT_EQ(en->fontName, "Interface");
    EXPECT_EQ(en->int1, 7);
    EXPECT_EQ(de->int1, 0); // empty cell
    EXPECT_EQ(en->text2, "EN Text2");
    EXPECT_EQ(en->linkUrl1, "https://example.com/en/linkurl1");
    EXPECT_EQ(en->linkUrl6, "https://example.com/en/linkurl6");
    EXPECT_TRUE(de->swapSides);
    EXPECT_FALSE(de->replaceMarkup);
    EXPECT_EQ(de->fileFontName, "DeFont");
    EXPECT_FALSE(language("JP")->isEnabled());
    EXPECT_TRUE(language("FR")->skipPreload);
    EXPECT_EQ(language("Klingon"), nullptr);
}

TEST_F(LanguageTableTest, LanguageCodeIsTheNameOnlyWithATextFile) {
    ASSERT_TRUE(loadTables());
    EXPECT_EQ(language("DE")->getLanguageCode(), "DE");
    EXPECT_EQ(language("FR")->getLanguageCode(), "FR");
    EXPECT_EQ(language("JP")->getLanguageCode(), "EN"); // no TextFile: the default code
}

TEST_F(LanguageTableTest, LinkedLanguagesKeepFoundNamesInOrderAndDuplicates) {
    ASSERT_TRUE(loadTables());
    Table01Data* en = language("EN");
    Table01Data* de = language("DE");
    // DE lists EN, an unknown name and EN again over three lines: the unknown one is left out silently.
    ASSERT_EQ(de->linkedLanguages.count(), 2);
    EXPECT_EQ(de->linkedLanguages[0], en);
    EXPECT_EQ(de->linkedLanguages[1], en);
    EXPECT_TRUE(de->hasLinkedLanguage(en));
    EXPECT_FALSE(de->hasLinkedLanguage(de));
    EXPECT_TRUE(en->hasLinkedLanguage(language("FR")));
}

TEST_F(LanguageTableTest, LoaderColumnsReadPrimaryOrAlternateColumns) {
    ASSERT_TRUE(loadTables());
    Table01Data* en = language("EN");
    struct Case {
        const String& (Table01Data::*get)() const;
        const char* primary;
        const char* alternate; // with the switch set
    };
    const Case cases[] = {
        {&Table01Data::getText4, "EN Text4", "EN Text5"},   {&Table01Data::getText8, "EN Text8", "EN Text9"},
        {&Table01Data::getText12, "EN Text12", "EN Text13"}, {&Table01Data::getText16, "EN Text16", "EN Text17"},
        {&Table01Data::getText21, "EN Text21", "EN Text22"}, {&Table01Data::getText23, "EN Text23", "EN Text24"},
        {&Table01Data::getText45, "EN Text45", "EN Text46"}, {&Table01Data::getText29, "EN Text29", ""},
        {&Table01Data::getText30, "EN Text30", ""},          {&Table01Data::getText33, "EN Text33", ""},
        {&Table01Data::getText34, "EN Text34", ""},          {&Table01Data::getText47, "EN Text47", "EN Text47"},
        {&Table01Data::getText37, "EN Text37", "EN Text38"}, {&Table01Data::getText41, "EN Text41", "EN Text42"},
    };
    for (const Case& c : cases) {
        setUseAlternateColumns(false);
        EXPECT_EQ((en->*c.get)(), c.primary);
        setUseAlternateColumns(true);
        EXPECT_EQ((en->*c.get)(), c.alternate) << c.primary;
    }
    setUseAlternateColumns(false);
    EXPECT_FALSE(en->getFlag4());
    EXPECT_TRUE(en->getFlag6());
    setUseAlternateColumns(true);
    EXPECT_TRUE(en->getFlag4());
    EXPECT_FALSE(en->getFlag6());
}

TEST_F(LanguageTableTest, TheScreensReadTheSelectedSettingsRowsTextsAndFlag) {
    ASSERT_TRUE(loadTables());
    setSelectedGameData(nullptr);
    const int linesBefore = getDebugLogCount();
    EXPECT_TRUE(getSelectedGameDataText(2).isEmpty());
    EXPECT_FALSE(getSelectedGameDataFlag());
    EXPECT_EQ(getDebugLogCount(), linesBefore + 2) << "each says there is no selected row";
    setSelectedGameData(language("EN"));
    struct Case {
        int type;
        const char* primary;
        const char* alternate;
    };
    for (const Case& c : {Case{2, "EN Text16", "EN Text17"}, Case{1, "EN Text45", "EN Text46"},
                          Case{0, "EN Text12", "EN Text13"}, Case{7, "EN Text12", "EN Text13"}}) {
        setUseAlternateColumns(false);
        EXPECT_EQ(getSelectedGameDataText(c.type), c.primary) << c.type;
        setUseAlternateColumns(true);
        EXPECT_EQ(getSelectedGameDataText(c.type), c.alternate) << c.type;
    }
    setUseAlternateColumns(false);
    EXPECT_TRUE(getSelectedGameDataFlag());
    // The download set-up reads the selected row too, whatever the current language says.
    setCurrentLanguage(nullptr);
    setSelectedGameData(language("EN"));
    EXPECT_EQ(selectDownloadText(0), "EN Text4");
    setSelectedGameData(nullptr);
}

TEST_F(LanguageTableTest, EmptyAlternateCellFallsBackToThePrimary) {
    TempDir dir;
    std::string table = readFile(languageFixture() + "/data/table01.csv");
    const std::string cell = "EN Text38";
    table.replace(table.find(cell), cell.size(), "");
    writeLanguageDataSet(dir, {{"data/table01.csv", table}});
    useDataSet(dir.path());
    ASSERT_TRUE(loadTables());
    setUseAlternateColumns(true);
    EXPECT_EQ(language("EN")->getText37(), "EN Text37");
    EXPECT_EQ(language("EN")->getText41(), "EN Text42");
}

TEST_F(LanguageTableTest, MissingColumnsAreReportedAndReadAsEmpty) {
    TempDir dir;
    // Only the three read-through columns and one loader column of the wrong type.
    writeLanguageDataSet(dir, {{"data/table01.csv",
                                "Name,TextFile,Enabled,Text4\nString,String,Boolean,Int\nEN,texts/en.csv,TRUE,5\n"
                                "DE,,FALSE,6\n"}});
    useDataSet(dir.path());
    ErrorCounter errors;
    CsvLogCapture log;
    loadTables();
    // Text1 once per row (2), and each of the 48 loader columns once (Text4 for its type).
    EXPECT_EQ(errors.count(), 2 + Table01Data::kLoaderColumnCount);
    EXPECT_TRUE(log.debugContains("Text1"));
    Table01Data* en = language("EN");
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(en->text1, "");
    // Without ReplaceMarkup and ShrinkToFit the silent reads give false, not the defaults.
    EXPECT_FALSE(en->replaceMarkup);
    EXPECT_FALSE(en->shrinkToFit);
    EXPECT_EQ(Table01Data::loaderColumnIndex(Table01Data::kText8), -1);
    EXPECT_EQ(en->getText8(), "");
    EXPECT_FALSE(en->getFlag4());
}

TEST_F(LanguageTableTest, LinkedLanguagesAreLookedUpOnEveryLineOfTheRecord) {
    TempDir dir;
    writeLanguageDataSet(
        dir, {{"data/table01.csv",
               "Name,TextFile,Text1,Enabled,LinkedLanguages,Other\nString,String,String,Boolean,String,Int\n"
               "EN,,,TRUE,DE,1\n,,,,FR,2\n,,,,DE,3\n,,,,,4\n,,,,,5\nDE,,,TRUE,,\nFR,,,TRUE,,\n"}});
    useDataSet(dir.path());
    loadTables();
    Table01Data* en = language("EN");
    ASSERT_NE(en, nullptr);
    ASSERT_EQ(en->linkedLanguages.count(), 3);
    EXPECT_EQ(en->linkedLanguages[0], language("DE"));
    EXPECT_EQ(en->linkedLanguages[1], language("FR"));
    EXPECT_EQ(en->linkedLanguages[2], language("DE"));
}

// The current language's ReplaceMarkup decides what the markup removal makes of the spacing mark: a space
// (EN), nothing (DE); with no language, and once the current row goes with its table, a space again.
TEST_F(LanguageTableTest, TheCurrentLanguageDecidesWhetherTheSpacingMarkBecomesASpace) {
    ASSERT_TRUE(loadTables());
    const String text("a{sp}b{wb}c");
    struct Case {
        const char* language; // null: no current language
        const char* shown;
    } cases[] = {{"EN", "a bc"}, {"DE", "abc"}, {nullptr, "a bc"}, {"DE", "abc"}};
    for (const Case& c : cases) {
        setCurrentLanguage(c.language != nullptr ? language(c.language) : nullptr);
        EXPECT_EQ(removeTextMarkup(text), c.shown) << (c.language != nullptr ? c.language : "none");
    }
    DataTables::unloadAll(); // DE was current
    EXPECT_EQ(removeTextMarkup(text), "a bc");
}

// The download layer's notice addresses by language: the primary bases without Flag4, the alternate page
// bases and full document addresses with it; addresses that are not plain https are left empty; no
// language gives none. A manager whose addresses were fixed from outside keeps them.
TEST_F(LanguageTableTest, NoticeAddressesComeFromTheLanguageRowAndOnlyPlainHttpsOnes) {
    TempDir dir;
    writeLanguageDataSet(
        dir, {{"data/table01.csv",
               "Name,TextFile,Enabled,Text4,Text8,Text12,Flag4,Text21,Text23,Text29,Text30,Text33,Text34\n"
               "String,String,Boolean,String,String,String,Boolean,String,String,String,String,String,String\n"
               "EN,texts/en.csv,TRUE,https://n.example/en/,http://n.example/plain/,https://n.example/a b/,FALSE,"
               "https://alt.example/en/,https://alt.example/en.json,,,,\n"
               "DE,texts/de.csv,TRUE,https://n.example/de/,,,TRUE,https://alt.example/de/{page},"
               "https://alt.example/de.json,https://alt.example/de/ev,javascript:alert(1),,https://alt.example/o.json\n"}});
    useDataSet(dir.path());
    ASSERT_TRUE(loadTables());
    struct Case {
        const char* language; // null: no current language
        bool alternate;
        std::array<const char*, 3> bases, pageBases, documents;
    } cases[] = {
        {"EN", false, {"https://n.example/en/", "", ""}, {"", "", ""}, {"", "", ""}},
        {"DE", true, {"https://n.example/de/", "", ""}, {"https://alt.example/de/{page}", "https://alt.example/de/ev", ""},
         {"https://alt.example/de.json", "", "https://alt.example/o.json"}},
        {nullptr, false, {"", "", ""}, {"", "", ""}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language != nullptr ? c.language : "none");
        NoticeSources sources;
        sources.baseUrls = {String("https://old.example/"), String("x"), String("y")};
        sources.temporaryDirectory = "/kept";
        takeLanguageNoticeAddresses(c.language != nullptr ? language(c.language) : nullptr, sources);
        EXPECT_EQ(sources.alternateSource, c.alternate);
        EXPECT_EQ(sources.temporaryDirectory, "/kept"); // not an address: kept
        EXPECT_EQ(sources.rowName, String(c.language != nullptr ? c.language : "")); // the row's name
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(sources.baseUrls[k], c.bases[k]) << k;
            EXPECT_EQ(sources.alternateBaseUrls[k], c.pageBases[k]) << k;
            EXPECT_EQ(sources.altUrls[k], c.documents[k]) << k;
        }
    }

    // The download set-up's texts of the settings row: types 0, 1, 2 are Text4, Text8, Text12.
    setCurrentLanguage(nullptr);
    const int linesBefore = getDebugLogCount();
    EXPECT_TRUE(selectDownloadText(0).isEmpty());
    EXPECT_EQ(getDebugLogCount(), linesBefore + 1);
    setCurrentLanguage(language("EN"));
    EXPECT_EQ(selectDownloadText(0), "https://n.example/en/");
    EXPECT_EQ(selectDownloadText(1), "http://n.example/plain/");
    EXPECT_EQ(selectDownloadText(2), "https://n.example/a b/");
    EXPECT_TRUE(selectDownloadText(3).isEmpty());

    setCurrentLanguage(language("DE"));
    NoticeSources given;
    DownloadManager taking(given);
    refreshLanguageNoticeSources(taking);
    EXPECT_TRUE(taking.sources().alternateSource);
    EXPECT_EQ(taking.item(0).getTargetUrl(taking.sources(), 0), "https://alt.example/de.json");
    given.baseUrls[0] = String("https://fixed.example/");
    given.fixedAddresses = true;
    DownloadManager fixed(given);
    refreshLanguageNoticeSources(fixed);
    EXPECT_FALSE(fixed.sources().alternateSource);
    EXPECT_EQ(fixed.sources().baseUrls[0], "https://fixed.example/");
}

TEST_F(LanguageTableTest, TheCurrentLanguageNeverOutlivesItsRow) {
    ASSERT_TRUE(loadTables());
    setCurrentLanguage(language("DE"));
    EXPECT_EQ(getCurrentLanguage(), language("DE"));
    DataTables::unloadAll();
    EXPECT_EQ(getCurrentLanguage(), nullptr);
}

} // namespace
} // namespace ql::test
