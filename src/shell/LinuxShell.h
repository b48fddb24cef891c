#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/PointerTracker.h"

// The Linux shell of the game: what the platform's application delegate and view controller do elsewhere.
// setupGame starts the clock, makes the configuration, selects the render device (the null device for the
// headless client), sizes the view, hands the game instance its session, asks for notifications and
// reports the network reachable; drawFrame delivers the recorded touches to the game and runs one frame;
// deinitGame releases the game first, then the device. Main thread only.
//
// With Settings::window the game runs in a desktop window where a display answers (else off-screen, as
// without it, after one warning line): on the OpenGL ES device the frames are shown in the window through
// its own context; on the null and Metal devices the window shows the frame read-back (the null device
// holds no pixels: a black frame). Each frame first takes the window's events: pointer presses become
// touches of the touch list (so they reach the game through the one touch dispatcher), keys and text go to
// the text entry whose keyboard is up (Escape without one is the game's back key), a resize sizes the view
// anew, and closing the window pauses the game as leaving for the background does; windowClosed() then
// tells the caller to end the run. While the window is open the game's sound plays on the desktop's audio
// device (unless another output, such as a WAV file, was set before; without a device: the null sink,
// after one warning line), and the window's focus loss and gain stop and restart the mixer as the
// application's resign and become-active do.

namespace ql {

class AudioDeviceSink;
class ShellAudioSession;
class GlView;
class Window;
class WindowGlPlatformContext;
struct SurfaceConfig;
struct WindowEvent;

class FrameDriver;
class GameConfig;
class GameInstance;
class GameSession;
class MetalView;
class NetworkWatcher;
class String;
class ql3dContext;
class ql3dFramebuffer;
namespace mtl {
class SteadyDisplayLink;
}

class LinuxShell {
public:
    struct Settings {
        int width = 1136;
        int height = 640;
        float contentScale = 1.0f;
        // Which device to select (the surface configuration's bits: 0x20 null, 0x04 Metal). On Metal the
        // frames run through the Metal view over a layer of the stand-in, which also tells ShellScreen the
        // screen size and density class.
        int allowedGraphicsApi = 0x20;
        // A desktop window (see the class comment); hidden: not mapped on the screen (tests).
        bool window = false;
        bool hiddenWindow = false;
        std::string windowTitle = "QL";
        // Every frame is kept for lastFrame (a read-back on the OpenGL ES device).
        bool keepLastFrame = false;
    };

    explicit LinuxShell(const Settings& settings);
    LinuxShell() : LinuxShell(Settings{}) {}
    ~LinuxShell();
    LinuxShell(const LinuxShell&) = delete;
    LinuxShell& operator=(const LinuxShell&) = delete;

    // False (reported) when no render device can be made.
    bool setupGame(std::unique_ptr<GameSession> session);
    // Watches the reachability of the server's address: the game instance hears each change the kernel
    // signals (read at the start of every frame). False when the watcher cannot start.
    bool watchNetwork(const String& remoteAddress);
    NetworkWatcher* networkWatcher() const { return watcher_.get(); }

    // Network changes, then touches, then one frame of dt seconds. False when nothing was drawn.
    bool drawFrame(float dt);
    void deinitGame();

    GameInstance* game() const { return game_; }
    FrameDriver* driver() const { return driver_.get(); }
    const std::shared_ptr<ql3dContext>& device() const { return device_; }

    // The recorded touches to the game's touch dispatcher: a new active touch begins, a known one moves, an
    // ended one ends (a tap the game never saw begins and ends); each is marked handled, finished ones leave.
    void deliverTouches();
    // The application leaving for the background (it resigns active, then enters the background: the game
    // pauses and the account SDKs are told) and coming back (it enters the foreground, which counts the
    // time the device slept, then becomes active: the game decides between catching up and restarting).
    // Ignored without a game instance; each only once in a row.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }
    // The on-screen keyboard's notifications: the covered height in points becomes pixels (the content
    // scale) for the game instance; hiding reports 0. Ignored without a game instance.
    void keyboardWillShow(int coveredPoints, float duration);
    void keyboardWillHide(float duration);
    float lastKeyboardDuration() const { return keyboardDuration_; }
    // The shell's key hook: a key code and flags word (bit 2: the developer modifier held) go to the UI
    // test in progress (TestRunner::onKey), nothing without one. The window's Ctrl+H and Ctrl+O come here
    // as 8 and 15.
    void onKey(int keyCode, int flags);
    // The Metal view the frames go through (null on other devices).
    MetalView* metalView() const { return metalView_.get(); }

    // The window (null without one, or when no display answered) and whether the user closed it.
    Window* window() const { return window_.get(); }
    bool windowClosed() const { return windowClosed_; }
    // Takes every event of the window's queue (drawFrame does this first).
    void pumpWindowEvents();
    // The view's size in pixels (the window's drawable once a resize came).
    int viewWidth() const { return settings_.width; }
    int viewHeight() const { return settings_.height; }
    // The last frame as RGBA, top row first (keepLastFrame): the OpenGL ES view's read-back, else a black
    // frame of the view's size (the null and Metal stand-ins hold no pixels). False before a frame.
    bool lastFrame(std::vector<uint8_t>& pixels, int& width, int& height) const;
    // What the window itself shows (OpenGL ES: its back buffer read before the next swap; else the pixels
    // last handed to it). Asks for the next read; false while none has come.
    bool windowFrame(std::vector<uint8_t>& pixels, int& width, int& height);

private:
    bool setUpMetalView();
    bool openWindow(const SurfaceConfig& surface);
    void openAudioDevice();
    void closeAudioDevice();
    void followWindowFocus();
    // A device that went away interrupts the game's audio, which asks for the default device again.
    void followAudioDevice();
    void handleWindowEvent(const WindowEvent& event);
    void resizeView(int width, int height);
    void showFrameInWindow();
    void recordWindowTouch(int pointer, int phase, float x, float y, float pressure);
    // The screen's facts to the device information (size, scale, refresh rate).
    void tellScreen();
    bool drawMetalFrame(float dt);

    Settings settings_;
    float keyboardDuration_ = 0.0f;
    bool inBackground_ = false;
    std::unique_ptr<GameConfig> config_;
    std::shared_ptr<ql3dContext> device_;
    GameInstance* game_ = nullptr;
    std::unique_ptr<FrameDriver> driver_;
    std::vector<int> touchesDown_;
    std::unique_ptr<NetworkWatcher> watcher_;
    std::unique_ptr<MetalView> metalView_;
    // On the OpenGL ES device: the view the frames draw into (its framebuffer made on the first tick).
    std::unique_ptr<GlView> glView_;
    std::shared_ptr<mtl::SteadyDisplayLink> displayLink_;
    std::unique_ptr<Window> window_;
    // The audio device the game's mixer plays into while the window is open (null: another output).
    std::unique_ptr<AudioDeviceSink> audioDevice_;
    // The audio session over that device (null with it).
    std::unique_ptr<ShellAudioSession> audioSession_;
    // The window's GL context when the device draws through it (owned by the device).
    WindowGlPlatformContext* windowGl_ = nullptr;
    bool windowClosed_ = false;
    // Whether the window has the keyboard focus (the game's mixer runs only then).
    bool windowFocused_ = true;
    // Whether the focus loss suspended the mixer (so that the gain resumes only what the loss stopped).
    bool focusSuspended_ = false;
    // The mixer was suspended by going to the background (resumed by coming back).
    bool backgroundSuspended_ = false;
    bool frameDrawn_ = false;
    // Identities of the window's pointers in the touch list (the mouse, then each finger).
    std::array<char, 16> pointerTokens_{};
    // The window's pointers: only a move to a new place (or pressure) becomes a touch move.
    PointerTracker pointers_{true};
    bool pointerGoingDown_ = false;
    std::string windowTitleShown_;
    std::vector<uint8_t> shownPixels_;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
};

} // namespace ql
