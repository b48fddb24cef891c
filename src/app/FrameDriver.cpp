/*
 * Runs the application one tick at a time and paces those ticks. runFixedStep and runPaced both go
 * through drawFrame, which takes the main thread's tasks, the test runner, the application's
 * update and its render in a fixed order, then hands the command buffer to the device. The
 * in-flight waiter ties frames together by limiting how many are outstanding. deinit may come in
 * the middle of a tick, so drawFrame works on its own copies of the device and framebuffer and
 * looks at tornDown_ again before it renders or presents.
 */
#include "app/FrameDriver.h"

#include <chrono>
#include <thread>

#include "app/Application.h"
#include "app/FrameRate.h"
#include "app/TestRunner.h"
#include "core/Log.h"
#include "core/Task.h"
#include "core/Time.h"
#include "render/RenderContextStack.h"
#include "render/device/CommandBuffer.h"
#include "render/device/LogOverlay.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {
constexpr const char* kInFlightTimeout = "FrameDriver: no frame slot came free in time; the frame goes on";
} // namespace

FrameDriver::FrameDriver(std::shared_ptr<ql3dContext> device, Application* application, const ConfigBase* config,
                         int width, int height)
    : device_(std::move(device)), application_(application), config_(config), width_(width), height_(height),
      inFlight_(std::make_shared<CommandWaiter>()) {
    // One free slot per permitted frame: with 3, a fourth frame has to wait until an earlier
    // command buffer completes.
    inFlight_->count = kFramesInFlight;
}

FrameDriver::~FrameDriver() {
    deinit();
}

// Takes effect once; the destructor's call after an explicit one returns at tornDown_. The main
// queue is cleared only if this driver registered it, so a queue set up elsewhere stays.
void FrameDriver::deinit() {
    if (tornDown_) {
        return;
    }
    tornDown_ = true;
    framebuffer_.reset();
    device_.reset();
    application_ = nullptr;
    if (registeredMainQueue_) {
        clearMainTaskQueue();
        registeredMainQueue_ = false;
    }
}

bool FrameDriver::drawFrame(float dt) {
    if (tornDown_ || paused_ || !device_ || application_ == nullptr) {
        return false;
    }
    // Held for the whole frame: the application may tear the driver down while it runs.
    const std::shared_ptr<ql3dContext> device = device_;
    Application* const application = application_;
    if (mainTaskQueue() == nullptr) {
        setMainTaskQueue();
        registeredMainQueue_ = true;
    }
    // Made only when none is held, so after resize() a framebuffer that already exists keeps its
    // old size.
    if (!framebuffer_) {
        framebuffer_ = device->createRenderTarget(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                                  PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 0, 0, 1);
    }
    const std::shared_ptr<ql3dFramebuffer> framebuffer = framebuffer_;
    // Work posted to the main thread runs first in the frame.
    if (MainTaskQueue* queue = mainTaskQueue()) {
        queue->processTasks();
    }
    // A UI test in progress advances one step a frame (its main-thread calls ran just above).
    if (TestRunner* runner = getTestRunner()) {
        runner->frameStep(static_cast<int>(dt * 1000.0f));
    }
    // The flag is set before the call, so a tick begun from inside start() would not start the
    // application again.
    if (!started_) {
        started_ = true;
        application->start(config_);
    }
    device->beginFrame();
    if (!inFlight_->wait(kInFlightWaitMilliseconds)) {
        reportError(kInFlightTimeout, false);
    }
    std::shared_ptr<CommandBuffer> commandBuffer = device->mainCommandQueue()->commandBuffer();
    setCurrentCommandBuffer(commandBuffer);
    application->update(dt, dt);
    // update() may have called deinit(); the application is then not asked again and the frame
    // ends without rendering.
    const bool render = !tornDown_ && application->canRender() && application->wantsRender();
    if (render) {
        application->render(*commandBuffer, framebuffer);
        drawDebugOverlays(*commandBuffer, framebuffer); // nothing unless the developer overlays are on
    }
    setCurrentCommandBuffer(nullptr);
    // Done on ticks without rendering too, since each tick waits for a slot and the completed
    // buffer is what gives it back.
    commandBuffer->addWaiter(inFlight_);
    commandBuffer->enqueue();
    if (render) {
        commandBuffer->presentFramebuffer(framebuffer);
    }
    commandBuffer->commit();
    device->endFrame();
    ++framesDrawn_;
    if (render) {
        ++framesRendered_;
    }
    // Torn down during the frame: nothing is presented.
    if (!tornDown_) {
        present(*device);
    }
    return true;
}

void FrameDriver::present(ql3dContext& device) {
    // Presentation runs on the device's own thread when it has one; the main thread waits for it.
    if (TaskQueue* queue = device.taskQueue()) {
        runOnQueueAndWait(queue, [] {});
    }
}

int FrameDriver::runFixedStep(int frames, float dt, std::vector<double>* frameMilliseconds) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
        const int64_t begin = getTimeTicks();
        drawn += drawFrame(dt) ? 1 : 0;
        if (frameMilliseconds != nullptr) {
            frameMilliseconds->push_back(elapsedMilliseconds(begin, getTimeTicks()));
        }
    }
    return drawn;
}

int FrameDriver::runPaced(int frames, std::vector<double>* frameMilliseconds) {
    using Clock = std::chrono::steady_clock;
    int drawn = 0;
    Clock::time_point next = Clock::now();
    int64_t last = getTimeTicks();
    for (int i = 0; i < frames; ++i) {
        const int64_t begin = getTimeTicks();
        // The first tick has no predecessor to measure from. Later ones get the time from the
        // previous tick's start to this one's, sleep included.
        const float dt = i == 0 ? FrameRate::instance().interval()
                                : static_cast<float>(elapsedMilliseconds(last, begin) / 1000.0);
        last = begin;
        drawn += drawFrame(dt) ? 1 : 0;
        if (frameMilliseconds != nullptr) {
            frameMilliseconds->push_back(elapsedMilliseconds(begin, getTimeTicks()));
        }
        // The deadline advances from the previous deadline, so small oversleeps do not add up. At
        // 60 frames per second, a 5 ms tick begun at 0 sleeps until 16.7 ms; a 40 ms tick moves
        // the deadline to 40 and the next tick starts at once.
        next += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(FrameRate::instance().interval()));
        const Clock::time_point now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now; // late: no catch-up burst
        }
    }
    return drawn;
}

} // namespace ql
