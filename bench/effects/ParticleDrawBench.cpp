// Drawing 20 effects of 200 particles through the batch renderer (on the null device, so the figures are
// the CPU side: projection, colours, quad recording and the flush's vertex packing), against recording the
// same number of upright quads straight into the renderer. The same effects drawn in 3-D (camera-facing
// quads projected to clip space, records sorted, vertices uploaded) against writing as many pre-projected
// quads into a vertex vector.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effects/BatchParticleSink.h"
#include "effects/EffectInstance.h"
#include "effects/ParticleModules.h"
#include "effects/ParticleRenderer.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Times the drawing of frozen effects: playingEffects steps them once while building them, and the
// timed loops draw without stepping, so each iteration handles the same particles. drawEffects
// sends them through a BatchParticleSink into a BatchRenderer using the 2-D matrix from view. The
// 3-D case records them in a ParticleDrawContext, which a ParticleRenderer flushes using the
// matrices from camera. Each path has a reference that emits 20 x 200 = 4000 quads from
// precomputed positions.
constexpr int kDrawEffects = 20;
constexpr int kDrawParticles = 200;

// Column-major world-to-pixel matrix: pixel x = 24x + 568 and pixel y = 500 - 12y - 24z, so height
// moves a point up the screen. The point (1, 2, 3) lands at (592, 404). The origin falls on the
// middle column of the 1136-wide frame. Entries not set here keep Matrix4's default.
Matrix4 view() {
    Matrix4 m;
    m.m[0] = 24.0f;
    m.m[5] = -12.0f;
    m.m[9] = -24.0f;
    m.m[12] = 568.0f;
    m.m[13] = 500.0f;
    return m;
}

// With turning set, the particles get a rotation speed, so their quads are no longer upright. A
// rate of 600 against a cap of 200 fills each effect within the single update(1.0f).
std::vector<std::unique_ptr<EffectInstance>> playingEffects(bool turning) {
    EmitterSettings s;
    s.maxParticles = kDrawParticles;
    s.mass = 1.0f;
    s.lifetimeBase.makeConstant(1000.0f);
    auto rate = std::make_shared<RateEmissionModule>();
    rate->looping = true;
    rate->rate.makeConstant(600.0f);
    auto cone = std::make_shared<ConeVelocityModule>();
    cone->velocity.makeConstant(5.0f);
    s.modules = {rate, cone};
    ParticleVisualSettings visuals;
    visuals.particleSize = 0.5f;
    if (turning) {
        visuals.rotationSpeed.makeConstant(1.0f);
    }
    std::vector<std::unique_ptr<EffectInstance>> effects;
    for (int i = 0; i < kDrawEffects; ++i) {
        effects.push_back(std::make_unique<EffectInstance>(s, visuals));
        effects.back()->update(1.0f);
    }
    return effects;
}

void drawEffects(benchmark::State& state, bool turning) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    BatchParticleSink sink(renderer);
    sink.setWorldToPixels(view());
    auto effects = playingEffects(turning);
    for (auto _ : state) {
        // Each iteration is one whole frame: the quads are collected after beginFrame and flushed
        // before endFrame.
        renderer.beginFrame(1136, 640);
        for (auto& e : effects) {
            e->collectDrawData(sink);
        }
        benchmark::DoNotOptimize(renderer.flush());
        renderer.endFrame();
    }
    // The sink lives through all iterations and its count adds up, hence the division. It gives
    // 4000 if each particle yields one quad.
    state.counters["quads"] = static_cast<double>(sink.quadCount()) / static_cast<double>(state.iterations());
}

void BM_DrawEffects20x200(benchmark::State& state) { drawEffects(state, false); }
BENCHMARK(BM_DrawEffects20x200)->Unit(benchmark::kMicrosecond);

void BM_DrawEffects20x200Turning(benchmark::State& state) { drawEffects(state, true); }
BENCHMARK(BM_DrawEffects20x200Turning)->Unit(benchmark::kMicrosecond);

void BM_ReferenceBareQuads4000(benchmark::State& state) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    std::vector<QuadRect> rects;
    for (int i = 0; i < kDrawEffects * kDrawParticles; ++i) {
        // Spreads the quads over the frame without random numbers: i = 30 gives 1110 % 1100 = 10
        // and 1590 % 600 = 390. The largest right and bottom edges, 1111 and 611, stay inside 1136
        // x 640.
        const float x = static_cast<float>((i * 37) % 1100);
        const float y = static_cast<float>((i * 53) % 600);
        // 12 pixels is the particle size of 0.5 at the 24 pixels per unit of view().
        rects.push_back(rectOf(x, y, x + 12.0f, y + 12.0f));
    }
    for (auto _ : state) {
        renderer.beginFrame(1136, 640);
        for (const QuadRect& r : rects) {
            // Uses the sink's own flat material, so both cases go through the renderer with the
            // same one.
            renderer.addQuad(nullptr, BatchParticleSink::kFlatMaterial, r, {1.0f, 0.5f, 0.25f, 1.0f});
        }
        benchmark::DoNotOptimize(renderer.flush());
        renderer.endFrame();
    }
}
BENCHMARK(BM_ReferenceBareQuads4000)->Unit(benchmark::kMicrosecond);

// The 3-D camera: 30 units in front of the effects, looking along +y, z up; a 60-degree perspective.
void camera(Matrix4& view, Matrix4& projection) {
    // Cleared first because just the non-zero entries are written below, whatever the caller's
    // matrices held.
    std::fill(std::begin(view.m), std::end(view.m), 0.0f);
    view.m[0] = 1.0f;
    // With column-major entries, world z becomes view y, and view z is -y - 30, so a point at y =
    // 0 lies 30 units down the negative z axis.
    view.m[9] = 1.0f;
    view.m[6] = -1.0f;
    view.m[14] = -30.0f;
    view.m[15] = 1.0f;
    std::fill(std::begin(projection.m), std::end(projection.m), 0.0f);
    projection.m[0] = 1.0f;
    projection.m[5] = 1.7f;
    projection.m[10] = -1.0f;
    // Makes clip w = -view z, the distance that x, y and z are later divided by. For a point at y
    // = 0, w is 30 and clip z is 30 - 1 = 29, a depth of about 0.97.
    projection.m[11] = -1.0f;
    projection.m[14] = -1.0f;
}

void BM_DrawEffects3d20x200(benchmark::State& state) {
    auto device = createNullContext();
    ParticleRenderer renderer(device);
    Matrix4 view, projection;
    camera(view, projection);
    auto effects = playingEffects(true);
    ParticleDrawContext context;
    context.renderer = &renderer;
    auto commands = device->mainCommandQueue()->commandBuffer();
    // One encoder serves all iterations and is ended after the loop, so opening a pass is not part
    // of the figure.
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), nullptr);
    for (auto _ : state) {
        renderer.beginFrame();
        renderer.setCamera(view, projection);
        // Without this the records of earlier frames would pile up and each iteration would draw
        // more than the last.
        context.clearRecords();
        for (size_t i = 0; i < effects.size(); ++i) {
            // One transform is rewritten for each effect, which moves them along x from -10 for
            // the first to 9 for the twentieth.
            context.transforms[0].m[12] = static_cast<float>(i) - 10.0f;
            effects[i]->draw(context, 0, false);
        }
        benchmark::DoNotOptimize(renderer.flush(*encoder, context.passes[0]));
    }
    encoder->endEncoding();
    state.counters["quads"] = static_cast<double>(renderer.quadCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawEffects3d20x200)->Unit(benchmark::kMicrosecond);

void BM_ReferenceProjectedQuads4000(benchmark::State& state) {
    Matrix4 view, projection;
    camera(view, projection);
    // Combined once before the loop, so each corner costs one matrix transform and not two.
    Matrix4 clip = projection;
    clip.multiply(view);
    std::vector<Vector3> centres;
    // Centres lie in the plane y = 0, with x from -10 to 9 and z from -6 to 5. For i = 3, 111 % 20
    // = 11 gives x = 1 and 159 % 12 = 3 gives z = -3.
    for (int i = 0; i < kDrawEffects * kDrawParticles; ++i)
        centres.push_back(Vector3{static_cast<float>((i * 37) % 20) - 10.0f, 0.0f, static_cast<float>((i * 53) % 12) - 6.0f});
    std::vector<ParticleVertex> vertices;
    for (auto _ : state) {
        // Keeps the capacity, so after the first iteration the pushes do not allocate.
        vertices.clear();
        for (const Vector3& c : centres) {
            // Four corners projected, six vertices written: the least a camera-facing quad costs.
            ParticleVertex corner[4];
            for (int k = 0; k < 4; ++k) {
                // k walks round the quad: left-bottom, right-bottom, right-top, left-top. The
                // half-width of 0.25 makes a side of 0.5, and the quad lies in the x-z plane
                // because the camera looks along y.
                const float x = c.x + ((k == 1 || k == 2) ? 0.25f : -0.25f);
                const float z = c.z + (k >= 2 ? 0.25f : -0.25f);
                const float* m = clip.m;
                // The y column, m[4] to m[7], is left out since y is 0 for all corners.
                corner[k] = ParticleVertex{m[0] * x + m[8] * z + m[12], m[1] * x + m[9] * z + m[13],
                                           m[2] * x + m[10] * z + m[14], m[3] * x + m[11] * z + m[15],
                                           0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
            }
            // Two triangles sharing the diagonal from corner 0 to corner 2, which makes 24,000
            // vertices for the 4000 quads.
            for (int k : {0, 1, 2, 0, 2, 3}) vertices.push_back(corner[k]);
        }
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_ReferenceProjectedQuads4000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ql
