#include "shell/LinuxShell.h"

#include <gtest/gtest.h>

#include "render/device/ql3dContext.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/CodedBreadcrumbs.h"
#include "app/GameInstance.h"
#include "app/HomeScreenHolder.h"
#include "shell/CrashReportBridge.h"
#include "app/TouchDispatcher.h"
#include "render/device/RenderTypes.h"
#include "render/device/metal/MetalView.h"
#include "shell/NotificationState.h"
#include "app/TestRunner.h"
#include "port/device/AppNotifications.h"
#include "shell/ShellScreen.h"
#include "shell/TouchList.h"

namespace ql {
namespace {

// Each call with the touch's id and where the dispatcher says it is.
struct Recorder : ITouchReceiver {
    std::vector<std::string> calls;
    static std::string at(const TouchEvent& e) {
        return std::to_string(e.touchId) + " at " + std::to_string(static_cast<int>(e.x)) + "," +
               std::to_string(static_cast<int>(e.y));
    }
    void onTouchBeganAt(const TouchEvent& e) override { calls.push_back("began " + at(e)); }
    void onTouchMovedAt(const TouchEvent& e) override { calls.push_back("moved " + at(e)); }
    void onTouchEndedAt(const TouchEvent& e) override { calls.push_back("ended " + at(e)); }
};

TEST(LinuxShellTest, AGameStartedAfterAUiTestEndedRegistersNoNotifications) {
    setAutomationLevel(9999); // what the end of a UI test leaves
    {
        LinuxShell shell;
        ASSERT_TRUE(shell.setupGame(nullptr));
        EXPECT_FALSE(NotificationState::instance()->isRegistered());
        EXPECT_EQ(pushTokenRegistration(), nullptr);
    }
    resetAutomationState();
    {
        // Registering at start-up makes the push-token registration that the home runs; the shell's end
        // takes it away.
        LinuxShell shell;
        ASSERT_TRUE(shell.setupGame(nullptr));
        EXPECT_TRUE(NotificationState::instance()->isRegistered());
        EXPECT_NE(pushTokenRegistration(), nullptr);
    }
    EXPECT_EQ(pushTokenRegistration(), nullptr);
}

// The shell's tear-down leaves no current device: the shut-down device would otherwise still be handed to
// code that makes GPU objects, and a shell started again makes and selects a fresh one.
TEST(LinuxShellTest, TearDownLeavesNoCurrentDeviceAndASecondShellSelectsItsOwn) {
    std::weak_ptr<ql3dContext> first;
    {
        LinuxShell shell;
        ASSERT_TRUE(shell.setupGame(nullptr));
        first = currentDevice();
        ASSERT_FALSE(first.expired());
    }
    EXPECT_EQ(currentDevice(), nullptr);
    EXPECT_TRUE(first.expired()) << "nothing keeps the shut-down device alive";
    LinuxShell shell;
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_NE(currentDevice(), nullptr);
    EXPECT_TRUE(shell.drawFrame(1.0f / 60.0f));
}

// Into the background the game pauses and the did-enter-background notice goes out; back in the foreground
// it runs again. Each step counts once in a row: a second call, or a foreground without a background,
// changes nothing.
TEST(LinuxShellTest, TheGameGoesToTheBackgroundAndComesBackOnceEach) {
    int backgroundNotices = 0;
    addAppObserver(&backgroundNotices, app_notifications::kDidEnterBackground, [&] { ++backgroundNotices; });
    LinuxShell shell;
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    GameInstance& game = *shell.game();
    shell.enterForeground(); // never in the background: nothing happens
    EXPECT_FALSE(game.isPaused());
    const struct {
        bool toBackground;
        bool paused;
        int notices;
    } steps[] = {{true, true, 1}, {true, true, 1}, {false, false, 1}, {false, false, 1}, {true, true, 2}};
    for (const auto& step : steps) {
        if (step.toBackground) {
            shell.enterBackground();
        } else {
            shell.enterForeground();
        }
        EXPECT_EQ(shell.isInBackground(), step.toBackground);
        EXPECT_EQ(game.isPaused(), step.paused);
        EXPECT_EQ(backgroundNotices, step.notices);
    }
    // Without a connection and with nothing loading, coming back neither catches up nor restarts.
    EXPECT_EQ(game.restartCount(), 0);
    shell.deinitGame();
    shell.enterForeground(); // no game: ignored
    removeAppObserver(&backgroundNotices);
}

// The shell gives the game the desktop's link handler: an accepted link starts the link program (here one
// that opens nothing), a program that cannot start or a link it refuses answers false.
TEST(LinuxShellTest, TheGamesLinksGoToTheDesktopsLinkProgram) {
    const char* before = std::getenv("QL_LINK_OPENER");
    const std::string kept = before != nullptr ? before : "";
    const struct {
        const char* program;
        const char* url;
        bool opened;
    } cases[] = {{"true", "https://example.org/news", true},
                 {"true", "qlgame://clan/42", true},
                 {"true", "http://example.org", false},
                 {"/nonexistent/link-opener", "https://example.org/news", false}};
    for (const auto& c : cases) {
        ::setenv("QL_LINK_OPENER", c.program, 1);
        LinuxShell shell;
        ASSERT_TRUE(shell.setupGame(nullptr));
        EXPECT_TRUE(shell.game()->hasLinkHandler());
        EXPECT_EQ(shell.game()->openUrl(String(c.url), String()), c.opened) << c.program << " " << c.url;
    }
    if (before != nullptr) {
        ::setenv("QL_LINK_OPENER", kept.c_str(), 1);
    } else {
        ::unsetenv("QL_LINK_OPENER");
    }
}

TEST(LinuxShellTest, StartsTheGameOnTheNullDeviceAndDeliversRecordedTouches) {
    LinuxShell shell;
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_NE(shell.game(), nullptr);
    // The application core's coded breadcrumbs go to the shell's crash reporter.
    EXPECT_EQ(codedBreadcrumbSink(), &addCodedBreadcrumb);
    EXPECT_TRUE(shell.game()->isNetworkReachable());
    EXPECT_TRUE(NotificationState::instance()->isRegistered());
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    EXPECT_TRUE(shell.game()->isStarted());

    Recorder recorder;
    shell.game()->touchDispatcher()->addReceiver(&recorder);
    TouchList& touches = TouchList::instance();
    touches.clear();
    const int finger = 0, tap = 0;
    touches.recordTouch(PlatformTouch{&finger, TouchPhase::kBegan, 10, 20, 0, 0}, 1.0f);
    shell.drawFrame(1.0f / 60.0f);
    shell.drawFrame(1.0f / 60.0f); // nothing new: nothing delivered
    touches.recordTouch(PlatformTouch{&finger, TouchPhase::kMoved, 15, 25, 0, 0}, 1.0f);
    // A tap that begins and ends between two frames is still seen.
    touches.recordTouch(PlatformTouch{&tap, TouchPhase::kBegan, 30, 40, 0, 0}, 1.0f);
    touches.recordTouch(PlatformTouch{&tap, TouchPhase::kEnded, 30, 40, 0, 0}, 1.0f);
    shell.drawFrame(1.0f / 60.0f);
    touches.recordTouch(PlatformTouch{&finger, TouchPhase::kEnded, 16, 26, 0, 0}, 1.0f);
    shell.drawFrame(1.0f / 60.0f);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 1 at 10,20", "moved 1 at 15,25", "began 2 at 30,40",
                                                       "ended 2 at 30,40", "moved 1 at 16,26", "ended 1 at 16,26"}));
    EXPECT_EQ(touches.getCount(), 0);
    shell.game()->touchDispatcher()->removeReceiver(&recorder);
    // The keyboard's covered height reaches the game in pixels; hiding it reports 0.
    shell.keyboardWillShow(216, 0.25f);
    EXPECT_FLOAT_EQ(shell.game()->keyboardHeight(), 216.0f);
    EXPECT_FLOAT_EQ(shell.lastKeyboardDuration(), 0.25f);
    shell.keyboardWillShow(-5, 0.25f);
    EXPECT_FLOAT_EQ(shell.game()->keyboardHeight(), 0.0f);
    shell.keyboardWillShow(100, 0.25f);
    shell.keyboardWillHide(0.2f);
    EXPECT_FLOAT_EQ(shell.game()->keyboardHeight(), 0.0f);
    shell.deinitGame();
    shell.keyboardWillShow(216, 0.25f); // no game: ignored
    EXPECT_EQ(shell.game(), nullptr);
    EXPECT_FALSE(shell.drawFrame(0.01f));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ShellScreenTest, DensityClassesFollowTheScale) {
    const struct {
        float scale;
        uint32_t dpiClass;
    } cases[] = {{0.9f, 120}, {1.0f, 160}, {1.3125f, 240}, {2.0f, 320}, {3.0f, 480}, {2.8125f, 480}, {1.8f, 240}, {1.8125f, 320}};
    for (const auto& c : cases) EXPECT_EQ(ShellScreen::dpiClassForScale(c.scale), c.dpiClass) << c.scale;
}

// On the Metal device the shell's frames go through the Metal view, which tells the shell the screen.
TEST(LinuxShellTest, RunsTheGameThroughTheMetalViewAndLearnsTheScreen) {
    LinuxShell::Settings settings;
    settings.width = 640;
    settings.height = 360;
    settings.contentScale = 2.0f;
    settings.allowedGraphicsApi = GraphicsApi::kMetal;
    LinuxShell shell(settings);
    const uint64_t updates = ShellScreen::instance().updates();
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_EQ(shell.device()->kind(), DeviceKind::kMetal);
    ASSERT_NE(shell.metalView(), nullptr);
    EXPECT_EQ(ShellScreen::instance().updates(), updates + 1);
    EXPECT_EQ(ShellScreen::instance().screenWidth(), 640);
    EXPECT_EQ(ShellScreen::instance().screenHeight(), 360);
    EXPECT_EQ(ShellScreen::instance().dpiClass(), 320u);
    // A tick that finds every drawable still held by the frame being finished draws nothing (on a loaded
    // machine the frame's worker and the GPU thread lag); a later tick draws, as the display link's next
    // one would. Every drawn tick is one frame of the view.
    int drawn = 0;
    for (int n = 0; n < 300 && drawn < 4; ++n) {
        if (shell.drawFrame(1.0f / 60.0f)) {
            ++drawn;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(drawn, 4) << shell.metalView()->ticksWithoutDrawable() << " ticks without a drawable";
    EXPECT_EQ(shell.metalView()->framesDrawn(), 4u);
    EXPECT_TRUE(shell.game()->isStarted());
    shell.deinitGame();
    EXPECT_EQ(shell.metalView(), nullptr);
    EXPECT_FALSE(shell.drawFrame(0.01f));
}

} // namespace
} // namespace ql
