#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CsvTestSupport.h"
#include "data/SelectedGameData.h"
#include "LanguageTestSupport.h"
#include "data/rows/DataTable09.h"
#include "data/LanguageSettingsTexts.h"
#include "data/ResourceRegistry.h"
#include "data/StartupLoads.h"
#include "data/TextTable.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql::test {
namespace {

// Records what the start-up font steps ask of the text system.
class RecordingFonts : public IStartupFonts {
public:
    bool isRendererReady() override { return ready; }
    void initRenderer(int width, int height) override {
        ready = true;
        calls.push_back("atlas " + std::to_string(width) + "x" + std::to_string(height));
    }
    void setFileFontName(const String& name) override { calls.push_back("file font name " + str(name)); }
    bool loadFontFile(const String& path) override {
        calls.push_back("load " + str(path));
        return true;
    }
    bool addFallbackFontFile(const String& path, float) override {
        fallback.push_back("file " + str(path));
        return true;
    }
    bool addFallbackFontName(const String& name, float) override {
        fallback.push_back("name " + str(name));
        return true;
    }
    void clearFallbackFonts() override { fallback.clear(); }
    int getFallbackFontCount() override { return static_cast<int>(fallback.size()); }
    void replaceLanguageFonts(const String& name) override { calls.push_back("replace " + str(name)); }
    void setHangulWordWrap(bool on) override { hangul.push_back(on); }

    bool ready = false;
    std::vector<bool> hangul; // every word-wrap switch the selections told
    std::vector<std::string> calls;
    std::vector<std::string> fallback;
};

std::string receivedCode;
void receiveCode(const String& code) {
    receivedCode = str(code);
}

class LanguageSelectionTest : public LanguageTest {
protected:
    std::string stored() { return str(readLanguageSetting()); }
};

TEST(LanguageCodeTest, DeviceCodesMapToLanguageNames) {
    struct Case {
        const char* code;
        const char* language;
    };
    const Case cases[] = {
        {"en", "EN"},         {"en_US", "EN"},       {"de-AT", "DE"},       {"ja", "JP"},
        {"jp", "JP"},         {"ko_KR", "KR"},       {"fr_CA", "FR"},       {"es", "ES"},
        {"zh-TW", "TW"},      {"zh_hk", "TW"},       {"zh-Hant-MO", "TW"},  {"zh-Hans-CN", "CN"},
        {"zh", "CN"},         {"pt_BR", "PT"},       {"nl", "NL"},          {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(normalizeLanguageCode(String(c.code))), c.language) << c.code;
    }
}

TEST_F(LanguageSelectionTest, StoredLanguageIsFoundIgnoringCaseAndNotStoredAgain) {
    ASSERT_TRUE(loadTables());
    writeKeychainEntry(String(language_texts::kLanguageSettingKey), String("de"));
    const int writes = keychain.writeCount();
    chooseStartupLanguage();
    EXPECT_EQ(getCurrentLanguageIndex(), languageIndex("DE"));
    EXPECT_EQ(getCurrentLanguage(), nullptr) << "the current row is initLanguage's to set";
    EXPECT_EQ(keychain.writeCount(), writes);
    EXPECT_TRUE(isLanguageChosen());
    EXPECT_EQ(textOf("ONLY_DE"), "nur auf Deutsch");
}

TEST_F(LanguageSelectionTest, DeviceLanguageThenDefaultAreChosenAndStored) {
    ASSERT_TRUE(loadTables());
    device.setPreferredLanguage("fr_CA");
    chooseStartupLanguage();
    // FR has no text file of its own: its texts are all in the common file.
    EXPECT_EQ(getCurrentLanguageName(), "FR");
    EXPECT_EQ(textOf("HELLO"), "Bonjour");
    EXPECT_EQ(stored(), "FR");

    resetLanguageSelection();
    keychain.clear();
    device.setPreferredLanguage("nl_NL");
    chooseStartupLanguage();
    EXPECT_EQ(getCurrentLanguageIndex(), languageIndex("EN"));
    EXPECT_EQ(stored(), "EN");
    EXPECT_EQ(textOf("HELLO"), "Hello");
}

TEST_F(LanguageSelectionTest, SwitchingUnloadsThePreviousFileUnlessTextsAreKept) {
    ASSERT_TRUE(loadTables());
    ResourceRegistry& registry = ResourceRegistry::instance();
    const int en = languageIndex("EN");
    const int de = languageIndex("DE");
    selectLanguage(en, true);
    EXPECT_EQ(stored(), "EN");
    EXPECT_TRUE(registry.hasFile("texts/en.csv"));
    selectLanguage(de, false);
    EXPECT_FALSE(registry.hasFile("texts/en.csv"));
    EXPECT_FALSE(texts().hasLanguageTexts(en));
    EXPECT_EQ(texts().getLoadedLanguageCount(), 1);
    selectLanguage(en, false);
    EXPECT_TRUE(registry.hasFile("texts/en.csv"));
    EXPECT_EQ(textOf("ONLY_EN"), "only in English");
    EXPECT_EQ(stored(), "EN");

    setCurrentLanguage(findLanguage(String("EN")));
    setKeepPreviousTexts(true);
    selectLanguage(de, false);
    EXPECT_EQ(getCurrentLanguageIndex(), de);
    EXPECT_TRUE(texts().hasLanguageTexts(en));
    EXPECT_TRUE(registry.hasFile("texts/en.csv"));
    EXPECT_EQ(texts().getLoadedLanguageCount(), 2);
    // A switch moves the lookups' language, not the current row nor the session's selected row.
    EXPECT_EQ(getCurrentLanguage(), findLanguage(String("EN")));
    EXPECT_EQ(getSelectedGameData(), findLanguage(String("EN")));
}

TEST_F(LanguageSelectionTest, InitLanguageSelectsStoresAndPassesTheCodeOn) {
    ASSERT_TRUE(loadTables());
    setLanguageCodeReceiver(&receiveCode);
    device.setPreferredLanguage("de_DE");
    initLanguage();
    EXPECT_EQ(getCurrentLanguage(), findLanguage(String("DE")));
    EXPECT_EQ(getCurrentLanguageIndex(), languageIndex("DE"));
    EXPECT_EQ(stored(), "DE");
    EXPECT_EQ(receivedCode, "DE");
    EXPECT_FALSE(isCurrentLanguageMarked());
    EXPECT_FALSE(separateOutlineText()); // the fixture's table 9 turns the outline pass off
    EXPECT_EQ(textOf("BOTH"), "gemeinsamer Text");
}

// The account service is made after the tables and their language: it must still learn the code.
TEST_F(LanguageSelectionTest, AReceiverInstalledAfterTheStartupStepGetsItsCode) {
    ASSERT_TRUE(loadTables());
    receivedCode.clear();
    setLanguageCodeReceiver(&receiveCode);
    EXPECT_EQ(receivedCode, "") << "nothing was passed on yet";
    setLanguageCodeReceiver(nullptr);
    device.setPreferredLanguage("de_DE");
    initLanguage();
    setLanguageCodeReceiver(&receiveCode);
    EXPECT_EQ(receivedCode, "DE");
}

// A disabled stored language: the start-up row falls back to the build default, which is not stored; the
// stored choice is then selected as it stands.
TEST_F(LanguageSelectionTest, ADisabledStoredLanguageStaysStored) {
    ASSERT_TRUE(loadTables());
    storeLanguageSetting(String("JP"));
    setLanguageCodeReceiver(&receiveCode);
    initLanguage();
    EXPECT_EQ(stored(), "JP");
    EXPECT_EQ(getCurrentLanguageIndex(), languageIndex("JP"));
    // The row is the build default's: selecting the stored language does not replace it.
    EXPECT_EQ(getCurrentLanguage(), findLanguage(String("EN")));
    EXPECT_EQ(receivedCode, "EN");
}

TEST_F(LanguageSelectionTest, WithoutLanguagesTheDefaultCodeIsReported) {
    TempDir dir;
    writeLanguageDataSet(
        dir, {{"data/table01.csv", "Name,TextFile,Text1,Enabled\nString,String,String,Boolean\nXX,,,TRUE\n"}});
    useDataSet(dir.path());
    loadTables();
    setLanguageCodeReceiver(&receiveCode);
    ErrorCounter errors;
    initLanguage();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(receivedCode, "EN");
    EXPECT_EQ(getCurrentLanguageIndex(), -1);
}

TEST_F(LanguageSelectionTest, TheMarkedLanguageIsRecognised) {
    TempDir dir;
    std::string table = readFile(languageFixture() + "/data/table01.csv");
    table.replace(table.find("JP,,JP Text1,FALSE,FALSE"), 24, "JP,texts/en.csv,JP Text1,TRUE,TRUE");
    writeLanguageDataSet(dir, {{"data/table01.csv", table}});
    useDataSet(dir.path());
    ASSERT_TRUE(loadTables());
    storeLanguageSetting(String("JP"));
    initLanguage();
    EXPECT_TRUE(isCurrentLanguageMarked());
}

// Korean text wraps at word spaces: every selection tells the text system whether the chosen language is
// Korean, switching the word wrap on and off again.
TEST_F(LanguageSelectionTest, SelectingKoreanTurnsTheHangulWordWrapOnAndAnotherLanguageOff) {
    TempDir dir;
    std::string table = readFile(languageFixture() + "/data/table01.csv");
    table.replace(table.find("JP,,JP Text1,FALSE,FALSE"), 24, "KR,texts/en.csv,KR Text1,TRUE,TRUE");
    writeLanguageDataSet(dir, {{"data/table01.csv", table}});
    useDataSet(dir.path());
    ASSERT_TRUE(loadTables());
    RecordingFonts fonts;
    setStartupFonts(&fonts);
    storeLanguageSetting(String("KR"));
    initLanguage();
    ASSERT_FALSE(fonts.hangul.empty());
    EXPECT_TRUE(fonts.hangul.back());
    struct Case {
        const char* language;
        bool wrapAtSpaces;
    } cases[] = {{"EN", false}, {"KR", true}, {"DE", false}};
    TextTable* texts = TextTable::getGlobal();
    ASSERT_NE(texts, nullptr);
    for (const Case& c : cases) {
        const int i = texts->findLanguageIndex(String(c.language));
        ASSERT_NE(i, -1) << c.language;
        selectLanguage(i, false);
        EXPECT_EQ(fonts.hangul.back(), c.wrapAtSpaces) << c.language;
    }
    setStartupFonts(nullptr);
}

TEST_F(LanguageSelectionTest, PreloadSkipsSkippedAndLinkedLanguages) {
    ASSERT_TRUE(loadTables());
    storeLanguageSetting(String("DE"));
    initLanguage();
    ASSERT_EQ(getCurrentLanguage(), findLanguage(String("DE")));
    // DE links EN: nothing else has a file to load.
    preloadAllLanguageTexts();
    EXPECT_FALSE(texts().hasLanguageTexts(languageIndex("EN")));
    // The links are the current row's, which a selection leaves as it is.
    selectLanguage(languageIndex("FR"), false);
    preloadAllLanguageTexts();
    EXPECT_FALSE(texts().hasLanguageTexts(languageIndex("EN")));
    setCurrentLanguage(findLanguage(String("FR")));
    preloadAllLanguageTexts();
    EXPECT_TRUE(texts().hasLanguageTexts(languageIndex("EN")));
    EXPECT_TRUE(texts().hasLanguageTexts(languageIndex("DE")));
}

TEST_F(LanguageSelectionTest, StartupLanguageFileLookups) {
    EXPECT_EQ(str(getStartupLanguageTextFile(String("DE"))), "texts/de.csv");
    EXPECT_EQ(str(getStartupLanguageFontName(String("JP"))), "JpFont");
    EXPECT_EQ(str(getStartupLanguageFontName(String("XX"))), "");
    EXPECT_TRUE(isStartupLanguageEnabled(String("DE")));
    EXPECT_FALSE(isStartupLanguageEnabled(String("JP")));
    EXPECT_FALSE(isStartupLanguageEnabled(String("XX")));
    setUseAlternateColumns(true);
    EXPECT_FALSE(isStartupLanguageEnabled(String("DE")));
}

TEST_F(LanguageSelectionTest, StartupFontsForALanguageWithItsOwnFont) {
    RecordingFonts fonts;
    setStartupFonts(&fonts);
    loadResourceFileNow(data_texts::kDataFileNames[9]);
    storeLanguageSetting(String("DE"));
    setupStartupFonts(0, 0);
    const std::vector<std::string> expected = {"atlas 512x2048", "file font name DeFont", "load fonts/de.ttf",
                                               "replace DeFallback"};
    EXPECT_EQ(fonts.calls, expected);
    // B is empty; the language's font name comes first, then A (a file that does not exist is skipped).
    EXPECT_EQ(fonts.fallback, std::vector<std::string>{"name DeFallback"});
}

// The client's first loading step: nothing is loaded yet, and the fonts must come out as when the font list
// and the start-up language file had been loaded by hand (the data set has no version file).
TEST_F(LanguageSelectionTest, TheStartupLoadsReadTheirFilesBeforeSettingUpTheFonts) {
    RecordingFonts fonts;
    setStartupFonts(&fonts);
    storeLanguageSetting(String("DE"));
    setUseDownloadedContent(false);
    ResourceRegistry& registry = ResourceRegistry::instance();
    ASSERT_FALSE(registry.hasFile(data_texts::kDataFileNames[9]));

    ErrorCounter errors;
    const StartupLoadState state = beginStartupLoads(0, 0);

    EXPECT_TRUE(useDownloadedContent());
    // The missing version file is asked for all the same: its failed load is the one report.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(registry.hasFile(kStartupLoadFiles[0]));
    EXPECT_EQ(registry.getPayload(kStartupLoadFiles[0]), nullptr);
    EXPECT_TRUE(registry.hasFile(kStartupLoadFiles[1]));
    EXPECT_TRUE(registry.hasFile(kStartupLoadFiles[2]));
    EXPECT_EQ(state.filesLoaded, 2);
    EXPECT_FALSE(state.finishedLoadsWaiting);
    const std::vector<std::string> expected = {"atlas 512x2048", "file font name DeFont", "load fonts/de.ttf",
                                               "replace DeFallback"};
    EXPECT_EQ(fonts.calls, expected);
    EXPECT_EQ(fonts.fallback, std::vector<std::string>{"name DeFallback"});
}

TEST_F(LanguageSelectionTest, StartupFontsWithoutAFontFileLoadTheDefaults) {
    RecordingFonts fonts;
    fonts.ready = true;
    setStartupFonts(&fonts);
    device.setPreferredLanguage("en");
    setupStartupFonts(1024, 768);
    const std::vector<std::string> expected = {"load fonts/default_regular.ttf", "load fonts/default_bold.ttf",
                                               "replace Interface"};
    EXPECT_EQ(fonts.calls, expected);
    // The font-list file is not loaded: only the language's font name is in the list.
    EXPECT_EQ(fonts.fallback, std::vector<std::string>{"name Interface"});
    // A second set-up keeps the list it has.
    setupStartupFonts(1024, 768);
    EXPECT_EQ(fonts.fallback.size(), 1u);
}

// The shipped data set has its own text font: its two default font files, and the regular one again as
// the fallback font, found inside the data set.
TEST_F(LanguageSelectionTest, TheShippedDataSetsFontsAreItsDefaultAndFallbackFonts) {
    RecordingFonts fonts;
    fonts.ready = true;
    setStartupFonts(&fonts);
    const std::string content = sourceDir() + "/content";
    useDataSet(content);
    device.setPreferredLanguage("en");
    ASSERT_TRUE(loadResourceFileNow(data_texts::kDataFileNames[9]));
    setupStartupFonts(1024, 768);
    ASSERT_GE(fonts.calls.size(), 2u);
    EXPECT_EQ(fonts.calls[0], "load fonts/default_regular.ttf");
    EXPECT_EQ(fonts.calls[1], "load fonts/default_bold.ttf");
    EXPECT_NE(std::find(fonts.fallback.begin(), fonts.fallback.end(), "file " + content + "/fonts/default_regular.ttf"),
              fonts.fallback.end());
    for (const char* file : {"fonts/default_regular.ttf", "fonts/default_bold.ttf"}) {
        EXPECT_TRUE(VirtualFileSystem::instance()->exists(file)) << file;
    }
}

TEST_F(LanguageSelectionTest, AppFallbackFontIsAddedOnce) {
    RecordingFonts fonts;
    setStartupFonts(&fonts);
    TempDir dir;
    writeLanguageDataSet(dir, {{"fonts/app_fallback.ttf", "font"}});
    useDataSet(dir.path());
    addAppFallbackFont();
    addAppFallbackFont();
    ASSERT_EQ(fonts.fallback.size(), 1u);
    EXPECT_NE(fonts.fallback[0].find("app_fallback.ttf"), std::string::npos);
}

} // namespace
} // namespace ql::test
