#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/MappedBuffer.h"
#include "core/Task.h"
#include "render/device/CommandBuffer.h"
#include "render/device/FrameStatistics.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderTypes.h"

// The render device: the one object through which the game makes GPU objects and command queues, begins
// and ends frames and asks what the hardware supports. Back ends derive from it; devices are always held
// by shared pointers (make them with the back end's create function). Object creation, frames and
// selection run on the main thread; statistics, the registry and the slots are safe from any thread.

namespace ql {

class GlPlatformContext;

// Registry of the render pipeline builders of a device (made on first use): a builder fills a pipeline
// description by name. Made with the built-in ones (kTexturedPassBuilder, kColorPassBuilder,
// kSceneUtilityPassBuilder, PipelineCache.h); the utility pipeline caches build through them. Any thread.
class PipelineRegistry {
public:
    using Builder = std::function<void(RenderPipelineDesc&)>;
    PipelineRegistry();
    virtual ~PipelineRegistry() = default;
    // Adds or replaces the builder of a name; an empty name or builder is ignored.
    void add(const std::string& name, Builder builder);
    // The builder of a name; an empty function for a name without one.
    Builder find(const std::string& name) const;
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Builder> builders_;
};

class UploadBufferPool;

class ql3dContext : public std::enable_shared_from_this<ql3dContext> {
public:
    using ShutdownListener = std::function<void(const std::shared_ptr<ql3dContext>&)>;

    virtual ~ql3dContext();
    ql3dContext(const ql3dContext&) = delete;
    ql3dContext& operator=(const ql3dContext&) = delete;

    // A device that wraps a nested device object says so; work that needs the device proper (read-back)
    // then goes to parentDevice().
    virtual bool usesParentDevice() const { return false; }
    virtual std::shared_ptr<ql3dContext> parentDevice() const { return nullptr; }
    virtual GpuBackend backend() const { return GpuBackend::kOther; }
    virtual void beginFrame() { ++frameCounter_; }
    virtual void endFrame() {}
    virtual uint32_t preferredColorFormat() const = 0;
    virtual bool supportsPixelFormat(uint32_t /*format*/) const { return true; }
    // Loads the shader library files shipped with the application (loadBundleShaderLibraries); back ends
    // that keep more at start-up extend it.
    virtual void loadShaderLibraries();
    virtual void waitUntilIdle() = 0;
    // Calls the shutdown listeners, drains the deferred releases, releases the native part of every live
    // object, drops the caches and reports objects still alive. Runs once; later calls do nothing.
    virtual void shutdown();
    virtual std::shared_ptr<SamplerState> createSampler(const SamplerDesc& desc) = 0;
    virtual std::shared_ptr<GpuTexture> createTextureWithData(const TextureDesc& desc, const MappedBuffer& data,
                                                              uint32_t bytesPerRow) = 0;
    virtual std::shared_ptr<PassDescription> createPassDescription(const RenderPassDesc& desc);
    virtual std::shared_ptr<ql3dFramebuffer> createRenderTarget(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                               uint32_t depthStencilFormat, uint32_t storage,
                                                               uint32_t flags, uint32_t sampleCount) = 0;
    virtual std::shared_ptr<ql3dFramebuffer> createFramebuffer(const FramebufferDesc& desc) = 0;
    virtual std::shared_ptr<GpuBuffer> createBuffer(uint64_t length, uint32_t storage, uint32_t usage) = 0;
    virtual std::shared_ptr<GpuBuffer> createBufferWithData(const MappedBuffer& data, uint32_t storage,
                                                            uint32_t usage) = 0;
    virtual std::shared_ptr<GpuBuffer> wrapBuffer(const MappedBuffer& data, uint32_t storage, uint32_t usage) = 0;
    virtual std::shared_ptr<CommandQueue> newCommandQueue() = 0;
    virtual std::shared_ptr<CommandQueue> mainCommandQueue() = 0;
    virtual std::shared_ptr<CommandQueue> uploadCommandQueue() { return mainCommandQueue(); }
    virtual std::shared_ptr<RenderPipelineState> createRenderPipeline(const RenderPipelineDesc& desc) = 0;
    virtual std::shared_ptr<DepthStencilState> createDepthStencilState(const DepthStencilDesc& desc) = 0;
    virtual std::shared_ptr<ShaderLibrary> createShaderLibrary() = 0;
    // A batch of transient buffer ranges: an upload pool of blockSize-byte blocks of the given usage (1 vertex,
    // 2 index, 4 uniform), bracketed by the command buffers that read it; null without a usable device.
    virtual std::shared_ptr<UploadBufferPool> createUploadBatch(uint32_t blockSize, uint32_t usage);
    virtual std::shared_ptr<GpuFence> createFence() = 0;
    virtual bool supportsFeature(uint32_t code) const = 0;
    virtual uint32_t deviceLimit(uint32_t code) const = 0;
    // The limit code of the vertex stage's uniform vectors, as the GL device answers it (the null device
    // answers 0 to every code).
    static constexpr uint32_t kLimitVertexUniformVectors = 2;
    virtual std::string deviceName() const = 0;
    virtual std::shared_ptr<CaptureScope> createCaptureScope() = 0;
    virtual void* nativeDevice() const = 0;
    // The queue served by the device's own thread, or null when the device has none (work then runs on the
    // calling thread).
    virtual TaskQueue* taskQueue() { return nullptr; }

    FrameStatistics* frameStatistics() { return &statistics_; }
    std::shared_ptr<PipelineRegistry> pipelineRegistry();
    GpuResourceRegistry& resourceRegistry() { return registry_; }
    // The device's shader library, made on first use.
    std::shared_ptr<ShaderLibrary> shaderLibrary();

    DeviceKind kind() const { return kind_; }
    uint64_t frameCounter() const { return frameCounter_; }
    bool isShutDown() const { return shutDown_; }
    std::thread::id creatorThread() const { return creatorThread_; }
    const std::map<int, std::pair<uint64_t, uint64_t>>& deviceProperties() const { return properties_; }
    // One property's first value, 0 when the device has none. Code 2 is 1 where texture rows are stored top
    // first (Metal), 0 where they are stored bottom first (OpenGL).
    uint64_t deviceProperty(int code) const {
        const auto found = properties_.find(code);
        return found != properties_.end() ? found->second.first : 0;
    }

    // Listeners are called in the order added, each with the device, by shutdown, which then empties the
    // list; a listener may add or remove listeners while it runs (the calls go over a copy).
    void addShutdownListener(const std::shared_ptr<ShutdownListener>& listener);
    // Removes the first entry holding that same listener object; nothing when none does.
    void removeShutdownListener(const ShutdownListener* listener);

    // Objects whose release must wait for the end of the device's work; drained by shutdown.
    void deferRelease(std::shared_ptr<void> object);

    SlotPool& commandBufferSlots() { return slots_; }

    // Specialization constants every shader of the device gets (they win over a request's own values);
    // empty unless set. Set before the first shader is requested.
    const ShaderConstantMap& globalShaderConstants() const { return globalShaderConstants_; }
    void setGlobalShaderConstants(ShaderConstantMap constants) { globalShaderConstants_ = std::move(constants); }

protected:
    explicit ql3dContext(DeviceKind kind);
    std::map<int, std::pair<uint64_t, uint64_t>> properties_;

private:
    DeviceKind kind_;
    std::recursive_mutex listenerMutex_;
    std::vector<std::shared_ptr<ShutdownListener>> shutdownListeners_;
    std::recursive_mutex libraryMutex_;
    std::shared_ptr<ShaderLibrary> shaderLibrary_;
    GpuResourceRegistry registry_;
    SlotPool slots_;
    std::mutex pipelineMutex_;
    std::shared_ptr<PipelineRegistry> pipelineRegistry_;
    std::mutex deferredMutex_;
    std::deque<std::shared_ptr<void>> deferredReleases_;
    std::thread::id creatorThread_;
    bool shutDown_ = false;
    FrameStatistics statistics_;
    uint64_t frameCounter_ = 0;
    ShaderConstantMap globalShaderConstants_;
};

// The device the renderer uses (empty until one is selected). Read on the main thread.
std::shared_ptr<ql3dContext> currentDevice();
void setCurrentDevice(std::shared_ptr<ql3dContext> device);
// The surface configuration of the last selection.
const SurfaceConfig& activeSurfaceConfig();

// Picks the back end from config.allowedGraphicsApi (0x20 null, 0x04 Metal, 0x02 / 0x01 OpenGL ES; Metal on
// Linux is the recording stand-in, and a Metal device that cannot be made allows OpenGL ES 2) and makes it
// the current device when none is set. Null when no allowed back end could be made. OpenGL ES reads the
// bits of the configuration given (ES 3 when 0x02, ES 2 when 0x02 failed and 0x01 is set, or when only the
// Metal fall-back allowed it) and adopts the platform context when one is given, else makes one without a
// window (EGL, surfaceless or a pbuffer).
std::shared_ptr<ql3dContext> selectRenderDevice(const SurfaceConfig& config);
std::shared_ptr<ql3dContext> selectRenderDevice(const SurfaceConfig& config,
                                                std::unique_ptr<GlPlatformContext> platformGl);

} // namespace ql
