/*
 * Lays out styled runs with a real font and checks glyph positions, line metrics, alignment,
 * effects, objects, carets and quads. The fixture opens one font at size 20 and builds documents
 * from it; its tests are skipped when the font file is absent. Expected widths are measured with
 * the same font instead of being written as numbers. The caret and range tests call layout() first
 * and compare against its result. The last two tests need no font file.
 */
#include "text/RichTextDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "port/text/FontLibrary.h"
#include "text/Font.h"
#include "TextTestFonts.h"

namespace ql {
namespace {


class RichTextDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
        font_.reset(Font::createFromFile(String(kSans), 20));
        ASSERT_NE(font_, nullptr);
        ASSERT_NE(font_->getPlatformFont(), nullptr);
        // The style holds a plain pointer, so font_ has to outlive the documents made from style_.
        style_.font = font_.get();
        style_.size = 20;
        style_.colour = 0xFF102030u;
    }
    // The resolver is global and one test installs a lambda that refers to its own local counter.
    // Left in place, it would be called by a later test after that counter is gone.
    void TearDown() override { setTextEffectResolver(nullptr); }

    std::unique_ptr<RichTextDocument> document(const char* text) {
        auto doc = std::make_unique<RichTextDocument>(style_);
        doc->appendRun(text, doc->styles().defaultId(), font_.get());
        return doc;
    }
    // Measures one unwrapped, left-aligned line. The text must produce a line, since at(0) throws
    // otherwise, and only the first line is counted.
    float advanceOf(const char* text) {
        auto doc = document(text);
        return doc->layout(false, 0, 0).lines.at(0).width;
    }

    std::unique_ptr<Font> font_;
    TextStyle style_;
};

TEST_F(RichTextDocumentTest, RunsKeepTheirStyleIds) {
    RichTextDocument doc(style_);
    // Derives a style from the default one with just the colour changed, so the red run still has
    // a font to be drawn with.
    const int red = doc.styles().findOrAdd(doc.styles().defaultId(), 0xFFFF0000u);
    doc.appendRun("ab", doc.styles().defaultId(), font_.get());
    doc.appendStyledRun("cd", red);
    EXPECT_EQ(doc.length(), 4);
    EXPECT_EQ(doc.styleIdAt(1), 10);
    EXPECT_EQ(doc.styleIdAt(2), red);
    // The text has four characters, 0 to 3; an index past the end gives -1 instead of a style.
    EXPECT_EQ(doc.styleIdAt(4), -1);
    TextLayoutResult r = doc.layout(false, 0, 0);
    ASSERT_EQ(r.glyphs.size(), 4u);
    EXPECT_EQ(r.glyphs[0].colour, 0xFF102030u);
    EXPECT_EQ(r.glyphs[3].colour, 0xFFFF0000u);
    EXPECT_EQ(r.glyphs[0].effect, -1);
    for (const LaidOutGlyph& g : r.glyphs) {
        // Pens are rounded down to whole units, which is why other tests compare a glyph's x with
        // the floor of a width.
        EXPECT_EQ(g.x, std::floor(g.x));
        EXPECT_NE(g.font, nullptr);
    }
}

TEST_F(RichTextDocumentTest, RunsKeepTheirOwnFontSizeAndRaiseTheirLine) {
    RichTextDocument doc(style_);
    TextStyle big = style_;
    big.size = 40;
    const int bigId = doc.styles().add(big);
    doc.appendRun("ab", doc.styles().defaultId(), font_.get());
    doc.appendRun("CD", bigId, font_.get());
    // The break opens the third run, so the large letters stay on the first line and must not
    // raise the second.
    doc.appendRun("\nab", doc.styles().defaultId(), font_.get());
    TextLayoutResult r = doc.layout(false, 0, 0);
    // Two glyphs from each run; the newline makes none.
    ASSERT_EQ(r.glyphs.size(), 6u);
    EXPECT_FLOAT_EQ(r.glyphs[0].font->size(), 20);
    EXPECT_FLOAT_EQ(r.glyphs[2].font->size(), 40);
    EXPECT_FLOAT_EQ(r.glyphs[2].x, std::floor(advanceOf("ab")));
    // The same face at size 40, asked for directly, gives the ascent that the mixed line has to
    // take from its tallest run.
    PlatformFont* large = getTextFontLibrary().font(font_->getPlatformFont()->faceId(), 40);
    ASSERT_NE(large, nullptr);
    EXPECT_FLOAT_EQ(r.lines[0].ascent, large->metrics().ascent);
    EXPECT_FLOAT_EQ(r.lines[1].ascent, font_->getPlatformFont()->metrics().ascent); // the second line is small
    const float bigCD = layoutTextWithFont(String("CD"), font_.get(), 40).lines.at(0).width;
    EXPECT_NEAR(r.lines[0].width, advanceOf("ab") + bigCD, 0.01f);
    EXPECT_GT(bigCD, 2 * advanceOf("ab"));
}

TEST_F(RichTextDocumentTest, LinesStackByDescentAndAscentAndWrapOnlyWhenAsked) {
    auto doc = document("one two three four\nfive");
    // The width of 60 is passed here too, but without the wrap flag it must not break lines.
    TextLayoutResult unwrapped = doc->layout(false, 0, 60);
    ASSERT_EQ(unwrapped.lines.size(), 2u); // the explicit break still ends a line
    TextLayoutResult wrapped = doc->layout(true, 0, 60);
    ASSERT_GT(wrapped.lines.size(), 2u);
    for (size_t i = 1; i < wrapped.lines.size(); ++i) {
        const LineMetrics& a = wrapped.lines[i - 1];
        const LineMetrics& b = wrapped.lines[i];
        // Lines touch with no extra gap: if one has its baseline at 0 and a descent of 5, and the
        // next an ascent of 19, the next baseline is at 24.
        EXPECT_FLOAT_EQ(b.baseline, a.baseline + a.descent + b.ascent);
    }
    EXPECT_FLOAT_EQ(wrapped.lines[0].baseline, 0);
    // The origin is the first baseline and y grows downwards, so the top of the text is negative.
    EXPECT_FLOAT_EQ(wrapped.top, -wrapped.lines[0].ascent);
    EXPECT_FLOAT_EQ(wrapped.bottom, wrapped.lines.back().baseline + wrapped.lines.back().descent);
    for (const LaidOutGlyph& g : wrapped.glyphs) {
        EXPECT_FLOAT_EQ(g.y, wrapped.lines.at(static_cast<size_t>(g.line)).baseline);
    }
}

TEST_F(RichTextDocumentTest, AlignmentIgnoresTrailingSpacesAndResolvesNaturalByParagraph) {
    const float w = advanceOf("abc");
    struct Case {
        const char* text;
        int flags;
        float lineStart; // of the first line
    };
    // In a box 200 wide, a text with w of 40 starts at 160 when right-aligned and at 80 when
    // centred. Counting the three trailing spaces would shift both to the left.
    const Case cases[] = {
        {"abc", 0, 0},
        {"abc", TextAlignFlags::kRight, 200 - w},
        {"abc   ", TextAlignFlags::kRight, 200 - w},
        {"abc   ", TextAlignFlags::kCentre, (200 - w) / 2},
        {"abc", TextAlignFlags::kNatural, 0},
    };
    for (const Case& c : cases) {
        auto doc = document(c.text);
        TextLayoutResult r = doc->layout(true, c.flags, 200);
        EXPECT_NEAR(r.minX, c.lineStart, 0.01f) << c.text << " " << c.flags;
    }
    // A right-to-left paragraph: natural is right, left is left.
    auto hebrew = document("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"); // shalom
    // Natural alignment follows the paragraph's direction, so this text ends at the right edge of
    // the box; flags of 0 put it at the left despite its direction.
    TextLayoutResult natural = hebrew->layout(true, TextAlignFlags::kNatural, 200);
    EXPECT_NEAR(natural.maxX, 200, 0.01f);
    EXPECT_GT(natural.minX, 100);
    TextLayoutResult left = hebrew->layout(true, 0, 200);
    EXPECT_NEAR(left.minX, 0, 0.01f);
}

TEST_F(RichTextDocumentTest, InlineObjectsTakeTheirRoomAndNeverBecomeGlyphs) {
    RichTextDocument doc(style_);
    const int id = doc.styles().defaultId();
    doc.appendRun("a", id, font_.get());
    // The object is 33 wide and rises 40 above the baseline, more than the size 20 font does, so
    // it decides the line's ascent.
    doc.appendInlineObject(42, InlineObjectMetrics{33, 40, 7}, id);
    doc.appendRun("b", id, font_.get());
    // A U+FFFC in ordinary text is not an object.
    doc.appendRun("\xEF\xBF\xBC", id, font_.get());
    EXPECT_EQ(doc.length(), 4);
    TextLayoutResult r = doc.layout(false, 0, 0);
    ASSERT_EQ(r.inlineObjects.size(), 1u);
    const LaidOutObject& o = r.inlineObjects[0];
    EXPECT_EQ(o.objectId, 42);
    EXPECT_FLOAT_EQ(o.width, 33);
    EXPECT_FLOAT_EQ(o.x, advanceOf("a"));
    // The glyphs are a, b and the literal U+FFFC. The object takes index 1 in the text but is
    // reported only in inlineObjects.
    ASSERT_EQ(r.glyphs.size(), 3u);
    for (const LaidOutGlyph& g : r.glyphs) EXPECT_NE(g.character, 1);
    // The glyph's pen is rounded down, hence the tolerance of one unit.
    EXPECT_NEAR(r.glyphs[1].x, std::floor(advanceOf("a") + 33), 1.0f);
    // The object's ascent raises its line.
    EXPECT_FLOAT_EQ(r.lines[0].ascent, 40);
    EXPECT_FLOAT_EQ(r.top, -40);
    const TextRect box = r.bounds();
    EXPECT_FLOAT_EQ(box.top, -40);
}

TEST_F(RichTextDocumentTest, EffectsAreResolvedOncePerAssetAndUnresolvableOnesDropTheGlyph) {
    int calls = 0;
    // Knows only the asset whose id starts with 1. The 77 is a marker that shows the filled effect
    // reaches the layout result.
    setTextEffectResolver([&](const AssetIdRef& ref, TextEffect& effect) {
        ++calls;
        if (ref.id[0] != 1) return false;
        effect.layerCount = 2;
        effect.layers[1][8] = 77;
        return true;
    });
    RichTextDocument doc(style_);
    TextStyle withEffect = style_;
    withEffect.styleAsset.id[0] = 1;
    TextStyle missing = style_;
    missing.styleAsset.id[0] = 2;
    const int a = doc.styles().add(withEffect), b = doc.styles().add(missing);
    doc.appendRun("xy", a, font_.get());
    doc.appendRun("zz", b, font_.get());
    doc.appendRun("w", a, font_.get());
    TextLayoutResult r = doc.layout(false, 0, 0);
    // Five characters in three runs name two assets. A call per run would count 3 and one per
    // character 5; the failed lookup is not repeated for the second z either.
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(r.effects.size(), 1u);
    EXPECT_EQ(r.effects[0].layers[1][8], 77u);
    // Only x, y and w remain, all sharing the effect at index 0; both z glyphs are dropped.
    ASSERT_EQ(r.glyphs.size(), 3u);
    for (const LaidOutGlyph& g : r.glyphs) EXPECT_EQ(g.effect, 0);
}

TEST_F(RichTextDocumentTest, CaretsRectsAndMovesCountCodePoints) {
    // U+1D400 is one character (a surrogate pair in UTF-16).
    auto doc = document("a\xF0\x9D\x90\x80" "b");
    TextLayoutResult r = doc->layout(false, 0, 0);
    // The six bytes of UTF-8 are three characters: a, one of four bytes, and b.
    ASSERT_EQ(doc->length(), 3);
    float x0, x1, x2, x3, y, h;
    doc->caretPosition(0, x0, y, h);
    doc->caretPosition(1, x1, y, h);
    doc->caretPosition(2, x2, y, h);
    doc->caretPosition(3, x3, y, h);
    EXPECT_FLOAT_EQ(x0, 0);
    EXPECT_LT(x0, x1);
    EXPECT_LT(x1, x2);
    EXPECT_LT(x2, x3);
    EXPECT_NEAR(x3, r.lines[0].width, 0.01f);
    // Caret y is measured from the top of the text, not from the baseline as line positions are,
    // so the first line gives 0.
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_FLOAT_EQ(h, r.lines[0].ascent + r.lines[0].descent);

    EXPECT_EQ(doc->moveCaret(0, 1), 1);
    EXPECT_EQ(doc->moveCaret(1, 1), 2);
    EXPECT_EQ(doc->moveCaret(2, 1), 3);
    // Moves stop at both ends: 3 is the place after the last character, and 0 has nothing before
    // it.
    EXPECT_EQ(doc->moveCaret(3, 1), 3);
    EXPECT_EQ(doc->moveCaret(3, -1), 2);
    EXPECT_EQ(doc->moveCaret(0, -1), 0);

    std::vector<TextRect> rects;
    // The second argument is a count, not an end: two characters from index 1 reach the caret at
    // 3.
    doc->forEachRangeRect(1, 2, [&](const TextRect& rect) { rects.push_back(rect); });
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].left, x1, 0.01f);
    EXPECT_NEAR(rects[0].right, x3, 0.01f);
}

TEST_F(RichTextDocumentTest, CaretCrossesLinesAndRectsSplitPerLine) {
    auto doc = document("ab\ncd");
    TextLayoutResult r = doc->layout(false, 0, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    float x, y, h;
    // The newline is character 2, so caret 2 stands at the end of the first line and caret 3 at
    // the start of the second. A single step moves between them.
    doc->caretPosition(3, x, y, h);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, r.lines[0].ascent + r.lines[0].descent);
    doc->caretPosition(2, x, y, h);
    EXPECT_NEAR(x, r.lines[0].width, 0.01f);
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_EQ(doc->moveCaret(2, 1), 3);
    EXPECT_EQ(doc->moveCaret(3, -1), 2);
    std::vector<TextRect> rects;
    doc->forEachRangeRect(0, 5, [&](const TextRect& rect) { rects.push_back(rect); });
    // A range over the break gives one rectangle per line, and the two meet without a gap.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[1].top, rects[0].bottom);
}

TEST_F(RichTextDocumentTest, RightToLeftCaretMovesVisually) {
    auto doc = document("\xD7\xA9\xD7\x9C\xD7\x95"); // three Hebrew letters
    // Even without wrapping the width of 300 matters: it is the edge that the right-to-left line
    // is aligned to.
    doc->layout(false, TextAlignFlags::kNatural, 300);
    float x0, x1, y, h;
    doc->caretPosition(0, x0, y, h);
    doc->caretPosition(1, x1, y, h);
    EXPECT_GT(x0, x1); // the first letter stands rightmost
    EXPECT_NEAR(x0, 300, 0.01f);
    // The step is a direction on screen, -1 for left. In Hebrew text that raises the index, from 0
    // to 1.
    EXPECT_EQ(doc->moveCaret(0, -1), 1); // left goes forward in the text
    EXPECT_EQ(doc->moveCaret(1, 1), 0);
}

TEST_F(RichTextDocumentTest, QuadsAreBuiltOnceAndBoundTheInk) {
    GlyphCache::create(512, 512);
    auto doc = document("Hi");
    TextLayoutResult r = doc->layout(false, 0, 0);
    GlyphStyle style;
    style.referenceSize = 20;
    buildGlyphQuads(r, *GlyphCache::get(), style);
    ASSERT_EQ(r.quads.size(), 2u);
    const GlyphQuad first = r.quads[0];
    EXPECT_LT(first.x0, first.x1);
    // Building again on the same result must not append a second set of quads.
    buildGlyphQuads(r, *GlyphCache::get(), style);
    EXPECT_EQ(r.quads.size(), 2u);
    const TextRect box = r.bounds();
    EXPECT_LT(box.top, 0);
    EXPECT_GE(box.bottom, 0);
    EXPECT_GT(box.right, box.left);
    // A result with no lines or glyphs has empty bounds instead of leftover extremes.
    EXPECT_EQ(TextLayoutResult{}.bounds().right, 0);
}

TEST(ParagraphDirection, FirstStrongCharacterDecides) {
    struct Case {
        std::u32string text;
        int direction;
    };
    // Digits, spaces and full stops decide nothing: "123 " is passed over until the Hebrew letter
    // gives -1, and "12 ." ends with 0. In the third case the Arabic letter comes before the b and
    // wins.
    const Case cases[] = {
        {U"abc", 1}, {U"123 \u05D0", -1}, {U"\u0627b", -1}, {U"12 .", 0}, {U"", 0}, {U"\U0001D400", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(paragraphDirection(c.text), c.direction);
}

TEST(RichTextDocument, WithoutAFontLaysOutNothing) {
    RichTextDocument doc;
    doc.appendStyledRun("text", doc.styles().defaultId());
    TextLayoutResult r = doc.layout(true, 0, 100);
    EXPECT_TRUE(r.lines.empty());
    // The values start at 1 so that the check on x shows the call writes 0 even when there is no
    // line to measure.
    float x = 1, y = 1, h = 1;
    doc.caretPosition(2, x, y, h);
    EXPECT_EQ(x, 0);
    // With no lines to move through, the caret stays where it was.
    EXPECT_EQ(doc.moveCaret(2, 1), 2);
}

} // namespace
} // namespace ql
