#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "port/text/Typesetter.h"
#include "text/ITextLayout.h"
#include "text/VectorPath.h"

// The layout of a Font's text over the platform typesetter: glyph quads from the process-wide GlyphCache
// with the font's paddings.

namespace ql {

class Font;

// Process-wide Korean word wrap (set by the language selection): every wrapped layout of a font then
// ends a line that would stop inside a Hangul word after the line's last space, as the
// kKeepHangulWords flag asks for one layout. Main thread.
void setTextHangulWordWrap(bool on);
bool getTextHangulWordWrap();

class CoreTextLayout : public ITextLayout {
public:
    // box width and height in pixels; with wrap, lines break at the box width; extraLineSpacing is added
    // to every line's height.
    CoreTextLayout(Font& font, const String& text, int flags, bool wrap, float boxWidth, float boxHeight,
                   float scale, float extraLineSpacing);

    bool nextGlyph(GlyphQuad& quad) override;
    void rewind() override;
    float textHeight() override;
    float lineWidth() override;
    float lineHeight() override;
    float lineAscent() override;
    int glyphAdvance() override { return advance_; }
    float currentFontSize() override { return size_; }
    int lineFirstCharacter() override;
    int lineCharacterCount() override;
    void lineStarts(std::vector<TextLineStart>& out) override;
    bool isRightToLeft() override { return layout_.rightToLeft; }
    // Some glyph comes from a colour face (an emoji).
    bool hasColourGlyphs() override;

    const TextLayout& layout() const { return layout_; }

    // Rewinds and appends every glyph's outline, at its pen on its line's baseline, to the path.
    void forEachGlyphOutline(VectorPath& path);

private:
    float lineOffset(const TextLine& line) const;
    // The distance from one line's top to the next: the line height with the extra spacing, rounded up.
    float lineStep() const;
    const TextLine* currentLine() const;

    Font& font_;
    TextLayout layout_;
    std::vector<uint32_t> colours_; // per code point with markup: 0xAARRGGBB, 0 = the field's own colour
    int flags_;
    float boxWidth_;
    float size_;
    float extra_;
    float lineHeight_ = 0;
    float ascent_ = 0;
    int line_ = -1; // the current line
    int glyph_ = 0; // the next glyph in the current line
    int advance_ = 0;
};

} // namespace ql
