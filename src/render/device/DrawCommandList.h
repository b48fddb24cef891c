#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/device/GpuResource.h"

// Draws, viewports, scissor rectangles and fence operations recorded without an encoder and replayed later
// into a render encoder, binding only the state that changed since the previous draw of the replay.
// Recording never touches the device. Not thread-safe (one list, one thread at a time).

namespace ql {

class ql3dRenderEncoder;
class CommandBuffer;

// The complete binding state of one draw; items given to a draw are partial states of the same shape
// (only the slots named by their masks and flags, and a non-null pipeline or depth-stencil state, count).
struct DrawState {
    std::array<std::shared_ptr<GpuTexture>, 16> fragmentTextures{};
    std::array<std::shared_ptr<GpuBuffer>, 4> vertexBuffers{};
    std::array<uint32_t, 4> vertexBufferOffsets{};
    std::shared_ptr<RenderPipelineState> pipeline;
    std::shared_ptr<DepthStencilState> depthStencilState;
    std::array<std::shared_ptr<GpuBuffer>, 4> uniformBuffers{};
    std::array<uint32_t, 4> uniformBufferOffsets{0xFFFFFFFFu, 0, 0, 0};
    uint16_t textureMask = 0;
    uint16_t vertexBufferMask = 0;
    uint16_t uniformBufferMask = 0;
    bool hasIndexBuffer = false;
    bool hasStencilReference = false;
    std::shared_ptr<GpuBuffer> indexBuffer;
    uint32_t indexBufferOffset = 0xFFFFFFFFu;
    uint32_t stencilReference = 0;

    // Back to a fresh state, releasing what it holds.
    void clear() { *this = DrawState(); }
};

// Builds one item, taken from the process-wide item pool on first use.
class DrawStateBuilder {
public:
    DrawStateBuilder& setPipeline(std::shared_ptr<RenderPipelineState> pipeline);
    DrawStateBuilder& setDepthStencilState(std::shared_ptr<DepthStencilState> state);
    // index 0..15; others are ignored.
    DrawStateBuilder& setFragmentTexture(uint32_t index, std::shared_ptr<GpuTexture> texture);
    // index 0..3; others are ignored.
    DrawStateBuilder& setVertexBuffer(std::shared_ptr<GpuBuffer> buffer, uint32_t offset, uint32_t index);
    DrawStateBuilder& setUniformBuffer(uint32_t index, std::shared_ptr<GpuBuffer> buffer, uint32_t offset);
    DrawStateBuilder& setIndexBuffer(std::shared_ptr<GpuBuffer> buffer, uint32_t offset);
    DrawStateBuilder& setStencilReference(uint32_t value);
    // The item, leaving the builder empty.
    std::shared_ptr<DrawState> take();
    void clear() { item_.reset(); }

private:
    DrawState& item();
    std::shared_ptr<DrawState> item_;
};

struct DrawParameters {
    uint32_t primitiveType = 4;
    uint32_t count = 0;
    // First vertex of a plain draw, index type of an indexed one.
    uint32_t third = 0;
};

class DrawCommandList : public std::enable_shared_from_this<DrawCommandList> {
public:
    static constexpr uint32_t kChunkCapacity = 1024;

    static std::shared_ptr<DrawCommandList> make(const std::shared_ptr<ql3dContext>& device);
    explicit DrawCommandList(const std::shared_ptr<ql3dContext>& device);

    uint32_t recordDraw(const DrawParameters& draw, const DrawState* const* items, uint32_t itemCount);
    uint32_t recordIndexedDraw(const DrawParameters& draw, const DrawState* const* items, uint32_t itemCount);
    void recordViewport(float x, float y, float width, float height, float znear, float zfar);
    void recordScissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void recordUpdateFence(std::shared_ptr<GpuFence> fence);
    void recordWaitFence(std::shared_ptr<GpuFence> fence);

    // Runs every recorded command into the encoder and empties the list (its chunks stay for reuse).
    void replay(const std::shared_ptr<ql3dRenderEncoder>& encoder);
    // Opens a render encoder on the command buffer for the pass and framebuffer, replays, ends it.
    void replayInto(CommandBuffer& commandBuffer, const std::shared_ptr<PassDescription>& pass,
                    const std::shared_ptr<ql3dFramebuffer>& framebuffer);

    uint32_t chunkCount() const;
    uint32_t commandCount() const;

private:
    enum class Kind : uint8_t { kDraw = 0, kViewport = 1, kScissor = 2, kUpdateFence = 3, kWaitFence = 4 };
    // 28 bytes: the kind at byte 0, the payload at bytes 4..27. A draw: state index (4), indexed flag (8),
    // primitive type (12), count (16), first vertex or index type (20). A viewport: six floats from 4. A
    // scissor: four u32 from 4. A fence: its index into the fence list (4).
    struct Command {
        Kind kind = Kind::kDraw;
        uint8_t reserved[3] = {};
        uint8_t payload[24] = {};
        uint32_t word(size_t at) const;
        void setWord(size_t at, uint32_t value);
        float real(size_t at) const;
        void setReal(size_t at, float value);
    };
    static_assert(sizeof(Command) == 28, "a recorded command is a 28-byte record");
    struct Chunk {
        std::array<Command, kChunkCapacity> commands{};
        uint32_t count = 0;
        std::unique_ptr<Chunk> next;
    };

    Command& append();
    uint32_t recordDrawState(const DrawParameters& draw, const DrawState* const* items, uint32_t itemCount, bool indexed);

    std::unique_ptr<Chunk> firstChunk_;
    Chunk* currentChunk_;
    std::weak_ptr<ql3dContext> device_;
    std::vector<DrawState> drawStates_;
    std::vector<std::shared_ptr<GpuFence>> fences_;
};

} // namespace ql
