// A flush storm: the glyph atlas is flushed (full, or a language change) and the 300 text fields of a busy
// screen lay their text out again and fetch every glyph, rendering them all anew. Reference: the same 300
// fields laid out again with the atlas warm (every glyph already in it).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "text/Font.h"
#include "text/GlyphCache.h"
#include "text/ITextLayout.h"

namespace {

constexpr const char* kStormSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kFields = 300;

struct Screen {
    std::unique_ptr<ql::Font> font;
    std::vector<ql::String> texts;

    bool make() {
        if (!std::ifstream(kStormSans).good()) return false;
        font.reset(ql::Font::createFromFile(ql::String(kStormSans), 18));
        if (!font) return false;
        font->setOutline(1, 1, 2, 1, 18);
        for (int i = 0; i < kFields; ++i) {
            texts.emplace_back(("Gold " + std::to_string(i * 37) + " / Level " + std::to_string(i % 50) +
                                (i % 3 == 0 ? " - Ready to upgrade" : " ok"))
                                   .c_str());
        }
        return ql::GlyphCache::create(1024, 1024) != nullptr;
    }
    // Lays every field out and fetches its glyphs, as the fields' drawing does; the glyph count.
    size_t relayout() {
        size_t glyphs = 0;
        ql::GlyphQuad quad;
        for (const ql::String& text : texts) {
            std::unique_ptr<ql::ITextLayout> layout(font->createLayout(text, 0, true, 0, 240, 40, 1.0f, 0));
            while (layout->nextGlyph(quad)) ++glyphs;
            benchmark::DoNotOptimize(quad);
        }
        return glyphs;
    }
};

void run(benchmark::State& state, bool flush) {
    Screen screen;
    if (!screen.make()) { state.SkipWithError("DejaVu Sans is not installed"); return; }
    screen.relayout();
    size_t glyphs = 0;
    for (auto _ : state) {
        if (flush) ql::GlyphCache::get()->flush();
        glyphs += screen.relayout();
    }
    state.counters["fields/ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFields / 1000.0, benchmark::Counter::kIsRate);
    state.counters["glyphs"] = static_cast<double>(glyphs) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    ql::GlyphCache::destroy();
}

void BM_FlushStorm300Fields(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_FlushStorm300Fields)->Unit(benchmark::kMillisecond);

void BM_WarmRelayout300Fields(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_WarmRelayout300Fields)->Unit(benchmark::kMillisecond);

} // namespace
