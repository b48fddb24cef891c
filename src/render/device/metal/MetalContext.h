#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "port/metal/MetalApi.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/metal/MetalFormats.h"
#include "render/device/GpuObjectPool.h"
#include "render/device/ql3dContext.h"

// The Metal render device: engine descriptions become Metal descriptors, every Metal object is wrapped in
// the GPU object the game holds. On Linux the Metal device is the recording stand-in (port/metal).

namespace ql {

class MetalCommandQueue;

class MetalBuffer : public GpuBuffer {
public:
    MetalBuffer(std::shared_ptr<mtl::Buffer> buffer, uint64_t length, uint32_t storage, uint32_t usage)
        : GpuBuffer(length, storage, usage), buffer_(std::move(buffer)) {}
    ~MetalBuffer() override { uncountMemory(); }
    uint8_t* map(uint64_t offset, uint64_t length, uint32_t access) override;
    void unmap() override;
    uint32_t alignment() const override { return 256; }
    void onCreated() override {
        if (buffer_) countMemory();
    }
    void releaseNative() override {
        uncountMemory();
        buffer_.reset();
    }
    void setLabel(const char* text) override;
    const std::shared_ptr<mtl::Buffer>& native() const { return buffer_; }

private:
    std::shared_ptr<mtl::Buffer> buffer_;
    uint64_t mappedOffset_ = 0;
    uint64_t mappedLength_ = 0;
    uint32_t access_ = 1; // of the open mapping (0 read-write, 1 read, 2 write); 1 while none is open
};

// A Metal buffer over the memory of a MappedBuffer, without a copy (wrapBuffer). The buffer keeps a copy of
// the block, and so does the Metal buffer's deallocator: the memory lives until both let go, so a command
// buffer still holding the Metal buffer never reads freed memory. Releasing drops the buffer's copy first.
// Read-only blocks are copied into the Metal buffer (a mapping for writing must not reach them).
class MetalWrappedBuffer final : public MetalBuffer {
public:
    MetalWrappedBuffer(std::shared_ptr<mtl::Buffer> buffer, uint32_t storage, uint32_t usage, MappedBuffer block)
        : MetalBuffer(std::move(buffer), block.length(), storage, usage), block_(std::move(block)) {}
    ~MetalWrappedBuffer() override { block_ = MappedBuffer(); }
    void releaseNative() override {
        block_ = MappedBuffer();
        MetalBuffer::releaseNative();
    }
    const MappedBuffer& block() const { return block_; }

private:
    MappedBuffer block_;
};

class MetalTexture final : public GpuTexture {
public:
    MetalTexture(const TextureDesc& desc, std::shared_ptr<mtl::Texture> texture)
        : GpuTexture(desc), texture_(std::move(texture)) {}
    ~MetalTexture() override { uncountMemory(); }
    void onCreated() override {
        if (texture_) countMemory();
    }
    void releaseNative() override {
        uncountMemory();
        texture_.reset();
    }
    void setNativeLabel(const char* text) override;
    void assignFrom(const GpuTexture& other) override;
    // Copies one level of tightly or `bytesPerRow`-packed bytes into the texture; false (reported) when the
    // level does not exist or offset + the level's size passes the end of the data.
    // `slice`: the array slice, cube face (slice × 6 + face) or 3-D depth layer.
    bool uploadLevel(uint32_t level, const uint8_t* data, uint64_t length, uint64_t offset, uint32_t bytesPerRow,
                     uint32_t slice = 0);
    const std::shared_ptr<mtl::Texture>& native() const { return texture_; }
    // The Metal sampler of the texture's sampler description (samplerStateForTexture), kept until the
    // description changes.
    std::shared_ptr<mtl::SamplerState> sampler(const std::shared_ptr<mtl::Device>& device);
    void setSamplerDesc(const SamplerDesc& sampler) override;

private:
    std::shared_ptr<mtl::Texture> texture_;
    std::mutex samplerMutex_;
    std::shared_ptr<mtl::SamplerState> sampler_;
};

// The shared Metal sampler of a texture sampler description on a Metal device: one per distinct description
// and device, made on first use and kept while the device lives (an entry of a device that is gone is
// dropped at the next look-up). Safe from any thread; null when the device could not make one.
// The 2-D slices of a texture: array slices times cube faces, or the depth layers of a 3-D texture.
uint32_t metalSliceCount(const TextureDesc& desc);

std::shared_ptr<mtl::SamplerState> samplerStateForTexture(const SamplerDesc& desc,
                                                          const std::shared_ptr<mtl::Device>& device);
// Samplers the cache holds (for tests).
size_t samplerCacheSize();

class MetalSamplerState final : public SamplerState {
public:
    MetalSamplerState(const SamplerDesc& desc, std::shared_ptr<mtl::SamplerState> sampler)
        : SamplerState(desc), sampler_(std::move(sampler)) {}
    void releaseNative() override { sampler_.reset(); }
    const std::shared_ptr<mtl::SamplerState>& native() const { return sampler_; }

private:
    std::shared_ptr<mtl::SamplerState> sampler_;
};

class MetalDepthStencilState final : public DepthStencilState {
public:
    MetalDepthStencilState(const DepthStencilDesc& desc, std::shared_ptr<mtl::DepthStencilState> state)
        : DepthStencilState(desc), state_(std::move(state)) {}
    void releaseNative() override { state_.reset(); }
    const std::shared_ptr<mtl::DepthStencilState>& native() const { return state_; }

private:
    std::shared_ptr<mtl::DepthStencilState> state_;
};

class MetalRenderPipelineState final : public RenderPipelineState {
public:
    MetalRenderPipelineState(const RenderPipelineDesc& desc, std::shared_ptr<mtl::RenderPipelineState> state)
        : RenderPipelineState(desc), state_(std::move(state)) {}
    void releaseNative() override { state_.reset(); }
    void assignFrom(const RenderPipelineState& other) override;
    const std::shared_ptr<mtl::RenderPipelineState>& native() const { return state_; }

private:
    std::shared_ptr<mtl::RenderPipelineState> state_;
};

class MetalFence final : public GpuFence {
public:
    explicit MetalFence(std::shared_ptr<mtl::Fence> fence) : fence_(std::move(fence)) {}
    void releaseNative() override { fence_.reset(); }
    const std::shared_ptr<mtl::Fence>& native() const { return fence_; }

private:
    std::shared_ptr<mtl::Fence> fence_;
};

// A framebuffer over Metal textures; multisampled framebuffers keep one resolve texture per colour
// attachment (the single-sample textures of the description) and draw into multisample textures.
class MetalFramebuffer final : public ql3dFramebuffer {
public:
    MetalFramebuffer(const FramebufferDesc& desc, std::array<std::shared_ptr<GpuTexture>, 4> multisample)
        : ql3dFramebuffer(desc), multisample_(std::move(multisample)) {}
    // A view framebuffer taken from the pool is set up again for the frame: description, multisample twins
    // and flags; its drawable comes next.
    void assignView(const FramebufferDesc& desc, std::array<std::shared_ptr<GpuTexture>, 4> multisample,
                    uint32_t flags) {
        desc_ = desc;
        multisample_ = std::move(multisample);
        setFlags(flags);
        view_ = true;
    }
    // The texture drawn into for colour attachment i (the multisample one when there is one).
    std::shared_ptr<GpuTexture> drawTexture(uint32_t index) const;
    // Metal's clip space has z in [0, 1]: z' = (z + w) / 2.
    std::array<float, 16> clipSpaceAdjust() const override;
    const std::array<std::shared_ptr<GpuTexture>, 4>& multisample() const { return multisample_; }
    // The depth/stencil texture a multisampled offscreen framebuffer draws into (its description's
    // depth/stencil texture is the resolve target); null otherwise.
    const std::shared_ptr<GpuTexture>& multisampleDepth() const { return multisampleDepth_; }
    void setMultisampleDepth(std::shared_ptr<GpuTexture> texture) { multisampleDepth_ = std::move(texture); }
    // A view framebuffer holds the drawable it draws into until released; command buffers present it.
    void setDrawable(std::shared_ptr<mtl::Drawable> drawable) { drawable_ = std::move(drawable); }
    const std::shared_ptr<mtl::Drawable>& drawable() const { return drawable_; }
    // The view's end of frame too: the drawable and, for a view framebuffer, the texture over it go (the
    // frame after sets it again); the depth texture and multisample twins stay until the pool is cleared.
    void releaseNative() override {
        drawable_.reset();
        if (view_) desc_.colorTextures[0].reset();
    }

private:
    std::array<std::shared_ptr<GpuTexture>, 4> multisample_;
    std::shared_ptr<GpuTexture> multisampleDepth_;
    std::shared_ptr<mtl::Drawable> drawable_;
    bool view_ = false;
};

// A compiled stage: the Metal function (none when its text did not compile) and the MSL text it was made
// from. Its stage is the Metal function's type.
class MetalShaderFunction final : public ShaderFunction {
public:
    MetalShaderFunction(std::string name, std::shared_ptr<mtl::Function> function, std::string source,
                        ShaderFunction::ConstantMap constants = {})
        : ShaderFunction(std::move(name), std::move(constants)), function_(std::move(function)),
          source_(std::move(source)) {}
    ~MetalShaderFunction() override { releaseNative(); }
    bool isVertex() const override { return function_ && function_->functionType() == mtl::FunctionType::kVertex; }
    bool isFragment() const override {
        return function_ && function_->functionType() == mtl::FunctionType::kFragment;
    }
    void assignFrom(const ShaderFunction& other) override;
    void releaseNative() override { function_.reset(); }
    const std::shared_ptr<mtl::Function>& native() const { return function_; }
    const std::string& source() const { return source_; }
    std::string code() const override { return source_; }

private:
    std::shared_ptr<mtl::Function> function_;
    std::string source_;
};

// Builds stages from compiled Metal libraries (with function constants), from MSL text (SPIRV-Cross output
// or text given by the game) and from SPIR-V variants, in the language version the device's shading level
// and the system allow.
class MetalShaderLibrary final : public ShaderLibrary {
public:
    using ShaderLibrary::ShaderLibrary;
    // From level 120 the bytes are a compiled library whose function takes the constants as function constants
    // (64-bit and double values narrowed to 32 bits, with a warning; an unknown type fails the request after
    // every constant was looked at); below it they are MSL text, the constants written into it before its
    // marker, handed to functionFromSource (its SourceIdentity written to `sourceIdentity`).
    std::shared_ptr<ShaderFunction> functionFromLibraryData(const std::array<uint8_t, 16>& identity,
                                                            const char* entryName, const uint8_t* data,
                                                            uint64_t length, std::vector<SampledImageBinding>& textures,
                                                            const std::vector<UniformBlockInfo>& uniformBlocks,
                                                            const ShaderConstantMap& constants,
                                                            SourceIdentity& sourceIdentity) override;
    // A text that does not compile is reported (the reason, then the text), a missing entry point too; both
    // give null, so that no stage without a Metal function is kept.
    std::shared_ptr<ShaderFunction> functionFromSource(const std::array<uint8_t, 16>& identity,
                                                       const SourceIdentity& sourceIdentity, const char* entryName,
                                                       const std::string& source,
                                                       std::vector<SampledImageBinding>& textures,
                                                       const ShaderConstantMap& constants) override;
    // The variant's MSL translation; null without a compiler or without text.
    std::shared_ptr<ShaderFunction> functionFromModule(const std::shared_ptr<SpirvVariantLibrary>& module) override;

private:
    std::shared_ptr<ShaderFunction> compileSource(const char* entryName, const std::string& source,
                                                  const ShaderConstantMap& constants);
};

// A capture scope of the platform's shared capture manager. From iOS 13 on, begin starts a capture of the
// scope (its error ignored) and begins the scope, end ends it; earlier systems report an error.
class MetalCaptureScope final : public CaptureScope {
public:
    MetalCaptureScope(std::shared_ptr<mtl::Device> device, std::shared_ptr<mtl::CaptureScope> scope,
                      uint32_t osMajor)
        : device_(std::move(device)), scope_(std::move(scope)), osMajor_(osMajor) {}
    void begin() override;
    void end() override;
    int depth() const { return depth_; }

private:
    std::shared_ptr<mtl::Device> device_;
    std::shared_ptr<mtl::CaptureScope> scope_;
    uint32_t osMajor_;
    int depth_ = 0;
};

class MetalContext final : public ql3dContext {
public:
    MetalContext(std::shared_ptr<mtl::Device> device, MetalPlatformInfo platform);
    ~MetalContext() override;

    uint32_t preferredColorFormat() const override { return 80; }
    bool supportsPixelFormat(uint32_t format) const override;
    void waitUntilIdle() override;
    void shutdown() override;
    std::shared_ptr<SamplerState> createSampler(const SamplerDesc& desc) override;
    std::shared_ptr<GpuTexture> createTextureWithData(const TextureDesc& desc, const MappedBuffer& data,
                                                      uint32_t bytesPerRow) override;
    std::shared_ptr<ql3dFramebuffer> createRenderTarget(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                       uint32_t depthStencilFormat, uint32_t storage, uint32_t flags,
                                                       uint32_t sampleCount) override;
    std::shared_ptr<ql3dFramebuffer> createFramebuffer(const FramebufferDesc& desc) override;
    std::shared_ptr<GpuBuffer> createBuffer(uint64_t length, uint32_t storage, uint32_t usage) override;
    std::shared_ptr<GpuBuffer> createBufferWithData(const MappedBuffer& data, uint32_t storage, uint32_t usage) override;
    std::shared_ptr<GpuBuffer> wrapBuffer(const MappedBuffer& data, uint32_t storage, uint32_t usage) override;
    std::shared_ptr<CommandQueue> newCommandQueue() override;
    std::shared_ptr<CommandQueue> mainCommandQueue() override;
    std::shared_ptr<CommandQueue> uploadCommandQueue() override;
    std::shared_ptr<RenderPipelineState> createRenderPipeline(const RenderPipelineDesc& desc) override;
    std::shared_ptr<DepthStencilState> createDepthStencilState(const DepthStencilDesc& desc) override;
    std::shared_ptr<ShaderLibrary> createShaderLibrary() override;
    std::shared_ptr<GpuFence> createFence() override;
    bool supportsFeature(uint32_t code) const override;
    uint32_t deviceLimit(uint32_t code) const override;
    std::string deviceName() const override { return "Metal"; }
    std::shared_ptr<CaptureScope> createCaptureScope() override;
    void* nativeDevice() const override { return device_.get(); }

    const std::shared_ptr<mtl::Device>& metalDevice() const { return device_; }
    const MetalPlatformInfo& platform() const { return platform_; }
    double lastPresentationTime() const;
    // A drawable's presentation at t seconds (0 or less: it was never shown): a shown one becomes the last
    // presentation, and the interval since the one before goes into the statistics' present ring; one not
    // shown puts an interval of 0 there. Nothing is pushed before the first presentation.
    void recordPresentation(double t);
    // Queues made by newCommandQueue that still exist (the main and upload queues are not registered).
    size_t registeredQueueCount();
    // The view's framebuffer of one frame, from the device's pool of view framebuffers: one whose frame has
    // finished (no command buffer holds it) is set up again, keeping its multisample twins when the size and
    // formats are those of the frame before. Registered with the device while in use.
    std::shared_ptr<MetalFramebuffer> viewFramebuffer(const FramebufferDesc& desc);
    const GpuObjectPool<MetalFramebuffer>& viewFramebufferPool() const { return viewFramebuffers_; }

private:
    std::shared_ptr<MetalTexture> makeTexture(const TextureDesc& desc);
    std::array<std::shared_ptr<GpuTexture>, 4> multisampleTwins(const FramebufferDesc& desc);
    uint32_t framebufferFlags(const FramebufferDesc& desc) const;
    GpuObjectPool<MetalFramebuffer> viewFramebuffers_;

    std::shared_ptr<mtl::Device> device_;
    MetalPlatformInfo platform_;
    std::shared_ptr<MetalCommandQueue> mainQueue_;
    std::shared_ptr<MetalCommandQueue> uploadQueue_;
    std::mutex queueMutex_;
    std::vector<std::weak_ptr<MetalCommandQueue>> queues_;
    mutable std::mutex presentationMutex_;
    double lastPresentation_ = 0;
};

// Null (with a reported error) when the platform has no Metal device; then selection falls back to GL.
std::shared_ptr<ql3dContext> createMetalContext(MetalPlatformInfo platform = {});
// A texture over an existing Metal texture (a drawable's, a pass descriptor's), its description read from
// the Metal texture. Not registered with a device and never counted in the frame statistics.
std::shared_ptr<MetalTexture> wrapPlatformTexture(std::shared_ptr<mtl::Texture> texture);
// The Metal texture behind an engine texture (null for textures of other back ends).
std::shared_ptr<mtl::Texture> metalTextureOf(const GpuTexture& texture);
// The resolve target of colour attachment i of a multisampled Metal framebuffer, else null.
std::shared_ptr<mtl::Texture> metalResolveTextureOf(const ql3dFramebuffer& framebuffer, uint32_t index);
// The validation of a pipeline description: a vertex function, and every reflected vertex input found by
// location with the same name. Messages go to the debug log.
bool validatePipelineDesc(const RenderPipelineDesc& desc);

} // namespace ql
