#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/MappedBuffer.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Counts heap allocations of this test program, so a steady frame of the batch renderer can be shown to
// allocate nothing.
namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ql {
namespace {

TEST(BatchRendererSteadyFrame, AllocatesNothingOnceWarm) {
    auto device = createNullContext();
    auto target = device->createRenderTarget(256, 256, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    auto encoder = device->mainCommandQueue()->commandBuffer()->renderEncoder(
        device->createPassDescription(RenderPassDesc{}), target);
    auto pipeline = device->createRenderPipeline(RenderPipelineDesc{});
    std::array<std::shared_ptr<GpuTexture>, 2> textures;
    for (auto& t : textures) {
        TextureDesc desc;
        desc.width = desc.height = 4;
        t = device->createTextureWithData(desc, MappedBuffer::createAnonymous(64), 16);
    }
    BatchRenderer renderer(device);
    renderer.setPipelineResolver([&](uint32_t, bool) { return pipeline; });
    pushRenderContext(encoder);
    // Textures, scissor and a mask: every kind of batch and command.
    auto record = [&] {
        renderer.beginFrame(256, 256);
        for (int i = 0; i < 500; ++i) {
            const float x = static_cast<float>(i % 25) * 10, y = static_cast<float>(i / 25) * 10;
            renderer.addQuad(textures[static_cast<size_t>(i & 1)], 0, {x, y, x + 8, y + 8}, {1, 1, 1, 1});
        }
        renderer.setClipRect(true, {0, 0, 128, 128});
        renderer.beginMask(MaskValue::kFirst);
        renderer.addQuad(nullptr, 0, {0, 0, 64, 64}, {1, 1, 1, 1});
        renderer.useMask();
        renderer.addQuad(textures[0], 0, {0, 0, 256, 256}, {1, 1, 1, 1});
        renderer.endMask();
        renderer.setClipRect(false);
        // Free-corner quads, ring sectors and triangles under two nested mask levels.
        renderer.pushMask();
        renderer.addQuadCorners(nullptr, 0, {{{128, 100}, {228, 128}, {200, 228}, {100, 200}}}, {1, 1, 1, 1});
        renderer.applyMaskState(StencilUse::kTest);
        renderer.addRingSector(textures[1], 0, {164, 164}, 10, 40, 0, 5, {1, 1, 1, 1});
        renderer.pushMask();
        renderer.addQuad(nullptr, 0, {150, 150, 180, 180}, {1, 1, 1, 1});
        renderer.applyMaskState(StencilUse::kTestOutside);
        const BatchPoint triangle[] = {{140, 140}, {190, 140}, {140, 190}};
        renderer.addTriangles(textures[0], 0, triangle, nullptr, 3, {1, 1, 1, 1});
        renderer.popMask();
        renderer.popMask();
    };
    for (int warm = 0; warm < 3; ++warm) { // every vertex buffer of the renderer's ring made
        record();
        renderer.flush();
    }
    // The null device keeps a buffer's mapping area once made, so a warm flush, its vertex-buffer mapping
    // included, allocates nothing.
    long mark = gAllocations.load();
    record();
    const long recording = gAllocations.load() - mark;
    mark = gAllocations.load();
    const uint32_t draws = renderer.flush();
    const long flushing = gAllocations.load() - mark;
    popRenderContext();
    EXPECT_EQ(recording, 0);
    EXPECT_EQ(flushing, 0);
    // Two textures merged over the whole grid, then the mask and the masked quad; then one draw for each
    // shape under the nested masks.
    EXPECT_EQ(draws, 8u);
    // Two triangles per quad, 16 segments of the ring of two each, and the lone triangle.
    EXPECT_EQ(renderer.stats().triangles, 502u * 2 + 2 + 32 + 2 + 1);
}

} // namespace
} // namespace ql
