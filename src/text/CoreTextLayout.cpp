/*
 * Lays out a text once, in the constructor, and then hands it out glyph by glyph. The typesetter,
 * or the markup document for tagged text, breaks the lines and places them unaligned; alignment
 * inside the box is added as glyphs are read. nextGlyph moves a shared cursor and leaves pen
 * position, line and direction in members that the caller reads after the call. rewind puts the
 * cursor back, and the line queries answer for the line it stands on.
 */
#include "text/CoreTextLayout.h"

#include <algorithm>
#include <cmath>

#include "text/Font.h"
#include "text/GlyphOutlines.h"
#include "text/MarkupParser.h"

namespace ql {

namespace {

// Read while a layout is constructed, so a change leaves existing layouts as they are.
bool gCoreTextHangulWordWrap = false;

Typesetter& sharedTypesetter() {
    static Typesetter typesetter(getTextFontLibrary());
    return typesetter;
}

// The markup's document laid out unaligned; the colour of every character that a colour tag set.
void layoutMarkup(Font& font, const String& text, bool wrap, float boxWidth, float size, TextLayout& out,
                  std::vector<uint32_t>& colours) {
    TextStyle base;
    base.font = &font;
    base.size = size;
    const float room = font.getPlatformFont() ? size : 0.0f;
    RichTextDocument document = parseMarkup(text, TextStyleTable(base), [room](std::string_view) {
        // Pictures in the line take a square of the font size until an icon source is installed.
        return InlineObject{InlineObjectMetrics{room, room * 0.8f, room * 0.2f}, -1};
    });
    document.layout(wrap, 0, boxWidth);
    // The document is local to this function, so its layout is copied out before it goes.
    if (const TextLayout* laid = document.typesetLayout()) out = *laid;
    const int defaultId = document.styles().defaultId();
    colours.assign(static_cast<size_t>(document.length()), 0u);
    for (int i = 0; i < document.length(); ++i) {
        const int id = document.styleIdAt(i);
        // Characters in the default style keep 0, which nextGlyph takes as no colour of their own.
        if (id != defaultId) colours[static_cast<size_t>(i)] = document.styles().get(id).colour;
    }
}

} // namespace

void setTextHangulWordWrap(bool on) { gCoreTextHangulWordWrap = on; }
bool getTextHangulWordWrap() { return gCoreTextHangulWordWrap; }

// Unusable numbers are replaced before anything is measured: a non-finite or negative width
// becomes 0, and a scale that is not finite and positive counts as 1. A font of size 16 at scale
// 1.5 is laid out at 24.
CoreTextLayout::CoreTextLayout(Font& font, const String& text, int flags, bool wrap, float boxWidth,
                               float boxHeight, float scale, float extraLineSpacing)
    : font_(font), flags_(flags), boxWidth_(std::isfinite(boxWidth) ? std::max(0.0f, boxWidth) : 0.0f),
      size_(font.getSize() * (std::isfinite(scale) && scale > 0 ? scale : 1.0f)),
      extra_(std::isfinite(extraLineSpacing) ? extraLineSpacing : 0.0f) {
    PlatformFont* base = font.getPlatformFont();
    if (base != nullptr) {
        TypesetOptions options;
        options.maxWidth = wrap ? boxWidth_ : 0.0f;
        options.align = TextAlign::Left; // aligned here, inside the box
        options.keepHangulWords = (flags & TextLayoutFlags::kKeepHangulWords) != 0 || gCoreTextHangulWordWrap;
        if (flags & TextLayoutFlags::kMarkup) {
            layoutMarkup(font, text, wrap, boxWidth_, size_, layout_, colours_);
        } else {
            layout_ = sharedTypesetter().layout(text.view(), base->faceId(), size_, options);
        }
        if (PlatformFont* sized = getTextFontLibrary().font(base->faceId(), size_)) {
            lineHeight_ = sized->metrics().lineHeight();
            ascent_ = sized->metrics().ascent;
        }
    }
    // Needs layout_ and lineHeight_, so it comes after the typesetting. The room is negative when
    // the text is taller than the box: 60 in a box of 40 gives -10 for middle alignment, an equal
    // overflow above and below.
    const float height = textHeight();
    const int vertical = flags_ & TextLayoutFlags::kVerticalMask;
    const float room = std::isfinite(boxHeight) ? boxHeight - height : 0.0f;
    verticalOffset = vertical == TextLayoutFlags::kVerticalMiddle   ? room / 2
                     : vertical == TextLayoutFlags::kVerticalBottom ? room
                                                                    : 0.0f;
    // Comes last because lineY starts from verticalOffset.
    rewind();
}

// A line of -1 means that no glyph has been read yet; currentLine then answers with the first
// line.
void CoreTextLayout::rewind() {
    line_ = -1;
    glyph_ = 0;
    lineCount = 0;
    lineY = verticalOffset;
    glyphX = 0;
    stringIndex = -1;
    advance_ = 0;
    rightToLeft = false;
}

float CoreTextLayout::lineOffset(const TextLine& line) const {
    int horizontal = flags_ & TextLayoutFlags::kHorizontalMask;
    // The text's direction decides only when no horizontal flag is set; an explicit alignment
    // wins.
    if (horizontal == 0 && (flags_ & TextLayoutFlags::kNaturalAlignment) && layout_.rightToLeft) {
        horizontal = TextLayoutFlags::kAlignRight;
    }
    // Without a box width, lines are aligned against the width of the layout itself. In a box of
    // 200, a line of 150 starts at 50 when right-aligned and at 25 when centred.
    const float box = boxWidth_ > 0 ? boxWidth_ : layout_.width;
    const float room = box - line.width;
    return horizontal == TextLayoutFlags::kAlignRight ? room : horizontal == TextLayoutFlags::kAlignCentre ? room / 2 : 0.0f;
}

float CoreTextLayout::lineStep() const { return std::ceil(lineHeight_ + extra_); }

const TextLine* CoreTextLayout::currentLine() const {
    const int i = std::max(0, line_);
    return i < static_cast<int>(layout_.lines.size()) ? &layout_.lines[static_cast<size_t>(i)] : nullptr;
}

bool CoreTextLayout::nextGlyph(GlyphQuad& quad) {
    quad = GlyphQuad{};
    const int lines = static_cast<int>(layout_.lines.size());
    if (line_ < 0) line_ = 0;
    // A loop, since a line may hold no glyphs; such lines still move lineY down by a step. At the
    // end the cursor stays on the last line, so the line queries keep answering for it.
    while (line_ < lines && glyph_ >= layout_.lines[static_cast<size_t>(line_)].glyphCount) {
        if (line_ + 1 >= lines) return false;
        ++line_;
        ++lineCount;
        lineY += lineStep();
        glyph_ = 0;
    }
    if (line_ >= lines) return false;
    const TextLine& line = layout_.lines[static_cast<size_t>(line_)];
    const LaidGlyph& g = layout_.glyphs[static_cast<size_t>(line.firstGlyph + glyph_)];
    ++glyph_;
    // Takes out the line's own start in the layout and puts the aligned start in its place.
    glyphX = g.x - line.x + lineOffset(line);
    stringIndex = g.cluster;
    // The small allowance keeps rounding noise from adding a pixel: 9.00005 gives 9, while 9.3
    // gives 10.
    advance_ = static_cast<int>(std::ceil(g.advance - 1e-4f));
    rightToLeft = g.rightToLeft; // the direction of the glyph's own run
    colourGlyph = false;
    if (g.object) return true; // an inline object: room without pixels
    // Without a cache or a font the quad stays empty, yet the call succeeds and the pen values
    // hold.
    if (GlyphCache* cache = GlyphCache::get()) {
        if (PlatformFont* font = getTextFontLibrary().font(g.face, size_)) {
            cache->getGlyphForFont(*font, g.glyph, quad, font_, size_);
            colourGlyph = font->hasColourGlyphs();
            // The glyph's own offset from the line's baseline (a stacked mark sits above the one below it).
            const float offset = g.y - line.baseline;
            // Clamped before the cast, because converting a float outside the range of int is
            // undefined. The fraction is cut towards zero: -3.7 moves the quad by -3.
            const int dy = std::isfinite(offset) ? static_cast<int>(std::clamp(offset, -4096.0f, 4096.0f)) : 0;
            quad.y0 = static_cast<int16_t>(quad.y0 + dy);
            quad.y1 = static_cast<int16_t>(quad.y1 + dy);
        }
    }
    // A colour tag's colour overrides the field's.
    if (g.cluster >= 0 && static_cast<size_t>(g.cluster) < colours_.size() && colours_[static_cast<size_t>(g.cluster)] != 0) {
        const uint32_t c = colours_[static_cast<size_t>(g.cluster)];
        quad.colourFlag = 1;
        quad.colour[0] = static_cast<uint8_t>(c >> 24);
        quad.colour[1] = static_cast<uint8_t>(c >> 16);
        quad.colour[2] = static_cast<uint8_t>(c >> 8);
        quad.colour[3] = static_cast<uint8_t>(c);
    }
    return true;
}

// Goes through the laid-out glyphs directly, so the cursor of nextGlyph is not disturbed.
bool CoreTextLayout::hasColourGlyphs() {
    for (const LaidGlyph& g : layout_.glyphs) {
        if (g.object) continue;
        PlatformFont* font = getTextFontLibrary().font(g.face, size_);
        if (font && font->hasColourGlyphs()) return true;
    }
    return false;
}

float CoreTextLayout::textHeight() {
    // Every line takes its whole-pixel step, the extra spacing included (the last line too).
    return static_cast<float>(layout_.lines.size()) * lineStep();
}

float CoreTextLayout::lineWidth() {
    const TextLine* line = currentLine();
    return line ? line->width : 0.0f;
}

// Not rounded, unlike the step between lines: 18.2 with 2 extra is 20.2 here, while lineY moves by
// 21.
float CoreTextLayout::lineHeight() { return lineHeight_ + extra_; }
float CoreTextLayout::lineAscent() { return ascent_; }

int CoreTextLayout::lineFirstCharacter() {
    const TextLine* line = currentLine();
    return line ? line->start : 0;
}

int CoreTextLayout::lineCharacterCount() {
    const TextLine* line = currentLine();
    return line ? line->end - line->start : 0;
}

void CoreTextLayout::lineStarts(std::vector<TextLineStart>& out) {
    out.clear();
    out.reserve(layout_.lines.size());
    for (const TextLine& line : layout_.lines) out.push_back({line.start, line.afterHardBreak});
}

// Uses the same cursor as nextGlyph, so an iteration in progress is lost and the next one starts
// at the first glyph.
void CoreTextLayout::forEachGlyphOutline(VectorPath& path) {
    rewind();
    GlyphQuad quad;
    // Quads are not needed here: walk the laid-out glyphs with the iterator's positions.
    while (line_ < static_cast<int>(layout_.lines.size())) {
        if (!nextGlyph(quad)) break;
        const TextLine& line = layout_.lines[static_cast<size_t>(line_)];
        // nextGlyph has already moved past the glyph it returned, hence the - 1.
        const LaidGlyph& g = layout_.glyphs[static_cast<size_t>(line.firstGlyph + glyph_ - 1)];
        if (PlatformFont* font = getTextFontLibrary().font(g.face, size_)) {
            // The outline sits on the baseline, moved by the glyph's own offset: lineY 20, ascent
            // 15 and an offset of -3 give 32.
            applyGlyphPath(*font, g.glyph, path, glyphX, lineY + ascent_ + (g.y - line.baseline));
        }
    }
    rewind();
}

} // namespace ql
