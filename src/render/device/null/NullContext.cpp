/*
 * Implements the device interface without a GPU: objects keep their descriptions, uploads and
 * read-backs are only checked for fit, and commits complete at once. The context makes resources
 * through one counting helper, while queues, command buffers and render encoders come from pools
 * and are re-armed when recycled. Work flows from queue to command buffer to encoder, and counters
 * in the context's record note command buffers, passes, commits and presents along the way. Queues
 * and command buffers lock their device before counting, so they still work uncounted once it is
 * gone.
 */
#include "render/device/null/NullContext.h"

#include <cstring>

#include "core/Log.h"
#include "render/device/RenderEncoder.h"
#include "render/device/RenderTypes.h"

namespace ql {

namespace {
constexpr const char* kNullOrigin = "null";
} // namespace

// Resources made here are counted once each: a render target with a depth format adds three, for
// colour, depth and framebuffer. Queues, command buffers, encoders and capture scopes bypass this
// helper and leave objectsCreated alone. Relaxed order is enough because the increment publishes
// no other data.
template <typename T, typename... Args>
std::shared_ptr<T> NullContext::make(Args&&... args) {
    record_.objectsCreated.fetch_add(1, std::memory_order_relaxed);
    return makeGpuObject<T>(*this, kNullOrigin, std::forward<Args>(args)...);
}

// The offset and length arguments do not shape the result: the pointer is the start of a scratch
// area covering the whole buffer. The access code is kept for unmap() to read.
uint8_t* NullBuffer::map(uint64_t /*offset*/, uint64_t /*length*/, uint32_t access) {
    // Capped so that a huge length is refused rather than allocated.
    if (length() > (uint64_t{1} << 31)) {
        return nullptr;
    }
    // Every mapping shows zeroed bytes (the device keeps none); the scratch area itself stays between maps,
    // so a buffer mapped every frame allocates nothing after its first mapping.
    const size_t wanted = static_cast<size_t>(length() == 0 ? 1 : length());
    if (scratch_.data() == nullptr || scratch_.length() != wanted) {
        scratch_ = MappedBuffer::createAnonymous(wanted);
    } else {
        std::memset(scratch_.data(), 0, wanted);
    }
    access_ = access;
    return scratch_.data();
}

// Access 1 leaves the content version alone; other codes move it on, so whatever compares versions
// sees a change although the bytes are not kept.
void NullBuffer::unmap() {
    if (access_ != 1 && scratch_.data() != nullptr) {
        bumpContentVersion();
    }
    access_ = 0;
}

// The context must be owned by a shared_ptr, because its queue methods call shared_from_this().
std::shared_ptr<ql3dContext> createNullContext() {
    return std::make_shared<NullContext>();
}

std::shared_ptr<SamplerState> NullContext::createSampler(const SamplerDesc& desc) {
    return make<NullSamplerState>(desc);
}

std::shared_ptr<GpuTexture> NullContext::createTextureWithData(const TextureDesc& desc, const MappedBuffer& /*data*/,
                                                               uint32_t /*bytesPerRow*/) {
    return make<NullTexture>(desc);
}

// Checks the upload as if it were real, then moves only the content version; no pixel is stored. A
// misfit or null data is reported and returns false with the version unchanged.
bool NullTexture::replaceRegion(uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                const uint8_t* data, uint64_t length, uint32_t bytesPerRow) {
    const uint64_t row = textureLevelSize(desc().pixelFormat, width, 1, 1);
    // A bytesPerRow of 0 means tightly packed rows, so the pitch becomes the size of one row of
    // the region.
    const uint64_t pitch = bytesPerRow != 0 ? bytesPerRow : row;
    if (data == nullptr || !textureRegionFits(desc(), level, x, y, width, height, length, 0, pitch)) {
        reportError("texture region upload: the region, pitch or length does not fit", false);
        return false;
    }
    bumpContentVersion();
    return true;
}

std::shared_ptr<PassDescription> NullContext::createPassDescription(const RenderPassDesc& desc) {
    return make<PassDescription>(desc);
}

// The storage argument is ignored, and the sample count goes into the framebuffer's description
// only.
std::shared_ptr<ql3dFramebuffer> NullContext::createRenderTarget(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                                uint32_t depthStencilFormat, uint32_t /*storage*/,
                                                                uint32_t flags, uint32_t sampleCount) {
    FramebufferDesc desc;
    desc.width = width;
    desc.height = height;
    desc.colorFormat = colorFormat;
    desc.depthFormat = depthStencilFormat;
    desc.sampleCount = sampleCount;
    // Its own attachments, so that what reads them finds real objects: colour always, depth and stencil
    // when the format has them.
    TextureDesc color;
    color.type = 2; // 2D
    color.width = width;
    color.height = height;
    color.pixelFormat = colorFormat;
    color.usage = 0x1;
    color.storage = 2;
    desc.colorTextures[0] = make<NullTexture>(color);
    if (depthStencilFormat != 0) {
        // Copied from the colour description so that both attachments have the same size, type and
        // storage; only format and usage differ.
        TextureDesc depth = color;
        depth.pixelFormat = depthStencilFormat;
        depth.usage = 0x2;
        auto texture = make<NullTexture>(depth);
        // A combined format puts the same texture object in both slots, so it is created and
        // counted once.
        if (isDepthFormat(depthStencilFormat)) desc.depthTexture = texture;
        if (isStencilFormat(depthStencilFormat)) desc.stencilTexture = texture;
    }
    auto framebuffer = make<NullFramebuffer>(desc);
    framebuffer->setFlags(flags);
    return framebuffer;
}

// Takes the attachments as the caller described them, unlike createRenderTarget, which makes its
// own.
std::shared_ptr<ql3dFramebuffer> NullContext::createFramebuffer(const FramebufferDesc& desc) {
    return make<NullFramebuffer>(desc);
}

std::shared_ptr<GpuBuffer> NullContext::createBuffer(uint64_t length, uint32_t storage, uint32_t usage) {
    return make<NullBuffer>(length, storage, usage);
}

// Only the length of the data is used; the bytes are not copied, and a later map() shows zeros.
std::shared_ptr<GpuBuffer> NullContext::createBufferWithData(const MappedBuffer& data, uint32_t storage, uint32_t usage) {
    return make<NullBuffer>(data.length(), storage, usage);
}

// Makes an ordinary buffer of the same length that holds no reference to the caller's memory.
std::shared_ptr<GpuBuffer> NullContext::wrapBuffer(const MappedBuffer& data, uint32_t storage, uint32_t usage) {
    return make<NullBuffer>(data.length(), storage, usage);
}

NullContext::NullContext() : ql3dContext(DeviceKind::kNull) {}

std::shared_ptr<CommandQueue> NullContext::newCommandQueue() {
    return std::make_shared<NullCommandQueue>(std::static_pointer_cast<NullContext>(shared_from_this()));
}

// The pool calls the factory only when it has no queue to recycle. A new queue gets the device
// through its constructor, a recycled one through reuse().
std::shared_ptr<CommandQueue> NullContext::mainCommandQueue() {
    const auto self = std::static_pointer_cast<NullContext>(shared_from_this());
    bool reused = false;
    std::shared_ptr<NullCommandQueue> queue =
        mainQueues_.acquire([&] { return std::make_unique<NullCommandQueue>(self); }, &reused);
    if (reused) {
        queue->reuse(self);
    }
    return queue;
}

// The encoder pool is shared with the command buffers this queue makes, so encoders can be
// recycled across buffers.
NullCommandQueue::NullCommandQueue(const std::shared_ptr<NullContext>& device)
    : keptDevice_(device), device_(device), encoders_(std::make_shared<NullEncoderPool>(kFramesKept)) {}

std::shared_ptr<RenderPipelineState> NullContext::createRenderPipeline(const RenderPipelineDesc& desc) {
    // A countdown of forced failures: at 2, the next two calls return null and the third succeeds.
    // A failed call returns before make(), so it adds nothing to objectsCreated.
    if (pipelineFailures_ > 0) {
        --pipelineFailures_;
        return nullptr;
    }
    return make<NullRenderPipelineState>(desc);
}

std::shared_ptr<DepthStencilState> NullContext::createDepthStencilState(const DepthStencilDesc& desc) {
    return make<NullDepthStencilState>(desc);
}

std::shared_ptr<ShaderLibrary> NullContext::createShaderLibrary() {
    return make<NullShaderLibrary>(std::shared_ptr<const SpirvCompilerOptions>(createCompilerOptions(*this)));
}

std::shared_ptr<GpuFence> NullContext::createFence() {
    return make<NullFence>();
}

std::shared_ptr<ShaderFunction> NullContext::createShaderFunction(const std::string& name,
                                                                  ShaderFunction::ConstantMap constants) {
    return make<NullShaderFunction>(name, std::move(constants));
}

std::shared_ptr<CaptureScope> NullContext::createCaptureScope() {
    return std::make_shared<NullCaptureScope>();
}

// With the device gone a buffer is still returned, just not counted.
std::shared_ptr<CommandBuffer> NullCommandQueue::commandBuffer() {
    std::shared_ptr<NullContext> device = device_.lock();
    if (device) {
        device->record().commandBuffers.fetch_add(1, std::memory_order_relaxed);
    }
    bool reused = false;
    std::shared_ptr<NullCommandBuffer> buffer =
        buffers_.acquire([&] { return std::make_unique<NullCommandBuffer>(device, encoders_); }, &reused);
    if (reused) {
        // reuse() takes no arguments: the device and encoder pool given at construction are not
        // passed again.
        buffer->reuse();
    }
    return buffer;
}

// Copies nothing; the destination keeps its bytes. A null texture or buffer is reported in the
// same way as a region that does not fit.
void NullBlitEncoder::copyTextureToBuffer(const std::shared_ptr<GpuTexture>& source, uint32_t level, uint32_t x,
                                          uint32_t y, uint32_t width, uint32_t height,
                                          const std::shared_ptr<GpuBuffer>& destination, uint64_t destinationOffset,
                                          uint32_t bytesPerRow, uint32_t /*originZ*/, uint32_t /*depth*/) {
    if (!source || !destination ||
        !textureRegionFits(source->desc(), level, x, y, width, height, destination->length(), destinationOffset,
                           bytesPerRow)) {
        reportError("texture read-back: the region does not fit the texture or the buffer", false);
    }
}

std::shared_ptr<BlitEncoder> NullCommandBuffer::blitEncoder() {
    return std::make_shared<NullBlitEncoder>(shared_from_this());
}

// The pass is counted before an encoder is obtained, whether that encoder is new, recycled or made
// without a pool.
std::shared_ptr<ql3dRenderEncoder> NullCommandBuffer::renderEncoder(const std::shared_ptr<PassDescription>& pass,
                                                                    const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    auto device = nullDevice_.lock();
    if (device) {
        device->record().renderPasses.fetch_add(1, std::memory_order_relaxed);
    }
    if (!encoders_) {
        return std::make_shared<NullRenderEncoder>(shared_from_this(), pass, framebuffer, std::move(device));
    }
    bool reused = false;
    // The factory captures device by reference and runs inside acquire(), so the move into reuse()
    // further down must stay after this call.
    std::shared_ptr<NullRenderEncoder> encoder = encoders_->acquire(
        [&] { return std::make_unique<NullRenderEncoder>(shared_from_this(), pass, framebuffer, device); }, &reused);
    if (reused) {
        // A recycled encoder has to be pointed at this buffer, pass and framebuffer before it is
        // handed out.
        encoder->reuse(shared_from_this(), pass, framebuffer, std::move(device));
    }
    return encoder;
}

// There is no GPU work to wait for, so completion happens inside the call, after the commit is
// counted.
void NullCommandBuffer::commit() {
    if (auto device = nullDevice_.lock()) {
        device->record().commits.fetch_add(1, std::memory_order_relaxed);
    }
    complete();
}

// The base class does its own handling first; this override adds only the count.
void NullCommandBuffer::presentFramebuffer(const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    CommandBuffer::presentFramebuffer(framebuffer);
    if (auto device = nullDevice_.lock()) {
        device->record().presents.fetch_add(1, std::memory_order_relaxed);
    }
}

std::shared_ptr<ShaderFunction> NullShaderLibrary::make(const char* entryName) {
    const std::shared_ptr<ql3dContext> device = this->device();
    // The backend check is what makes the static cast below valid; a lost device or another
    // backend gives null.
    if (!device || device->backend() != GpuBackend::kNull) {
        return nullptr;
    }
    // A null entry name becomes an empty string, since building a std::string from null is
    // undefined.
    return std::static_pointer_cast<NullContext>(device)->createShaderFunction(entryName != nullptr ? entryName : "");
}

// Only the entry name matters here; the texture list and source identity passed by reference are
// left as the caller had them.
std::shared_ptr<ShaderFunction> NullShaderLibrary::functionFromLibraryData(
    const std::array<uint8_t, 16>& /*identity*/, const char* entryName, const uint8_t* /*data*/, uint64_t /*length*/,
    std::vector<SampledImageBinding>& /*textures*/, const std::vector<UniformBlockInfo>& /*blocks*/,
    const ShaderConstantMap& /*constants*/, SourceIdentity& /*sourceIdentity*/) {
    return make(entryName);
}

// The source text is not compiled or looked at, so a function is returned even for text that would
// not build.
std::shared_ptr<ShaderFunction> NullShaderLibrary::functionFromSource(
    const std::array<uint8_t, 16>& /*identity*/, const SourceIdentity& /*sourceIdentity*/, const char* entryName,
    const std::string& /*source*/, std::vector<SampledImageBinding>& /*textures*/,
    const ShaderConstantMap& /*constants*/) {
    return make(entryName);
}

// The one path that does real shader work. compile() must run before compiler() is tested, and a
// compiler still null afterwards is treated as failure, so a bad module yields null here too.
std::shared_ptr<ShaderFunction> NullShaderLibrary::functionFromModule(const std::shared_ptr<SpirvVariantLibrary>& module) {
    if (!module) {
        return nullptr;
    }
    module->compile(); // reflection only: no text on this device
    if (module->compiler() == nullptr) {
        return nullptr;
    }
    return make(module->entryPointName());
}

} // namespace ql
