/*
 * Checks that a recorded list of draw commands replays as the right sequence of encoder calls.
 * Draw states are built first, then recorded with viewport, scissor and fence commands, and
 * finally replayed into an encoder that logs each call of interest as a short string. Comparing
 * that log with the expected one shows both the order and which bindings were skipped. Replaying
 * also empties the list, so a list can be filled again afterwards. The last test replays into a
 * command buffer and reads the counters of the null device.
 */
#include "render/device/DrawCommandList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Keeps the name of every encoder call it receives.
class RecordingEncoder : public ql3dRenderEncoder {
public:
    // The base class gets null for its first two arguments; just the framebuffer is real, and its
    // size shows up in the log when a viewport or scissor is recorded with zero size.
    RecordingEncoder(std::shared_ptr<ql3dFramebuffer> framebuffer)
        : ql3dRenderEncoder(nullptr, nullptr, std::move(framebuffer)) {}
    void waitForFence(const std::shared_ptr<GpuFence>&) override { calls.push_back("wait"); }
    void updateFence(const std::shared_ptr<GpuFence>&) override { calls.push_back("update"); }
    bool setViewport(float x, float y, float w, float h, float n, float f) override {
        calls.push_back("viewport " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
        // The base version runs as well, because its result is what the caller receives. The other
        // overrides return nothing and just log or ignore the call.
        return ql3dRenderEncoder::setViewport(x, y, w, h, n, f);
    }
    void setScissorRect(float, float, float w, float h) override {
        calls.push_back("scissor " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
    }
    void setPipelineState(const std::shared_ptr<RenderPipelineState>&) override { calls.push_back("pipeline"); }
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>&) override { calls.push_back("depth"); }
    void setVertexBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t i) override {
        calls.push_back("vertex " + std::to_string(i));
    }
    void setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t i) override {
        calls.push_back("vuniform " + std::to_string(i));
    }
    void setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t i) override {
        calls.push_back("funiform " + std::to_string(i));
    }
    // The overrides with empty bodies keep their calls out of the log, so the expected sequences
    // say nothing about them.
    void setVertexTexture(const std::shared_ptr<GpuTexture>&, uint32_t) override {}
    void setFragmentTexture(const std::shared_ptr<GpuTexture>& t, uint32_t i) override {
        // A null texture gets its own word, which makes unbinding visible. The buffer overrides do
        // not look at the pointer, so setting and clearing a vertex buffer are logged alike.
        calls.push_back(std::string(t ? "texture " : "untexture ") + std::to_string(i));
    }
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>&, uint32_t) override {}
    void setStencilReference(uint32_t front, uint32_t) override { calls.push_back("stencil " + std::to_string(front)); }
    void setDepthBias(float, float, float) override {}
    void draw(uint32_t, uint32_t, uint32_t count, uint32_t) override { calls.push_back("draw " + std::to_string(count)); }
    void drawIndexed(uint32_t, uint32_t count, uint32_t, const std::shared_ptr<GpuBuffer>& b, uint64_t, uint32_t) override {
        calls.push_back(std::string("indexed ") + std::to_string(count) + (b ? " with buffer" : ""));
    }
    void setBlendColor(float, float, float, float) override {}
    std::vector<std::string> calls;
};

struct Fixture {
    Fixture() : device(std::static_pointer_cast<NullContext>(createNullContext())) {
        TextureDesc desc;
        desc.width = 2;
        desc.height = 2;
        texture = device->createTextureWithData(desc, MappedBuffer(), 8);
        pipeline = device->createRenderPipeline(RenderPipelineDesc{});
        buffer = device->createBuffer(256, 0, 0);
        target = device->createRenderTarget(320, 200, PixelFormat::kRgba8, 0, 0, 0, 1);
    }
    // Declared first, so this reference is released last, after those to the objects the device
    // created.
    std::shared_ptr<NullContext> device;
    std::shared_ptr<GpuTexture> texture;
    std::shared_ptr<RenderPipelineState> pipeline;
    std::shared_ptr<GpuBuffer> buffer;
    std::shared_ptr<ql3dFramebuffer> target;
};

TEST(DrawCommandListTest, ReplayBindsOnlyWhatChangedAndAlwaysResendsTheStencilReference) {
    Fixture f;
    auto list = DrawCommandList::make(f.device);
    DrawStateBuilder builder;
    builder.setPipeline(f.pipeline).setFragmentTexture(3, f.texture).setVertexBuffer(f.buffer, 16, 0).setStencilReference(2);
    auto item = builder.take();
    const DrawState* items[] = {item.get()};
    // The size is zero and the target is not known while recording; replay fills in the whole
    // target, giving 320x200. The scissor recorded below behaves the same way.
    list->recordViewport(0, 0, 0, 0, 5, 6);
    // The viewport recorded before does not raise the returned number: the first draw gets 0 and
    // the second gets 1.
    EXPECT_EQ(list->recordDraw(DrawParameters{4, 6, 0}, items, 1), 0u);
    EXPECT_EQ(list->recordDraw(DrawParameters{4, 3, 0}, items, 1), 1u);
    DrawStateBuilder second;
    // Same pipeline as before, but no texture, vertex buffer or stencil reference. Replay has to
    // clear the slots the earlier state used and must not set the pipeline again.
    second.setPipeline(f.pipeline).setIndexBuffer(f.buffer, 0);
    auto indexedItem = second.take();
    const DrawState* indexed[] = {indexedItem.get()};
    list->recordIndexedDraw(DrawParameters{4, 12, 0}, indexed, 1);
    list->recordIndexedDraw(DrawParameters{4, 0, 0}, indexed, 1); // count 0: nothing drawn
    list->recordScissor(0, 0, 0, 0);
    list->recordUpdateFence(f.device->createFence());
    auto encoder = std::make_shared<RecordingEncoder>(f.target);
    list->replay(encoder);
    // The second draw uses the same state, so it adds just "stencil 2" and "draw 3". The indexed
    // draw then clears texture slot 3 and touches vertex slot 0, with no pipeline or stencil
    // entry. The draw with count 0 leaves no trace.
    const std::vector<std::string> expected = {
        "viewport 320x200", "texture 3", "vertex 0",  "pipeline", "stencil 2", "draw 6", "stencil 2", "draw 3",
        "untexture 3",      "vertex 0",  "indexed 12 with buffer", "scissor 320x200", "update"};
    EXPECT_EQ(encoder->calls, expected);
    EXPECT_EQ(list->commandCount(), 0u);
    // An empty list replays nothing.
    auto again = std::make_shared<RecordingEncoder>(f.target);
    list->replay(again);
    EXPECT_TRUE(again->calls.empty());
}

TEST(DrawCommandListTest, ChunksHold1024CommandsAndAreReused) {
    Fixture f;
    auto list = DrawCommandList::make(f.device);
    for (int i = 0; i < 1024; ++i) {
        list->recordScissor(0, 0, 1, 1);
    }
    EXPECT_EQ(list->chunkCount(), 1u);
    // 1024 commands fill the first chunk exactly without opening another; this one more needs the
    // second.
    list->recordScissor(0, 0, 1, 1);
    EXPECT_EQ(list->chunkCount(), 2u);
    EXPECT_EQ(list->commandCount(), 1025u);
    auto encoder = std::make_shared<RecordingEncoder>(f.target);
    list->replay(encoder);
    // Equal scissors in a row are not merged: each recorded one reaches the encoder.
    EXPECT_EQ(encoder->calls.size(), 1025u);
    // Replay reset the command count but kept both chunks. 1030 commands need 1024 in the first
    // and 6 in the second, so the chunk count stays at 2.
    for (int i = 0; i < 1030; ++i) {
        list->recordScissor(0, 0, 1, 1);
    }
    EXPECT_EQ(list->chunkCount(), 2u); // the second chunk is used again, none added
}

TEST(DrawCommandListTest, ReplayIntoACommandBufferEndsTheEncoder) {
    Fixture f;
    auto list = DrawCommandList::make(f.device);
    DrawStateBuilder builder;
    auto item = builder.setPipeline(f.pipeline).take();
    const DrawState* items[] = {item.get()};
    list->recordDraw(DrawParameters{4, 3, 0}, items, 1);
    auto commandBuffer = f.device->mainCommandQueue()->commandBuffer();
    // No encoder is passed in, so there is no call log to compare and the counters of the device
    // are checked. They can be read as absolute values because this fixture made a new device and
    // nothing has been drawn on it before.
    list->replayInto(*commandBuffer, f.device->createPassDescription(RenderPassDesc{}), f.target);
    EXPECT_EQ(f.device->record().drawCalls.load(), 1u);
    EXPECT_EQ(f.device->record().renderPasses.load(), 1u);
}

} // namespace
} // namespace ql
