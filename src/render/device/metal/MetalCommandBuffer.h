#pragma once

#include <array>
#include <deque>
#include <memory>
#include <mutex>

#include "port/metal/MetalApi.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"

// Metal command queues, command buffers and encoders. A queue keeps its committed command buffers in
// flight until the Metal completion handler (on the GPU's thread) takes them out and completes them.

namespace ql {

class MetalContext;

// Metal buffer index of uniform block 0; vertex streams use the indices below it.
constexpr uint32_t kMetalUniformBufferBase = 16;

class MetalCommandQueue final : public CommandQueue, public std::enable_shared_from_this<MetalCommandQueue> {
public:
    MetalCommandQueue(const std::shared_ptr<MetalContext>& device, std::shared_ptr<mtl::CommandQueue> queue)
        : device_(device), queue_(std::move(queue)) {}
    std::shared_ptr<CommandBuffer> commandBuffer() override;
    std::shared_ptr<ql3dContext> device() const override;
    const std::shared_ptr<mtl::CommandQueue>& native() const { return queue_; }

    // The first command buffer still in flight, or null.
    std::shared_ptr<CommandBuffer> firstInFlight();
    size_t inFlightCount();
    void addInFlight(const std::shared_ptr<CommandBuffer>& commandBuffer);
    void removeInFlight(const CommandBuffer* commandBuffer);

private:
    std::weak_ptr<MetalContext> device_;
    std::shared_ptr<mtl::CommandQueue> queue_;
    std::mutex mutex_;
    std::deque<std::shared_ptr<CommandBuffer>> inFlight_;
};

class MetalCommandBuffer final : public CommandBuffer {
public:
    MetalCommandBuffer(const std::shared_ptr<MetalContext>& device, std::shared_ptr<MetalCommandQueue> queue,
                       std::shared_ptr<mtl::CommandBuffer> commandBuffer);

    std::shared_ptr<BlitEncoder> blitEncoder() override;
    std::shared_ptr<ql3dRenderEncoder> renderEncoder(const std::shared_ptr<PassDescription>& pass,
                                                     const std::shared_ptr<ql3dFramebuffer>& framebuffer) override;
    void enqueue() override;
    void commit() override;
    void presentFramebuffer(const std::shared_ptr<ql3dFramebuffer>& framebuffer) override;
    void waitUntilCompleted() override;
    // Presents this drawable when the command buffer is committed.
    void presentDrawable(std::shared_ptr<mtl::Drawable> drawable);
    const std::shared_ptr<mtl::CommandBuffer>& native() const { return commandBuffer_; }
    // GPU seconds of the completed work (end - start); 0 before completion.
    double gpuTime() const;
    bool failed() const;

private:
    std::shared_ptr<MetalCommandQueue> queue_;
    std::shared_ptr<mtl::CommandBuffer> commandBuffer_;
    std::shared_ptr<mtl::Drawable> drawable_;
    bool committed_ = false;
    mutable std::mutex mutex_;
    double gpuTime_ = 0;
    bool failed_ = false;
    uint64_t frame_ = 0; // the device's frame counter when this command buffer was made
};

class MetalRenderEncoder final : public ql3dRenderEncoder {
public:
    MetalRenderEncoder(std::shared_ptr<CommandBuffer> commandBuffer, std::shared_ptr<PassDescription> pass,
                       std::shared_ptr<ql3dFramebuffer> framebuffer, std::shared_ptr<mtl::RenderCommandEncoder> encoder,
                       std::shared_ptr<mtl::Device> device);

    void endEncoding() override;
    void pushDebugGroup(const char* label) override;
    void popDebugGroup() override;
    void waitForFence(const std::shared_ptr<GpuFence>& fence) override;
    void updateFence(const std::shared_ptr<GpuFence>& fence) override;
    bool setViewport(float originX, float originY, float width, float height, float znear, float zfar) override;
    // Clamped to the framebuffer (Metal refuses a scissor that leaves the render target).
    void setScissorRect(float x, float y, float width, float height) override;
    void setPipelineState(const std::shared_ptr<RenderPipelineState>& state) override;
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) override;
    void setVertexBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) override;
    void setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) override;
    void setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) override;
    // Binds the texture and, at once, its own sampler at the same vertex index; an empty texture unbinds both.
    void setVertexTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) override;
    // Binds the texture at once; its own sampler (samplerStateForTexture) reaches Metal at the next draw,
    // unless a sampler state was set for that index: an explicit sampler wins whatever the call order.
    void setFragmentTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) override;
    // Stored; sent at the next draw. An empty state gives the index back to the texture's sampler.
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>& state, uint32_t index) override;
    void setStencilReference(uint32_t front, uint32_t back) override;
    void setDepthBias(float depthBias, float slopeScale, float clamp) override;
    void draw(uint32_t primitiveType, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount) override;
    void drawIndexed(uint32_t primitiveType, uint32_t indexCount, uint32_t indexType,
                     const std::shared_ptr<GpuBuffer>& indexBuffer, uint64_t indexBufferOffset,
                     uint32_t instanceCount) override;
    void setBlendColor(float red, float green, float blue, float alpha) override;

private:
    bool usable() const { return encoder_ != nullptr && !isEnded(); }
    std::shared_ptr<mtl::RenderCommandEncoder> encoder_;
    std::shared_ptr<mtl::Device> device_;
    // Sends, for each index, the explicit sampler if set, else the texture's, when it differs from what
    // Metal holds. Runs before every draw.
    void flushFragmentSamplers();
    std::array<std::shared_ptr<mtl::SamplerState>, 16> samplerOverrides_{};
    std::array<std::shared_ptr<mtl::SamplerState>, 16> textureSamplers_{};
    std::array<const mtl::SamplerState*, 16> boundFragmentSamplers_{}; // identity only
    bool hasPipeline_ = false;
};

class MetalBlitEncoder final : public BlitEncoder {
public:
    MetalBlitEncoder(std::shared_ptr<CommandBuffer> commandBuffer, std::shared_ptr<mtl::BlitCommandEncoder> encoder)
        : BlitEncoder(std::move(commandBuffer)), encoder_(std::move(encoder)) {}
    void endEncoding() override;
    void copyBufferToBuffer(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset,
                            const std::shared_ptr<GpuBuffer>& destination, uint64_t destinationOffset,
                            uint64_t length) override;
    void copyBufferToTexture(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset, uint32_t bytesPerRow,
                             const std::shared_ptr<GpuTexture>& destination, uint32_t level, uint32_t x, uint32_t y,
                             uint32_t width, uint32_t height, uint32_t slice = 0, uint32_t depth = 1,
                             uint32_t originZ = 0) override;
    void copyTextureToBuffer(const std::shared_ptr<GpuTexture>& source, uint32_t level, uint32_t x, uint32_t y,
                             uint32_t width, uint32_t height, const std::shared_ptr<GpuBuffer>& destination,
                             uint64_t destinationOffset, uint32_t bytesPerRow, uint32_t originZ = 0,
                             uint32_t depth = 1) override;
    // Copies a region of one texture level into another texture of the same pixel size (uploads into
    // private textures and render-target copies). Refused (reported) when either region leaves its level.
    void copyTextureToTexture(const std::shared_ptr<GpuTexture>& source, uint32_t sourceLevel, uint32_t sourceX,
                              uint32_t sourceY, uint32_t width, uint32_t height,
                              const std::shared_ptr<GpuTexture>& destination, uint32_t destinationLevel,
                              uint32_t destinationX, uint32_t destinationY, uint32_t sourceSlice = 0,
                              uint32_t destinationSlice = 0, uint32_t depth = 1);
    // Textures of one level are left alone.
    void generateMipmaps(const std::shared_ptr<GpuTexture>& texture) override;
    void waitForFence(const std::shared_ptr<GpuFence>& fence) override;
    void updateFence(const std::shared_ptr<GpuFence>& fence) override;

private:
    bool usable() const { return encoder_ != nullptr && !isEnded(); }
    std::shared_ptr<mtl::BlitCommandEncoder> encoder_;
};

} // namespace ql
