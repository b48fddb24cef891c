#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The frame loop of the game on Linux: the frame clock that, once per tick, makes sure the view
// framebuffer exists, runs the main thread's queue, begins a device frame, lets the application update and
// (when it wants) render into a command buffer, commits and presents it, and ends the frame. Ticks come
// from a fixed time step (headless runs and tests) or from the frame rate's interval in real time.
// Main thread only.

namespace ql {

class Application;
class ConfigBase;
struct CommandWaiter;
class ql3dContext;
class ql3dFramebuffer;

class FrameDriver {
public:
    // Frames that may be committed and not yet completed.
    static constexpr int kFramesInFlight = 3;
    static constexpr int kInFlightWaitMilliseconds = 1000;

    // width and height: the view's size in pixels.
    FrameDriver(std::shared_ptr<ql3dContext> device, Application* application, const ConfigBase* config,
                int width, int height);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // One tick with the frame time dt (seconds). False when nothing was drawn (torn down or paused).
    bool drawFrame(float dt);
    // n ticks of dt each, as fast as they run; returns the frames drawn. With frameMilliseconds, the time
    // each tick took is appended to it.
    int runFixedStep(int frames, float dt, std::vector<double>* frameMilliseconds = nullptr);
    // n ticks paced by the frame rate's interval in real time; dt is the measured time since the previous
    // tick (the interval for the first). The time each tick took (without the wait) goes to frameMilliseconds.
    int runPaced(int frames, std::vector<double>* frameMilliseconds = nullptr);

    // Paused: ticks draw nothing and release nothing.
    void pauseUpdates(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }
    // No frame is drawn afterwards; the framebuffer and the device are released.
    void deinit();

    uint64_t framesDrawn() const { return framesDrawn_; }
    uint64_t framesRendered() const { return framesRendered_; }
    const std::shared_ptr<ql3dFramebuffer>& framebuffer() const { return framebuffer_; }
    // The framebuffer the next ticks draw into, for views that hand out one per tick (a Metal view's
    // drawable); without one the driver makes its own render target.
    void setViewFramebuffer(std::shared_ptr<ql3dFramebuffer> framebuffer) { framebuffer_ = std::move(framebuffer); }
    // The view's new size in pixels: the render target the driver makes itself (when it has none) takes it.
    void resize(int width, int height) {
        width_ = width;
        height_ = height;
    }

private:
    void present(ql3dContext& device);

    std::shared_ptr<ql3dContext> device_;
    Application* application_;
    const ConfigBase* config_;
    int width_;
    int height_;
    std::shared_ptr<ql3dFramebuffer> framebuffer_;
    std::shared_ptr<CommandWaiter> inFlight_;
    bool paused_ = false;
    bool tornDown_ = false;
    bool started_ = false;
    bool registeredMainQueue_ = false;
    uint64_t framesDrawn_ = 0;
    uint64_t framesRendered_ = 0;
};

} // namespace ql
