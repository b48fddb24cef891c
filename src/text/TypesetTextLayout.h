#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "text/ITextLayout.h"
#include "text/RichTextDocument.h"

// The second text engine of text fields: the text becomes attributed runs in a text style, the rich-text
// document lays them out into lines, and the glyph quads come from the glyph cache with the font's
// paddings scaled to the drawn size. The result is walked through the same glyph iterator as a font's own
// layout, so every drawing, caret and measuring path reads both engines alike.

namespace ql {

class Font;

// A font padding at the drawn size: ceil(padding x size / reference size); 0 when the padding or the
// reference size is 0 (or the size is not positive); a positive padding never scales to 0.
int scaleFontMetric(uint32_t padding, float size, int32_t referenceSize);

// The style typeset text falls back to when its own style reference does not resolve: built on first
// use, opaque white, no font, size or style asset of its own.
const TextStyle& getDefaultTextStyle();

class TypesetTextLayout : public ITextLayout {
public:
    // `style` carries the colour, font, size and style asset the runs are made with; `alignFlags` is the
    // field's alignment byte (low nibble handed to the document, high nibble the vertical placement in a
    // box `boxHeight` high); with wrap, lines break at boxWidth. Markup texts are parsed, their inline
    // objects taking a square of the size on their line.
    TypesetTextLayout(const String& text, const TextStyle& style, bool markup, bool wrap, uint8_t alignFlags,
                      float boxWidth, float boxHeight);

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
    bool hasColourGlyphs() override;
    bool isRightToLeft() override { return rightToLeft; }
    void lineStarts(std::vector<TextLineStart>& out) override;

    const RichTextDocument& document() const { return document_; }
    const TextLayoutResult& result() const { return result_; }
    // The glyph quads' and objects' bounds: |right - left| wide, |bottom - top| + 2 high (0 x 0 without
    // glyphs); the paddings used for the quads.
    float measuredWidth() const;
    float measuredHeight() const;
    const GlyphStyle& paddings() const { return paddings_; }
    // False when no glyph cache existed to give the quads.
    bool hasQuads() const { return result_.quads.size() == result_.glyphs.size(); }

private:

    RichTextDocument document_;
    TextLayoutResult result_;
    std::vector<int> lineFirst_; // first character of every line
    GlyphStyle paddings_;
    uint32_t plainColour_ = 0;
    float size_ = 0;
    size_t next_ = 0;
    int line_ = 0;
    int advance_ = 0;
};

} // namespace ql
