#include "text/TypesetTextLayout.h"

#include <algorithm>
#include <cmath>

#include "port/text/Typesetter.h"
#include "text/Font.h"
#include "text/MarkupParser.h"

namespace ql {

int scaleFontMetric(uint32_t padding, float size, int32_t referenceSize) {
    if (padding == 0 || referenceSize <= 0 || !(size > 0.0f) || !std::isfinite(size)) {
        return 0;
    }
    // Padding 3 at size 20 with reference 40 is 1.5 and becomes 2. The cap is applied before the
    // cast, since a huge size could exceed what an int holds.
    const double scaled = std::ceil(static_cast<double>(padding) * size / static_cast<double>(referenceSize));
    const double clamped = std::min(scaled, static_cast<double>(GlyphCache::kMaxPadding));
    return std::max(1, static_cast<int>(clamped));
}

const TextStyle& getDefaultTextStyle() {
    static const TextStyle style = [] {
        TextStyle s;
        s.colour = 0xFFFFFFFFu;
        return s;
    }();
    return style;
}

TypesetTextLayout::TypesetTextLayout(const String& text, const TextStyle& style, bool markup, bool wrap,
                                     uint8_t alignFlags, float boxWidth, float boxHeight)
    : document_(style), plainColour_(style.colour), size_(style.size) {
    // An infinite or NaN width counts as 0, as does a negative one.
    const float width = std::isfinite(boxWidth) ? std::max(0.0f, boxWidth) : 0.0f;
    if (markup) {
        const float room = size_;
        document_ = parseMarkup(text, TextStyleTable(style), [room](std::string_view) {
            // The last two shares add up to the first: size 20 gives 20, 16 and 4.
            return InlineObject{InlineObjectMetrics{room, room * 0.8f, room * 0.2f}, -1};
        });
    } else {
        appendStringRun(document_, style.font, text, document_.styles().defaultId());
    }
    // Alignment 3 is left, as the font's own layout reads it.
    const int horizontal = (alignFlags & 0x0F) == 3 ? 0 : (alignFlags & 0x0F);
    result_ = document_.layout(wrap, horizontal, width);
    if (const TextLayout* laid = document_.typesetLayout()) {
        // Line starts are copied from the typesetter's own lines, because lineFirstCharacter and
        // lineCharacterCount need character positions next to the metrics in result_.
        lineFirst_.reserve(laid->lines.size());
        for (const TextLine& line : laid->lines) lineFirst_.push_back(line.start);
        rightToLeft = laid->rightToLeft;
    }
    // Other font kinds keep the default paddings. This has to come before buildGlyphQuads, which
    // takes the paddings.
    if (style.font != nullptr && style.font->getKind() == 1) {
        const int32_t reference = style.font->getOutlineReferenceSize();
        paddings_.referenceSize = reference;
        paddings_.top = scaleFontMetric(style.font->getOutlineExtent(0), size_, reference);
        paddings_.right = scaleFontMetric(style.font->getOutlineExtent(1), size_, reference);
        paddings_.bottom = scaleFontMetric(style.font->getOutlineExtent(2), size_, reference);
        paddings_.left = scaleFontMetric(style.font->getOutlineExtent(3), size_, reference);
    }
    // Without a cache the glyphs keep their positions, but nextGlyph hands out empty quads.
    if (GlyphCache* cache = GlyphCache::get()) {
        buildGlyphQuads(result_, *cache, paddings_);
    }
    const float height = textHeight();
    // Negative when the text is taller than its box, so it then sticks out: a text 70 high in a
    // box of 50 moves up by 10 when centred and by 20 at the bottom.
    const float room = std::isfinite(boxHeight) ? boxHeight - height : 0.0f;
    switch (alignFlags >> 4) {
    case 1: verticalOffset = room / 2; break;
    case 2: verticalOffset = room; break;
    default: verticalOffset = 0.0f; break;
    }
    // Must follow the switch, because rewind copies verticalOffset into lineY.
    rewind();
}

void TypesetTextLayout::rewind() {
    next_ = 0;
    line_ = 0;
    lineCount = 0;
    glyphX = 0;
    lineY = verticalOffset;
    stringIndex = -1;
    advance_ = 0;
    colourGlyph = false;
}

bool TypesetTextLayout::nextGlyph(GlyphQuad& quad) {
    quad = GlyphQuad{};
    if (next_ >= result_.glyphs.size()) {
        return false;
    }
    // From here on next_ names the following glyph, which the advance below relies on.
    const size_t i = next_++;
    const LaidOutGlyph& g = result_.glyphs[i];
    const int line = std::clamp(g.line, 0, std::max(0, static_cast<int>(result_.lines.size()) - 1));
    if (line != line_) {
        lineCount += line - line_ > 0 ? line - line_ : 0;
        line_ = line;
    }
    const LineMetrics* metrics = result_.lines.empty() ? nullptr : &result_.lines[static_cast<size_t>(line)];
    // The top of the line, not its baseline: with offset 5, baseline 30, ascent 12 and a text top
    // of 2 this is 21.
    lineY = verticalOffset + (metrics ? metrics->baseline - metrics->ascent - result_.top : 0.0f);
    glyphX = g.x;
    stringIndex = g.character;
    colourGlyph = g.colourGlyph;
    if (i < result_.quads.size()) {
        quad = result_.quads[i];
        // The glyph's own offset from its line's baseline.
        const float offset = metrics ? g.y - metrics->baseline : 0.0f;
        // Clamped before the cast, so an extreme offset still fits an int; the fraction is
        // dropped.
        const int dy = std::isfinite(offset) ? static_cast<int>(std::clamp(offset, -4096.0f, 4096.0f)) : 0;
        quad.y0 = static_cast<int16_t>(quad.y0 + dy);
        quad.y1 = static_cast<int16_t>(quad.y1 + dy);
    }
    // The pen moves to the next glyph of the line, or past this glyph's pixels at the line's end.
    if (next_ < result_.glyphs.size() && result_.glyphs[next_].line == g.line) {
        // The distance is taken without sign because the next glyph may lie to the left. The small
        // subtraction stops float noise from adding a pixel: 7.00001 stays 7, while 7.3 becomes 8.
        advance_ = static_cast<int>(std::ceil(std::fabs(result_.glyphs[next_].x - g.x) - 1e-4f));
    } else {
        advance_ = std::max(0, static_cast<int>(quad.x1));
    }
    // Glyphs in the field's own colour carry no flag. The bytes go out from the highest down:
    // 0xFF336699 becomes FF, 33, 66, 99.
    if (g.colour != 0 && g.colour != plainColour_ && !g.colourGlyph) { // a colour tag's colour
        quad.colourFlag = 1;
        quad.colour[0] = static_cast<uint8_t>(g.colour >> 24);
        quad.colour[1] = static_cast<uint8_t>(g.colour >> 16);
        quad.colour[2] = static_cast<uint8_t>(g.colour >> 8);
        quad.colour[3] = static_cast<uint8_t>(g.colour);
    }
    return true;
}

float TypesetTextLayout::textHeight() { return result_.lines.empty() ? 0.0f : result_.bottom - result_.top; }

float TypesetTextLayout::lineWidth() {
    return static_cast<size_t>(line_) < result_.lines.size() ? result_.lines[static_cast<size_t>(line_)].width : 0.0f;
}

float TypesetTextLayout::lineHeight() {
    if (static_cast<size_t>(line_) >= result_.lines.size()) return 0.0f;
    const LineMetrics& m = result_.lines[static_cast<size_t>(line_)];
    return m.ascent + m.descent;
}

float TypesetTextLayout::lineAscent() {
    return static_cast<size_t>(line_) < result_.lines.size() ? result_.lines[static_cast<size_t>(line_)].ascent : 0.0f;
}

int TypesetTextLayout::lineFirstCharacter() {
    return static_cast<size_t>(line_) < lineFirst_.size() ? lineFirst_[static_cast<size_t>(line_)] : 0;
}

int TypesetTextLayout::lineCharacterCount() {
    const size_t i = static_cast<size_t>(line_);
    if (i >= lineFirst_.size()) return 0;
    // A line reaches to the start of the next one, so whatever lies between them counts with the
    // earlier line. Starts 0 and 6 in a text of 10 give 6 and 4.
    const int end = i + 1 < lineFirst_.size() ? lineFirst_[i + 1] : document_.length();
    return std::max(0, end - lineFirst_[i]);
}

bool TypesetTextLayout::hasColourGlyphs() {
    return std::any_of(result_.glyphs.begin(), result_.glyphs.end(), [](const LaidOutGlyph& g) { return g.colourGlyph; });
}

void TypesetTextLayout::lineStarts(std::vector<TextLineStart>& out) {
    out.clear();
    if (const TextLayout* laid = document_.typesetLayout()) {
        out.reserve(laid->lines.size());
        for (const TextLine& line : laid->lines) out.push_back({line.start, line.afterHardBreak});
    }
}

float TypesetTextLayout::measuredWidth() const {
    const TextRect r = result_.bounds();
    return std::fabs(r.right - r.left);
}

float TypesetTextLayout::measuredHeight() const {
    const TextRect r = result_.bounds();
    // Tested first so that empty bounds give 0 and not the extra 2; a top of 3 and a bottom of 23
    // give 22.
    if (r.right == r.left && r.bottom == r.top) return 0.0f;
    return std::fabs(r.bottom - r.top) + 2.0f;
}

} // namespace ql
