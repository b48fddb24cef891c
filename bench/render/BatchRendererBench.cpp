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
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"

namespace {

constexpr int kQuads = 10000;

// The values travel as benchmark arguments: Arg() passes them in, and each benchmark casts
// state.range(0) back to a Scene.
enum Scene { kOneTexture = 0, kAlternating = 1, kWorstOverlap = 2 };

// Holds what the null-device benchmarks share, so batched and single draws see the same textures,
// rectangles and pipeline. The device comes first because the constructor makes the other objects
// from it.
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
            // A 4 by 4 texture backed by 64 bytes, which is four rows of 16.
            desc.width = desc.height = 4;
            t = device->createTextureWithData(desc, ql::MappedBuffer::createAnonymous(64), 16);
        }
        for (int i = 0; i < kQuads; ++i) {
            // The grid has 100 columns 10 apart with quads 8 wide, so neighbours leave a gap of 2.
            // Quad 1234 lies at x = 340, y = 120; the last one ends at 998, inside the 1024
            // target.
            const float x = scene == kWorstOverlap ? 100.0f : static_cast<float>((i % 100) * 10);
            const float y = scene == kWorstOverlap ? 100.0f : static_cast<float>((i / 100) * 10);
            rects.push_back({x, y, x + 8, y + 8});
        }
    }
    const std::shared_ptr<ql::GpuTexture>& texture(Scene scene, int i) const {
        // Odd and even quads use different textures, so in the alternating scenes no two
        // consecutive quads share one.
        return scene == kOneTexture ? textures[0] : textures[static_cast<size_t>(i & 1)];
    }
};

void BM_BatchRenderer(benchmark::State& state) {
    const auto scene = static_cast<Scene>(state.range(0));
    Fixture f(scene);
    ql::BatchRenderer renderer(f.device);
    // Returns the one pipeline whatever is asked for. The lambda refers to f, which is declared
    // before the renderer and so outlives it.
    renderer.setPipelineResolver([&](uint32_t, bool) { return f.pipeline; });
    // One encoder serves all frames here, so it is pushed once before the warm-up and popped once
    // after the loop.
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

// The same frame with its vertices written into the renderer's upload pools: each frame has a command
// buffer of its own, pushed on the pools, committed (the null device completes it at once).
void BM_BatchRendererPools(benchmark::State& state) {
    const auto scene = static_cast<Scene>(state.range(0));
    Fixture f(scene);
    ql::BatchRenderer renderer(f.device);
    renderer.setPipelineResolver([&](uint32_t, bool) { return f.pipeline; });
    ql::pushRenderContext(f.encoder);
    auto frame = [&] {
        auto commands = f.device->mainCommandQueue()->commandBuffer();
        // The command buffer is handed over at the start of the frame and committed only after
        // endFrame(), when the frame's vertices have been written.
        renderer.beginFrame(1024, 1024, commands);
        for (int i = 0; i < kQuads; ++i) {
            renderer.addQuad(f.texture(scene, i), 0, f.rects[static_cast<size_t>(i)], {1, 1, 1, 1});
        }
        renderer.flush();
        renderer.endFrame();
        commands->commit();
    };
    frame();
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
    // Room for six vertices per quad, 60000 in all, so each quad has a range of its own and none
    // is overwritten within a frame.
    auto buffer = f.device->createBuffer(static_cast<uint64_t>(kQuads) * 6 * sizeof(ql::BatchVertex), 0, 0);
    uint32_t draws = 0;
    for (auto _ : state) {
        // Reset for each frame, so the counter reports one frame's draws, 10000, and not a running
        // total.
        draws = 0;
        uint8_t* out = buffer->map(0, 0, 2);
        f.encoder->setPipelineState(f.pipeline);
        for (int i = 0; i < kQuads; ++i) {
            const auto& r = f.rects[static_cast<size_t>(i)];
            const ql::BatchVertex tl{r.left, r.top, 0, 0, 1, 1, 1, 1, {}}, tr{r.right, r.top, 1, 0, 1, 1, 1, 1, {}},
                br{r.right, r.bottom, 1, 1, 1, 1, 1, 1, {}}, bl{r.left, r.bottom, 0, 1, 1, 1, 1, 1, {}};
            // Two triangles that share the diagonal from top left to bottom right; without an
            // index buffer, those two corners are stored twice.
            const ql::BatchVertex quad[6] = {tl, tr, br, tl, br, bl};
            std::memcpy(out + static_cast<size_t>(i) * sizeof(quad), quad, sizeof(quad));
            f.encoder->setFragmentTexture(f.texture(scene, i), 0);
            // The bound offset is the one the vertices were copied to, so each draw can begin at
            // vertex 0.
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

// The same frames on the OpenGL ES device (Mesa), recorded, replayed and waited for: here every draw
// costs driver work, which is what batching saves. Timed from the steady frames on (three frames first).
constexpr const char* kGlVertex = "#version 300 es\nlayout(location = 0) in vec2 position;\n"
                                  "layout(location = 1) in vec4 color;\nout vec4 c;\n"
                                  "void main() { gl_Position = vec4(position, 0.0, 1.0); c = color; }\n";
constexpr const char* kGlFragment = "#version 300 es\nprecision mediump float;\nin vec4 c;\nout vec4 o;\n"
                                    "void main() { o = c; }\n";

// Runs either path with the same target, pipeline, textures and rectangles; only the code inside
// frame() differs.
void glFrames(benchmark::State& state, bool batched) {
    const auto scene = static_cast<Scene>(state.range(0));
    ql::SurfaceConfig config;
    config.allowedGraphicsApi = ql::GraphicsApi::kGles3;
    // Casting a null pointer gives null again, so the check below also covers a device that could
    // not be created.
    auto device = std::static_pointer_cast<ql::GlContext>(ql::createGlContext(config));
    if (!device) {
        state.SkipWithError("no OpenGL ES driver");
        return;
    }
    {
        auto target = device->createRenderTarget(1024, 1024, ql::PixelFormat::kRgba8, 0, 2, 0, 1);
        auto pass = device->createPassDescription(ql::RenderPassDesc{});
        ql::RenderPipelineDesc desc;
        desc.vertexFunction = device->createShaderFunction("batch_bench_vs", true, kGlVertex);
        desc.fragmentFunction = device->createShaderFunction("batch_bench_fs", false, kGlFragment);
        ql::VertexLayout layout;
        layout.stride = sizeof(ql::BatchVertex);
        layout.attributes.push_back(ql::VertexAttribute{0, 29, 0, "position", 0});
        // Colour starts at byte 16, after four floats: the position and the texture coordinates,
        // which these shaders do not read.
        layout.attributes.push_back(ql::VertexAttribute{1, 31, 16, "color", 0});
        desc.vertexLayouts.push_back(layout);
        desc.cullMode = 0;
        desc.colorAttachments[0].pixelFormat = ql::PixelFormat::kRgba8;
        auto pipeline = device->createRenderPipeline(desc);
        std::array<std::shared_ptr<ql::GpuTexture>, 2> textures;
        for (auto& t : textures) {
            ql::TextureDesc tdesc;
            tdesc.width = tdesc.height = 4;
            t = device->createTextureWithData(tdesc, ql::MappedBuffer::createAnonymous(64), 16);
        }
        std::vector<ql::QuadRect> rects;
        for (int i = 0; i < kQuads; ++i) {
            const float x = scene == kWorstOverlap ? 100.0f : static_cast<float>((i % 100) * 10);
            const float y = scene == kWorstOverlap ? 100.0f : static_cast<float>((i / 100) * 10);
            rects.push_back({x, y, x + 8, y + 8});
        }
        // Returns a shared_ptr by value, so both paths pay for the same reference count change per
        // quad.
        auto texture = [&](int i) { return scene == kOneTexture ? textures[0] : textures[static_cast<size_t>(i & 1)]; };
        ql::BatchRenderer renderer(device);
        renderer.setPipelineResolver([&](uint32_t, bool) { return pipeline; });
        auto naive = device->createBuffer(static_cast<uint64_t>(kQuads) * 6 * sizeof(ql::BatchVertex), 0, 0);
        auto depthStencil = device->createDepthStencilState(ql::DepthStencilDesc{});
        uint32_t draws = 0;
        auto frame = [&] {
            auto commands = device->mainCommandQueue()->commandBuffer();
            auto encoder = commands->renderEncoder(pass, target);
            if (batched) {
                // The encoder is new in each frame, so it is pushed and popped within the frame,
                // before endEncoding().
                ql::pushRenderContext(encoder);
                renderer.beginFrame(1024, 1024);
                for (int i = 0; i < kQuads; ++i) {
                    renderer.addQuad(texture(i), 0, rects[static_cast<size_t>(i)], {1, 1, 1, 1});
                }
                draws = renderer.flush();
                renderer.endFrame();
                ql::popRenderContext();
            } else {
                draws = 0;
                uint8_t* out = naive->map(0, 0, 2);
                encoder->setPipelineState(pipeline);
                encoder->setDepthStencilState(depthStencil);
                for (int i = 0; i < kQuads; ++i) {
                    const auto& r = rects[static_cast<size_t>(i)];
                    // Converts pixels of the 1024 target to clip space: 0 becomes -1 and 1024
                    // becomes 1 in x, with y flipped. The stacked quad's corner at 100, 100
                    // becomes about -0.805, 0.805.
                    const float x0 = r.left / 512 - 1, x1 = r.right / 512 - 1, y0 = 1 - r.top / 512,
                                y1 = 1 - r.bottom / 512;
                    const ql::BatchVertex tl{x0, y0, 0, 0, 1, 1, 1, 1, {}}, tr{x1, y0, 1, 0, 1, 1, 1, 1, {}},
                        br{x1, y1, 1, 1, 1, 1, 1, 1, {}}, bl{x0, y1, 0, 1, 1, 1, 1, 1, {}};
                    const ql::BatchVertex quad[6] = {tl, tr, br, tl, br, bl};
                    std::memcpy(out + static_cast<size_t>(i) * sizeof(quad), quad, sizeof(quad));
                    encoder->setFragmentTexture(texture(i), 0);
                    encoder->setVertexBuffer(naive, static_cast<uint64_t>(i) * sizeof(quad), 0);
                    encoder->draw(4, 0, 6, 1);
                    ++draws;
                }
                // The buffer is unmapped before the commit, as OpenGL ES does not allow draws from
                // a buffer that is still mapped.
                naive->unmap();
            }
            encoder->endEncoding();
            commands->commit();
            // Waiting puts the driver's work for the frame into the measured time, and the next
            // frame maps the naive buffer only after this one is done.
            commands->waitUntilCompleted();
        };
        // The first frames compile the driver's shader variants and make the buffers; both paths are timed
        // from their steady frames on.
        for (int warmUp = 0; warmUp < 3; ++warmUp) {
            frame();
        }
        for (auto _ : state) {
            frame();
        }
        state.SetItemsProcessed(state.iterations() * kQuads);
        state.counters["draws_per_frame"] = draws;
        // Pixels the last frame covered: both paths must draw the same picture.
        std::vector<uint8_t> pixels(1024 * 1024 * 4);
        auto* gl = static_cast<ql::GlFramebuffer*>(target.get());
        if (gl->readPixels(0, 0, 1024, 1024, pixels.data(), pixels.size(), 1024 * 4)) {
            double covered = 0;
            // Looks at the first byte of each four-byte pixel, which is enough because the quads
            // are white. Fully drawn, the grid scenes cover 10000 * 64 = 640000 pixels and the
            // stacked scene 64.
            for (size_t i = 0; i < pixels.size(); i += 4) covered += pixels[i] != 0 ? 1 : 0;
            state.counters["covered_pixels"] = covered;
        }
    }
    // The block above has ended, so the renderer, buffers, textures and target held there are
    // released before the device shuts down.
    device->shutdown();
}

void BM_GlBatchRenderer(benchmark::State& state) { glFrames(state, true); }
void BM_GlOneDrawPerQuad(benchmark::State& state) { glFrames(state, false); }

// Wall-clock time is used because a thread blocked in waitUntilCompleted() uses little CPU time,
// and the wait would otherwise hardly count.
BENCHMARK(BM_GlBatchRenderer)
    ->Arg(kOneTexture)
    ->Arg(kAlternating)
    ->Arg(kWorstOverlap)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GlOneDrawPerQuad)
    ->Arg(kOneTexture)
    ->Arg(kAlternating)
    ->Arg(kWorstOverlap)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The null-device rows take the scenes in the same order as the OpenGL ES rows but report
// microseconds, and by default CPU time.
BENCHMARK(BM_BatchRenderer)->Arg(kOneTexture)->Arg(kAlternating)->Arg(kWorstOverlap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchRendererPools)->Arg(kOneTexture)->Arg(kAlternating)->Arg(kWorstOverlap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneDrawPerQuad)->Arg(kOneTexture)->Arg(kAlternating)->Arg(kWorstOverlap)->Unit(benchmark::kMicrosecond);

} // namespace
