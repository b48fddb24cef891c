// The batch renderer's frame of 10,000 quads (record and flush on the null device's encoder) against the
// naive path that writes the same vertices and issues one draw per quad. Three scenes: one texture,
// alternating textures on a grid without overlap, and the worst case, alternating textures stacked on
// one spot. Counters: draws per frame (the steady frame's heap use is checked by the renderer's tests).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/MappedBuffer.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace {

constexpr int kQuads = 10000;

enum Scene { kOneTexture = 0, kAlternating = 1, kWorstOverlap = 2 };

struct Fixture {
    std::shared_ptr<ql::ql3dContext> device = ql::createNullContext();
    std::shared_ptr<ql::ql3dRenderEncoder> encoder;
    std::shared_ptr<ql::RenderPipelineState> pipeline;
    std::array<std::shared_ptr<ql::GpuTexture>, 2> textures;
    std::vector<ql::QuadRect> rects;

    explicit Fixture(Scene scene) {
        auto target = device->createRenderTarget(1024, 1024, ql::PixelFormat::kRgba8, 0, 2, 0, 1);
        encoder = device->mainCommandQueue()->commandBuffer()->renderEncoder(
            device->createPassDescription(ql::RenderPassDesc{}), target);
        pipeline = device->createRenderPipeline(ql::RenderPipelineDesc{});
        for (auto& t : textures) {
            ql::TextureDesc desc;
            desc.width = desc.height = 4;
            t = device->createTextureWithData(desc, ql::MappedBuffer::createAnonymous(64), 16);
        }
        for (int i = 0; i < kQuads; ++i) {
            const float x = scene == kWorstOverlap ? 100.0f : static_cast<float>((i % 100) * 10);
            const float y = scene == kWorstOverlap ? 100.0f : static_cast<float>((i / 100) * 10);
            rects.push_back({x, y, x + 8, y + 8});
        }
    }
    const std::shared_ptr<ql::GpuTexture>& texture(Scene scene, int i) const {
        return scene == kOneTexture ? textures[0] : textures[static_cast<size_t>(i & 1)];
    }
};

void BM_BatchRenderer(benchmark::State& state) {
    const auto scene = static_cast<Scene>(state.range(0));
    Fixture f(scene);
    ql::BatchRenderer renderer(f.device);
    renderer.setPipelineResolver([&](uint32_t, bool) { return f.pipeline; });
    ql::pushRenderContext(f.encoder);
    auto frame = [&] {
        renderer.beginFrame(1024, 1024);
        for (int i = 0; i < kQuads; ++i) {
            renderer.addQuad(f.texture(scene, i), 0, f.rects[static_cast<size_t>(i)], {1, 1, 1, 1});
        }
        renderer.flush();
        renderer.endFrame();
    };
    frame(); // warm: batch storage and vertex buffers reach their steady size
    frame();
    for (auto _ : state) frame();
    ql::popRenderContext();
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["draws_per_frame"] = renderer.stats().drawCalls;
}

// Reference: every quad drawn on its own (its vertices written, its texture and buffer range bound).
void BM_OneDrawPerQuad(benchmark::State& state) {
    const auto scene = static_cast<Scene>(state.range(0));
    Fixture f(scene);
    auto buffer = f.device->createBuffer(static_cast<uint64_t>(kQuads) * 6 * sizeof(ql::BatchVertex), 0, 0);
    uint32_t draws = 0;
    for (auto _ : state) {
        draws = 0;
        uint8_t* out = buffer->map(0, 0, 2);
        f.encoder->setPipelineState(f.pipeline);
        for (int i = 0; i < kQuads; ++i) {
            const auto& r = f.rects[static_cast<size_t>(i)];
            const ql::BatchVertex tl{r.left, r.top, 0, 0, 1, 1, 1, 1}, tr{r.right, r.top, 1, 0, 1, 1, 1, 1},
                br{r.right, r.bottom, 1, 1, 1, 1, 1, 1}, bl{r.left, r.bottom, 0, 1, 1, 1, 1, 1};
            const ql::BatchVertex quad[6] = {tl, tr, br, tl, br, bl};
            std::memcpy(out + static_cast<size_t>(i) * sizeof(quad), quad, sizeof(quad));
            f.encoder->setFragmentTexture(f.texture(scene, i), 0);
            f.encoder->setVertexBuffer(buffer, static_cast<uint64_t>(i) * sizeof(quad), 0);
            f.encoder->draw(4, 0, 6, 1);
            ++draws;
        }
        buffer->unmap();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["draws_per_frame"] = draws;
}

BENCHMARK(BM_BatchRenderer)->Arg(kOneTexture)->Arg(kAlternating)->Arg(kWorstOverlap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneDrawPerQuad)->Arg(kOneTexture)->Arg(kAlternating)->Arg(kWorstOverlap)->Unit(benchmark::kMicrosecond);

} // namespace
