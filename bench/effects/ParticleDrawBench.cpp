// Drawing 20 effects of 200 particles through the batch renderer (on the null device, so the figures are
// the CPU side: projection, colours, quad recording and the flush's vertex packing), against recording the
// same number of upright quads straight into the renderer.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/BatchParticleSink.h"
#include "effects/EffectInstance.h"
#include "effects/ParticleModules.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

constexpr int kDrawEffects = 20;
constexpr int kDrawParticles = 200;

Matrix4 view() {
    Matrix4 m;
    m.m[0] = 24.0f;
    m.m[5] = -12.0f;
    m.m[9] = -24.0f;
    m.m[12] = 568.0f;
    m.m[13] = 500.0f;
    return m;
}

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
        renderer.beginFrame(1136, 640);
        for (auto& e : effects) {
            e->collectDrawData(sink);
        }
        benchmark::DoNotOptimize(renderer.flush());
        renderer.endFrame();
    }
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
        const float x = static_cast<float>((i * 37) % 1100);
        const float y = static_cast<float>((i * 53) % 600);
        rects.push_back(rectOf(x, y, x + 12.0f, y + 12.0f));
    }
    for (auto _ : state) {
        renderer.beginFrame(1136, 640);
        for (const QuadRect& r : rects) {
            renderer.addQuad(nullptr, BatchParticleSink::kFlatMaterial, r, {1.0f, 0.5f, 0.25f, 1.0f});
        }
        benchmark::DoNotOptimize(renderer.flush());
        renderer.endFrame();
    }
}
BENCHMARK(BM_ReferenceBareQuads4000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ql
