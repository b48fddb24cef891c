// Texts recorded as quad runs (one batch choice for the box of each text, one commit per glyph) against
// the reference of one addQuad (one batch choice) per glyph. 400 texts of 32 glyphs in rows, each text
// followed by a small quad of another material over its first glyph, so every batch choice has earlier
// batches to test; recording only (the flush is the same for both).
#include <benchmark/benchmark.h>

#include <vector>

#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"

namespace {

constexpr int kTexts = 400;
constexpr int kGlyphs = 32;

struct TextScene {
    std::shared_ptr<ql::ql3dContext> device = ql::createNullContext();
    std::vector<ql::QuadRect> boxes;
    TextScene() {
        for (int t = 0; t < kTexts; ++t) {
            const float x = static_cast<float>((t % 4) * 260), y = static_cast<float>((t / 4) * 10);
            boxes.push_back({x, y, x + kGlyphs * 8.0f, y + 9});
        }
    }
};

void BM_TextQuadRuns(benchmark::State& state) {
    TextScene scene;
    ql::BatchRenderer renderer(scene.device);
    for (auto _ : state) {
        renderer.beginFrame(1040, 1000);
        for (const ql::QuadRect& box : scene.boxes) {
            if (renderer.beginQuadRun(nullptr, 1, box)) {
                for (int g = 0; g < kGlyphs; ++g) {
                    const float x = box.left + static_cast<float>(g) * 8;
                    renderer.commitQuad({x, box.top, x + 7, box.bottom}, {1, 1, 1, 1});
                }
                renderer.endQuadRun();
            }
            renderer.addQuad(nullptr, 2, {box.left, box.top, box.left + 4, box.top + 4}, {1, 0, 0, 1});
        }
        benchmark::DoNotOptimize(renderer.batchCount());
        renderer.endFrame();
    }
    state.SetItemsProcessed(state.iterations() * kTexts * kGlyphs);
}

void BM_TextQuadPerGlyphReference(benchmark::State& state) {
    TextScene scene;
    ql::BatchRenderer renderer(scene.device);
    for (auto _ : state) {
        renderer.beginFrame(1040, 1000);
        for (const ql::QuadRect& box : scene.boxes) {
            for (int g = 0; g < kGlyphs; ++g) {
                const float x = box.left + static_cast<float>(g) * 8;
                renderer.addQuad(nullptr, 1, {x, box.top, x + 7, box.bottom}, {1, 1, 1, 1});
            }
            renderer.addQuad(nullptr, 2, {box.left, box.top, box.left + 4, box.top + 4}, {1, 0, 0, 1});
        }
        benchmark::DoNotOptimize(renderer.batchCount());
        renderer.endFrame();
    }
    state.SetItemsProcessed(state.iterations() * kTexts * kGlyphs);
}

} // namespace

BENCHMARK(BM_TextQuadRuns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextQuadPerGlyphReference)->Unit(benchmark::kMicrosecond);
