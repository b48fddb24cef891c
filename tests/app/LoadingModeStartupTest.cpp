// The loading mode's first step over the shipped content: the start-up files before the data tables, and
// the notice the title screen left shown once.
#include <gtest/gtest.h>

#include "files/StandardDirectories.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/LazyPanel.h"
#include "app/LoadingMode.h"
#include "app/ModeManager.h"
#include "core/String.h"
#include "core/Time.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "data/StartupFonts.h"
#include "data/StartupLoads.h"
#include "data/StartupPreloads.h"
#include "data/rows/Table04Data.h"
#include "files/VirtualFileSystem.h"
#include "render/ScreenMetrics.h"
#include "text/MarkupParser.h"

namespace ql {
namespace {

class LoadingModeStartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        ResourceRegistry::instance().clearAll();
        ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
        game.start(nullptr);
    }
    void TearDown() override {
        (void)takeLoadingFirstNotice();
        setDefaultButtonSoundRow(nullptr);
        setPopupButtonSoundRow(nullptr);
        setButtonSoundRow(nullptr);
    }
    GameInstance game;
};

TEST_F(LoadingModeStartupTest, TheStartupFilesComeBeforeTheTablesAndTheLeftNoticeShowsOnce) {
    struct Case {
        const char* label;
        bool tablesLoaded; // false: a restart has unloaded them
        const char* notice;
    };
    const Case cases[] = {
        {"first start: the client's content load ran the start-up loads", true, "Connecting to the test server"},
        {"restart: the tables are gone, the step loads the start-up files", false, ""},
    };
    // The content has all three: the version file, the table-9 file and the start-up language file.
    const char* const present[] = {kStartupLoadFiles[0], kStartupLoadFiles[1], kStartupLoadFiles[2]};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResourceRegistry& registry = ResourceRegistry::instance();
        if (c.tablesLoaded) {
            beginStartupLoads(0, 0);
        } else {
            DataTables::unloadAll();
            for (const char* file : present) {
                registry.remove(file);
            }
        }
        setLoadingFirstNotice(String(c.notice));
        setFileSystemStartupSwitch(0);
        ASSERT_TRUE(fileSystemStartupFlag());

        LoadingMode loading(nullptr);
        loading.enter();
        // The start-up loads set the file system's start-up switch to 1 (its flag to the negation).
        EXPECT_EQ(fileSystemStartupSwitch(), 1);
        EXPECT_FALSE(fileSystemStartupFlag());

        for (const char* file : present) {
            EXPECT_TRUE(registry.hasFile(file)) << file;
        }
        EXPECT_EQ(loading.startupLoads().filesLoaded, 3);
        EXPECT_FALSE(loading.startupLoads().finishedLoadsWaiting);
        EXPECT_EQ(loading.contentState(), LoadingMode::kContentNone);
        const bool hasNotice = c.notice[0] != '\0';
        ASSERT_EQ(loading.notices().size(), hasNotice ? 1u : 0u);
        if (hasNotice) {
            EXPECT_STREQ(loading.notices().textAt(0).c_str(), c.notice);
        }
        EXPECT_TRUE(takeLoadingFirstNotice().isEmpty()) << "the notice is taken once";
        EXPECT_EQ(loading.screenState(), 1) << "the base loads go on in the frames after";
        for (int frame = 0; frame < 500 && loading.screenState() != LoadingMode::kScreenShown; ++frame) {
            loading.loadStep(0.016f);
        }
        ASSERT_EQ(loading.screenState(), LoadingMode::kScreenShown);
        // The step started one batch with every file of the data loader's list; once it was done the
        // tables were made of its files (after a restart too, without a session to load them).
        const DataLoader* loader = DataLoader::getGlobal();
        ASSERT_NE(loader, nullptr);
        ASSERT_NE(loading.dataBatch(), nullptr);
        EXPECT_EQ(loading.dataBatch()->getPathCount(), loader->getFiles().count() + loader->getPatches().count());
        EXPECT_TRUE(loading.dataBatch()->isDone());
        EXPECT_TRUE(DataTables::isReady());
        // The button sounds come from the rows of the tables there are after the step.
        const Table04Data* popupRow = getPopupButtonSoundRow();
        ASSERT_NE(popupRow, nullptr);
        EXPECT_STREQ(popupRow->getName().c_str(), "popup_button");
        EXPECT_STREQ(getDefaultButtonSoundRow()->getName().c_str(), "click");
        loading.leave();
        EXPECT_EQ(loading.dataBatch(), nullptr); // the mode's base loads go as it is left
        EXPECT_TRUE(DataTables::isReady());      // the tables made of them stay
    }
}

// A clock that moves on 40 ms each time it is read: a frame that finishes loads until 100 ms have passed
// finishes three of them at most (read at the start, then after each load: 40, 80, 120 ms).
std::atomic<int64_t> gSlowLoadTicks{0};
int64_t slowLoadHostTicks() { return gSlowLoadTicks.fetch_add(40'000'000) + 40'000'000; }
int64_t slowLoadBootMicros() { return gSlowLoadTicks.load() / 1000; }
constexpr int kLoadsAFrameAtMost = 3;

// After a restart that unloaded the data files, entering only starts their batch: the frames after load
// them, no more than 100 ms of loads a frame, and the progress shows them coming in, up to 0.2 when the
// tables are made.
TEST_F(LoadingModeStartupTest, TheBaseLoadsComeInOverTheFramesAndTheProgressShowsThem) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    DataTables::unloadAll();
    LoadingMode::dataLoader(); // the loader of the data files (the client's, made at start-up)
    const DataLoader* loader = DataLoader::getGlobal();
    ASSERT_NE(loader, nullptr);
    for (int i = 0; i < loader->getFiles().count(); ++i) {
        registry.remove(std::string(loader->getFiles()[i]->getName().view()));
    }
    gSlowLoadTicks.store(getTimeTicks());
    setTickClockSources(&slowLoadHostTicks, &slowLoadBootMicros);
    LoadingMode loading(nullptr);
    loading.enter();
    EXPECT_EQ(loading.screenState(), 1);
    EXPECT_FALSE(DataTables::isReady()) << "entering makes no tables";
    ASSERT_NE(loading.dataBatch(), nullptr);
    const int total = loading.dataBatch()->countPending();
    ASSERT_GT(total, 2 * kLoadsAFrameAtMost) << "enough data files to need several frames";
    float progress = loading.getLoadProgress();
    EXPECT_LT(progress, 0.2f);
    int pending = total;
    int frames = 0;
    int framesBetween = 0; // frames that ended with some loads in and some still to come
    for (; frames < 500 && loading.screenState() != LoadingMode::kScreenShown; ++frames) {
        loading.loadStep(0.016f);
        const int now = loading.dataBatch() != nullptr ? loading.dataBatch()->countPending() : 0;
        EXPECT_LE(pending - now, kLoadsAFrameAtMost) << "frame " << frames;
        pending = now;
        EXPECT_GE(loading.getLoadProgress(), progress) << "frame " << frames;
        progress = loading.getLoadProgress();
        if (progress > 0.0f && progress < 0.2f) {
            ++framesBetween;
        }
    }
    setTickClockSources(nullptr, nullptr);
    ASSERT_EQ(loading.screenState(), LoadingMode::kScreenShown);
    EXPECT_GE(frames, total / kLoadsAFrameAtMost);
    EXPECT_GE(framesBetween, total / kLoadsAFrameAtMost - 1) << "the progress moves with the loads";
    EXPECT_TRUE(DataTables::isReady());
    EXPECT_FLOAT_EQ(loading.getLoadProgress(), 0.2f);
    loading.leave();
}

// Records the glyph atlas the start-up font set-up asks for.
class AtlasRecorder : public IStartupFonts {
public:
    bool isRendererReady() override { return !atlas.empty(); }
    void initRenderer(int width, int height) override { atlas = std::to_string(width) + "x" + std::to_string(height); }
    void setFileFontName(const String&) override {}
    bool loadFontFile(const String&) override { return true; }
    bool addFallbackFontFile(const String&, float) override { return true; }
    bool addFallbackFontName(const String&, float) override { return true; }
    void clearFallbackFonts() override {}
    int getFallbackFontCount() override { return 1; }
    void replaceLanguageFonts(const String&) override {}

    std::string atlas;
};

// After a restart the step sets the fonts up again: the atlas is the small one only while the game instance
// has laid out no screen yet.
TEST_F(LoadingModeStartupTest, TheStartupFontAtlasFollowsTheLaidOutScreen) {
    struct Case {
        int width;
        int height;
        const char* atlas;
    };
    const Case cases[] = {{0, 0, "512x2048"}, {1136, 640, "2048x2048"}, {1136, 0, "512x2048"}};
    IStartupFonts* const installed = getStartupFonts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atlas);
        DataTables::unloadAll();
        AtlasRecorder fonts;
        setStartupFonts(&fonts);
        setScreenSize(c.width, c.height);
        LoadingMode loading(nullptr);
        loading.enter();
        EXPECT_EQ(fonts.atlas, c.atlas) << c.width << "x" << c.height;
        loading.leave();
        setStartupFonts(installed);
    }
    setScreenSize(0, 0);
}

// The mode manager runs the loading steps only behind the full overlay; the mode is ready once the base
// loads are done, and never while the store alert (kind 41) is up.
TEST_F(LoadingModeStartupTest, TheStepsRunBehindTheFullOverlayAndTheStoreAlertHoldsTheMode) {
    ModeManager* modes = game.modeManager();
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(getModeManager(), modes);
    ModeManager::setModeFactory(ModeKind::kLoading, [](ModeManager&) { return std::make_unique<LoadingMode>(nullptr); });
    ASSERT_TRUE(modes->setPendingKind(ModeKind::kLoading));
    modes->update(0.0f, 0.0f);
    auto* loading = dynamic_cast<LoadingMode*>(modes->getCurrentMode());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->screenState(), 1);
    EXPECT_FALSE(loading->isReady()) << "the base loads are not done before the first step";

    // Frames of 50 ms: the overlay fades in first (0.6 s of frames), the steps wait for it.
    int frames = 0;
    while (modes->overlayFade() < 0.99f && frames < 40) {
        EXPECT_EQ(loading->screenState(), 1) << "a step ran at fade " << modes->overlayFade();
        modes->update(0.0f, 0.05f);
        ++frames;
    }
    ASSERT_GE(modes->overlayFade(), 0.99f);
    EXPECT_GE(frames, 12) << "a fade from 0.01 to full takes 0.6 s of frames";
    resetPaletteColours();
    const PaletteColour builtInFourth = paletteColour(3);
    // The mode manager made both lazily built panels; the second one goes (the home was left), the first
    // one's parts are not made yet.
    ASSERT_NE(getLazyPanelA(), nullptr);
    destroyLazyPanelA(); // a fresh first panel: it outlives the games of earlier tests
    createLazyPanelA();
    destroyLazyPanelB();
    EXPECT_FALSE(getLazyPanelA()->hasDisplayParts());
    modes->update(0.0f, 0.05f); // the first step behind the full overlay ends the base loads
    EXPECT_EQ(loading->screenState(), LoadingMode::kScreenShown);
    // The end of the base loads has the panel there make its display parts, once.
    EXPECT_TRUE(getLazyPanelA()->hasDisplayParts());
    EXPECT_EQ(getLazyPanelA()->displayPartBuilds, 1);
    EXPECT_EQ(getLazyPanelB(), nullptr);
    modes->update(0.0f, 0.05f);
    EXPECT_EQ(getLazyPanelA()->displayPartBuilds, 1);
    // The end of the base loads copies table 9's colours into the palette (an empty text keeps its entry).
    EXPECT_EQ(paletteColour(0), (PaletteColour{0xF4, 0xF0, 0xE8}));
    EXPECT_EQ(paletteColour(1), (PaletteColour{0x10, 0x18, 0x30}));
    EXPECT_EQ(paletteColour(3), builtInFourth);
    EXPECT_EQ(paletteColour(9), (PaletteColour{0xF2, 0xC2, 0x30}));
    resetPaletteColours();

    const struct {
        int alert;
        bool ready;
    } cases[] = {{-1, true}, {41, false}, {10, true}, {40, true}};
    for (const auto& c : cases) {
        modes->setShownAlertKind(c.alert);
        EXPECT_EQ(loading->isReady(), c.ready) << "alert " << c.alert;
    }
    modes->setShownAlertKind(-1);
}

} // namespace
} // namespace ql
