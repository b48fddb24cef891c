/*
 * Copies a layout's glyph walk into a flat array and folds the bounds of the whole text as it
 * goes, so that later hit tests are a plain scan without the layout. The constructor does all the
 * filling. The layout's pen, line and advance values belong to the glyph just returned, so they
 * are read right after each nextGlyph.
 */
#include "text/TextLayoutRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ql {

namespace {

// NaN gives 0, and values outside the range stick to its ends (40000 becomes 32767), because
// casting an out-of-range float to an integer is undefined.
int16_t clamp16(float v) {
    if (!(v == v)) return 0;
    return static_cast<int16_t>(std::clamp(v, static_cast<float>(std::numeric_limits<int16_t>::min()),
                                           static_cast<float>(std::numeric_limits<int16_t>::max())));
}

} // namespace

TextLayoutRecord::TextLayoutRecord(ITextLayout& layout, int expectedCount, float extraLineSpacing) {
    layout.rewind();
    lineOrigin_ = layout.lineY;
    // The count is only a hint: a negative or huge one must not turn into a huge reservation.
    glyphs_.reserve(static_cast<size_t>(std::clamp(expectedCount, 0, 1 << 20)));
    // Inverted bounds, so the first glyph's edges replace them.
    left_ = top_ = minPenX_ = kUnset;
    right_ = bottom_ = -kUnset;
    const bool colour = layout.hasColourGlyphs();
    const float textHeight = layout.textHeight();
    GlyphQuad quad;
    while (layout.nextGlyph(quad)) {
        GlyphPlacement p;
        p.glyph = static_cast<uint32_t>(glyphs_.size());
        p.xMin = quad.x0;
        p.yMin = quad.y0;
        p.xMax = quad.x1;
        p.yMax = quad.y1;
        p.code = layout.stringIndex;
        p.codeExtra = clamp16(static_cast<float>(layout.glyphAdvance()));
        p.lineWidth = layout.lineWidth();
        p.lineHeight = layout.lineHeight() + extraLineSpacing;
        p.lineAscent = layout.lineAscent();
        p.rangeStart = layout.lineFirstCharacter();
        p.rangeLength = layout.lineCharacterCount();
        p.metricD = textHeight;
        p.fontSize = layout.currentFontSize();
        p.colorGlyphs = colour ? 1 : 0;
        p.byteB = layout.colourGlyph ? 1 : 0;
        p.penX = layout.glyphX;
        p.penY = layout.lineY;
        p.stateA = layout.lineCount;
        p.stateB = layout.rightToLeft ? 1 : 0;
        glyphs_.push_back(p);
        right_ = std::max(right_, p.penX + p.xMax);
        height_ = std::max(height_, p.lineHeight + p.penY - lineOrigin_);
        // penY is the line's top; adding the ascent gives the baseline, which the quad's box is
        // relative to.
        bottom_ = std::max(bottom_, p.lineAscent + p.penY + p.yMax);
        top_ = std::min(top_, p.lineAscent + p.penY + p.yMin);
        left_ = std::min(left_, p.penX + p.xMin);
        minPenX_ = std::min(minPenX_, p.penX);
        maxLineWidth_ = std::max(maxLineWidth_, p.lineWidth);
    }
    if (minPenX_ == kUnset) { // no glyph
        minPenX_ = left_ = top_ = bottom_ = right_ = 0.0f;
    }
    finishValue_ = layout.isRightToLeft();
    layout.rewind();
}

int TextLayoutRecord::characterAt(float x, float y) const {
    for (const GlyphPlacement& g : glyphs_) {
        // A glyph without advance can still be hit: at pen 12 it covers 12 up to, but not
        // including, 13.
        const float width = std::max(1.0f, static_cast<float>(g.codeExtra));
        if (x >= g.penX && x < g.penX + width && y >= g.penY && y < g.penY + g.lineHeight) {
            return g.code;
        }
    }
    return -1;
}

} // namespace ql
