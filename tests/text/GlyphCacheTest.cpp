#include "text/GlyphCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "text/Font.h"
#include "text/FontManager.h"
#include "text/StartupFontSetup.h"
#include "TextTestFonts.h"

namespace ql {
namespace {


#define REQUIRE_SANS()                                                                                       \
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed"

struct Fonts {
    FontLibrary library;
    int face = library.addFaceFile(kSans);
};

bool sameQuad(const GlyphQuad& a, const GlyphQuad& b) {
    return a.uMin == b.uMin && a.vMin == b.vMin && a.uMax == b.uMax && a.vMax == b.vMax && a.x0 == b.x0 &&
           a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

TEST(GlyphCache, KeyHoldsTheFontAndTheWholeStyle) {
    REQUIRE_SANS();
    Fonts f;
    GlyphCache cache(GlyphAtlas::create(512, 512));
    PlatformFont* small = f.library.font(f.face, 16);
    PlatformFont* large = f.library.font(f.face, 32);
    const uint32_t glyph = small->glyphFor('g');
    GlyphQuad first, again;
    ASSERT_TRUE(cache.getGlyph(*small, glyph, first, {}));
    ASSERT_TRUE(cache.getGlyph(*small, glyph, again, {}));
    EXPECT_TRUE(sameQuad(first, again));
    EXPECT_EQ(cache.entryCount(), 1u);

    struct Case {
        const PlatformFont* font;
        GlyphStyle style;
    } cases[] = {
        {large, {}},
        {small, {0, 16, 0, 0, 0, false, false}}, // a padding of 16 is not a padding of 0
        {small, {0, 0, 0, 0, 0, false, true}},
        {small, {30, 0, 0, 0, 0, false, false}},
    };
    size_t expected = 1;
    for (const Case& c : cases) {
        GlyphQuad quad;
        ASSERT_TRUE(cache.getGlyph(*c.font, glyph, quad, c.style));
        EXPECT_FALSE(sameQuad(quad, first)) << expected;
        EXPECT_EQ(cache.entryCount(), ++expected);
    }
}

TEST(GlyphCache, QuadCoversTheRasterisedGlyph) {
    REQUIRE_SANS();
    Fonts f;
    GlyphCache cache(GlyphAtlas::create(256, 128));
    PlatformFont* font = f.library.font(f.face, 24);
    const uint32_t glyph = font->glyphFor('A');
    GlyphImage box;
    ASSERT_TRUE(font->measureGlyph(glyph, box));
    GlyphQuad inner, padded;
    ASSERT_TRUE(cache.getGlyph(*font, glyph, inner, {24, 2, 3, 4, 5, false, false}));
    ASSERT_TRUE(cache.getGlyph(*font, glyph, padded, {24, 2, 3, 4, 5, true, false}));
    EXPECT_EQ(inner.x0, box.left);
    EXPECT_EQ(inner.y0, -box.top);
    // The blank gap column and row after a cell stay outside both quads: a quad that reached into the gap
    // sampled the next cell's first pixels wherever it was drawn at a fractional position (thin lines
    // beside glyphs).
    EXPECT_EQ(inner.x1 - inner.x0, box.width);
    EXPECT_EQ(inner.y1 - inner.y0, box.height);
    EXPECT_EQ(padded.x0, box.left - 5);
    EXPECT_EQ(padded.y0, -box.top - 2);
    EXPECT_EQ(padded.x1 - padded.x0, box.width + 5 + 3);
    EXPECT_EQ(padded.y1 - padded.y0, box.height + 2 + 4);
    {
        const int gapX = (padded.uMax * 256 + 65534) / 65535; // the first column after the padded cell
        const int rowTop = padded.vMin * 128 / 65535;
        const int rowBottom = (padded.vMax * 128 + 65534) / 65535;
        for (int y = rowTop; y <= rowBottom; ++y) {
            EXPECT_EQ(cache.pixels()[(y * 256 + gapX) * 4 + 3], 0) << "gap column, row " << y;
        }
    }
    EXPECT_EQ(padded.uMin, 0);
    // The glyph's pixels are in the atlas where its texture rectangle points, and white.
    const int x0 = inner.uMin * 256 / 65535 + 1, y0 = inner.vMin * 128 / 65535 + 1;
    int lit = 0;
    for (int y = y0; y < y0 + box.height - 1; ++y) {
        for (int x = x0; x < x0 + box.width - 1; ++x) {
            const uint8_t* p = cache.pixels() + (y * 256 + x) * 4;
            lit += p[0] > 200 && p[3] > 200;
        }
    }
    EXPECT_GT(lit, 20);
    int top = 0, bottom = 0;
    ASSERT_TRUE(cache.dirtyRows(top, bottom));
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, box.height + 2 + 4 + 1 + 1);
    cache.markUploaded();
    EXPECT_FALSE(cache.dirtyRows(top, bottom));
}

TEST(GlyphCache, FullAtlasFlushesOnceAndTooLargeCellsAreRefused) {
    REQUIRE_SANS();
    Fonts f;
    GlyphCache cache(GlyphAtlas::create(64, 64));
    PlatformFont* font = f.library.font(f.face, 20);
    const uint32_t generation = GlyphCache::layoutGeneration();
    GlyphQuad quad;
    for (char c = 'A'; c <= 'Z'; ++c) ASSERT_TRUE(cache.getGlyph(*font, font->glyphFor(static_cast<char32_t>(c)), quad, {}));
    EXPECT_GT(GlyphCache::layoutGeneration(), generation); // dropped everything at least once
    EXPECT_LT(cache.entryCount(), 26u);

    // A cell larger than the atlas: refused, the atlas kept.
    const size_t kept = cache.entryCount();
    const uint32_t before = GlyphCache::layoutGeneration();
    PlatformFont* huge = f.library.font(f.face, 200);
    EXPECT_FALSE(cache.getGlyph(*huge, huge->glyphFor('W'), quad, {}));
    EXPECT_TRUE(sameQuad(quad, GlyphQuad{}));
    EXPECT_FALSE(cache.getGlyph(*font, font->glyphFor('W'), quad, {0, 64, 64, 64, 64, false, false}));
    EXPECT_EQ(cache.entryCount(), kept);
    EXPECT_EQ(GlyphCache::layoutGeneration(), before);
}

TEST(GlyphCache, DistanceFieldAndShadow) {
    // A 3x3 solid square in a 9x9 RGBA cell.
    constexpr int kSize = 9;
    struct Case {
        int spread;
        int x, y;
        int channel1;
    } cases[] = {
        {0, 4, 4, 255}, // spread 0 acts as 1: no division by zero
        {0, 0, 0, 0},
        {1, 2, 4, 0},
        {4, 2, 4, 95}, // one pixel outside over a spread of four
        {4, 3, 4, 159},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> cell(kSize * kSize * 4, 0);
        for (int y = 3; y < 6; ++y) {
            for (int x = 3; x < 6; ++x) std::fill_n(&cell[static_cast<size_t>((y * kSize + x) * 4)], 4, 255);
        }
        applyDistanceField(cell.data(), kSize * 4, kSize, kSize, c.spread, 3);
        EXPECT_EQ(cell[static_cast<size_t>((c.y * kSize + c.x) * 4 + 1)], c.channel1) << c.spread << " " << c.x;
        // The shadow reaches two rows below the square.
        EXPECT_EQ(cell[static_cast<size_t>((7 * kSize + 4) * 4 + 2)], cell[static_cast<size_t>((5 * kSize + 4) * 4 + 1)]);
        EXPECT_LT(cell[static_cast<size_t>((8 * kSize + 4) * 4 + 2)], cell[static_cast<size_t>((5 * kSize + 4) * 4 + 1)]);
    }
}

// The outline ring: channel 1 of a cell becomes how much the largest coverage of the padding window
// exceeds the pixel's own. The cell sits at (3, 2) in a 12 x 10 atlas, 7 x 6 with its gap column and row;
// one pixel of coverage 200 at cell (2, 2). '#' marks 200, '.' 0 and '+' a pixel the filter leaves alone.
TEST(GlyphCache, OutlineFilterRingsTheCoverageWithinThePaddings) {
    struct Case {
        int top, right, bottom, left;
        const char* ring; // the cell's channel 1, row by row
    } cases[] = {
        {0, 0, 0, 0, "+++++++" "+++++++" "+++++++" "+++++++" "+++++++" "+++++++"},
        {1, 1, 1, 1, "......+" ".###..+" ".#.#..+" ".###..+" "......+" "+++++++"},
        // Rows from `bottom` above to `top` below, columns from `left` left to `right` right.
        {1, 1, 2, 0, "......+" ".##...+" ".#....+" ".##...+" ".##...+" "+++++++"},
        {0, 3, 0, 0, "......+" "......+" "##....+" "......+" "......+" "+++++++"},
    };
    constexpr int kW = 12, kH = 10, kX = 3, kY = 2, kCellW = 7, kCellH = 6;
    for (const Case& c : cases) {
        std::vector<uint8_t> atlas(kW * kH * 4, 0);
        for (int i = 0; i < kW * kH; ++i) atlas[static_cast<size_t>(i) * 4 + 1] = 77;
        atlas[((kY + 2) * kW + kX + 2) * 4] = 200;
        outlineFilter(kX, kY, kCellW, kCellH, kW, kH, atlas.data(), c.top, c.right, c.bottom, c.left);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool inCell = x >= kX && x < kX + kCellW && y >= kY && y < kY + kCellH;
                const char mark = inCell ? c.ring[(y - kY) * kCellW + (x - kX)] : '+';
                const int want = mark == '#' ? 200 : mark == '.' ? 0 : 77;
                EXPECT_EQ(atlas[static_cast<size_t>(y * kW + x) * 4 + 1], want)
                    << "paddings " << c.top << c.right << c.bottom << c.left << " at " << x << "," << y;
            }
        }
    }
}

// Replacing or dropping the process-wide cache moves the layout generation on, so text laid out against
// the old atlas is laid out again; reading the cache does not.
TEST(GlyphCache, ReplacingOrDroppingTheCacheStalesEarlierLayouts) {
    const struct {
        const char* step;
        bool (*run)();
        bool moves;
    } steps[] = {
        {"create", [] { return GlyphCache::create(64, 64) != nullptr; }, true},
        {"get", [] { return GlyphCache::get() != nullptr; }, false},
        {"create larger", [] { return GlyphCache::create(128, 128) != nullptr; }, true},
        {"destroy", [] { GlyphCache::destroy(); return GlyphCache::get() == nullptr; }, true},
    };
    for (const auto& step : steps) {
        const uint32_t before = GlyphCache::layoutGeneration();
        EXPECT_TRUE(step.run()) << step.step;
        EXPECT_EQ(GlyphCache::layoutGeneration() != before, step.moves) << step.step;
    }
}

TEST(GlyphCache, StartUpMakesTheAtlas) {
    StartupFontSetup setup;
    setGlyphPostProcess(nullptr);
    setup.initRenderer(1024, 512);
    EXPECT_TRUE(setup.isRendererReady());
    EXPECT_EQ(getGlyphPostProcess(), &outlineFilter) << "new glyph cells get their outline ring";
    ASSERT_NE(GlyphCache::get(), nullptr);
    EXPECT_EQ(GlyphCache::get()->atlasWidth(), 1024);
    setup.initRenderer(0, 512);
    EXPECT_FALSE(setup.isRendererReady());
    EXPECT_EQ(GlyphCache::get(), nullptr);
    GlyphCache::destroy();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(StartupFonts, ChoicesBecomeRealFonts) {
    REQUIRE_SANS();
    FontManager::create();
    StartupFontSetup setup;
    setup.setFileFontName(String("LanguageFile"));
    const char* mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(setup.loadFontFile(String(mono)));
    Font* font = FontManager::get()->getFont(0);
    PlatformFont* real = font->getPlatformFont();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(getTextFontLibrary().familyName(real->faceId()), "DejaVuSansMono");
    EXPECT_FLOAT_EQ(real->size(), StartupFontSetup::kFileFontSize);
    // Monospaced: every letter advances alike.
    EXPECT_FLOAT_EQ(real->advance(real->glyphFor('i')), real->advance(real->glyphFor('W')));

    // A fallback file goes in front of the system faces in the cascade.
    const char* serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    ASSERT_TRUE(setup.addFallbackFontFile(String(serif), 20));
    const int serifId = resolveLibraryFace(FontFace{String("DejaVuSerif"), String(serif)});
    ASSERT_GE(serifId, 0);
    ASSERT_FALSE(getTextFontLibrary().fallbacks().empty());
    EXPECT_EQ(getTextFontLibrary().fallbacks().front(), serifId);
    setup.clearFallbackFonts();
    EXPECT_NE(getTextFontLibrary().fallbacks().front(), serifId);
    FontManager::destroy();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(StartupFonts, FontMetricsWidthsAndGlyphsComeFromTheRealFace) {
    REQUIRE_SANS();
    const char* mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    std::unique_ptr<Font> font(Font::createFromFile(String(mono), 20));
    ASSERT_NE(font, nullptr);
    PlatformFont* real = font->getPlatformFont();
    ASSERT_NE(real, nullptr);
    EXPECT_FLOAT_EQ(font->getAscent(), real->metrics().ascent);
    EXPECT_EQ(font->getLineHeight(), static_cast<int>(real->metrics().lineHeight()));
    const float advance = real->advance(real->glyphFor('m'));
    struct Case {
        const char* text;
        int width;
    } cases[] = {
        {"", 0},
        {"mmm", static_cast<int>(std::ceil(3 * advance - 1e-4f))},
        {"mm\nmmmmmm", static_cast<int>(std::ceil(2 * advance - 1e-4f))}, // the first line only
    };
    for (const Case& c : cases) EXPECT_EQ(font->measureTextWidth(String(c.text)), c.width) << c.text;

    // Outline extents scaled to the drawn size become the paddings; the effect variant picks the cell.
    GlyphCache cache(GlyphAtlas::create(512, 512));
    font->setOutline(2, 2, 2, 2, 20);
    GlyphQuad inner, padded;
    ASSERT_TRUE(cache.getGlyphForFont(real->glyphFor('m'), inner, *font, 40));
    font->setEffectVariant(1);
    ASSERT_TRUE(cache.getGlyphForFont(real->glyphFor('m'), padded, *font, 40));
    EXPECT_EQ(inner.x0 - padded.x0, 4);
    EXPECT_EQ(inner.y0 - padded.y0, 4);
    EXPECT_EQ(cache.entryCount(), 1u);
}

} // namespace
} // namespace ql
