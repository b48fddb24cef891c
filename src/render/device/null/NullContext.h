#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "render/device/CommandBuffer.h"
#include "render/device/GpuObjectPool.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ql3dContext.h"

// The render device that draws nothing: every creation returns a real object of the expected kind,
// registered like on the other back ends; queues, command buffers and encoders accept every call; command
// buffers complete when committed. It keeps a record of what it was asked (NullDeviceRecord), so that
// headless runs and tests can see the work the game sent.

namespace ql {

// Counts of what a null device was asked; safe from any thread.
struct NullDeviceRecord {
    std::atomic<uint64_t> objectsCreated{0};
    std::atomic<uint64_t> commandBuffers{0};
    std::atomic<uint64_t> commits{0};
    std::atomic<uint64_t> presents{0};
    std::atomic<uint64_t> renderPasses{0};
    std::atomic<uint64_t> drawCalls{0};
    std::atomic<uint64_t> stateBinds{0};
};

// A buffer without GPU memory: a mapping is a fresh zero-filled scratch block of the whole length.
class NullBuffer final : public GpuBuffer {
public:
    using GpuBuffer::GpuBuffer;
    uint8_t* map(uint64_t offset, uint64_t length, uint32_t access) override;
    void unmap() override;
    uint32_t alignment() const override { return 1; }
    // Keeps no bytes: the length becomes the data's, as on the GL device.
    bool replaceContents(const MappedBuffer& data) override {
        setLength(data.length());
        return true;
    }

private:
    MappedBuffer scratch_;
    uint32_t access_ = 0;
};

// The null kinds: the base objects with their descriptions and nothing native.
class NullTexture final : public GpuTexture {
public:
    using GpuTexture::GpuTexture;
    // Keeps no texels: checks the region as the other back ends do and counts a new content version.
    bool replaceRegion(uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height, const uint8_t* data,
                       uint64_t length, uint32_t bytesPerRow) override;
};
class NullSamplerState final : public SamplerState {
public:
    using SamplerState::SamplerState;
};
class NullDepthStencilState final : public DepthStencilState {
public:
    using DepthStencilState::DepthStencilState;
};
class NullFence final : public GpuFence {};
class NullFramebuffer final : public ql3dFramebuffer {
public:
    using ql3dFramebuffer::ql3dFramebuffer;
};
class NullRenderPipelineState final : public RenderPipelineState {
public:
    using RenderPipelineState::RenderPipelineState;
};
// Builds every stage as a NullShaderFunction named by its entry point. SPIR-V variants are still parsed
// and reflected, so the stages carry their uniform blocks, textures and inputs.
class NullShaderLibrary final : public ShaderLibrary {
public:
    using ShaderLibrary::ShaderLibrary;
    std::shared_ptr<ShaderFunction> functionFromLibraryData(const std::array<uint8_t, 16>& identity,
                                                            const char* entryName, const uint8_t* data, uint64_t length,
                                                            std::vector<SampledImageBinding>& textures,
                                                            const std::vector<UniformBlockInfo>& blocks,
                                                            const ShaderConstantMap& constants,
                                                            SourceIdentity& sourceIdentity) override;
    std::shared_ptr<ShaderFunction> functionFromSource(const std::array<uint8_t, 16>& identity,
                                                       const SourceIdentity& sourceIdentity, const char* entryName,
                                                       const std::string& source,
                                                       std::vector<SampledImageBinding>& textures,
                                                       const ShaderConstantMap& constants) override;
    std::shared_ptr<ShaderFunction> functionFromModule(const std::shared_ptr<SpirvVariantLibrary>& module) override;

private:
    std::shared_ptr<ShaderFunction> make(const char* entryName);
};

// A stage of the null device: usable as either stage.
class NullShaderFunction final : public ShaderFunction {
public:
    using ShaderFunction::ShaderFunction;
    bool isVertex() const override { return true; }
    bool isFragment() const override { return true; }
};

class NullCommandQueue;

class NullContext : public ql3dContext {
public:
    NullContext();
    GpuBackend backend() const override { return GpuBackend::kNull; }

    uint32_t preferredColorFormat() const override { return PixelFormat::kNone; }
    void waitUntilIdle() override {}
    std::shared_ptr<SamplerState> createSampler(const SamplerDesc& desc) override;
    std::shared_ptr<GpuTexture> createTextureWithData(const TextureDesc& desc, const MappedBuffer& data,
                                                      uint32_t bytesPerRow) override;
    std::shared_ptr<PassDescription> createPassDescription(const RenderPassDesc& desc) override;
    std::shared_ptr<ql3dFramebuffer> createRenderTarget(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                       uint32_t depthStencilFormat, uint32_t storage, uint32_t flags,
                                                       uint32_t sampleCount) override;
    std::shared_ptr<ql3dFramebuffer> createFramebuffer(const FramebufferDesc& desc) override;
    std::shared_ptr<GpuBuffer> createBuffer(uint64_t length, uint32_t storage, uint32_t usage) override;
    std::shared_ptr<GpuBuffer> createBufferWithData(const MappedBuffer& data, uint32_t storage, uint32_t usage) override;
    std::shared_ptr<GpuBuffer> wrapBuffer(const MappedBuffer& data, uint32_t storage, uint32_t usage) override;
    std::shared_ptr<CommandQueue> newCommandQueue() override;
    // A queue of its own on every call; released queues are kept and handed out again (with the command
    // buffers they keep), so that a frame that asks for the queue allocates nothing.
    std::shared_ptr<CommandQueue> mainCommandQueue() override;
    std::shared_ptr<RenderPipelineState> createRenderPipeline(const RenderPipelineDesc& desc) override;
    std::shared_ptr<DepthStencilState> createDepthStencilState(const DepthStencilDesc& desc) override;
    std::shared_ptr<ShaderLibrary> createShaderLibrary() override;
    std::shared_ptr<GpuFence> createFence() override;
    // No feature unless set with setFeatureSupported (codes 0..63).
    bool supportsFeature(uint32_t code) const override { return code < 64 && ((features_ >> code) & 1u) != 0; }
    void setFeatureSupported(uint32_t code, bool supported) {
        if (code < 64) features_ = supported ? features_ | (uint64_t{1} << code) : features_ & ~(uint64_t{1} << code);
    }
    // The next `count` pipeline requests answer null (a device that cannot make them).
    void failNextPipelines(uint32_t count) { pipelineFailures_ = count; }
    uint32_t deviceLimit(uint32_t /*code*/) const override { return 0; }
    std::string deviceName() const override { return "null"; }
    std::shared_ptr<CaptureScope> createCaptureScope() override;
    void* nativeDevice() const override { return nullptr; }

    // A stage named by its entry point (what the null shader library hands out).
    std::shared_ptr<ShaderFunction> createShaderFunction(const std::string& name,
                                                         ShaderFunction::ConstantMap constants = {});

    NullDeviceRecord& record() { return record_; }

private:
    template <typename T, typename... Args>
    std::shared_ptr<T> make(Args&&... args);

    NullDeviceRecord record_;
    GpuObjectPool<NullCommandQueue> mainQueues_;
    uint64_t features_ = 0;
    uint32_t pipelineFailures_ = 0;
};

std::shared_ptr<ql3dContext> createNullContext();

class NullCommandBuffer;
class NullRenderEncoder;
using NullEncoderPool = GpuObjectPool<NullRenderEncoder>;

// Command buffers (and their render encoders) are kept when released and handed out again, so that a
// steady frame allocates nothing; a released buffer gives its slot back and drops what it held at once.
class NullCommandQueue final : public CommandQueue {
public:
    explicit NullCommandQueue(const std::shared_ptr<NullContext>& device);
    // Kept by the device while released: it lets go of the device then.
    void reuse(const std::shared_ptr<NullContext>& device) {
        keptDevice_ = device;
        device_ = device;
    }
    void releaseToPool() { keptDevice_.reset(); }
    std::shared_ptr<CommandBuffer> commandBuffer() override;
    std::shared_ptr<ql3dContext> device() const override { return nullptr; }
    // Command buffers made new rather than taken from the kept ones (for tests).
    size_t commandBuffersMade() const { return buffers_.createdCount(); }

private:
    std::shared_ptr<NullContext> keptDevice_;
    std::weak_ptr<NullContext> device_;
    GpuObjectPool<NullCommandBuffer> buffers_{kFramesKept};
    std::shared_ptr<NullEncoderPool> encoders_;
    static constexpr size_t kFramesKept = 4;
};

class NullCommandBuffer final : public CommandBuffer {
public:
    explicit NullCommandBuffer(const std::shared_ptr<NullContext>& device,
                               std::shared_ptr<NullEncoderPool> encoders = nullptr)
        : CommandBuffer(device), nullDevice_(device), encoders_(std::move(encoders)) {}
    // Taken again from its queue's keep: a slot as a new buffer has.
    void reuse() { restart(); }
    // Released to its queue's keep: handlers dropped unrun, waiters and tracked objects released, slot
    // given back, as when a buffer is deleted.
    void releaseToPool() { reset(); }

    std::shared_ptr<BlitEncoder> blitEncoder() override;
    std::shared_ptr<ql3dRenderEncoder> renderEncoder(const std::shared_ptr<PassDescription>& pass,
                                                     const std::shared_ptr<ql3dFramebuffer>& framebuffer) override;
    void enqueue() override {}
    // Completes at once: the handlers run and the waiters are signalled before commit returns.
    void commit() override;
    void presentFramebuffer(const std::shared_ptr<ql3dFramebuffer>& framebuffer) override;
    void waitUntilCompleted() override {}

private:
    std::weak_ptr<NullContext> nullDevice_;
    std::shared_ptr<NullEncoderPool> encoders_;
};

class NullRenderEncoder final : public ql3dRenderEncoder {
public:
    NullRenderEncoder(std::shared_ptr<CommandBuffer> commandBuffer, std::shared_ptr<PassDescription> pass,
                      std::shared_ptr<ql3dFramebuffer> framebuffer, std::shared_ptr<NullContext> device)
        : ql3dRenderEncoder(std::move(commandBuffer), std::move(pass), std::move(framebuffer)),
          device_(std::move(device)) {}
    // Kept encoders: taken again as a new encoder of the pass, released letting go of everything.
    void reuse(std::shared_ptr<CommandBuffer> commandBuffer, std::shared_ptr<PassDescription> pass,
               std::shared_ptr<ql3dFramebuffer> framebuffer, std::shared_ptr<NullContext> device) {
        restartRenderEncoder(std::move(commandBuffer), std::move(pass), std::move(framebuffer));
        device_ = std::move(device);
    }
    void releaseToPool() { reuse(nullptr, nullptr, nullptr, nullptr); }

    void waitForFence(const std::shared_ptr<GpuFence>&) override {}
    void updateFence(const std::shared_ptr<GpuFence>&) override {}
    void setPipelineState(const std::shared_ptr<RenderPipelineState>&) override { bind(); }
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>&) override { bind(); }
    void setVertexBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override { bind(); }
    void setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override { bind(); }
    void setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override { bind(); }
    void setVertexTexture(const std::shared_ptr<GpuTexture>&, uint32_t) override { bind(); }
    void setFragmentTexture(const std::shared_ptr<GpuTexture>&, uint32_t) override { bind(); }
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>&, uint32_t) override { bind(); }
    void setStencilReference(uint32_t, uint32_t) override {}
    void setDepthBias(float, float, float) override {}
    void draw(uint32_t, uint32_t, uint32_t, uint32_t) override { drawn(); }
    void drawIndexed(uint32_t, uint32_t, uint32_t, const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override {
        drawn();
    }
    void setBlendColor(float, float, float, float) override {}

private:
    void bind() {
        if (device_) device_->record().stateBinds.fetch_add(1, std::memory_order_relaxed);
    }
    void drawn() {
        if (device_) device_->record().drawCalls.fetch_add(1, std::memory_order_relaxed);
    }
    std::shared_ptr<NullContext> device_;
};

class NullBlitEncoder final : public BlitEncoder {
public:
    using BlitEncoder::BlitEncoder;
    void copyBufferToBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, const std::shared_ptr<GpuBuffer>&, uint64_t,
                            uint64_t) override {}
    void copyBufferToTexture(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t, const std::shared_ptr<GpuTexture>&,
                             uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t = 0, uint32_t = 1,
                             uint32_t = 0) override {}
    // Null textures hold no pixels: the region is checked and nothing is written.
    void copyTextureToBuffer(const std::shared_ptr<GpuTexture>& source, uint32_t level, uint32_t x, uint32_t y,
                             uint32_t width, uint32_t height, const std::shared_ptr<GpuBuffer>& destination,
                             uint64_t destinationOffset, uint32_t bytesPerRow, uint32_t originZ = 0,
                             uint32_t depth = 1) override;
    void generateMipmaps(const std::shared_ptr<GpuTexture>&) override {}
    void waitForFence(const std::shared_ptr<GpuFence>&) override {}
    void updateFence(const std::shared_ptr<GpuFence>&) override {}
};

class NullCaptureScope final : public CaptureScope {
public:
    void begin() override {}
    void end() override {}
};

} // namespace ql
