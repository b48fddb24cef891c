#pragma once

#include <cstdint>
#include <vector>

#include "text/ITextLayout.h"

// The placement of every glyph of a laid-out text, read once from a layout's glyph iterator, with the
// bounds of the whole text: what a text field keeps to answer hit tests and size questions without
// walking the iterator again.

namespace ql {

// One glyph: its quad's box relative to its pen on the line's baseline, the line it sits on and the pen.
struct GlyphPlacement {
    uint32_t glyph = 0;      // the glyph's index in the layout's walk
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int32_t code = -1;       // the glyph's first character (code point index)
    int16_t codeExtra = 0;   // its advance, whole pixels
    uint8_t colorGlyphs = 0; // the layout holds colour glyphs
    uint8_t byteB = 0;       // this glyph is a colour glyph
    float lineWidth = 0;
    float lineHeight = 0;    // the line's height plus the layout's extra spacing
    float lineAscent = 0;
    int32_t rangeStart = 0;  // the line's characters
    int32_t rangeLength = 0;
    float metricD = 0;       // the whole text's height
    float penX = 0, penY = 0;
    int32_t stateA = 0;      // the line's number
    int32_t stateB = 0;      // the walk's right-to-left state
    float fontSize = 0;
};

class TextLayoutRecord {
public:
    static constexpr float kUnset = 100000.0f;

    TextLayoutRecord() = default;
    // Walks the layout from its start (it is left rewound); `expectedCount` reserves room (the character count).
    TextLayoutRecord(ITextLayout& layout, int expectedCount, float extraLineSpacing = 0.0f);

    const std::vector<GlyphPlacement>& glyphs() const { return glyphs_; }
    float lineOrigin() const { return lineOrigin_; }
    float minPenX() const { return minPenX_; }
    float maxLineWidth() const { return maxLineWidth_; }
    float height() const { return height_; }
    float left() const { return left_; }
    float right() const { return right_; }
    float top() const { return top_; }
    float bottom() const { return bottom_; }
    // The text runs right to left.
    bool finishValue() const { return finishValue_; }

    // The code point index of the glyph whose advance box (pen to pen + advance, line top to line bottom)
    // holds the point in layout space; -1 when none does.
    int characterAt(float x, float y) const;

private:
    float lineOrigin_ = 0;
    std::vector<GlyphPlacement> glyphs_;
    float minPenX_ = 0, maxLineWidth_ = 0, height_ = 0;
    float left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    bool finishValue_ = false;
};

} // namespace ql
