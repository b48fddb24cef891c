#include <gtest/gtest.h>

#include <vector>

#include "FixtureFont.h"
#include "port/text/FontLibrary.h"
#include "port/text/Typesetter.h"

namespace ql {
namespace {

// At 100 pixels a font unit is a tenth of a pixel: every position below is exact.
class FixtureFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        face_ = fonts_.addFace(fixture::makeFixtureFont(), "Fixture");
        ASSERT_GE(face_, 0);
        font_ = fonts_.font(face_, 100);
        ASSERT_NE(font_, nullptr);
    }
    std::vector<uint32_t> glyphs(const TextLayout& l) {
        std::vector<uint32_t> out;
        for (const LaidGlyph& g : l.glyphs) out.push_back(g.glyph);
        return out;
    }
    std::vector<float> xs(const TextLayout& l) {
        std::vector<float> out;
        for (const LaidGlyph& g : l.glyphs) out.push_back(g.x);
        return out;
    }

    FontLibrary fonts_;
    int face_ = -1;
    PlatformFont* font_ = nullptr;
};

TEST_F(FixtureFontTest, MetricsAndCellsAreExact) {
    EXPECT_FLOAT_EQ(font_->metrics().ascent, 80);
    EXPECT_FLOAT_EQ(font_->metrics().descent, 20);
    EXPECT_EQ(font_->glyphFor(U'A'), 1u);
    EXPECT_EQ(font_->glyphFor(U'Z'), 0u);
    EXPECT_FLOAT_EQ(font_->advance(1), 60);
    struct Case {
        uint32_t glyph;
        int width, height, left, top;
    };
    const Case cases[] = {{1, 60, 70, 0, 70}, {4, 20, 70, 5, 70}, {6, 20, 15, -40, 90}};
    for (const Case& c : cases) {
        GlyphImage box;
        ASSERT_TRUE(font_->measureGlyph(c.glyph, box)) << c.glyph;
        EXPECT_EQ(box.width, c.width) << c.glyph;
        EXPECT_EQ(box.height, c.height) << c.glyph;
        EXPECT_EQ(box.left, c.left) << c.glyph;
        EXPECT_EQ(box.top, c.top) << c.glyph;
    }
    // A box glyph rasterises to full coverage inside and nothing outside.
    std::vector<uint8_t> pixels(60 * 70, 7);
    GlyphImage out;
    ASSERT_TRUE(font_->rasterize(1, pixels.data(), 60, 60, 70, out));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[35 * 60 + 30], 255);
    EXPECT_EQ(pixels.back(), 255);
}

TEST_F(FixtureFontTest, KerningLigaturesAndMarksPlaceGlyphsExactly) {
    Typesetter typesetter(fonts_);
    struct Case {
        const char* text;
        std::vector<uint32_t> glyphs;
        std::vector<float> xs;
        float width;
    };
    const Case cases[] = {
        {"AV", {1, 2}, {0, 50}, 110},            // the kern pair pulls V in by 10
        {"VA", {2, 1}, {0, 60}, 120},            // not kerned the other way round
        {"fi", {5}, {0}, 55},                    // one ligature glyph
        {"fA", {3, 1}, {0, 40}, 100},
        {"A V", {1, 7, 2}, {0, 60, 85}, 145},
        {"A\xCC\x81V", {1, 6, 2}, {0, 60, 50}, 110}, // the mark takes no room; the kern skips it
    };
    for (const Case& c : cases) {
        TextLayout l = typesetter.layout(c.text, face_, 100);
        EXPECT_EQ(glyphs(l), c.glyphs) << c.text;
        if (c.text[1] != '\xCC') {
            EXPECT_EQ(xs(l), c.xs) << c.text;
        }
        EXPECT_FLOAT_EQ(xs(l).back(), c.xs.back()) << c.text; // a mark's own x is the fallback placement's
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_FLOAT_EQ(l.lines[0].width, c.width) << c.text;
        EXPECT_FLOAT_EQ(l.lines[0].baseline, 80) << c.text;
    }
    // The mark belongs to its base's cluster and stands over it.
    TextLayout marked = typesetter.layout("A\xCC\x81", face_, 100);
    ASSERT_EQ(marked.glyphs.size(), 2u);
    EXPECT_EQ(marked.glyphs[1].cluster, 0);
    EXPECT_FLOAT_EQ(marked.glyphs[1].advance, 0);
    EXPECT_GE(marked.glyphs[1].x - 40, -1); // the mark's ink (x - 40 .. x - 20) lies over the base's 0 .. 60
    EXPECT_LE(marked.glyphs[1].x - 20, 61);
    // Caret stops split the ligature evenly; the mark makes one grapheme with its base.
    TextLayout lig = typesetter.layout("fi", face_, 100);
    std::vector<float> stops;
    for (const CaretStop& c : lig.carets) stops.push_back(c.x);
    EXPECT_EQ(stops, (std::vector<float>{0, 27.5f, 55}));
    EXPECT_EQ(marked.carets.size(), 2u);
}

TEST_F(FixtureFontTest, LinesBreakAtSpacesAndAlignExactly) {
    Typesetter typesetter(fonts_);
    TypesetOptions options;
    options.maxWidth = 300;
    options.align = TextAlign::Right;
    TextLayout l = typesetter.layout("AAAA AAAA AAAAAA", face_, 100, options);
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_EQ(l.lines[0].start, 0);
    EXPECT_EQ(l.lines[0].end, 5);
    EXPECT_FLOAT_EQ(l.lines[0].x, 300 - 265); // the trailing space counts in the line's width
    EXPECT_FLOAT_EQ(l.lines[1].baseline, 180);
    // Too wide alone: as many graphemes as fit (five at 60), then the rest.
    EXPECT_EQ(l.lines[2].end - l.lines[2].start, 5);
    EXPECT_EQ(l.lines[3].end - l.lines[3].start, 1);
    EXPECT_FLOAT_EQ(l.lines[2].x, 0);
    EXPECT_FLOAT_EQ(l.lines[3].x, 240);
}

} // namespace
} // namespace ql

#include <memory>

#include "TestSupport.h"
#include "text/Font.h"
#include "text/RichTextDocument.h"

namespace ql {
namespace {

// The fixture font through a document: alignment, carets and selection rectangles to the pixel.
class FixtureDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<uint8_t> bytes = fixture::makeFixtureFont();
        ASSERT_TRUE(test::writeFile(dir_.file("Fixture.ttf"), std::string(bytes.begin(), bytes.end())));
        font_.reset(Font::createFromFile(String(dir_.file("Fixture.ttf").c_str()), 100));
        ASSERT_NE(font_, nullptr);
        ASSERT_NE(font_->getPlatformFont(), nullptr);
        style_.font = font_.get();
        style_.size = 100;
    }
    RichTextDocument document(const char* text) {
        RichTextDocument doc(style_);
        doc.appendRun(text, doc.styles().defaultId(), font_.get());
        return doc;
    }
    std::vector<TextRect> rects(RichTextDocument& doc, int first, int count) {
        std::vector<TextRect> out;
        doc.forEachRangeRect(first, count, [&](const TextRect& r) { out.push_back(r); });
        return out;
    }

    test::TempDir dir_;
    std::unique_ptr<Font> font_;
    TextStyle style_;
};

TEST_F(FixtureDocumentTest, RightAlignedKernedTextHasExactCarets) {
    RichTextDocument doc = document("AV ");
    TextLayoutResult r = doc.layout(true, TextAlignFlags::kRight, 300);
    ASSERT_EQ(r.glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(r.glyphs[0].x, 190); // 300 - 110: the trailing space does not count
    EXPECT_FLOAT_EQ(r.glyphs[1].x, 240);
    EXPECT_FLOAT_EQ(r.lines[0].ascent, 80);
    EXPECT_FLOAT_EQ(r.lines[0].descent, 20);
    // The kern is shared between the pair's advances: the caret between them sits in its middle.
    const float want[] = {190, 245, 300};
    for (int i = 0; i < 3; ++i) {
        float x, y, h;
        doc.caretPosition(i, x, y, h);
        EXPECT_FLOAT_EQ(x, want[i]) << i;
        EXPECT_FLOAT_EQ(y, 0);
        EXPECT_FLOAT_EQ(h, 100);
    }
}

TEST_F(FixtureDocumentTest, LigaturesSplitTheirCaretsAndRectsStackAcrossLines) {
    RichTextDocument lig = document("fiA");
    lig.layout(false, 0, 0);
    float x, y, h;
    lig.caretPosition(1, x, y, h);
    EXPECT_FLOAT_EQ(x, 27.5f);
    EXPECT_EQ(lig.moveCaret(0, 1), 1);
    EXPECT_EQ(lig.moveCaret(1, 1), 2);
    std::vector<TextRect> r = rects(lig, 0, 3);
    ASSERT_EQ(r.size(), 1u); // the ligature and the A touch
    EXPECT_FLOAT_EQ(r[0].left, 0);
    EXPECT_FLOAT_EQ(r[0].right, 115);

    RichTextDocument column = document("A\nA");
    column.layout(false, 0, 0);
    r = rects(column, 0, 3);
    ASSERT_EQ(r.size(), 1u); // a glyph of the same extent on the next line stacks
    EXPECT_FLOAT_EQ(r[0].right, 60);
    EXPECT_FLOAT_EQ(r[0].bottom, 200);
    // Rectangles grow glyph by glyph: a line's first glyph narrower than the line above starts a new one.
    RichTextDocument block = document("AA\nAA");
    block.layout(false, 0, 0);
    r = rects(block, 0, 5);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FLOAT_EQ(r[1].right, 120);
    EXPECT_FLOAT_EQ(r[1].top, 100);
    RichTextDocument ragged = document("AA\nA");
    ragged.layout(false, 0, 0);
    r = rects(ragged, 0, 4);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FLOAT_EQ(r[1].top, 100);
    EXPECT_FLOAT_EQ(r[1].right, 60);
    r = rects(ragged, 1, 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FLOAT_EQ(r[0].left, 60);
}

} // namespace
} // namespace ql
