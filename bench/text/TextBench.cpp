// Laying text out against bare HarfBuzz shaping of the same text, and rasterising glyphs against bare
// FreeType rendering of the same glyphs.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <fstream>
#include <string>
#include <vector>

#include "port/text/Typesetter.h"

namespace {

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The text is built once, on the first call, and later calls return the same string. Each sentence
// is 64 ASCII characters with its trailing space, so the paragraph is 8 * 64 = 512 bytes.
const std::string& paragraph() {
    static const std::string text = [] {
        std::string s;
        for (int i = 0; i < 8; ++i) s += "The quick brown fox jumps over the lazy dog, and keeps running. ";
        return s;
    }();
    return text;
}

void BM_TypesetterLayout(benchmark::State& state) {
    ql::FontLibrary fonts;
    const int face = fonts.addFaceFile(kSans);
    if (face < 0) { state.SkipWithError("DejaVu Sans is not installed"); return; }
    ql::Typesetter typesetter(fonts);
    ql::TypesetOptions options;
    options.maxWidth = static_cast<float>(state.range(0));
    size_t glyphs = 0;
    for (auto _ : state) {
        ql::TextLayout layout = typesetter.layout(paragraph(), face, 16, options);
        glyphs += layout.glyphs.size();
        benchmark::DoNotOptimize(layout.glyphs.data());
    }
    // kIsRate divides the value by the measured seconds, so thousands of glyphs per second read as
    // glyphs per millisecond: 500,000 glyphs in 2 s give 500 / 2 = 250.
    state.counters["glyphs/ms"] = benchmark::Counter(static_cast<double>(glyphs) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypesetterLayout)->Arg(0)->Arg(300);

// Reference: one hb_shape of the whole paragraph, no bidi, breaking or placement.
void BM_BareHbShape(benchmark::State& state) {
    std::ifstream in(kSans, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration. A file that cannot
    // be opened leaves the vector empty, which the next line tests.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) { state.SkipWithError("DejaVu Sans is not installed"); return; }
    // READONLY mode makes the blob point into the vector instead of copying it, so bytes must stay
    // alive and unresized until the blob is destroyed below.
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    // Positions come out in 1/64 pixel: 16 * 64 = 1024 units per em, the same size 16 the
    // typesetter is given.
    hb_font_set_scale(font, 16 * 64, 16 * 64);
    hb_buffer_t* buffer = hb_buffer_create();
    size_t glyphs = 0;
    for (auto _ : state) {
        // Shaping replaces the buffer's text with glyphs, so each pass must empty it and add the
        // text again; the buffer object itself is reused.
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, paragraph().data(), static_cast<int>(paragraph().size()), 0, -1);
        // hb_shape needs direction and script set. They are guessed from the buffer's text, so
        // this has to follow the add.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        glyphs += hb_buffer_get_length(buffer);
        benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
    }
    state.counters["glyphs/ms"] = benchmark::Counter(static_cast<double>(glyphs) / 1000.0, benchmark::Counter::kIsRate);
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}
BENCHMARK(BM_BareHbShape);

// Cold glyphs: every iteration renders glyphs 1..400 once (FreeType keeps no rendered glyphs).
constexpr uint32_t kGlyphs = 400;

void BM_PlatformFontRasterize(benchmark::State& state) {
    ql::FontLibrary fonts;
    const int face = fonts.addFaceFile(kSans);
    if (face < 0) { state.SkipWithError("DejaVu Sans is not installed"); return; }
    ql::PlatformFont* font = fonts.font(face, 24);
    std::vector<uint8_t> bitmap(128 * 128);
    size_t done = 0;
    for (auto _ : state) {
        // Starts at 1 because glyph 0 is the font's missing-glyph shape.
        for (uint32_t g = 1; g <= kGlyphs; ++g) {
            ql::GlyphImage image;
            font->rasterize(g, bitmap.data(), 128, 128, 128, image);
        }
        done += kGlyphs;
        benchmark::DoNotOptimize(bitmap.data());
    }
    state.counters["glyphs/ms"] = benchmark::Counter(static_cast<double>(done) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlatformFontRasterize);

void BM_BareFtRenderGlyph(benchmark::State& state) {
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    if (FT_New_Face(library, kSans, 0, &face) != 0) { state.SkipWithError("DejaVu Sans is not installed"); FT_Done_FreeType(library); return; }
    // Sizes are in 1/64 point, and at 72 dpi a point is one pixel, so 24 * 64 = 1536 gives the 24
    // pixels used above. Width 0 means same as the height.
    FT_Set_Char_Size(face, 0, 24 * 64, 72, 72);
    size_t done = 0;
    for (auto _ : state) {
        for (uint32_t g = 1; g <= kGlyphs; ++g) {
            // NO_BITMAP forces the outline, so there is something to render. The face has one
            // glyph slot, overwritten by the next load.
            if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
        done += kGlyphs;
    }
    state.counters["glyphs/ms"] = benchmark::Counter(static_cast<double>(done) / 1000.0, benchmark::Counter::kIsRate);
    // The face goes first: closing the library also frees its remaining faces, which would leave
    // this pointer dangling.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_BareFtRenderGlyph);

} // namespace
