#include "text/GlyphOutlines.h"
#include "TextTestFonts.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ql {
namespace {


TEST(VectorPath, LinesCurvesAndClosing) {
    VectorPath path;
    path.moveTo(0, 0);
    path.moveTo(3, 0); // the empty subpath is reused
    path.lineTo(6, 3);
    ASSERT_EQ(path.subpaths().size(), 1u);
    const auto& segs = path.subpaths()[0].segments;
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_FLOAT_EQ(segs[0].x, 3);
    EXPECT_FLOAT_EQ(segs[0].outX, 4);
    EXPECT_FLOAT_EQ(segs[0].outY, 1);
    EXPECT_FLOAT_EQ(segs[1].inX, 5);
    EXPECT_FLOAT_EQ(segs[1].inY, 2);
    // A curve ending where it starts adds no anchor but moves the outgoing control point.
    path.curveTo(7, 7, 8, 8, 6, 3);
    EXPECT_EQ(path.subpaths()[0].segments.size(), 2u);
    EXPECT_FLOAT_EQ(path.subpaths()[0].segments[1].outX, 7);
    // Closing away from the start adds a line back; closing on it adds nothing.
    path.closePath();
    EXPECT_EQ(path.subpaths()[0].segments.size(), 3u);
    EXPECT_TRUE(path.subpaths()[0].closed);
    path.moveTo(0, 0);
    path.lineTo(1, 0);
    path.lineTo(0, 0);
    path.closePath();
    EXPECT_EQ(path.subpaths()[1].segments.size(), 3u);

    VectorPath scaled;
    scaled.setTransform({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
    scaled.moveTo(1, 1);
    scaled.lineTo(2, 1);
    EXPECT_FLOAT_EQ(scaled.subpaths()[0].segments[0].x, 12);
    EXPECT_FLOAT_EQ(scaled.subpaths()[0].segments[1].x, 14);
    // Closing under a transform leaves the pen where the caller put it: a line drawn next starts there.
    scaled.lineTo(2, 2);
    scaled.closePath();
    scaled.lineTo(3, 2);
    EXPECT_FLOAT_EQ(scaled.subpaths()[0].segments.back().x, 16);
    EXPECT_FLOAT_EQ(scaled.subpaths()[0].segments.back().inX, 10 + 2 * (2 * 3 + 2) / 3.0f);
    EXPECT_FLOAT_EQ(scaled.subpaths()[0].segments.back().inY, 2 * (2 * 2 + 2) / 3.0f);
}

TEST(GlyphOutlines, LaidOutGlyphsBecomeClosedSubpathsAtTheirPens) {
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
    FontLibrary fonts;
    const int face = fonts.addFaceFile(kSans);
    PlatformFont* font = fonts.font(face, 40);
    struct Case {
        const char* text;
        size_t subpaths;
    } cases[] = {{" ", 0}, {"l", 1}, {"o", 2}, {"lo", 3}};
    Typesetter typesetter(fonts);
    for (const Case& c : cases) {
        TextLayout layout = typesetter.layout(c.text, face, 40);
        VectorPath path;
        forEachGlyphOutline(layout, fonts, 40, path);
        ASSERT_EQ(path.subpaths().size(), c.subpaths) << c.text;
        const LaidGlyph& last = layout.glyphs.back();
        for (const Subpath& s : path.subpaths()) {
            EXPECT_TRUE(s.closed);
            for (const PathSegment& seg : s.segments) {
                EXPECT_LE(seg.y, last.y + 1.0f); // on the baseline; round "o" overshoots it a little
                EXPECT_GT(seg.y, last.y - font->metrics().ascent);
                EXPECT_LE(seg.x, last.x + last.advance);
            }
        }
    }
    // "o" is drawn with quadratic pieces: a cubic whose control points coincide.
    VectorPath o;
    ASSERT_TRUE(applyGlyphPath(*font, font->glyphFor('o'), o, 0, 0));
    bool quadratic = false;
    for (const Subpath& s : o.subpaths()) {
        for (size_t i = 1; i < s.segments.size(); ++i) {
            quadratic = quadratic || (s.segments[i].inX == s.segments[i - 1].outX && s.segments[i].inY == s.segments[i - 1].outY);
        }
    }
    EXPECT_TRUE(quadratic);
    EXPECT_FALSE(applyGlyphPath(*font, 0xFFFFFF, o, 0, 0));
}

} // namespace
} // namespace ql
