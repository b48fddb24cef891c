#include "render/device/ql3dContext.h"

#include <string>
#include <vector>

#include "core/Log.h"
#include "core/String.h"
#include "render/device/gl/GlContext.h"
#include "render/device/gl/GlPlatformContext.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/PipelineCache.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/UploadBufferPool.h"

namespace ql {

namespace {

constexpr const char* kLeakLine = "render device: GPU objects still alive at shutdown";
constexpr const char* kLeakLabel = "render device: still alive: ";
// By GpuResourceKind.
constexpr const char* kKindNames[kGpuResourceKindCount] = {
    "depth-stencil state(s)", "pipeline state(s)", "buffer(s)", "texture(s)", "shader function(s)",
    "shader librar(y/ies)", "pass description(s)", "framebuffer(s)", "fence(s)", "sampler state(s)"};
constexpr const char* kNoDevice = "render device: no allowed back end could be made";

std::shared_ptr<ql3dContext>& currentDeviceHolder() {
    static std::shared_ptr<ql3dContext> device;
    return device;
}

SurfaceConfig& surfaceConfigHolder() {
    static SurfaceConfig config;
    return config;
}

} // namespace

ql3dContext::ql3dContext(DeviceKind kind) : kind_(kind), creatorThread_(std::this_thread::get_id()) {}

ql3dContext::~ql3dContext() = default;

std::shared_ptr<PassDescription> ql3dContext::createPassDescription(const RenderPassDesc& desc) {
    return makeGpuObject<PassDescription>(*this, "pass", desc);
}

PipelineRegistry::PipelineRegistry() {
    builders_[kTexturedPassBuilder] = configureTexturedPass;
    builders_[kColorPassBuilder] = configureColorPass;
    builders_[kSceneUtilityPassBuilder] = configureSceneUtilityPass;
}

void PipelineRegistry::add(const std::string& name, Builder builder) {
    if (name.empty() || !builder) return;
    std::lock_guard<std::mutex> lock(mutex_);
    builders_[name] = std::move(builder);
}

PipelineRegistry::Builder PipelineRegistry::find(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = builders_.find(name);
    return it != builders_.end() ? it->second : Builder();
}

size_t PipelineRegistry::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return builders_.size();
}

std::shared_ptr<PipelineRegistry> ql3dContext::pipelineRegistry() {
    std::lock_guard<std::mutex> lock(pipelineMutex_);
    if (!pipelineRegistry_) {
        pipelineRegistry_ = std::make_shared<PipelineRegistry>();
    }
    return pipelineRegistry_;
}

void ql3dContext::loadShaderLibraries() { loadBundleShaderLibraries(*this); }

std::shared_ptr<UploadBufferPool> ql3dContext::createUploadBatch(uint32_t blockSize, uint32_t usage) {
    return createUploadBufferPool(weak_from_this().lock(), blockSize, usage);
}

std::shared_ptr<ShaderLibrary> ql3dContext::shaderLibrary() {
    std::lock_guard<std::recursive_mutex> lock(libraryMutex_);
    if (!shaderLibrary_) {
        shaderLibrary_ = createShaderLibrary();
    }
    return shaderLibrary_;
}

void ql3dContext::addShutdownListener(const std::shared_ptr<ShutdownListener>& listener) {
    if (!listener) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
    shutdownListeners_.push_back(listener);
}

void ql3dContext::removeShutdownListener(const ShutdownListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
    for (auto it = shutdownListeners_.begin(); it != shutdownListeners_.end(); ++it) {
        if (it->get() == listener) {
            shutdownListeners_.erase(it);
            return;
        }
    }
}

void ql3dContext::deferRelease(std::shared_ptr<void> object) {
    std::lock_guard<std::mutex> lock(deferredMutex_);
    deferredReleases_.push_back(std::move(object));
}

void ql3dContext::shutdown() {
    if (shutDown_) {
        return;
    }
    // Keeps the device alive while the listeners run, even when one drops the last other reference.
    const std::shared_ptr<ql3dContext> self = shared_from_this();
    {
        // Under the listener lock (recursive, so that a listener may add or remove listeners, itself
        // included): the listeners are called over a copy in the order added, then the list is emptied.
        std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
        const std::vector<std::shared_ptr<ShutdownListener>> listeners = shutdownListeners_;
        for (const auto& listener : listeners) {
            (*listener)(self);
        }
        shutdownListeners_.clear();
    }
    std::deque<std::shared_ptr<void>> deferred;
    {
        std::lock_guard<std::mutex> lock(deferredMutex_);
        deferred.swap(deferredReleases_);
    }
    deferred.clear();
    for (int kind = 0; kind < kGpuResourceKindCount; ++kind) {
        for (const auto& object : registry_.live(static_cast<GpuResourceKind>(kind))) {
            object->releaseNative();
        }
    }
    {
        std::lock_guard<std::mutex> lock(pipelineMutex_);
        pipelineRegistry_.reset();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(libraryMutex_);
        shaderLibrary_.reset();
    }
    // What is still alive was kept past the shutdown order by its owner: a warning (shown however quiet
    // the debug log is) with the count of each kind, then the labelled objects one a line.
    std::string counts;
    std::vector<std::string> labels;
    for (int kind = 0; kind < kGpuResourceKindCount; ++kind) {
        const auto live = registry_.live(static_cast<GpuResourceKind>(kind));
        if (live.empty()) {
            continue;
        }
        counts += (counts.empty() ? ": " : ", ") + std::to_string(live.size()) + " " + kKindNames[kind];
        for (const auto& object : live) {
            if (!object->label().empty()) {
                labels.push_back(std::string(kLeakLabel) + object->label());
            }
        }
    }
    if (!counts.empty()) {
        warningLog((std::string(kLeakLine) + counts).c_str());
        for (const std::string& label : labels) {
            warningLog(label.c_str());
        }
    }
    shutDown_ = true;
}

std::shared_ptr<ql3dContext> currentDevice() {
    return currentDeviceHolder();
}

void setCurrentDevice(std::shared_ptr<ql3dContext> device) {
    // The old device is released after the new one is stored.
    std::shared_ptr<ql3dContext> old = std::move(currentDeviceHolder());
    currentDeviceHolder() = std::move(device);
    old.reset();
}

const SurfaceConfig& activeSurfaceConfig() {
    return surfaceConfigHolder();
}

std::shared_ptr<ql3dContext> selectRenderDevice(const SurfaceConfig& config) {
    return selectRenderDevice(config, nullptr);
}

std::shared_ptr<ql3dContext> selectRenderDevice(const SurfaceConfig& config,
                                                std::unique_ptr<GlPlatformContext> platformGl) {
    surfaceConfigHolder() = config;
    std::shared_ptr<ql3dContext> result;
    if ((config.allowedGraphicsApi & GraphicsApi::kNull) != 0) {
        result = createNullContext();
    }
    if (!result && (config.allowedGraphicsApi & GraphicsApi::kMetal) != 0) {
        result = createMetalContext();
        // Without a Metal device the OpenGL ES 2 fall-back becomes allowed.
        if (!result) surfaceConfigHolder().allowedGraphicsApi |= GraphicsApi::kGles2;
    }
    if (!result && (surfaceConfigHolder().allowedGraphicsApi & (GraphicsApi::kGles3 | GraphicsApi::kGles2)) != 0) {
        // The GL back end picks its API level from the bits it was given, not from the fall-back above:
        // ES 3 when 0x02 is set, else ES 2; ES 2 after a failed ES 3 only when 0x01 is set too.
        result = createGlContext(config, std::move(platformGl));
    }
    if (!result) {
        reportError(kNoDevice, false);
        return nullptr;
    }
    if (!currentDeviceHolder()) {
        setCurrentDevice(result);
    }
    addBreadcrumb(String("selectRenderDevice"), String("render"), 2);
    addBreadcrumb(String(std::to_string(static_cast<int>(result->kind())).c_str()), String("render"), 2);
    return result;
}

} // namespace ql
