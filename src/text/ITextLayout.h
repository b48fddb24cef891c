#pragma once

#include <cstdint>
#include <vector>

#include "text/GlyphCache.h"

// A plain text laid out by a font: a glyph iterator handing out one quad at a time with its pen position,
// line by line, wrapped and aligned inside a box. Users read the iteration fields directly.

namespace ql {

// Layout flags (shared with text fields).
namespace TextLayoutFlags {
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 1;
constexpr int kAlignCentre = 2;
constexpr int kHorizontalMask = 0x03;
constexpr int kVerticalMiddle = 0x08;
constexpr int kVerticalBottom = 0x10;
constexpr int kVerticalMask = 0x1C;
constexpr int kNaturalAlignment = 0x20; // right for right-to-left text when the horizontal bits are 0
constexpr int kMarkup = 0x40;           // the text is markup: colour tags tint glyphs, objects take room
constexpr int kKeepHangulWords = 0x80;  // wrapped Korean breaks at spaces, not inside words
} // namespace TextLayoutFlags

// One laid-out line: its first character (code point) and whether it starts after a line break in the
// text (clear for the first line and for a line that a wrap began).
struct TextLineStart {
    int first = 0;
    bool afterBreak = false;
};

class ITextLayout {
public:
    virtual ~ITextLayout() = default;

    // Every line in reading order, empty ones included (a text ending in a line break has an empty last
    // line); a layout that keeps no lines answers none.
    virtual void lineStarts(std::vector<TextLineStart>& out) { out.clear(); }

    // The next glyph's quad (zero when it has no pixels or no atlas exists); false at the end.
    virtual bool nextGlyph(GlyphQuad& quad) = 0;
    virtual void rewind() = 0;
    virtual float textHeight() = 0;
    virtual float lineWidth() = 0;
    virtual float lineHeight() = 0;
    virtual float lineAscent() = 0;
    virtual int glyphAdvance() = 0;
    virtual float currentFontSize() = 0;
    virtual int lineFirstCharacter() = 0;
    virtual int lineCharacterCount() = 0;
    virtual bool hasColourGlyphs() { return false; }
    virtual bool isRightToLeft() = 0;

    float glyphX = 0;
    float lineY = 0;
    float verticalOffset = 0;
    int lineCount = 0;
    int stringIndex = -1;
    bool rightToLeft = false;
    bool colourGlyph = false; // the current glyph's cell holds its own premultiplied colours: draw it untinted
};

} // namespace ql
