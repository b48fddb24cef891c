/*
 * Steps through layouts with nextGlyph and compares what the layout exposes after each step
 * (string index, line, position, direction, tint) with values derived from the font's own
 * measurements. The layout is itself the cursor, so those members describe the glyph just
 * returned. Tests that pull quads create the shared GlyphCache first, while the outline test takes
 * paths and needs none. Where the interface does not expose enough, the layout is cast to
 * CoreTextLayout to read the laid-out lines and glyphs.
 */
#include "text/CoreTextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "text/Font.h"
#include "TextTestFonts.h"

namespace ql {
namespace {


// The vectors run in parallel, one entry per glyph in the order walked; lit counts the glyphs that
// have something to draw.
struct Walk {
    std::vector<int> indices;
    std::vector<int> lines;
    std::vector<float> xs;
    std::vector<float> ys;
    int lit = 0;
};

// Runs the layout to its end and leaves it there, so a second walk over the same layout needs a
// rewind first.
Walk walk(ITextLayout& layout) {
    Walk w;
    GlyphQuad quad;
    while (layout.nextGlyph(quad)) {
        w.indices.push_back(layout.stringIndex);
        w.lines.push_back(layout.lineCount);
        w.xs.push_back(layout.glyphX);
        w.ys.push_back(layout.lineY);
        // A quad without width still takes its place in the vectors but is not counted as drawn.
        w.lit += quad.x1 > quad.x0;
    }
    return w;
}

TEST(CoreTextLayout, WalksGlyphsLineByLineInsideTheBox) {
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 20));
    ASSERT_NE(font, nullptr);
    GlyphCache::create(512, 512);
    // The last argument is the extra line spacing, 3 here and 0 in the plain layout it is compared
    // with.
    std::unique_ptr<ITextLayout> layout(font->createLayout(String("ab\ncd"), 0, false, 0, 200, 100, 1.0f, 3));
    // The line height holds the extra spacing; each line steps down by it rounded up to a whole pixel.
    const float lh = layout->lineHeight();
    std::unique_ptr<ITextLayout> plain(font->createLayout(String("ab\ncd"), 0, false, 0, 200, 100, 1.0f, 0));
    EXPECT_FLOAT_EQ(lh, plain->lineHeight() + 3);
    // If the line height were 26.3, the lines would stand 27 apart and the text would be 54 high,
    // not 52.6.
    EXPECT_FLOAT_EQ(layout->textHeight(), 2 * std::ceil(lh));
    Walk w = walk(*layout);
    // The newline holds index 2 but yields no glyph, so the second line starts at 3.
    EXPECT_EQ(w.indices, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(w.lines, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(w.xs[0], 0);
    EXPECT_FLOAT_EQ(w.xs[2], 0);
    EXPECT_FLOAT_EQ(w.ys[2], std::ceil(lh));
    EXPECT_EQ(w.lit, 4);
    layout->rewind();
    EXPECT_EQ(walk(*layout).indices, w.indices);

    // For a centred row firstX is the line's middle, 100 in a box of 200. A top of -1 asks for the
    // line to rest on the bottom of the box. The two Hebrew rows differ only in their flag:
    // natural alignment sends the text to the right edge, and without it the line starts at 0.
    struct Case {
        const char* text;
        int flags;
        float firstX; // of the first line's right edge (-1: check the left edge is 0)
        float top;
    } cases[] = {
        {"ab", TextLayoutFlags::kAlignRight, 200, 0},
        {"ab", TextLayoutFlags::kAlignCentre | TextLayoutFlags::kVerticalBottom, 100, -1},
        {"\xD7\x90\xD7\x91", TextLayoutFlags::kNaturalAlignment, 200, 0},
        {"\xD7\x90\xD7\x91", 0, -1, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ITextLayout> l(font->createLayout(String(c.text), c.flags, true, 0, 200, 100, 1.0f, 0));
        const float width = l->textHeight() > 0 ? static_cast<CoreTextLayout*>(l.get())->layout().lines[0].width : 0;
        Walk cw = walk(*l);
        ASSERT_FALSE(cw.xs.empty()) << c.text;
        // Right-to-left glyphs need not arrive leftmost first, so the left edge is the smallest x
        // and not the first one.
        const float left = *std::min_element(cw.xs.begin(), cw.xs.end());
        if (c.firstX < 0) {
            EXPECT_FLOAT_EQ(left, 0) << c.text;
        } else {
            // Adding the whole width gives the right edge, adding half of it gives the middle.
            EXPECT_NEAR(left + (c.flags & TextLayoutFlags::kAlignCentre ? width / 2 : width), c.firstX, 0.01f) << c.text;
        }
        if (c.top >= 0) EXPECT_FLOAT_EQ(cw.ys[0], c.top);
        else EXPECT_FLOAT_EQ(cw.ys[0], 100 - std::ceil(l->lineHeight()));
    }
    GlyphCache::destroy();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Korean word wrap comes from the layout's own flag or from the process-wide switch the language
// selection sets; either way a wrapped line stops after its last space, not inside a Hangul word.
TEST(CoreTextLayout, KoreanWordWrapFollowsTheFlagOrTheProcessWideSwitch) {
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 20, false, Font::kFontFileNoCascade));
    ASSERT_NE(font, nullptr);
    GlyphCache::create(512, 512);
    const String text("\xEA\xB0\x80\xEB\x82\x98 \xEB\x8B\xA4\xEB\x9D\xBC\xEB\xA7\x88\xEB\xB0\x94\xEC\x82\xAC");
    const float syllable = static_cast<float>(font->measureTextWidth(String("\xEA\xB0\x80")));
    // Room for three syllables and a space but not for a fourth syllable. Breaking anywhere, the
    // first line takes two syllables, the space and one more: 4 characters. Keeping words whole,
    // the five-syllable second word moves down and leaves 3.
    const float width = 3.5f * syllable + static_cast<float>(font->measureTextWidth(String(" ")));
    ASSERT_GT(syllable, 0);
    struct Case {
        int flags;
        bool processWide;
        int firstLineCharacters;
    } cases[] = {
        {0, false, 4},                                 // the break falls inside the second word
        {TextLayoutFlags::kKeepHangulWords, false, 3}, // after the space
        {0, true, 3},
    };
    for (const Case& c : cases) {
        // Set before the layout is created, in every case, because the switch outlives the layout
        // and would carry over from the row before.
        setTextHangulWordWrap(c.processWide);
        std::unique_ptr<ITextLayout> layout(font->createLayout(text, c.flags, true, 0, width, 100, 1.0f, 0));
        GlyphQuad quad;
        // The first glyph lies on the first line, so the count read next is that line's.
        ASSERT_TRUE(layout->nextGlyph(quad));
        EXPECT_EQ(layout->lineCharacterCount(), c.firstLineCharacters) << c.flags << " " << c.processWide;
    }
    // Turned off again so that later tests in the same process wrap as usual.
    setTextHangulWordWrap(false);
}

// A glyph reports the direction of its own run: in a mixed line Latin letters and digits are left to right,
// Hebrew letters right to left, whatever the paragraph's direction.
TEST(CoreTextLayout, EveryGlyphReportsTheDirectionOfItsRun) {
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 20, false, Font::kFontFileNoCascade));
    ASSERT_NE(font, nullptr);
    GlyphCache::create(512, 512);
    // The directions are indexed by character, not by byte: each Hebrew letter takes two bytes of
    // the text but one place here.
    struct Case {
        const char* text;
        const char* directions; // per character index: 'L', 'R', or ' ' for one not checked (spaces)
    } cases[] = {
        {"ab \xD7\x90\xD7\x91", "LL RR"},
        {"\xD7\x90\xD7\x91 12 \xD7\x92", "RR LL R"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ITextLayout> layout(font->createLayout(String(c.text), 0, false, 0, 300, 100, 1.0f, 0));
        GlyphQuad quad;
        int checked = 0;
        while (layout->nextGlyph(quad)) {
            const int i = layout->stringIndex;
            // The index is checked on both sides before it is used as a subscript into directions.
            ASSERT_GE(i, 0);
            ASSERT_LT(i, static_cast<int>(std::char_traits<char>::length(c.directions))) << c.text;
            if (c.directions[i] == ' ') continue;
            EXPECT_EQ(layout->rightToLeft, c.directions[i] == 'R') << c.text << " at " << i;
            ++checked;
        }
        // Without this count a walk that ended early, or skipped letters, would still pass.
        EXPECT_EQ(checked, static_cast<int>(std::count_if(c.directions, c.directions + std::char_traits<char>::length(c.directions),
                                                           [](char d) { return d != ' '; })))
            << c.text;
    }
}

TEST(CoreTextLayout, OutlinesFollowTheLines) {
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 20));
    std::unique_ptr<ITextLayout> layout(font->createLayout(String("l\nl"), 0, false, 0, 0, 0, 1.0f, 0));
    auto* core = static_cast<CoreTextLayout*>(layout.get());
    VectorPath path;
    core->forEachGlyphOutline(path);
    // The letter l is a single contour, so two lines give two subpaths.
    ASSERT_EQ(path.subpaths().size(), 2u);
    const float lh = layout->lineHeight();
    const float firstY = path.subpaths()[0].segments[0].y, secondY = path.subpaths()[1].segments[0].y;
    // Both subpaths trace the same letter from the same starting point, so their distance is
    // exactly one line step.
    EXPECT_NEAR(secondY - firstY, std::ceil(lh), 0.01f);
    // y grows downwards and l does not reach below its baseline, so its first point is no lower
    // than the first line's ascent.
    EXPECT_LE(firstY, layout->lineAscent() + 0.01f);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(CoreTextLayout, MarkupTintsTaggedGlyphsAndObjectsTakeRoom) {
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 20));
    ASSERT_NE(font, nullptr);
    GlyphCache::create(512, 512);
    std::unique_ptr<ITextLayout> layout(font->createLayout(String("a<cFF0000>b</c><i:coin>c"),
                                                          TextLayoutFlags::kMarkup, false, 0, 300, 100, 1.0f, 0));
    std::vector<int> indices, tinted, lit;
    std::vector<float> xs;
    GlyphQuad quad;
    while (layout->nextGlyph(quad)) {
        indices.push_back(layout->stringIndex);
        xs.push_back(layout->glyphX);
        tinted.push_back(quad.colourFlag);
        lit.push_back(quad.x1 > quad.x0);
        if (quad.colourFlag) {
            EXPECT_EQ(quad.colour[0], 0xFF);
            EXPECT_EQ(quad.colour[1], 0xFF);
            EXPECT_EQ(quad.colour[2], 0);
        }
    }
    // Tags take no index, and the object counts as one character: a is 0, b is 1, the object 2 and
    // c 3.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(tinted, (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(lit, (std::vector<int>{1, 1, 0, 1})); // the object has room, not pixels
    EXPECT_NEAR(xs[3] - xs[2], 20, 0.01f);          // a square of the font size
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(CoreTextLayout, AMarkIsMovedByItsOffsetFromTheBaseline) {
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 40));
    ASSERT_NE(font, nullptr);
    GlyphCache::create(512, 512);
    // Beh with a fatha: the font positions the mark off the baseline (the glyphs run right to left).
    std::unique_ptr<ITextLayout> layout(font->createLayout(String("\xD8\xA8\xD9\x8E"), 0, false, 0, 300, 100, 1.0f, 0));
    const TextLayout& laid = static_cast<CoreTextLayout*>(layout.get())->layout();
    ASSERT_EQ(laid.glyphs.size(), 2u);
    size_t mark = 0;
    for (size_t i = 0; i < laid.glyphs.size(); ++i) {
        // Finds the mark by its cluster, since the glyph order depends on the direction. Clusters
        // count characters: the fatha starts at byte 2 but has cluster 1.
        if (laid.glyphs[i].cluster == 1) mark = i;
    }
    const float offset = laid.glyphs[mark].y - laid.lines[0].baseline;
    // An offset under one pixel would vanish when truncated below, and the test would prove
    // nothing.
    ASSERT_GE(std::fabs(offset), 1.0f) << "the font places the mark on the baseline";
    std::vector<GlyphQuad> quads;
    GlyphQuad quad;
    while (layout->nextGlyph(quad)) quads.push_back(quad);
    // mark was found among the laid-out glyphs and also indexes the quads, so the two lists must
    // have the same length.
    ASSERT_EQ(quads.size(), 2u);
    // The mark alone, where nothing moves it.
    std::unique_ptr<ITextLayout> alone(font->createLayout(String("\xD9\x8E"), 0, false, 0, 300, 100, 1.0f, 0));
    const TextLayout& aloneLaid = static_cast<CoreTextLayout*>(alone.get())->layout();
    ASSERT_EQ(aloneLaid.glyphs.size(), 1u);
    // The same glyph in both layouts means that the quads can differ only in where they are
    // placed.
    ASSERT_EQ(aloneLaid.glyphs[0].glyph, laid.glyphs[mark].glyph);
    const float aloneOffset = aloneLaid.glyphs[0].y - aloneLaid.lines[0].baseline;
    GlyphQuad own;
    ASSERT_TRUE(alone->nextGlyph(own));
    // Each offset is truncated on its own before subtracting. With -3.2 and -1.5 that gives -3 + 1
    // = -2, where truncating the difference of -1.7 would give -1.
    EXPECT_EQ(quads[mark].y0 - own.y0, static_cast<int>(offset) - static_cast<int>(aloneOffset));
    // An equal height shows that the mark was moved and not stretched.
    EXPECT_EQ(quads[mark].y1 - quads[mark].y0, own.y1 - own.y0);
    GlyphCache::destroy();
}

} // namespace
} // namespace ql
