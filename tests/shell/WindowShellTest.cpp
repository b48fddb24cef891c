#include "shell/LinuxShell.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "shell/ShellNotice.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "TinyWav.h"
#include "XvfbDisplay.h"
#include "app/AudioMixerSuspension.h"
#include "app/SoundManager.h"
#include "files/VirtualFileSystem.h"
#include "port/audio/AudioEngine.h"
#include "port/window/AudioDeviceSink.h"
#include "app/DeviceReport.h"
#include "app/ForegroundNotice.h"
#include "app/FrameDriver.h"
#include "app/GameInstance.h"
#include "app/SystemAlerts.h"
#include "app/TestRunner.h"
#include "port/device/AppNotifications.h"
#include "app/UiTest.h"
#include "LogCapture.h"
#include "app/TouchDispatcher.h"
#include "port/input/TextInput.h"
#include "port/window/Window.h"
#include "render/DebugOverlays.h"
#include "render/device/RenderTypes.h"
#include "shell/Screenshot.h"
#include "shell/ShellScreen.h"
#include "shell/TouchList.h"

#include "DummyAudioDriver.h"

namespace ql {
namespace {

// The window tests run on their own virtual X server; they skip where none can start.
class WindowShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        XvfbDisplay& display = XvfbDisplay::shared();
        if (!display.running()) GTEST_SKIP() << display.reason();
        TouchList::instance().clear();
        // The game's audio engine and output are process-wide: a test starts without those of the one before.
        destroyGameAudioEngine();
        setGameAudioOutput(nullptr, nullptr);
    }

    // The window's pixels of the next frame and the frame the device drew for it (RGBA, top row first).
    struct ShownAndDrawn {
        std::vector<uint8_t> shown;
        int shownWidth = 0;
        int shownHeight = 0;
        std::vector<uint8_t> drawn;
        int drawnWidth = 0;
        int drawnHeight = 0;
        bool ok = false;
        // Pixels whose colour differs (the window has no alpha of its own: only the colour counts).
        size_t differing() const {
            size_t count = 0;
            for (size_t i = 0; i + 2 < shown.size() && i + 2 < drawn.size(); i += 4) {
                if (shown[i] != drawn[i] || shown[i + 1] != drawn[i + 1] || shown[i + 2] != drawn[i + 2]) ++count;
            }
            return count;
        }
    };
    static ShownAndDrawn captureFrame(LinuxShell& shell) {
        ShownAndDrawn f;
        shell.windowFrame(f.shown, f.shownWidth, f.shownHeight); // asks for the next frame's window pixels
        f.ok = shell.drawFrame(1.0f / 60.0f) && shell.windowFrame(f.shown, f.shownWidth, f.shownHeight) &&
               shell.lastFrame(f.drawn, f.drawnWidth, f.drawnHeight);
        return f;
    }

    static LinuxShell::Settings windowSettings(int api) {
        LinuxShell::Settings settings;
        settings.width = 320;
        settings.height = 180;
        settings.allowedGraphicsApi = api;
        settings.window = true;
        settings.keepLastFrame = true;
        return settings;
    }
};

struct WindowTouchRecorder : ITouchReceiver {
    std::vector<std::string> calls;
    static std::string at(const TouchEvent& e) {
        return std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y));
    }
    void onTouchBeganAt(const TouchEvent& e) override { calls.push_back("began " + at(e)); }
    void onTouchMovedAt(const TouchEvent& e) override { calls.push_back("moved " + at(e)); }
    void onTouchEndedAt(const TouchEvent& e) override { calls.push_back("ended " + at(e)); }
};

// The window's drawable shows, pixel for pixel and the right way up, the frame the OpenGL ES device drew
// into its off-screen view framebuffer (the statistics overlay in the top-left corner makes it uneven).
TEST_F(WindowShellTest, TheWindowShowsTheFrameTheDeviceDrewOffScreen) {
    enableDebugOverlays(test::sourcePath("content/fonts/debug.fnt"));
    LinuxShell shell(windowSettings(GraphicsApi::kGles3 | GraphicsApi::kGles2));
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_NE(shell.window(), nullptr);
    ASSERT_EQ(shell.device()->kind(), DeviceKind::kGles3);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    const ShownAndDrawn f = captureFrame(shell);
    ASSERT_TRUE(f.ok);
    disableDebugOverlays();
    EXPECT_EQ(f.shownWidth, 320);
    EXPECT_EQ(f.shownHeight, 180);
    ASSERT_EQ(f.drawnWidth, f.shownWidth);
    ASSERT_EQ(f.drawnHeight, f.shownHeight);
    ASSERT_EQ(f.shown.size(), f.drawn.size());
    EXPECT_EQ(f.differing(), 0u);
    const std::vector<uint8_t>& drawn = f.drawn;
    const int drawnWidth = f.drawnWidth;
    // The frame is not one flat colour, and its top rows differ from its bottom rows (no flip goes unseen).
    const size_t row = static_cast<size_t>(drawnWidth) * 4;
    const std::vector<uint8_t> top(drawn.begin(), drawn.begin() + static_cast<long>(row * 20));
    const std::vector<uint8_t> bottom(drawn.end() - static_cast<long>(row * 20), drawn.end());
    EXPECT_NE(top, bottom);
    // And the screenshot of it is a PNG of that size.
    test::TempDir scratch;
    std::string error;
    ASSERT_TRUE(writePngFile(scratch.file("window.png"), f.shown, f.shownWidth, f.shownHeight, error)) << error;
    const std::string png = test::readFile(scratch.file("window.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(static_cast<uint8_t>(png[18]) * 256 + static_cast<uint8_t>(png[19]), 320);
    EXPECT_EQ(static_cast<uint8_t>(png[22]) * 256 + static_cast<uint8_t>(png[23]), 180);
}

// The desktop window can be resized, unlike a phone's view: the OpenGL ES view's framebuffer follows the
// new size, so the frame the game lays out for the larger screen is drawn whole and the window shows it
// pixel for pixel (a framebuffer kept at the first size would leave the window a smaller frame).
TEST_F(WindowShellTest, AfterAResizeTheWindowShowsAWholeFrameOfTheNewSize) {
    enableDebugOverlays(test::sourcePath("content/fonts/debug.fnt"));
    LinuxShell shell(windowSettings(GraphicsApi::kGles3 | GraphicsApi::kGles2));
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_NE(shell.window(), nullptr);
    ASSERT_EQ(shell.device()->kind(), DeviceKind::kGles3);
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    shell.window()->setSize(400, 240);
    for (int i = 0; i < 200 && shell.viewWidth() != 400; ++i) {
        shell.drawFrame(1.0f / 60.0f);
    }
    ASSERT_EQ(shell.viewWidth(), 400);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    const ShownAndDrawn f = captureFrame(shell);
    ASSERT_TRUE(f.ok);
    disableDebugOverlays();
    EXPECT_EQ(f.shownWidth, 400);
    EXPECT_EQ(f.shownHeight, 240);
    EXPECT_EQ(f.drawnWidth, 400);
    EXPECT_EQ(f.drawnHeight, 240);
    ASSERT_EQ(f.shown.size(), f.drawn.size());
    EXPECT_EQ(f.differing(), 0u);
}

// A tap put into the window's event queue reaches the game's touch dispatcher, on either device; so does a
// typed text reach the entry whose keyboard is up.
TEST_F(WindowShellTest, ATapAndTypedTextThroughTheWindowQueueReachTheGame) {
    for (const int api : {int{GraphicsApi::kNull}, GraphicsApi::kGles3 | GraphicsApi::kGles2}) {
        SCOPED_TRACE(api);
        LinuxShell shell(windowSettings(api));
        ASSERT_TRUE(shell.setupGame(nullptr));
        ASSERT_NE(shell.window(), nullptr);
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f)); // the game starts: its touch dispatcher is there
        WindowTouchRecorder recorder;
        shell.game()->touchDispatcher()->addReceiver(&recorder);
        ASSERT_TRUE(shell.window()->pushTap(40.0f, 30.0f));
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 40,30", "ended 40,30"}));
        EXPECT_EQ(TouchList::instance().getCount(), 0);

        TextInput input;
        input.setActive(true);
        ASSERT_TRUE(shell.window()->pushText("hé"));
        ASSERT_TRUE(shell.window()->pushText("llo"));
        ASSERT_TRUE(shell.window()->pushKey(WindowEvent::Key::kBackspace, false));
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_STREQ(input.getText().c_str(), "héll");
        input.setActive(false);
        // Shared texts land on the window's clipboard (the desktop has no share sheet).
        shareTextAndUrl(String("join me"), String("https://example.org/j"), String("Copied"), String("Link copied"));
        EXPECT_EQ(shell.window()->clipboardText(), "join me https://example.org/j");
        // A shell notice stands in the window's title while it is up.
        showShellNotice(String("Tap to start"));
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_EQ(shell.window()->title(), "QL - Tap to start");
        for (int i = 0; i < 4; ++i) shell.drawFrame(1.0f);
        EXPECT_EQ(shell.window()->title(), "QL");
        shell.game()->touchDispatcher()->removeReceiver(&recorder);
    }
}

// An entry of three-character lines: a line move goes three characters, never past either end.
class WindowLineEntry : public TextInput {
public:
    int lineMoveQuery(int index, int step) override {
        const int moved = index + 3 * step;
        return moved < 0 || moved > view().text().countCharacters() ? -1 : moved;
    }
};

// The up and down keys put into the window's queue move the entry's caret by its lines; with shift the
// selection grows from where the caret stood.
TEST_F(WindowShellTest, UpAndDownThroughTheWindowQueueMoveTheEntrysCaretByLines) {
    using Key = WindowEvent::Key;
    LinuxShell shell(windowSettings(GraphicsApi::kNull));
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_NE(shell.window(), nullptr);
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    const struct {
        const char* name;
        std::vector<std::pair<Key, bool>> keys; // key, shift
        int caret;
        int selectionStart; // 0 without a selection
        int selectionLength;
    } cases[] = {
        {"down", {{Key::kDown, false}}, 3, 0, 0},
        {"down, down, up", {{Key::kDown, false}, {Key::kDown, false}, {Key::kUp, false}}, 3, 0, 0},
        {"up on the first line stays", {{Key::kUp, false}}, 0, 0, 0},
        {"down past the last line stays", {{Key::kDown, false}, {Key::kDown, false}, {Key::kDown, false}}, 6, 0, 0},
        {"shift-down selects a line", {{Key::kDown, true}}, 3, 0, 3},
        {"shift-down, then up: the selection is gone", {{Key::kDown, true}, {Key::kUp, false}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowLineEntry entry;
        entry.setText("abcdefgh");
        entry.setActive(true);
        entry.view().select(0, 0);
        for (const auto& [key, shift] : c.keys) ASSERT_TRUE(shell.window()->pushKey(key, shift));
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_EQ(entry.view().caret(), c.caret);
        EXPECT_EQ(entry.view().selectionStart(), c.selectionStart);
        EXPECT_EQ(entry.view().selectionLength(), c.selectionLength);
        entry.setActive(false);
    }
}

// The clipboard keys and the word and forward-delete keys put into the window's queue edit the entry whose
// keyboard is up: a copy lands on the window's clipboard, a paste takes it from there.
TEST_F(WindowShellTest, ClipboardAndWordKeysThroughTheWindowQueueEditTheEntry) {
    using Key = WindowEvent::Key;
    LinuxShell shell(windowSettings(GraphicsApi::kNull));
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_NE(shell.window(), nullptr);
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    ASSERT_TRUE(shell.window()->setClipboardText("big "));
    TextInput entry;
    entry.setText("hello world");
    entry.setActive(true);
    // The window's input method is the shown entry's platform side.
    EXPECT_NE(entry.view().inputDelegate(), nullptr);
    for (const auto& [key, shift] : std::vector<std::pair<Key, bool>>{{Key::kWordLeft, false}, {Key::kPaste, false},
                                                                      {Key::kWordRight, true}, {Key::kCopy, false}}) {
        ASSERT_TRUE(shell.window()->pushKey(key, shift));
    }
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    EXPECT_STREQ(entry.getText().c_str(), "hello big world");
    EXPECT_EQ(shell.window()->clipboardText(), "world");
    ASSERT_TRUE(shell.window()->pushKey(Key::kLeft, false));
    ASSERT_TRUE(shell.window()->pushKey(Key::kDeleteForward, false));
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    EXPECT_STREQ(entry.getText().c_str(), "hello big orld");
    EXPECT_EQ(entry.view().caret(), 10);
    entry.setActive(false);
}

// A new window size becomes the view's, the screen's and the frame's; closing the window pauses the game
// as the background does and no frame is drawn afterwards.
TEST_F(WindowShellTest, AResizeSizesTheViewAndClosingPausesTheGame) {
    for (const int api : {int{GraphicsApi::kNull}, GraphicsApi::kGles3 | GraphicsApi::kGles2}) {
        SCOPED_TRACE(api);
        LinuxShell shell(windowSettings(api));
        ASSERT_TRUE(shell.setupGame(nullptr));
        ASSERT_NE(shell.window(), nullptr);
        EXPECT_EQ(ShellScreen::instance().screenWidth(), 320);
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        shell.window()->setSize(400, 240);
        for (int i = 0; i < 200 && shell.viewWidth() != 400; ++i) {
            shell.drawFrame(1.0f / 60.0f);
        }
        ASSERT_EQ(shell.viewWidth(), 400);
        EXPECT_EQ(shell.viewHeight(), 240);
        EXPECT_EQ(ShellScreen::instance().screenWidth(), 400);
        EXPECT_EQ(ShellScreen::instance().screenHeight(), 240);
        EXPECT_EQ(screenSizeInPoints(), (uint64_t{240} << 32) | 400u);
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(shell.lastFrame(pixels, width, height));
        EXPECT_EQ(width, 400);
        EXPECT_EQ(height, 240);
        EXPECT_EQ(pixels.size(), 400u * 240u * 4u);

        EXPECT_FALSE(shell.game()->isPaused());
        ASSERT_TRUE(shell.window()->pushClose());
        EXPECT_FALSE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_TRUE(shell.windowClosed());
        EXPECT_TRUE(shell.game()->isPaused());
        EXPECT_TRUE(shell.isInBackground()); // as the application leaving for the background
        EXPECT_FALSE(shell.drawFrame(1.0f / 60.0f));
    }
}

// While the window is open the game's sound plays on the desktop's audio device (SDL's dummy driver here):
// the mixer's frames reach it, a tone among them; the window's focus loss stops the mix and its gain
// starts it again; closing the game gives the device back. An output set before (the client's
// --audio-out file) wins over the device.
// An output device that goes away while the game plays (unplugged headphones) stops the mix when the
// next frame looks at the window's events; that frame's task pass asks for the default device again, and
// the tone plays on it from then on.
TEST_F(WindowShellTest, AnAudioDeviceThatGoesAwayIsReplacedByTheDefaultOne) {
    test::DummyAudioDriver driver;
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("tone.wav"), test::makeSineWav(1000, 1.0, 48000, 0.5f)));
    LinuxShell shell(windowSettings(GraphicsApi::kNull));
    ASSERT_TRUE(shell.setupGame(nullptr));
    auto* device = dynamic_cast<AudioDeviceSink*>(gameAudioSink());
    ASSERT_NE(device, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    AudioEngine* engine = getAudioEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(gameAudioSuspension().session(), nullptr) << "the engine started inside the device's session";
    VirtualFileSystem::instance()->setPrimary(dir.path());
    const int tone = engine->createSound("tone.wav");
    ASSERT_NE(engine->playWithVolume(tone, true, 1.0f), 0);

    const uint32_t first = device->deviceId();
    SDL_CloseAudioDevice(first);
    ASSERT_TRUE(device->isLost());
    ::testing::internal::CaptureStdout();
    shell.drawFrame(1.0f / 60.0f);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("output device went away"), std::string::npos) << logged;
    EXPECT_NE(logged.find("output device opened again"), std::string::npos) << logged;
    EXPECT_FALSE(engine->isSuspended());
    EXPECT_FALSE(device->isLost());
    EXPECT_EQ(gameAudioSuspension().retryCount(), 0);
    const uint64_t before = device->framesQueued();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    EXPECT_GT(device->framesQueued(), before) << "the mix goes to the device opened again";
    EXPECT_NEAR(device->peak(), 0.5f, 0.05f);
    shell.deinitGame();
    EXPECT_EQ(gameAudioSuspension().session(), nullptr);
    VirtualFileSystem::instance()->reset();
}

TEST_F(WindowShellTest, TheGamesSoundPlaysOnTheAudioDeviceWhileTheWindowIsOpen) {
    test::DummyAudioDriver driver;
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("tone.wav"), test::makeSineWav(1000, 1.0, 48000, 0.5f)));
    {
        LinuxShell shell(windowSettings(GraphicsApi::kNull));
        ASSERT_TRUE(shell.setupGame(nullptr));
        ASSERT_NE(shell.window(), nullptr);
        auto* device = dynamic_cast<AudioDeviceSink*>(gameAudioSink());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->driverName(), "dummy");
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        AudioEngine* engine = getAudioEngine();
        ASSERT_NE(engine, nullptr);
        EXPECT_GT(device->framesQueued(), 0u) << "the frames' mix goes to the device";
        EXPECT_EQ(device->peak(), 0.0f) << "nothing plays yet";
        VirtualFileSystem::instance()->setPrimary(dir.path());
        const int tone = engine->createSound("tone.wav");
        ASSERT_NE(tone, 0);
        ASSERT_NE(engine->playWithVolume(tone, true, 1.0f), 0);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_NEAR(device->peak(), 0.5f, 0.05f);

        const struct {
            bool gained;
            bool suspended;
        } focus[] = {{false, true}, {false, true}, {true, false}, {true, false}};
        for (const auto& f : focus) {
            SCOPED_TRACE(f.gained);
            ASSERT_TRUE(shell.window()->pushFocus(f.gained));
            const uint64_t before = device->framesQueued();
            shell.drawFrame(1.0f / 60.0f);
            EXPECT_EQ(engine->isSuspended(), f.suspended);
            EXPECT_EQ(gameAudioSuspension().isSuspended(), f.suspended);
            shell.drawFrame(1.0f / 60.0f);
            EXPECT_EQ(device->framesQueued() > before, !f.suspended) << "a suspended mixer hands out nothing";
        }
        shell.deinitGame();
        EXPECT_EQ(gameAudioSink(), nullptr);
        EXPECT_EQ(getAudioEngine(), nullptr);
        VirtualFileSystem::instance()->reset();
    }
    {
        NullAudioSink chosen;
        setGameAudioOutput(&chosen, nullptr);
        LinuxShell::Settings settings = windowSettings(GraphicsApi::kNull);
        settings.hiddenWindow = true; // an unmapped window: the X server sends it no focus of its own
        LinuxShell shell(settings);
        ASSERT_TRUE(shell.setupGame(nullptr));
        ASSERT_NE(shell.window(), nullptr);
        EXPECT_EQ(gameAudioSink(), &chosen);
        // A focus loss before the game runs is applied once it does; closing the game undoes it.
        ASSERT_TRUE(shell.window()->pushFocus(false));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        ASSERT_NE(getAudioEngine(), nullptr);
        EXPECT_TRUE(getAudioEngine()->isSuspended());
        const uint64_t mixed = chosen.framesWritten();
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_EQ(chosen.framesWritten(), mixed) << "nothing mixed while the window has no focus";
        shell.deinitGame();
        EXPECT_FALSE(gameAudioSuspension().isSuspended());
        EXPECT_EQ(gameAudioSink(), &chosen) << "the shell leaves an output it did not open";
        destroyGameAudioEngine();
        setGameAudioOutput(nullptr, nullptr);
    }
}

// Into the background the view stops ticking, the game pauses and the mixer stops, all before the
// did-enter-background notice; back in the foreground the mixer runs, the view ticks and the game runs
// again. A focus loss meanwhile leaves the mixer to the foreground's return.
// The will-enter-foreground notice is the first thing the game hears of its return: what the test wants
// to see at that moment (observers of the notice stay for the whole process, so there is one, and it
// does nothing while no test sets the probe).
std::function<void()>& foregroundProbe() {
    static std::function<void()> probe;
    static const bool added = [] {
        addWillEnterForegroundObserver([] {
            if (foregroundProbe()) foregroundProbe()();
        });
        return true;
    }();
    (void)added;
    return probe;
}

TEST_F(WindowShellTest, TheBackgroundStopsTheViewTheGameAndTheMixerAndTheForegroundUndoesThem) {
    NullAudioSink chosen;
    setGameAudioOutput(&chosen, nullptr);
    LinuxShell::Settings settings = windowSettings(GraphicsApi::kNull);
    settings.hiddenWindow = true;
    {
        LinuxShell shell(settings);
        ASSERT_TRUE(shell.setupGame(nullptr));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        ASSERT_NE(getAudioEngine(), nullptr);
        ASSERT_NE(shell.driver(), nullptr);
        std::vector<std::string> atNotice;
        addAppObserver(&atNotice, app_notifications::kDidEnterBackground, [&] {
            atNotice.push_back(std::string(shell.driver()->isPaused() ? "view paused" : "view ticking") + ", " +
                               (shell.game()->isPaused() ? "game paused" : "game running") + ", " +
                               (getAudioEngine()->isSuspended() ? "mixer stopped" : "mixer running"));
        });
        shell.enterBackground();
        EXPECT_EQ(atNotice, (std::vector<std::string>{"view paused, game paused, mixer stopped"}));
        EXPECT_FALSE(shell.drawFrame(1.0f / 60.0f)) << "a paused view draws nothing";
        EXPECT_TRUE(gameAudioSuspension().isSuspended());
        ASSERT_TRUE(shell.window()->pushFocus(false));
        // Becoming active: the mixer runs and the view ticks again before the game is told.
        std::vector<std::string> atForeground;
        foregroundProbe() = [&] {
            atForeground.push_back(std::string(getAudioEngine()->isSuspended() ? "mixer stopped" : "mixer running") +
                                   ", " + (shell.driver()->isPaused() ? "view paused" : "view ticking") + ", " +
                                   (shell.game()->isPaused() ? "game paused" : "game running"));
        };
        shell.enterForeground();
        foregroundProbe() = nullptr;
        EXPECT_EQ(atForeground, (std::vector<std::string>{"mixer running, view ticking, game paused"}));
        EXPECT_FALSE(shell.driver()->isPaused());
        EXPECT_FALSE(shell.game()->isPaused());
        EXPECT_FALSE(getAudioEngine()->isSuspended());
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_TRUE(getAudioEngine()->isSuspended()) << "the window without focus stops the mixer again";
        ASSERT_TRUE(shell.window()->pushFocus(true));
        ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_FALSE(getAudioEngine()->isSuspended());
        // Going away in the background leaves the mixer running for whoever plays next.
        shell.enterBackground();
        shell.deinitGame();
        EXPECT_FALSE(gameAudioSuspension().isSuspended());
        removeAppObserver(&atNotice);
    }
    destroyGameAudioEngine();
    setGameAudioOutput(nullptr, nullptr);
}

// Without a display the game runs off-screen, as without a window.
TEST(WindowShellNoDisplayTest, WithoutADisplayTheShellDrawsOffScreen) {
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    {
        LinuxShell::Settings settings;
        settings.window = true;
        settings.keepLastFrame = true;
        LinuxShell shell(settings);
        ASSERT_TRUE(shell.setupGame(nullptr));
        EXPECT_EQ(shell.window(), nullptr);
        EXPECT_TRUE(shell.drawFrame(1.0f / 60.0f));
        EXPECT_FALSE(shell.windowClosed());
        // The null device's frame: black at the view's size.
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(shell.lastFrame(pixels, width, height));
        EXPECT_EQ(width, 1136);
        EXPECT_EQ(height, 640);
        ASSERT_EQ(pixels.size(), 1136u * 640u * 4u);
        EXPECT_EQ(pixels[0], 0);
        EXPECT_EQ(pixels[3], 255);
    }
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
}

// A UI test that waits until the runner goes (then it is abandoned).
class WaitingUiTest final : public UiTest {
public:
    WaitingUiTest() : UiTest(String("waiting")) {}
    void run() override { waitFor(600000); }
    void onDone() override {}
};

// The developer keys of a UI test in progress come through the window to its runner: Ctrl+O pauses the
// test and resumes it, Ctrl+H lists the screen's buttons.
TEST_F(WindowShellTest, TheDeveloperKeysReachTheRunningUiTest) {
    using Key = WindowEvent::Key;
    LinuxShell shell(windowSettings(GraphicsApi::kNull));
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_NE(shell.window(), nullptr);
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    TestRunner* runner = createTestRunner(std::make_unique<WaitingUiTest>());
    test::LoggedLines lines;
    ASSERT_TRUE(shell.window()->pushKey(Key::kTestPause, false));
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    EXPECT_TRUE(runner->active());
    ASSERT_TRUE(shell.window()->pushKey(Key::kTestButtons, false));
    ASSERT_TRUE(shell.window()->pushKey(Key::kTestPause, false));
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    EXPECT_FALSE(runner->active());
    EXPECT_EQ(lines.holding("buttons on the screen"), 1u);
    deleteTestRunner(); // the waiting test is abandoned
    resetAutomationState();
}

} // namespace
} // namespace ql
