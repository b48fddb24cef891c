#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FixtureFont.h"
#include "HeldWorkerPool.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "core/String.h"
#include "core/Task.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/StartupFontSetup.h"

namespace ql {
namespace {

// The bytes of a real font for the files the tests write.
std::string fixtureFontBytes(const std::string& fullName = {}) {
    const std::vector<uint8_t> bytes = fixture::makeFixtureFont(fullName);
    return std::string(bytes.begin(), bytes.end());
}

// Every test starts with a fresh manager and a catalog that knows a few families.
class FontManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        getDefaultFontCatalog().clear();
        for (const char* family : {"Interface", "Headline", "LangFont", "OtherFont"}) {
            getDefaultFontCatalog().addFamily(String(family));
        }
        FontFallbackList::instance().clear();
        manager = FontManager::create();
    }
    void TearDown() override {
        FontManager::destroy();
        FontFallbackList::instance().clear();
        getDefaultFontCatalog().clear();
    }
    void registerFamily(const char* family) {
        manager->registerFont(Font::createByName(String(family), 0, 20.0f), String(family));
    }

    FontManager* manager = nullptr;
};

// A font knows the full name of the face it draws with, and a family registered under a face's full or
// PostScript name draws with that face.
TEST_F(FontManagerTest, FontsKnowTheirFacesFullNameAndFindFacesByIt) {
    const char* bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::unique_ptr<Font> fromFile(Font::createFromFile(String(bold), 16.0f));
    if (!fromFile) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    EXPECT_EQ(fromFile->getFamilyName(), String("DejaVuSans-Bold")) << "a file's family is its base name";
    EXPECT_EQ(fromFile->getFullName(), String("DejaVu Sans Bold"));
    getDefaultFontCatalog().addFamily(String("DejaVu Sans Bold"));
    std::unique_ptr<Font> byFullName(Font::createByName(String("DejaVu Sans Bold"), 0, 16.0f));
    ASSERT_NE(byFullName, nullptr);
    EXPECT_EQ(byFullName->getFullName(), String("DejaVu Sans Bold"));
}

TEST_F(FontManagerTest, SetOutlineReportsExtentsAboveSixteenAndStoresThem) {
    Font* font = Font::createByName(String("Interface"), 0, 24.5f);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getSizeInt(), 24);
    EXPECT_EQ(font->getKind(), 1);
    const int before = getErrorCount();
    const ErrorHook previousHook = errorHook();
    static std::vector<std::string> hookTexts;
    hookTexts.clear();
    setErrorHook([](const char* text) { hookTexts.emplace_back(text != nullptr ? text : "(null)"); });
    font->setOutline(16, 0, 16, 1, 30);
    EXPECT_EQ(getErrorCount(), before);
    font->setOutline(1, 17, 1, 1, 30);
    setErrorHook(previousHook);
    EXPECT_EQ(getErrorCount(), before + 1);
    // The report is an empty text with the hook called.
    ASSERT_EQ(hookTexts.size(), 1u);
    EXPECT_EQ(hookTexts[0], "");
    EXPECT_EQ(font->getOutlineExtent(1), 17u);
    EXPECT_EQ(font->getOutlineReferenceSize(), 30);
    delete font;
}

TEST_F(FontManagerTest, OutlineExtentsScaleWithTheDrawSizeRoundingUp) {
    Font* font = Font::createByName(String("Interface"), 0, 30.0f);
    font->setOutline(1, 0, 4, 1, 30);
    EXPECT_EQ(font->scaledOutlineExtent(0, 30.0f), 1u);
    EXPECT_EQ(font->scaledOutlineExtent(2, 15.0f), 2u);
    EXPECT_EQ(font->scaledOutlineExtent(2, 16.0f), 3u); // 4 * 16 / 30 = 2.13
    EXPECT_EQ(font->scaledOutlineExtent(1, 60.0f), 0u);
    font->setOutline(1, 1, 1, 1, 0);
    EXPECT_EQ(font->scaledOutlineExtent(0, 30.0f), 0u);
    delete font;
}

TEST_F(FontManagerTest, ReplaceLanguageFontsReplacesEveryFamilyWithOnePairOfFonts) {
    registerFamily("Interface");
    registerFamily("Headline");
    FontManager::replaceLanguageFonts(String("LangFont"));
    ASSERT_EQ(manager->getReplacements().count(), 2);
    EXPECT_EQ(manager->getReplacements()[0].fromName, "Interface");
    EXPECT_EQ(manager->getReplacements()[1].fromName, "Headline");
    EXPECT_EQ(manager->getReplacements()[1].toName, "LangFont");
    ASSERT_EQ(manager->getReplacementFonts().size(), 1u);
    ASSERT_EQ(manager->getReplacementFontsStyle1().size(), 1u);
    const Font* replacing = manager->getReplacementFonts()[0];
    EXPECT_EQ(replacing->getRequestedName(), "LangFont");
    EXPECT_EQ(replacing->getSizeInt(), 30);
    EXPECT_EQ(replacing->getOutlineExtent(2), 4u);
    EXPECT_EQ(manager->getReplacementFontsStyle1()[0]->getStyle(), 1);
    // The registered fonts got the outline values too.
    EXPECT_EQ(manager->getFont(0)->getOutlineExtent(2), 4u);
    EXPECT_EQ(manager->getFont(0)->getOutlineReferenceSize(), 30);
    EXPECT_EQ(manager->findReplacementFont(String("Headline"), 0), replacing);
    EXPECT_EQ(manager->findReplacementFont(String("Headline"), 1), manager->getReplacementFontsStyle1()[0]);
    EXPECT_EQ(manager->findReplacementFont(String("Body"), 0), nullptr);

    // The same name again changes nothing.
    FontManager::replaceLanguageFonts(String("LangFont"));
    EXPECT_EQ(manager->getReplacements().count(), 2);
    EXPECT_EQ(manager->getReplacementFonts().size(), 1u);
    EXPECT_EQ(manager->getReplacementFonts()[0], replacing);
}

TEST_F(FontManagerTest, FindFontPrefersTheBoldMatchAndFindByAliasIgnoresCase) {
    Font* plain = Font::createByName(String("Interface"), 0, 20.0f);
    Font* bold = Font::createByName(String("Interface"), 1, 20.0f);
    Font* italic = Font::createByName(String("Interface"), 2, 20.0f);
    Font* big = Font::createByName(String("Interface"), 0, 30.0f);
    manager->registerFont(plain, String("Interface"));
    manager->registerFont(bold, String("Interface"));
    manager->registerFont(italic, String("Interface"));
    manager->registerFont(big, String("Interface"));
    struct Case {
        const char* name;
        bool bold, italic;
        int size;
        Font* result;
    };
    const Case cases[] = {
        {"Interface", true, false, 20, bold},
        {"Interface", false, false, 20, plain}, // the exact bold bit wins over a higher index
        {"Interface", true, true, 20, italic},  // no bold italic: the italic one
        {"Interface", false, false, 30, big},
        {"Interface", false, false, 25, nullptr},
        {"Headline", false, false, 20, nullptr},
        {"", false, false, 20, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(manager->findFont(String(c.name), c.bold, c.italic, c.size), c.result) << c.name;
    // A file font name stands for every name.
    manager->setFileFontName(String("Interface"));
    EXPECT_EQ(manager->findFont(String("Headline"), true, false, 20), bold);

    EXPECT_EQ(manager->findByAlias(String("headline"), false), nullptr); // no pairs: no font looked at
    FontManager::replaceLanguageFonts(String("LangFont"));
    EXPECT_EQ(manager->findByAlias(String("INTERFACE"), false), manager->getReplacementFonts()[0]);
    EXPECT_EQ(manager->findByAlias(String("interface"), true), manager->getReplacementFontsStyle1()[0]);
    EXPECT_EQ(manager->findByAlias(String("Body"), false), nullptr);
}

TEST_F(FontManagerTest, AnotherNameReplacesThePairsAndTheFonts) {
    registerFamily("Interface");
    registerFamily("Headline");
    FontManager::replaceLanguageFonts(String("LangFont"));
    FontManager::replaceLanguageFonts(String("OtherFont"));
    ASSERT_EQ(manager->getReplacements().count(), 2);
    for (const FontReplacement& pair : manager->getReplacements()) {
        EXPECT_EQ(pair.toName, "OtherFont");
    }
    ASSERT_EQ(manager->getReplacementFonts().size(), 1u);
    EXPECT_EQ(manager->getReplacementFonts()[0]->getRequestedName(), "OtherFont");
    EXPECT_EQ(manager->getReplacementFontsStyle1().size(), 1u);
}

// The fonts of a replaced pair are released on the worker pool, not on the thread that replaces them.
TEST_F(FontManagerTest, ReplacedFontsAreReleasedOnTheWorkerPool) {
    registerFamily("Interface");
    FontManager::replaceLanguageFonts(String("LangFont"));
    ASSERT_EQ(manager->getReplacementFonts().size(), 1u);

    // Every pool thread is held, so the releases stay queued where the test can count them.
    WorkerPool* pool = WorkerPool::getInstance();
    test::HeldWorkerPool held(*pool);
    ASSERT_TRUE(held.allHeld());
    const int queuedBefore = pool->queuedCount();
    FontManager::replaceLanguageFonts(String("OtherFont"));
    EXPECT_EQ(pool->queuedCount() - queuedBefore, 2); // the regular and the second-style LangFont
    ASSERT_EQ(manager->getReplacementFonts().size(), 1u);
    EXPECT_EQ(manager->getReplacementFonts()[0]->getRequestedName(), "OtherFont");
    held.letGo();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pool->queuedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(pool->queuedCount(), 0);
}

TEST_F(FontManagerTest, AnEmptyNameOnlyRemovesAndAnUnknownNameKeepsThePairWithoutFonts) {
    registerFamily("Interface");
    FontManager::replaceLanguageFonts(String("LangFont"));
    FontManager::replaceLanguageFonts(String());
    EXPECT_EQ(manager->getReplacements().count(), 0);
    EXPECT_TRUE(manager->getReplacementFonts().empty());

    FontManager::replaceLanguageFonts(String("NoSuchFont"));
    ASSERT_EQ(manager->getReplacements().count(), 1);
    EXPECT_TRUE(manager->getReplacementFonts().empty());
    EXPECT_EQ(manager->findReplacementFont(String("Interface"), 0), nullptr);
}

TEST_F(FontManagerTest, NothingHappensWithoutFontsOrWithoutAManager) {
    FontManager::replaceLanguageFonts(String("LangFont"));
    EXPECT_EQ(manager->getReplacements().count(), 0);
    FontManager::destroy();
    FontManager::replaceLanguageFonts(String("LangFont"));
    EXPECT_EQ(FontManager::get(), nullptr);
}

TEST_F(FontManagerTest, FontsMadeByNameCarryTheFallbackList) {
    StartupFontSetup setup;
    EXPECT_TRUE(setup.addFallbackFontName(String("Headline"), 12.0f));
    EXPECT_FALSE(setup.addFallbackFontName(String("Missing"), 12.0f));
    EXPECT_EQ(setup.getFallbackFontCount(), 1);
    Font* font = Font::createByName(String("Interface"), 0, 20.0f);
    ASSERT_EQ(font->getCascade().size(), 1u);
    EXPECT_EQ(font->getCascade()[0]->familyName, "Headline");
    delete font;
    setup.clearFallbackFonts();
    EXPECT_EQ(setup.getFallbackFontCount(), 0);
}

// A font file's name says its style; every font from a file carries the fallback list as well.
TEST_F(FontManagerTest, FontsFromFilesTakeTheirStyleFromTheFileNameAndCarryTheFallbackList) {
    test::TempDir dir;
    StartupFontSetup setup;
    ASSERT_TRUE(setup.addFallbackFontName(String("Headline"), 12.0f));
    struct Case {
        const char* file;
        int style; // bit 0 bold, bit 1 italic
    } cases[] = {
        {"Roboto-Regular.ttf", 0}, {"Roboto-Bold.ttf", 1}, {"Roboto-Italic.ttf", 2},
        {"Roboto-BoldItalic.ttf", 3}, {"Roboto-bold.ttf", 0}, // the words are matched as written
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::writeFile(dir.file(c.file), fixtureFontBytes()));
        std::unique_ptr<Font> font(Font::createFromFile(String(dir.file(c.file).c_str()), 16.0f));
        ASSERT_NE(font, nullptr) << c.file;
        EXPECT_EQ(font->getStyle(), c.style) << c.file;
        EXPECT_EQ(font->isBold(), (c.style & 1) != 0) << c.file;
        EXPECT_EQ(font->isItalic(), (c.style & 2) != 0) << c.file;
        ASSERT_EQ(font->getCascade().size(), 1u) << c.file;
        EXPECT_EQ(font->getCascade()[0]->familyName, "Headline");
    }
    std::unique_ptr<Font> alone(Font::createFromFile(String(dir.file(cases[0].file).c_str()), 16.0f, false,
                                                     Font::kFontFileNoCascade));
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->getCascade().empty());
    // A file that is not there: null, reported only when asked.
    const String missing(dir.file("Missing-Bold.ttf").c_str());
    const int before = getErrorCount();
    EXPECT_EQ(Font::createFromFile(missing, 16.0f), nullptr);
    EXPECT_EQ(getErrorCount(), before);
    EXPECT_EQ(Font::createFromFile(missing, 16.0f, true), nullptr);
    EXPECT_EQ(getErrorCount(), before + 1);
    setup.clearFallbackFonts();
}

int gErrorHookCalls = 0;

// Only a file whose bytes are a font gives a font: a folder, an empty file or a file of other bytes gives
// none (and no face of the system draws in its place), as does a file that is not there. A file that opens
// but holds no font is no error: nothing is reported, even when the caller asks for failures to be.
TEST_F(FontManagerTest, FilesThatAreNoFontGiveNoFont) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("Real.ttf"), fixtureFontBytes()));
    ASSERT_TRUE(test::writeFile(dir.file("Empty.ttf"), ""));
    ASSERT_TRUE(test::writeFile(dir.file("Text.ttf"), "font bytes"));
    std::string truncated = fixtureFontBytes();
    truncated.resize(40);
    ASSERT_TRUE(test::writeFile(dir.file("Cut.ttf"), truncated));
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("Folder.ttf")));
    std::unique_ptr<Font> real(Font::createFromFile(String(dir.file("Real.ttf").c_str()), 16.0f));
    ASSERT_NE(real, nullptr);
    ASSERT_NE(real->getPlatformFont(), nullptr);
    EXPECT_EQ(getTextFontLibrary().familyName(real->getPlatformFont()->faceId()), "Real");
    const ErrorHook previousHook = errorHook();
    gErrorHookCalls = 0;
    setErrorHook([](const char*) { ++gErrorHookCalls; });
    const int errorsBefore = getErrorCount();
    for (const char* file : {"Empty.ttf", "Text.ttf", "Cut.ttf", "Folder.ttf", "Missing.ttf"}) {
        EXPECT_EQ(Font::createFromFile(String(dir.file(file).c_str()), 16.0f), nullptr) << file;
        StartupFontSetup setup;
        EXPECT_FALSE(setup.addFallbackFontFile(String(dir.file(file).c_str()), 12.0f)) << file;
        EXPECT_EQ(setup.getFallbackFontCount(), 0) << file;
    }
    for (const char* file : {"Empty.ttf", "Text.ttf", "Cut.ttf"}) {
        EXPECT_EQ(Font::createFromFile(String(dir.file(file).c_str()), 16.0f, true), nullptr) << file;
    }
    EXPECT_EQ(getErrorCount(), errorsBefore);
    EXPECT_EQ(gErrorHookCalls, 0);
    setErrorHook(previousHook);
    // A font written later where none was loads then.
    ASSERT_TRUE(test::writeFile(dir.file("Text.ttf"), fixtureFontBytes()));
    EXPECT_NE(std::unique_ptr<Font>(Font::createFromFile(String(dir.file("Text.ttf").c_str()), 16.0f)), nullptr);
}

// A font file asked for by another path to the same file (another spelling, a link) shares the face loaded
// first, for a font and for a fallback font alike; another file with the same bytes is a face of its own.
TEST_F(FontManagerTest, OneFileAskedForByTwoPathsIsOneFace) {
    test::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("sub")));
    ASSERT_TRUE(test::writeFile(dir.file("Shared.ttf"), fixtureFontBytes()));
    ASSERT_TRUE(test::writeFile(dir.file("Copy.ttf"), fixtureFontBytes()));
    std::filesystem::create_symlink(dir.file("Shared.ttf"), dir.file("Link.ttf"));
    std::unique_ptr<Font> first(Font::createFromFile(String(dir.file("Shared.ttf").c_str()), 16.0f));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getPlatformFont(), nullptr);
    const int face = first->getPlatformFont()->faceId();
    const int faces = getTextFontLibrary().faceCount();
    for (const std::string& path : {dir.path() + "/./Shared.ttf", dir.file("sub/../Shared.ttf"), dir.file("Link.ttf")}) {
        std::unique_ptr<Font> again(Font::createFromFile(String(path.c_str()), 16.0f));
        ASSERT_NE(again, nullptr) << path;
        ASSERT_NE(again->getPlatformFont(), nullptr) << path;
        EXPECT_EQ(again->getPlatformFont()->faceId(), face) << path;
        EXPECT_EQ(getTextFontLibrary().faceCount(), faces) << path;
    }
    StartupFontSetup setup;
    ASSERT_TRUE(setup.addFallbackFontFile(String((dir.path() + "/./Shared.ttf").c_str()), 12.0f));
    ASSERT_FALSE(getTextFontLibrary().fallbacks().empty());
    EXPECT_EQ(getTextFontLibrary().fallbacks().front(), face);
    EXPECT_EQ(getTextFontLibrary().faceCount(), faces);
    setup.clearFallbackFonts();

    std::unique_ptr<Font> copy(Font::createFromFile(String(dir.file("Copy.ttf").c_str()), 16.0f));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getPlatformFont(), nullptr);
    EXPECT_NE(copy->getPlatformFont()->faceId(), face);
    EXPECT_EQ(getTextFontLibrary().faceCount(), faces + 1);
}

// The full name comes back whole up to 254 bytes and cut there beyond, never with the terminator in it.
TEST_F(FontManagerTest, AFullNameIsReadBackWithoutItsTerminatorAndCutAt254Bytes) {
    test::TempDir dir;
    const struct {
        size_t length;
        size_t expected;
    } cases[] = {{1, 1}, {253, 253}, {254, 254}, {255, 254}, {256, 254}, {300, 254}};
    for (const auto& c : cases) {
        std::string name;
        for (size_t i = 0; i < c.length; ++i) name.push_back(static_cast<char>('a' + i % 26));
        const std::string file = dir.file("Named" + std::to_string(c.length) + ".ttf");
        ASSERT_TRUE(test::writeFile(file, fixtureFontBytes(name)));
        std::unique_ptr<Font> font(Font::createFromFile(String(file.c_str()), 16.0f));
        ASSERT_NE(font, nullptr) << c.length;
        const String full = font->getFullName();
        EXPECT_EQ(static_cast<size_t>(full.length()), c.expected) << c.length;
        EXPECT_EQ(std::string(full.view()), name.substr(0, c.expected)) << c.length;
    }
}

TEST_F(FontManagerTest, StartupSetupLoadsFontFilesUnderTheFileFontName) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("Noto Sans.ttf"), fixtureFontBytes()));
    StartupFontSetup setup;
    EXPECT_FALSE(setup.isRendererReady());
    setup.initRenderer(512, 2048);
    EXPECT_TRUE(setup.isRendererReady());
    EXPECT_EQ(setup.getAtlasWidth(), 512);

    setup.setFileFontName(String("LanguageFile"));
    EXPECT_TRUE(setup.loadFontFile(String(dir.file("Noto Sans.ttf").c_str())));
    EXPECT_FALSE(setup.loadFontFile(String(dir.file("missing.ttf").c_str())));
    ASSERT_EQ(manager->getFontCount(), 1);
    EXPECT_EQ(manager->getFontName(0), "LanguageFile");
    EXPECT_EQ(manager->getFont(0)->getFamilyName(), "Noto Sans");

    EXPECT_TRUE(setup.addFallbackFontFile(String(dir.file("Noto Sans.ttf").c_str()), 12.0f));
    EXPECT_EQ(setup.getFallbackFontCount(), 1);
    // A family loaded from a file can be asked for by name afterwards.
    setup.replaceLanguageFonts(String("Noto Sans"));
    ASSERT_EQ(manager->getReplacementFonts().size(), 1u);
    EXPECT_EQ(manager->findReplacementFont(String("Noto Sans"), 0)->getRequestedName(), "Noto Sans");
}

} // namespace
} // namespace ql
