#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "port/metal/MetalApi.h"

// The Linux Metal: every call is recorded with its arguments; buffer and texture bytes live on the host,
// so uploads, blits and read-backs move real data; committed command buffers run in order on a fake GPU
// thread that stamps injectable times and then calls the completion handlers. Tests can withhold
// drawables and make chosen creations or command buffers fail. Shaders are not compiled: a library
// offers the functions its text declares as `vertex`, `fragment` or `kernel`, each of that function type.

namespace ql::mtl {

class RecordingDevice;

// What tests can ask the device to get wrong.
namespace Failure {
constexpr uint32_t kBuffer = 0x01;
constexpr uint32_t kTexture = 0x02;
constexpr uint32_t kSampler = 0x04;
constexpr uint32_t kLibrary = 0x08;
constexpr uint32_t kPipeline = 0x10;
constexpr uint32_t kCommandBuffer = 0x20; // the next committed command buffer ends with an error
constexpr uint32_t kDevice = 0x40;        // createRecordingDevice returns null
} // namespace Failure

class RecordingDevice final : public Device, public std::enable_shared_from_this<RecordingDevice> {
public:
    RecordingDevice();
    ~RecordingDevice() override;

    std::string name() const override { return "Recording Metal device"; }
    bool supportsFamily(uint32_t family) const override;
    bool supportsTextureSampleCount(uint32_t count) const override { return count == 1 || count == 2 || count == 4; }
    uint64_t maxBufferLength() const override { return maxBufferLength_; }
    std::shared_ptr<CommandQueue> newCommandQueue() override;
    std::shared_ptr<Buffer> newBuffer(uint64_t length, StorageMode mode) override;
    std::shared_ptr<Buffer> newBufferWithBytes(const uint8_t* bytes, uint64_t length, StorageMode mode) override;
    std::shared_ptr<Buffer> newBufferWithBytesNoCopy(uint8_t* bytes, uint64_t length, StorageMode mode,
                                                     std::function<void()> deallocator) override;
    std::shared_ptr<Texture> newTexture(const TextureDescriptor& descriptor) override;
    std::shared_ptr<SamplerState> newSamplerState(const SamplerDescriptor& descriptor) override;
    std::shared_ptr<Library> newLibraryWithSource(const std::string& source, std::string& error) override;
    std::shared_ptr<Library> newLibraryWithSource(const std::string& source, const CompileOptions& options,
                                                  std::string& error) override;
    // The stand-in's compiled library: the bytes "MTLB" and then the MSL text it was built from.
    std::shared_ptr<Library> newLibraryWithData(const uint8_t* bytes, uint64_t length, std::string& error) override;
    std::shared_ptr<RenderPipelineState> newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                std::string& error) override;
    std::shared_ptr<DepthStencilState> newDepthStencilState(const DepthStencilDescriptor& descriptor) override;
    std::shared_ptr<Fence> newFence() override;
    std::shared_ptr<CaptureScope> newCaptureScope() override;
    bool startCapture(const std::shared_ptr<CaptureScope>& scope, std::string& error) override;

    // ---- Test controls (any thread).
    // The next creation of each kind in the mask fails once.
    void injectFailure(uint32_t mask);
    // Times stamped on the next completed command buffers, in order (then the clock goes on by 1 ms each).
    void queueGpuTimes(double start, double end);
    // Holds the fake GPU thread before it runs the next command buffer until resumed.
    void pauseGpu();
    void resumeGpu();
    void setMaxBufferLength(uint64_t length) { maxBufferLength_ = length; }
    void setFamilies(std::set<uint32_t> families);

    // Every call so far (copies under the lock); the names only, in order.
    std::vector<Call> calls() const;
    std::vector<std::string> callNames() const;
    void clearCalls();
    void record(std::string name, std::vector<Argument> arguments);
    uint64_t completedCommandBuffers() const;

    // ---- Used by the recording objects.
    bool takeFailure(uint32_t bit);
    void submit(std::function<void()> work);
    void takeGpuTimes(double& start, double& end);
    std::mutex& dataMutex() { return dataMutex_; }
    void countCompleted();

private:

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    uint32_t failures_ = 0;
    std::deque<std::pair<double, double>> times_;
    double clock_ = 0;
    uint64_t maxBufferLength_ = uint64_t{256} << 20;
    std::set<uint32_t> families_;
    uint64_t completed_ = 0;

    std::mutex dataMutex_;
    // The fake GPU's queue outlives the device while its thread runs: the last reference to the device
    // may be dropped by work on that thread.
    struct GpuQueue {
        std::mutex mutex;
        std::condition_variable signal;
        std::deque<std::function<void()>> work;
        bool paused = false;
        bool stopping = false;
    };
    static void gpuLoop(const std::shared_ptr<GpuQueue>& queue);
    std::shared_ptr<GpuQueue> gpu_ = std::make_shared<GpuQueue>();
    std::thread gpuThread_;
};

// Null when a device failure was injected through injectNextDeviceFailure.
std::shared_ptr<RecordingDevice> createRecordingDevice();
void injectNextDeviceFailure();

// A layer with a pool of drawables (three by default); a drawable goes back to the pool when the command
// buffer presenting it completes or when it is dropped unpresented.
class RecordingLayer final : public Layer, public std::enable_shared_from_this<RecordingLayer> {
public:
    RecordingLayer(std::shared_ptr<RecordingDevice> device, uint32_t pixelFormat, uint32_t drawableCount = 3);
    std::shared_ptr<Drawable> nextDrawable() override;
    void setDrawableSize(uint32_t width, uint32_t height) override;
    bool setPixelFormat(uint32_t pixelFormat) override;
    uint32_t pixelFormat() const override;
    // While withheld, nextDrawable returns null.
    void withholdDrawables(bool withhold);
    uint32_t drawablesInUse() const;
    uint64_t presentedCount() const;
    // Shows a drawable whose frame the GPU finished at `ready`: it appears then, but no sooner than
    // minimumDuration after the drawable shown before it. Returns the time it was shown.
    double drawablePresented(double ready, double minimumDuration);
    void drawableReturned();

private:
    std::shared_ptr<RecordingDevice> device_;
    uint32_t pixelFormat_;
    uint32_t drawableCount_;
    mutable std::mutex mutex_;
    uint32_t width_ = 1;
    uint32_t height_ = 1;
    uint32_t inUse_ = 0;
    uint64_t nextId_ = 1;
    uint64_t presented_ = 0;
    double lastShown_ = 0;
    bool withheld_ = false;
};

// A display link whose clock the test sets; it remembers what it was asked.
class RecordingDisplayLink final : public DisplayLink {
public:
    double currentMediaTime() const override { return now; }
    double targetTimestamp() const override { return target; }
    void setPreferredFramesPerSecond(int fps) override { preferredFps.push_back(fps); }
    void setPaused(bool value) override { paused = value; }
    void invalidate() override { invalidated = true; }

    double now = 0;
    double target = 0;
    std::vector<int> preferredFps;
    bool paused = false;
    bool invalidated = false;
};

// A display link on the steady clock for a shell that ticks the view itself: each tick's frame is due
// one interval after the tick began.
class SteadyDisplayLink final : public DisplayLink {
public:
    double currentMediaTime() const override;
    double targetTimestamp() const override { return target_; }
    void setPreferredFramesPerSecond(int fps) override { fps_ = fps > 0 ? fps : 60; }
    void setPaused(bool paused) override { paused_ = paused; }
    void invalidate() override { invalidated_ = true; }
    // Starts a tick now; false while paused or after invalidate (no tick is due).
    bool beginTick();
    int preferredFramesPerSecond() const { return fps_; }

private:
    double target_ = 0;
    int fps_ = 60;
    bool paused_ = false;
    bool invalidated_ = false;
};

} // namespace ql::mtl
