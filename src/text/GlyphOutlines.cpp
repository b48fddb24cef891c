/*
 * Feeds a font's outline callbacks straight into a vector path, moving each point to the pen
 * position on the way; a whole layout repeats this glyph by glyph.
 */
#include "text/GlyphOutlines.h"

namespace ql {

namespace {

// Outline points come with y up and the path has y down, so y is subtracted: with y_ at 20, a
// point 5 above the baseline lands at 15.
class PathSink : public OutlineSink {
public:
    PathSink(VectorPath& path, float x, float y) : path_(path), x_(x), y_(y) {}
    void moveTo(float x, float y) override { path_.moveTo(x_ + x, y_ - y); }
    void lineTo(float x, float y) override { path_.lineTo(x_ + x, y_ - y); }
    void quadTo(float cx, float cy, float x, float y) override {
        path_.curveTo(x_ + cx, y_ - cy, x_ + cx, y_ - cy, x_ + x, y_ - y);
    }
    void curveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) override {
        path_.curveTo(x_ + c1x, y_ - c1y, x_ + c2x, y_ - c2y, x_ + x, y_ - y);
    }
    void close() override { path_.closePath(); }

private:
    VectorPath& path_;
    float x_;
    float y_;
};

} // namespace

bool applyGlyphPath(const PlatformFont& font, uint32_t glyph, VectorPath& path, float originX, float originY) {
    PathSink sink(path, originX, originY);
    return font.outline(glyph, sink);
}

void forEachGlyphOutline(const TextLayout& layout, FontLibrary& fonts, float size, VectorPath& path) {
    for (const LaidGlyph& g : layout.glyphs) {
        // A face the library returns null for is skipped, so its glyphs add nothing.
        if (const PlatformFont* font = fonts.font(g.face, size)) applyGlyphPath(*font, g.glyph, path, g.x, g.y);
    }
}

} // namespace ql
