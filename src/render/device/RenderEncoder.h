#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "render/device/GpuResource.h"

// Encoders record into a command buffer: the render encoder one render pass over a framebuffer, the blit
// encoder copies outside passes. The base classes keep what every back end shares (ended flag, debug-group
// depth, viewport and scissor) and count the pass traffic and draws into the command buffer.

namespace ql {

class CommandBuffer;

// Work that must run when a render pass ends and whose object may have to outlive the pass's GPU work:
// `finish` runs at `endEncoding`, then the object waits in the device's deferred-release list until the
// device shuts down.
class EndOfPassObject {
public:
    virtual ~EndOfPassObject() = default;
    virtual void finish() = 0;
};

// Primitives of `vertexCount` vertices of the type (1 point, 2 line, 3 strip, 4 triangle, 5 strip).
uint32_t primitiveCount(uint32_t primitiveType, uint32_t vertexCount);

// Every encoder is made by a shared-pointer factory and knows itself weakly from then on
// (weak_from_this), also when a kept encoder is handed out again.
class CommandEncoder : public std::enable_shared_from_this<CommandEncoder> {
public:
    explicit CommandEncoder(std::shared_ptr<CommandBuffer> commandBuffer) : commandBuffer_(std::move(commandBuffer)) {}
    virtual ~CommandEncoder() = default;
    CommandEncoder(const CommandEncoder&) = delete;
    CommandEncoder& operator=(const CommandEncoder&) = delete;

    virtual void endEncoding() { ended_ = true; }
    virtual bool isEnded() const { return ended_; }
    virtual void pushDebugGroup(const char* /*label*/) { ++debugGroupDepth_; }
    virtual void popDebugGroup() { --debugGroupDepth_; }
    int debugGroupDepth() const { return debugGroupDepth_; }
    const std::shared_ptr<CommandBuffer>& commandBuffer() const { return commandBuffer_; }

protected:
    // Back to the state of a new encoder on the command buffer (for encoders kept and handed out again).
    void restartEncoder(std::shared_ptr<CommandBuffer> commandBuffer) {
        commandBuffer_ = std::move(commandBuffer);
        debugGroupDepth_ = 0;
        ended_ = false;
    }

    std::shared_ptr<CommandBuffer> commandBuffer_;

private:
    int debugGroupDepth_ = 0;
    bool ended_ = false;
};

class ql3dRenderEncoder : public CommandEncoder {
public:
    ql3dRenderEncoder(std::shared_ptr<CommandBuffer> commandBuffer, std::shared_ptr<PassDescription> pass,
                      std::shared_ptr<ql3dFramebuffer> framebuffer)
        : CommandEncoder(std::move(commandBuffer)), renderPass_(std::move(pass)), framebuffer_(std::move(framebuffer)) {}

    // Marks the encoder ended, then hands the end-of-pass object over (finish, deferred release). Back ends
    // end their platform encoder first and then call this.
    void endEncoding() override;
    // Attached object finished and kept alive past the pass when the encoder ends (replaces one attached before).
    void setEndOfPassObject(std::shared_ptr<EndOfPassObject> object) { endOfPassObject_ = std::move(object); }
    const std::shared_ptr<EndOfPassObject>& endOfPassObject() const { return endOfPassObject_; }
    // Counts the pass into the command buffer (back ends that count call it when they open the pass):
    // bytes loaded and stored by colour attachment 0 and depth, one pass, one encoder.
    void recordPassTraffic();

    virtual void waitForFence(const std::shared_ptr<GpuFence>& fence) = 0;
    virtual void updateFence(const std::shared_ptr<GpuFence>& fence) = 0;
    // False when all six values equal the stored viewport.
    virtual bool setViewport(float originX, float originY, float width, float height, float znear, float zfar);
    void getViewport(float* out) const;
    virtual void setScissorRect(float x, float y, float width, float height);
    void getScissorRect(float* out) const;
    virtual void setPipelineState(const std::shared_ptr<RenderPipelineState>& state) = 0;
    virtual void setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) = 0;
    virtual void setVertexBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) = 0;
    virtual void setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) = 0;
    virtual void setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) = 0;
    virtual void setVertexTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) = 0;
    virtual void setFragmentTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) = 0;
    virtual void setFragmentSamplerState(const std::shared_ptr<SamplerState>& state, uint32_t index) = 0;
    virtual void setStencilReference(uint32_t front, uint32_t back) = 0;
    virtual void setDepthBias(float depthBias, float slopeScale, float clamp) = 0;
    virtual void draw(uint32_t primitiveType, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount) = 0;
    virtual void drawIndexed(uint32_t primitiveType, uint32_t indexCount, uint32_t indexType,
                             const std::shared_ptr<GpuBuffer>& indexBuffer, uint64_t indexBufferOffset,
                             uint32_t instanceCount) = 0;
    virtual void setBlendColor(float red, float green, float blue, float alpha) = 0;

    const std::shared_ptr<PassDescription>& renderPass() const { return renderPass_; }
    const std::shared_ptr<ql3dFramebuffer>& framebuffer() const { return framebuffer_; }

protected:
    // Back to the state of a new encoder of the pass (empty arguments let go of what it referred to).
    void restartRenderEncoder(std::shared_ptr<CommandBuffer> commandBuffer, std::shared_ptr<PassDescription> pass,
                              std::shared_ptr<ql3dFramebuffer> framebuffer) {
        restartEncoder(std::move(commandBuffer));
        renderPass_ = std::move(pass);
        framebuffer_ = std::move(framebuffer);
        viewport_ = {};
        scissor_ = {};
        endOfPassObject_.reset();
    }
    // Stores the scissor as given (back ends that clamp store the clamped rectangle).
    void storeScissorRect(float x, float y, float width, float height) { scissor_ = {x, y, width, height}; }

private:
    std::shared_ptr<PassDescription> renderPass_;
    std::shared_ptr<ql3dFramebuffer> framebuffer_;
    std::array<float, 6> viewport_{};
    std::array<float, 4> scissor_{};
    std::shared_ptr<EndOfPassObject> endOfPassObject_;
};

// True when a width x height region at (x, y) of `level` lies inside the texture and its rows, `bytesPerRow`
// apart, fit `bufferLength` bytes from `offset` (uncompressed formats; 64-bit arithmetic).
bool textureRegionFits(const TextureDesc& texture, uint32_t level, uint32_t x, uint32_t y, uint32_t width,
                       uint32_t height, uint64_t bufferLength, uint64_t offset, uint64_t bytesPerRow);

class BlitEncoder : public CommandEncoder {
public:
    explicit BlitEncoder(std::shared_ptr<CommandBuffer> commandBuffer) : CommandEncoder(std::move(commandBuffer)) {}

    virtual void copyBufferToBuffer(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset,
                                    const std::shared_ptr<GpuBuffer>& destination, uint64_t destinationOffset,
                                    uint64_t length) = 0;
    // Copies `depth` images of width x height, rows `bytesPerRow` apart and images bytesPerRow x height
    // apart, into `level` of the destination at (x, y), starting at array layer / cube face `slice` and
    // depth plane `originZ` (a 3-D texture), each further image one layer or plane on.
    virtual void copyBufferToTexture(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset,
                                     uint32_t bytesPerRow, const std::shared_ptr<GpuTexture>& destination,
                                     uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                     uint32_t slice = 0, uint32_t depth = 1, uint32_t originZ = 0) = 0;
    // Copies a region of a texture level into the buffer at the offset, rows `bytesPerRow` apart, top row
    // first (the row order uploads use). Refused (reported, nothing copied) when the region leaves the
    // level or the rows leave the buffer.
    // Always from slice 0; `originZ` and `depth` pick the depth planes of a 3-D texture (the GL back end
    // reads 2-D levels only and takes plane 0).
    virtual void copyTextureToBuffer(const std::shared_ptr<GpuTexture>& source, uint32_t level, uint32_t x, uint32_t y,
                                     uint32_t width, uint32_t height, const std::shared_ptr<GpuBuffer>& destination,
                                     uint64_t destinationOffset, uint32_t bytesPerRow, uint32_t originZ = 0,
                                     uint32_t depth = 1) = 0;
    virtual void generateMipmaps(const std::shared_ptr<GpuTexture>& texture) = 0;
    virtual void waitForFence(const std::shared_ptr<GpuFence>& fence) = 0;
    virtual void updateFence(const std::shared_ptr<GpuFence>& fence) = 0;
};

} // namespace ql
