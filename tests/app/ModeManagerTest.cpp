/*
 * Drives the mode manager frame by frame with hand-picked frame lengths and checks call order,
 * fade values and what the loading screen shows. Setting a pending kind does nothing by itself:
 * the first update switches the mode and the second makes the overlay, which is why the overlay
 * tests begin with two updates. Modes report through a shared log, or are replaced, like the
 * overlay's view, through static setters. Those setters, the fake view's static fields, the
 * resource registry and the file system outlive a test, so state left behind reaches the next one.
 * The elapsed-seconds counter, the stored file names and the touch dispatcher are also tested on
 * their own.
 */
#include "app/ModeManager.h"
#include "app/ChatPanels.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "AppTestModes.h"
#include "LogCapture.h"
#include "app/ElapsedSecondsCounter.h"
#include "app/LazyPanel.h"
#include "app/StreamList.h"
#include "app/TouchDispatcher.h"
#include "app/TransitionOverlay.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/TransitionOverlayView.h"
#include "data/KeychainFlags.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/LoadingScreen.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "text/Font.h"
#include "text/GlyphCache.h"

namespace ql {
namespace {

using test::ModeLog;
using test::ScopedTestModes;

// Walks one complete switch: enter, fade in, load, first update, fade out. The order matters
// because loading may stall a frame, which an opaque overlay hides.
TEST(ModeManagerTest, ASwitchFadesTheOverlayInBeforeLoadingAndOutAfterwards) {
    ModeLog log;
    ScopedTestModes modes(log);
    TouchDispatcher touches;
    ModeManager manager(&touches);
    ASSERT_TRUE(manager.setPendingKind(ModeKind::kHome));
    const float dt = 0.05f;
    manager.update(0.0f, dt); // the switch: dt counts as 0, so the fade does not move yet
    EXPECT_TRUE(manager.isModeKind(ModeKind::kHome));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"home.enter"}));
    EXPECT_EQ(manager.getOverlay(), nullptr);
    EXPECT_EQ(manager.overlayFade(), 0.0f);
    manager.update(0.0f, dt); // the fade turns positive: the overlay is made and starts at 0.01
    ASSERT_NE(manager.getOverlay(), nullptr);
    EXPECT_FLOAT_EQ(manager.overlayFade(), 0.01f);
    int frames = 0;
    // The bound of 100 frames keeps a fade that stands still from hanging the test; the log check
    // after the loop then still runs.
    while (manager.overlayFade() < 0.99f && frames < 100) {
        manager.update(0.0f, dt);
        ++frames;
    }
    // No loading step until the overlay was fully opaque.
    EXPECT_EQ(log.calls.size(), 1u);
    // Three frames give three load steps, one a frame, and the third one makes the mode ready.
    // That same frame also runs the mode's first update, so the update count is 1 and not 0.
    for (int i = 0; i < 3; ++i) {
        manager.update(0.0f, dt);
    }
    EXPECT_EQ(log.calls, (std::vector<std::string>{"home.enter", "home.load", "home.load", "home.load"}));
    EXPECT_TRUE(manager.getCurrentMode()->isReady());
    EXPECT_EQ(log.updates, 1); // the first update in the frame it became ready, with dt 0
    EXPECT_EQ(log.lastDt, 0.0f);
    // Once the mode is ready the fade runs back down. The pointer is asked for anew in each round
    // because the manager destroys the overlay itself, so a pointer kept from before the loop
    // would dangle.
    for (int i = 0; i < 40 && manager.getOverlay() != nullptr; ++i) {
        manager.update(0.0f, dt);
    }
    EXPECT_EQ(manager.getOverlay(), nullptr); // destroyed once the fade fell below 0.01
    EXPECT_LT(manager.overlayFade(), 0.01f);
}

TEST(ModeManagerTest, LongFramesCountAsATenthOfASecond) {
    ModeLog log;
    ScopedTestModes modes(log);
    ModeManager manager;
    manager.setPendingKind(ModeKind::kHome);
    manager.update(0.0f, 0.5f); // the switch
    manager.update(0.0f, 0.5f); // the overlay is made (fade 0.01)
    const float before = manager.overlayFade();
    manager.update(0.0f, 0.5f);
    EXPECT_NEAR(manager.overlayFade() - before, 0.1666666f, 1e-5f);
}

// The constructor makes both lazily built panels and a new empty elapsed-seconds counter. The counter
// hands whole seconds to its counters only once a minute has gathered, keeping the rest; the manager's own
// frame does not feed it (the home mode does, with its frames), so a mode that is not the home adds nothing.
TEST(ModeManagerTest, TheElapsedSecondsCounterHandsOutWholeMinutes) {
    ModeLog log;
    ScopedTestModes modes(log);
    // The panels and the counter are globals. Removing what an earlier test may have left proves
    // that the objects found below come from this manager's constructor.
    destroyLazyPanelA();
    destroyLazyPanelB();
    destroyElapsedSecondsCounter();
    ModeManager manager;
    EXPECT_NE(getLazyPanelA(), nullptr);
    EXPECT_NE(getLazyPanelB(), nullptr);
    ElapsedSecondsCounter* counter = getElapsedSecondsCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->counterCount(), 0u);
    int64_t minutes = 5;
    counter->registerCounter(&minutes);
    // Registering the same address twice keeps one entry. A second entry would add the seconds
    // twice, and the totals in the table below would not fit.
    counter->registerCounter(&minutes);
    EXPECT_EQ(counter->counterCount(), 1u);
    manager.setPendingKind(ModeKind::kHome);
    // Four frames of 40 s are 160 s, well over a minute. Had they been fed in uncut, the counter
    // would have handed out 80 s twice and be back at 0 pending, so the first row's total of 5
    // below is what rules that out.
    for (int i = 0; i < 4; ++i) {
        manager.update(0.0f, 40.0f);
    }
    EXPECT_EQ(counter->pending(), 0.0) << "the manager's frames feed nothing";
    // The rows run in order on one counter and build on each other, starting from the total 5: 30
    // + 29.5 = 59.5 stays pending, 1.25 more makes 60.75 and hands out 60 (total 65), and 0.75 +
    // 70.5 = 71.25 hands out 71 (total 136). Moving or adding a row changes the ones after it.
    const struct {
        double dt;
        int64_t total;
        double pending;
    } cases[] = {
        {30.0, 5, 30.0},   // below a minute: kept
        {29.5, 5, 59.5},   // 59 whole seconds are still not enough
        {1.25, 65, 0.75},  // 60.75: the whole 60 go out, the fraction stays
        {-3.0, 65, 0.75},  // a negative frame adds nothing
        {70.5, 136, 0.25}, // 71.25: 71 whole seconds go out at once
    };
    for (const auto& c : cases) {
        counter->advance(c.dt);
        EXPECT_EQ(minutes, c.total) << c.dt;
        EXPECT_NEAR(counter->pending(), c.pending, 1e-4) << c.dt;
    }
    // The counter holds a bare pointer to this local, which is destroyed before the manager and
    // its counter, so it has to be taken out first. The next 60 s bring the pending time to 60.25,
    // enough to hand out a minute, yet the total stays at 136.
    counter->unregisterCounter(&minutes);
    counter->advance(60.0);
    EXPECT_EQ(minutes, 136);
}

// The counter's registrants own their counters: a stream card registered when the counter goes keeps the
// age it has, takes no more time from a later counter and goes safely after it.
TEST(ModeManagerTest, ACardOutlivesTheElapsedSecondsCounter) {
    createElapsedSecondsCounter();
    auto card = std::make_unique<StreamCard>();
    card->setEntry(FieldRecord());
    // 61 s is past the one-minute threshold, so the card gets the whole 61 at once. With 59 s the
    // counter would keep them and the card's age would still be 0.
    getElapsedSecondsCounter()->advance(61.0);
    EXPECT_EQ(card->secondsSinceSet_, 61);
    destroyElapsedSecondsCounter();
    // The new counter starts without registrants: the card is not carried over from the old one.
    // That is why the next 61 s leave its age at 61 instead of raising it to 122.
    ElapsedSecondsCounter& later = createElapsedSecondsCounter();
    EXPECT_EQ(later.counterCount(), 0u);
    later.advance(61.0);
    EXPECT_EQ(card->secondsSinceSet_, 61);
    destroyElapsedSecondsCounter();
    card.reset();
}

// The two chat panels and the age ticker go with the mode manager.
TEST(ModeManagerTest, TheChatPanelsAndTheAgeTickerGoWithTheManager) {
    ModeLog log;
    ScopedTestModes modes(log);
    {
        // The inner scope runs the manager's destructor before the null checks. The casts also pin
        // which panel is which: A is the group chat and B the room chat.
        ModeManager manager;
        EXPECT_NE(dynamic_cast<GroupChatPanel*>(getLazyPanelA()), nullptr);
        EXPECT_NE(dynamic_cast<RoomChatPanel*>(getLazyPanelB()), nullptr);
        EXPECT_NE(getElapsedSecondsCounter(), nullptr);
    }
    EXPECT_EQ(getLazyPanelA(), nullptr);
    EXPECT_EQ(getLazyPanelB(), nullptr);
    EXPECT_EQ(getElapsedSecondsCounter(), nullptr);
}

// Follows the exact order of a switch while a touch is down. The old mode is taken out of the
// touch dispatcher first, then left, and only after that is the new one entered. With the overlay
// already opaque there is nothing to wait for, so the new mode's first load step comes in the same
// frame.
TEST(ModeManagerTest, SwitchingUnderAnOpaqueOverlayLeavesTheOldModeAndLoadsTheNewAtOnce) {
    ModeLog log;
    ScopedTestModes modes(log);
    TouchDispatcher touches;
    ModeManager manager(&touches);
    manager.setOverlayStartsOpaque(true);
    manager.setPendingKind(ModeKind::kHome);
    manager.update(0.0f, 0.016f);
    touches.addReceiver(manager.getCurrentMode());
    // The touch takes slot 0. Removing a receiver cancels all eight slots in turn, used or not,
    // which gives one cancel with 7 and seven with -1, the id of an empty slot, in the expected
    // log.
    touches.touchBegan(7);
    manager.update(0.0f, 0.016f);
    EXPECT_FLOAT_EQ(manager.overlayFade(), 1.0f); // an opaque start needs no fade-in
    manager.setPendingKind(ModeKind::kBattle);
    manager.update(0.0f, 0.016f);
    EXPECT_TRUE(manager.isModeKind(ModeKind::kBattle));
    EXPECT_EQ(touches.slotTouchId(0), 7); // the touch itself goes on for the other receivers
    const std::vector<std::string> expected = {"home.enter",       "home.cancel 7",  "home.cancel -1", "home.cancel -1",
                                               "home.cancel -1",   "home.cancel -1", "home.cancel -1", "home.cancel -1",
                                               "home.cancel -1",   "home.leave",     "battle.enter",   "battle.load"};
    EXPECT_EQ(log.calls, expected);
}

// A manager clears the global pointer in its destructor if it is the installed one. Without that
// comparison, the short-lived second manager below would uninstall the one that is still in use.
TEST(ModeManagerTest, TheInstalledManagerIsUninstalledWhenItGoesAndNoOtherOne) {
    ModeManager kept;
    {
        ModeManager passing;
        setModeManager(&passing);
        ASSERT_EQ(getModeManager(), &passing);
    }
    EXPECT_EQ(getModeManager(), nullptr);
    setModeManager(&kept);
    { ModeManager other; }
    EXPECT_EQ(getModeManager(), &kept);
    // Set back by hand while the manager still exists, so the global pointer is empty for the
    // tests that follow.
    setModeManager(nullptr);
}

TEST(ModeManagerTest, KindsWithoutAModeClassAreRefused) {
    ModeManager manager;
    for (const ModeKind kind : {ModeKind::kNone, ModeKind::kTransitionOverlay, ModeKind::kTitle,
                                static_cast<ModeKind>(77), static_cast<ModeKind>(-4)}) {
        // A refusal returns false and logs exactly one error. The list mixes named kinds that have
        // no mode class with raw values such as 77 and -4, so the lookup has to cope with numbers
        // outside the named kinds as well.
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(manager.setPendingKind(kind)); }), 1);
    }
    EXPECT_FALSE(manager.hasPendingKind());
    // Without a mode and a pending kind the overlay is wanted only for system alert 10.
    EXPECT_FALSE(manager.isOverlayWanted());
    manager.setShownAlertKind(10);
    EXPECT_TRUE(manager.isOverlayWanted());
}

// Stands in for the drawn overlay and records what it is told. The fields are static because the
// factory makes the view inside the overlay, out of the test's reach, and because the values can
// then still be read after the view is gone. They keep their values from test to test, so a test
// that depends on one sets it first.
class FakeOverlayView : public ITransitionOverlayView {
public:
    // Eleven frames give ten steps between empty and full, so progress 0.504 lands on bar frame 5
    // and 0.8 on frame 8.
    int barFrameCount() const override { return 11; }
    void showBarFrame(int frame) override { bar = frame; }
    void showText(const String& text, int size) override {
        shown = text.c_str();
        fontSize = size;
    }
    void setTint(float t) override { tint = t; }
    void setAlpha(float) override {}
    void startIntro() override { intro = true; }
    bool isIntroPlaying() const override { return intro; }
    float introSeconds() const override { return introLength; }
    // Clears the flag as a clip that came to its stop would, and counts the call. The count tells
    // an intro ended by the overlay from one whose flag the test cleared itself.
    void endIntro() override {
        intro = false;
        ++introsEnded;
    }
    void playLoadingMusic() override { ++music; }

    static inline int bar = -1;
    static inline std::string shown;
    static inline int fontSize = 0;
    static inline float tint = 1.0f;
    static inline bool intro = false;
    static inline float introLength = 5.0f;
    static inline int introsEnded = 0;
    static inline int music = 0;
};

// A mode that reports whatever progress the test sets and is never ready. The manager therefore
// stays in its loading phase and keeps the overlay up for as long as the test needs it. The
// progress is static because the manager makes the mode through the factory.
class ProgressMode : public ScreenMode {
public:
    void enter() override {}
    void leave() override {}
    bool isReady() const override { return false; }
    void loadStep(float) override {}
    float getLoadProgress() const override { return progress; }
    void update(float, float) override {}
    static inline float progress = 0.0f;
};

TEST(TransitionOverlayTest, TheBarAndThePercentageNeverMoveBack) {
    TransitionOverlay::setViewFactory([] { return std::make_unique<FakeOverlayView>(); });
    // Answering true means the game data is there, so no intro gets in the way of the bar; the
    // intro tests further down answer false.
    TransitionOverlay::setDataLoadedTest([] { return true; });
    ModeManager::setModeFactory(ModeKind::kLoading, [](ModeManager&) { return std::make_unique<ProgressMode>(); });
    ModeManager manager;
    manager.setPendingKind(ModeKind::kLoading);
    manager.update(0.0f, 0.0f);
    manager.update(0.0f, 0.016f); // the overlay exists from here on
    auto* overlay = static_cast<TransitionOverlay*>(manager.getOverlay());
    ASSERT_NE(overlay, nullptr);
    const struct {
        float progress;
        int bar;
        std::string text;
    } steps[] = {{0.504f, 5, "50%"}, {0.45f, 5, "50%"}, {0.37f, 5, "50%"}, {0.8f, 8, "80%"}};
    // The highest progress so far is what counts: after 0.504 the lower 0.45 and 0.37 leave frame
    // 5 and 50% standing, and 0.8 moves on to frame 8 and 80%. The percentage is a whole number,
    // so 0.504 reads 50%.
    for (const auto& step : steps) {
        ProgressMode::progress = step.progress;
        overlay->updateProgress(0.0f);
        EXPECT_EQ(FakeOverlayView::bar, step.bar) << step.progress;
        EXPECT_EQ(FakeOverlayView::shown, step.text) << step.progress;
    }
    // Slow start: at 15 % after more than a second a hint replaces the percentage (size 42).
    ProgressMode::progress = 0.15f;
    overlay->update(0.0f, 1.5f);
    EXPECT_EQ(FakeOverlayView::fontSize, 42);
    // The hooks are static and would otherwise stay in force for later tests, which expect the
    // usual view and modes.
    TransitionOverlay::setViewFactory(nullptr);
    TransitionOverlay::setDataLoadedTest(nullptr);
    ModeManager::setModeFactory(ModeKind::kLoading, nullptr);
}

TEST(TransitionOverlayTest, AFullBarCountsAsStuckOnlyWhileTheBattleWaitsAndThenShowsTheWaitingHint) {
    TransitionOverlay::setViewFactory([] { return std::make_unique<FakeOverlayView>(); });
    TransitionOverlay::setDataLoadedTest([] { return true; });
    bool battleWaits = false;
    // The lambda refers to a local variable, so this hook has to be cleared before the test
    // returns.
    TransitionOverlay::setBattleWaitingTest([&battleWaits] { return battleWaits; });
    ModeManager::setModeFactory(ModeKind::kBattle, [](ModeManager&) { return std::make_unique<ProgressMode>(); });
    {
        // The scope destroys the manager, and the overlay with it, while the hooks are still set;
        // they are cleared only afterwards.
        ModeManager manager;
        manager.setPendingKind(ModeKind::kBattle);
        manager.update(0.0f, 0.0f);
        manager.update(0.0f, 0.016f);
        auto* overlay = static_cast<TransitionOverlay*>(manager.getOverlay());
        ASSERT_NE(overlay, nullptr);
        ProgressMode::progress = 1.0f;
        overlay->update(0.0f, 1.5f); // at 100 %, the battle not waiting: not stuck
        EXPECT_FLOAT_EQ(overlay->timeAtFull(), 0.0f);
        EXPECT_EQ(FakeOverlayView::shown, "100%");
        battleWaits = true;
        overlay->update(0.0f, 1.5f);
        EXPECT_FLOAT_EQ(overlay->timeAtFull(), 1.5f);
        EXPECT_EQ(FakeOverlayView::shown, "100%") << "not yet two seconds";
        // The time at full is now 1.5 + 0.5 = 2.0 s, which is enough for the waiting hint: two
        // seconds exactly already count. The time shown runs from the overlay's first frame
        // whether or not the battle waits: 0.016 + 1.5 + 1.5 + 0.5 = 3.516 s.
        overlay->update(0.0f, 0.5f);
        EXPECT_FLOAT_EQ(overlay->timeAtFull(), 2.0f);
        EXPECT_NEAR(overlay->timeShown(), 3.516f, 1e-4f) << "the manager's first frame counts too";
        EXPECT_NE(FakeOverlayView::shown, "100%");
        EXPECT_EQ(FakeOverlayView::fontSize, 42);
        ProgressMode::progress = 0.9f; // below 100 % the time at full stands still
        overlay->update(0.0f, 1.0f);
        // The time goes by the mode's present progress, not by the highest value the bar has kept,
        // and it is held at 2.0 rather than reset to 0.
        EXPECT_FLOAT_EQ(overlay->timeAtFull(), 2.0f);
    }
    TransitionOverlay::setViewFactory(nullptr);
    TransitionOverlay::setDataLoadedTest(nullptr);
    TransitionOverlay::setBattleWaitingTest(nullptr);
    ModeManager::setModeFactory(ModeKind::kBattle, nullptr);
}

// The overlay's screen is centred on the usable screen and its progress parts (bar, track, status) move
// down by 0.4 of the height beyond the design's 576 points; the logo stays where the centring puts it.
TEST(TransitionOverlayTest, TheLoadingScreenIsCentredAndItsProgressPartsMoveDownOnATallerScreen) {
    // The clip file kind has to be registered before a clip file can be loaded. The registry is
    // shared by the process, so the file is loaded only if an earlier test has not done so
    // already.
    registerClipFileKind();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    ASSERT_TRUE(ResourceRegistry::instance().hasFile(loading_screen::kClipFile) ||
                loadResourceFileNow(loading_screen::kClipFile));
    // The design is 1024 by 576. A width of 1280 leaves 256 over, half of it on the left: x = 128.
    // A height of 768 leaves 192 over: y = 96 from centring, and the progress parts go down by a
    // further 0.4 * 192 = 76.8 inside the clip.
    const struct {
        float width;
        float height;
        float x;
        float y;
        float shift;
    } cases[] = {{1024.0f, 576.0f, 0.0f, 0.0f, 0.0f}, {1280.0f, 576.0f, 128.0f, 0.0f, 0.0f},
                 {1024.0f, 768.0f, 0.0f, 96.0f, 76.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // A new screen for each row, so that the shift of one row is not part of the starting
        // positions of the next.
        std::unique_ptr<LoadingScreen> screen = LoadingScreen::create();
        ASSERT_NE(screen, nullptr);
        MovieClip& clip = screen->clip();
        const char* moved[] = {loading_screen::kBarChild, loading_screen::kTrackChild, loading_screen::kStatusField};
        float before[3] = {};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(clip.getChildByName(moved[i]), nullptr) << moved[i];
            before[i] = clip.getChildByName(moved[i])->getY();
        }
        const float logoBefore = clip.getChildByName(loading_screen::kFirstSetChild1)->getY();
        screen->placeOnScreen(c.width, c.height);
        EXPECT_FLOAT_EQ(screen->holder().getX(), c.x);
        EXPECT_FLOAT_EQ(screen->holder().getY(), c.y);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(clip.getChildByName(moved[i])->getY(), before[i] + c.shift, 1e-3f) << moved[i];
        }
        EXPECT_FLOAT_EQ(clip.getChildByName(loading_screen::kFirstSetChild1)->getY(), logoBefore);
    }
}

TEST(TransitionOverlayTest, TheClientsViewShowsTheLoadingScreenOnTheStageWhileTheOverlayLives) {
    registerClipFileKind();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    ASSERT_TRUE(ResourceRegistry::instance().hasFile(loading_screen::kClipFile) ||
                loadResourceFileNow(loading_screen::kClipFile));
    GameInstance game;
    game.start(nullptr);
    Sprite& root = game.getStage()->root();
    // The started game may have children of its own on the stage, so the checks compare with this
    // count instead of a fixed number.
    const int childrenBefore = root.getNumChildren();
    LoadingScreenOverlayView::install();
    ModeManager::setModeFactory(ModeKind::kLoading, [](ModeManager&) { return std::make_unique<ProgressMode>(); });
    {
        ModeManager manager;
        // Without a fade-in the screen is fully opaque in the frame that makes it, so the alpha of
        // 1 can be checked after just two updates.
        manager.setOverlaySkipFadeIn(true);
        ProgressMode::progress = 0.25f;
        manager.setPendingKind(ModeKind::kLoading);
        manager.update(0.0f, 0.0f);
        manager.update(0.0f, 0.016f);
        auto* overlay = static_cast<TransitionOverlay*>(manager.getOverlay());
        ASSERT_NE(overlay, nullptr);
        auto* view = static_cast<LoadingScreenOverlayView*>(overlay->view());
        ASSERT_NE(view, nullptr) << "the running client's overlay draws nothing";
        EXPECT_EQ(root.getNumChildren(), childrenBefore + 1);
        EXPECT_FLOAT_EQ(view->screen().progress(), 0.25f);
        EXPECT_STREQ(view->text().c_str(), "25%");
        EXPECT_FLOAT_EQ(view->screen().clip().getAlpha(), 1.0f);
        manager.destroyOverlay();
        EXPECT_EQ(root.getNumChildren(), childrenBefore) << "the screen leaves the stage with the overlay";
    }
    // Also takes back the factory that the install call above put in place.
    TransitionOverlay::setViewFactory(nullptr);
    ModeManager::setModeFactory(ModeKind::kLoading, nullptr);
}

TEST(TransitionOverlayTest, TheClientsViewShowsHintsInTheirSizeAndThePercentageInTheFieldsOwn) {
    registerClipFileKind();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    ASSERT_TRUE(ResourceRegistry::instance().hasFile(loading_screen::kClipFile) ||
                loadResourceFileNow(loading_screen::kClipFile));
    // The running client's screen has the first loaded font; here a system font of 14 points.
    std::unique_ptr<Font> font(Font::createFromFile(String("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 14));
    ASSERT_NE(font, nullptr);
    // Makes a glyph cache only if there is none, and remembers that, so that the end of the test
    // destroys its own cache and not one that belongs to somebody else.
    const bool ownCache = GlyphCache::get() == nullptr && GlyphCache::create(256, 256) != nullptr;
    {
        // The screen borrows the font through a raw pointer. The scope ends the screen and its
        // view before the glyph cache and the font go.
        std::unique_ptr<LoadingScreen> screen = LoadingScreen::create();
        ASSERT_NE(screen, nullptr);
        screen->setFont(font.get());
        const TextField* status = screen->clip().findTextField(loading_screen::kStatusField);
        ASSERT_NE(status, nullptr);
        ASSERT_EQ(status->getFontSize(), 14);
        // Moving the unique pointer hands over ownership but does not move the screen itself, so
        // the status field pointer taken above stays valid as long as the view lives.
        LoadingScreenOverlayView view(std::move(screen));
        view.showText(String("Loading takes longer than usual"), 42);
        EXPECT_EQ(status->getFontSize(), 42);
        EXPECT_STREQ(status->getText().c_str(), "Loading takes longer than usual");
        // Size 0 stands for the field's own size. It has to undo the hint's 42 and return to 14,
        // or a percentage after a hint would stay in the hint's size.
        view.showText(String("40%"), 0);
        EXPECT_EQ(status->getFontSize(), 14) << "the percentage in the field's own size";
        EXPECT_STREQ(status->getText().c_str(), "40%");
    }
    if (ownCache) {
        GlyphCache::destroy();
    }
}

TEST(TransitionOverlayTest, AStoredLoadingScreenFileIsTakenOnlyWhenItIsAPlainExistingClipFile) {
    registerClipFileKind();
    test::TempDir root;
    const std::string content = root.file("content");
    std::filesystem::create_directories(content + "/ui");
    const std::string mainClip = test::readFile(test::sourcePath("content/ui/main.qc"));
    ASSERT_FALSE(mainClip.empty());
    ASSERT_TRUE(test::writeFile(content + "/ui/main.qc", mainClip));
    ASSERT_TRUE(test::writeFile(content + "/ui/alt.qc", mainClip));
    ASSERT_TRUE(test::writeFile(content + "/ui/alt.json", "{}"));
    // Has the right suffix and exists, so the name check lets it through and it fails only when it
    // is loaded. That is the case the last part of the test needs.
    ASSERT_TRUE(test::writeFile(content + "/ui/broken.qc", "not a clip file"));
    // A valid clip file one level above the content folder: a stored name that reaches it can be
    // refused only for its place, not for its contents.
    ASSERT_TRUE(test::writeFile(root.file("outside.qc"), mainClip));
    VirtualFileSystem::instance()->setPrimary(content);
    const String key(kLoadingScreenFileKey);
    // The stored name has to be a relative path that stays inside the content folder after its
    // dots are resolved. The name ui/../../outside.qc starts inside and still climbs out, so a
    // look at the beginning of the name would not be enough.
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        {nullptr, loading_screen::kClipFile},
        {"ui/alt.qc", "ui/alt.qc"},
        {"ui/alt.json", loading_screen::kClipFile},   // another suffix
        {"ui/missing.qc", loading_screen::kClipFile}, // no such file
        {"../outside.qc", loading_screen::kClipFile}, // outside the content folder
        {"ui/../../outside.qc", loading_screen::kClipFile},
        {"res:/ui/alt.qc", loading_screen::kClipFile},
    };
    for (const auto& c : cases) {
        // Deleted before each row, so that the row without a stored name does not see the name of
        // an earlier test or row.
        deleteKeychainEntry(key);
        if (c.stored != nullptr) {
            writeKeychainEntry(key, String(c.stored));
        }
        EXPECT_STREQ(getLoadingScreenFile().c_str(), c.expected) << (c.stored != nullptr ? c.stored : "(none)");
    }
    // Also when an absolute path names the file.
    writeKeychainEntry(key, String((content + "/ui/alt.qc").c_str()));
    // The absolute path names the same file that was accepted as ui/alt.qc, so it is refused for
    // its form alone.
    EXPECT_STREQ(getLoadingScreenFile().c_str(), loading_screen::kClipFile);

    // The stored screen is shown from its own file; a stored file that does not load leaves the main
    // clip file's screen and is not kept as loaded.
    writeKeychainEntry(key, String("ui/alt.qc"));
    String shown;
    // The out parameter reports the file the screen really came from. In the broken case further
    // down it is overwritten with the main clip file's name, so it does not keep the earlier
    // ui/alt.qc.
    EXPECT_NE(createStoredLoadingScreen(&shown), nullptr);
    EXPECT_STREQ(shown.c_str(), "ui/alt.qc");
    writeKeychainEntry(key, String("ui/broken.qc"));
    EXPECT_NE(createStoredLoadingScreen(&shown), nullptr);
    EXPECT_STREQ(shown.c_str(), loading_screen::kClipFile);
    EXPECT_FALSE(ResourceRegistry::instance().hasFile("ui/broken.qc"));
    // The keychain entry and the loaded alternative file would outlast the test, and later tests
    // would then find a stored loading screen.
    deleteKeychainEntry(key);
    unloadResource("ui/alt.qc");
}

// The stored loading music is taken only when it names an existing file inside the content folders;
// otherwise the loading music is the default music row (an empty answer).
TEST(TransitionOverlayTest, AStoredLoadingMusicFileIsTakenOnlyWhenItIsAPlainExistingFile) {
    test::TempDir root;
    const std::string content = root.file("content");
    std::filesystem::create_directories(content + "/sounds");
    // Four bytes are enough here, since the lookup accepts the file by name and place without
    // decoding it.
    ASSERT_TRUE(test::writeFile(content + "/sounds/loading.ogg", "OggS"));
    ASSERT_TRUE(test::writeFile(root.file("outside.ogg"), "OggS"));
    VirtualFileSystem::instance()->setPrimary(content);
    const String key(kLoadingMusicFileKey);
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        {nullptr, ""},
        {"sounds/loading.ogg", "sounds/loading.ogg"},
        {"sounds/missing.ogg", ""},
        {"../outside.ogg", ""},
        {"sounds/../../outside.ogg", ""},
    };
    for (const auto& c : cases) {
        deleteKeychainEntry(key);
        if (c.stored != nullptr) {
            writeKeychainEntry(key, String(c.stored));
        }
        EXPECT_STREQ(getLoadingMusicFile().c_str(), c.expected) << (c.stored != nullptr ? c.stored : "(none)");
    }
    deleteKeychainEntry(key);
    // The primary folder points into this test's own directory, so it is taken back here.
    VirtualFileSystem::instance()->reset();
}

TEST(TransitionOverlayTest, TheFirstStartPlaysTheIntroWhileEverythingWaits) {
    // Cleared first, so that a playing intro below can only come from the overlay's own start
    // call.
    FakeOverlayView::intro = false;
    TransitionOverlay::setViewFactory([] { return std::make_unique<FakeOverlayView>(); });
    TransitionOverlay::setDataLoadedTest([] { return false; });
    ModeLog log;
    ScopedTestModes modes(log);
    ModeManager manager;
    manager.setPendingKind(ModeKind::kHome);
    manager.update(0.0f, 0.1f);
    manager.update(0.0f, 0.1f);
    ASSERT_TRUE(manager.isOverlayIntroPlaying());
    const size_t calls = log.calls.size();
    // 30 frames of 0.1 s are 3 s, below the 7 s after which an intro of 5 s is given up. What
    // holds the game here is the playing clip, and clearing its flag is what lets loading begin.
    for (int i = 0; i < 30; ++i) {
        manager.update(0.0f, 0.1f);
    }
    EXPECT_EQ(log.calls.size(), calls); // nothing loads while the intro plays
    FakeOverlayView::intro = false;    // the intro clip stopped
    for (int i = 0; i < 30; ++i) {
        manager.update(0.0f, 0.1f);
    }
    EXPECT_GT(log.calls.size(), calls);
    TransitionOverlay::setViewFactory(nullptr);
    TransitionOverlay::setDataLoadedTest(nullptr);
}

// An intro clip that never comes to its stop (nothing draws it) holds the game for its own length and
// the grace time, not for ever; its loading music follows then.
TEST(TransitionOverlayTest, AnIntroThatNeverStopsEndsAfterItsLengthAndTheGrace) {
    struct Case {
        float length;
        float heldSeconds; // length (at most the cap) + grace
    };
    // The grace is 2 s and a clip's length counts for at most 30 s: 5 + 2 = 7, 0 + 2 = 2, and 1000
    // is cut to 30 + 2 = 32. A clip of length 0 is still held for the grace time.
    const Case cases[] = {{5.0f, 7.0f}, {0.0f, 2.0f}, {1000.0f, 32.0f}};
    TransitionOverlay::setViewFactory([] { return std::make_unique<FakeOverlayView>(); });
    TransitionOverlay::setDataLoadedTest([] { return false; });
    for (const Case& c : cases) {
        FakeOverlayView::intro = false;
        FakeOverlayView::introLength = c.length;
        FakeOverlayView::introsEnded = 0;
        ModeLog log;
        ScopedTestModes modes(log);
        ModeManager manager;
        manager.setPendingKind(ModeKind::kHome);
        manager.update(0.0f, 0.1f);
        manager.update(0.0f, 0.1f);
        ASSERT_TRUE(manager.isOverlayIntroPlaying()) << c.length;
        const size_t calls = log.calls.size();
        float held = 0.0f;
        // The bound of 1000 frames is 100 s, far beyond the longest hold of 32 s, so an intro
        // without a time limit fails the check below instead of hanging the test. The tolerance of
        // 0.15 s leaves room for one frame of 0.1 s and rounding.
        for (int i = 0; i < 1000 && manager.isOverlayIntroPlaying(); ++i) {
            manager.update(0.0f, 0.1f);
            held += 0.1f;
        }
        EXPECT_NEAR(held, c.heldSeconds, 0.15f) << c.length;
        EXPECT_EQ(log.calls.size(), calls) << c.length << ": nothing ran while the intro held";
        EXPECT_TRUE(FakeOverlayView::intro) << "the clip itself never stopped";
        const int music = FakeOverlayView::music;
        // The hold is over but the view has not been told yet. The next frame ends the intro and
        // starts the loading music. The music count is compared with its previous value because it
        // is not reset between the cases.
        manager.update(0.0f, 0.1f);
        EXPECT_EQ(FakeOverlayView::introsEnded, 1) << c.length;
        EXPECT_EQ(FakeOverlayView::music, music + 1) << c.length;
        for (int i = 0; i < 30; ++i) {
            manager.update(0.0f, 0.1f);
        }
        EXPECT_GT(log.calls.size(), calls) << c.length << ": the modes run again";
    }
    // Puts back the default length of 5 s, since the last case leaves 1000 in the static field.
    FakeOverlayView::introLength = 5.0f;
    FakeOverlayView::intro = false;
    TransitionOverlay::setViewFactory(nullptr);
    TransitionOverlay::setDataLoadedTest(nullptr);
}

TEST(TouchDispatcherTest, RemovingAReceiverCancelsEverySlotAndAbsentOnesAreIgnored) {
    // Records the touch ids it is given and can remove itself from the dispatcher in the middle of
    // a touch call, which changes the receiver list while the dispatcher is going through it.
    struct Receiver : ITouchReceiver {
        std::vector<int> cancelled;
        std::vector<int> began;
        TouchDispatcher* dispatcher = nullptr;
        bool leaveOnTouch = false;
        void onTouch1(int id) override {
            began.push_back(id);
            if (leaveOnTouch) dispatcher->removeReceiver(this);
        }
        void onTouchCancelled(int id) override { cancelled.push_back(id); }
    };
    TouchDispatcher touches;
    Receiver absent;
    // Removing a receiver that was not added does nothing, not even the cancel calls.
    touches.removeReceiver(&absent);
    EXPECT_TRUE(absent.cancelled.empty());

    Receiver leaving;
    Receiver staying;
    leaving.dispatcher = &touches;
    leaving.leaveOnTouch = true;
    touches.addReceiver(&leaving);
    touches.addReceiver(&staying);
    touches.touchBegan(3); // the first receiver removes itself while it is called
    EXPECT_EQ(leaving.began, (std::vector<int>{3}));
    // The removal during the call must not make the dispatcher skip the next receiver, as erasing
    // an entry and stepping on would.
    EXPECT_EQ(staying.began, (std::vector<int>{3}));
    // The 3 in first place shows that the touch is entered in its slot before the receivers are
    // called; the seven empty slots follow with -1.
    EXPECT_EQ(leaving.cancelled, (std::vector<int>{3, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_FALSE(touches.hasReceiver(&leaving));
    touches.touchBegan(4);
    EXPECT_EQ(leaving.began.size(), 1u);
    EXPECT_EQ(staying.began, (std::vector<int>{3, 4}));
}

} // namespace
} // namespace ql
