#pragma once

#include <memory>
#include <vector>

// The Linux shell of the game: what the platform's application delegate and view controller do elsewhere.
// setupGame starts the clock, makes the configuration, selects the render device (the null device for the
// headless client), sizes the view, hands the game instance its session, asks for notifications and
// reports the network reachable; drawFrame delivers the recorded touches to the game and runs one frame;
// deinitGame releases the game first, then the device. Main thread only.

namespace ql {

class GlView;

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
    // The on-screen keyboard's notifications: the covered height in points becomes pixels (the content
    // scale) for the game instance; hiding reports 0. Ignored without a game instance.
    void keyboardWillShow(int coveredPoints, float duration);
    void keyboardWillHide(float duration);
    float lastKeyboardDuration() const { return keyboardDuration_; }
    // The Metal view the frames go through (null on other devices).
    MetalView* metalView() const { return metalView_.get(); }

private:
    bool setUpMetalView();
    bool drawMetalFrame(float dt);

    Settings settings_;
    float keyboardDuration_ = 0.0f;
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
};

} // namespace ql
