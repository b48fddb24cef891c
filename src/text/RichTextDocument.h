#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/String.h"
#include "text/GlyphCache.h"
#include "text/TextStyle.h"

// Attributed text: runs of text, each with a style id and a font, and inline objects (a U+FFFC that
// reserves room for a picture or widget inside the text). The document lays itself out into positioned
// glyphs, object boxes and line metrics, and answers caret and selection questions. Every index handed out
// or taken is a character index in code points.
//
// Main thread only.

namespace ql {

class PlatformFont;
class Font;
struct TextLayout;

// The room an inline object takes on its line.
struct InlineObjectMetrics {
    float width = 0;
    float ascent = 0;
    float descent = 0;
};

// The effect parameters of a text style asset: a layer count and four drawing layers of nine words each,
// copied verbatim (the drawing interprets them).
struct TextEffect {
    uint32_t layerCount = 0;
    std::array<std::array<uint32_t, 9>, 4> layers{};
};

// Resolves a style's asset reference to its effect parameters; false when the asset is missing or not a
// text style asset. Installed by the asset library's owner; without one, references resolve to nothing.
using TextEffectResolver = std::function<bool(const AssetIdRef&, TextEffect&)>;
void setTextEffectResolver(TextEffectResolver resolver);
// The effect parameters of a reference through the installed resolver; false for a null reference, a
// missing resolver or a reference it cannot resolve.
bool resolveTextEffect(const AssetIdRef& ref, TextEffect& out);

struct LaidOutGlyph {
    PlatformFont* font = nullptr; // owned by the font library
    float x = 0;
    float y = 0; // baseline, y down
    uint32_t colour = 0;
    uint32_t glyph = 0;
    int line = 0;
    int effect = -1; // index into the result's effects
    bool colourGlyph = false;
    int character = 0; // code point index of the glyph's first character
};

struct LaidOutObject {
    float x = 0;
    float y = 0; // baseline origin
    int line = 0;
    float width = 0;
    float ascent = 0;
    float descent = 0;
    int objectId = -1;
};

struct LineMetrics {
    float ascent = 0;
    float descent = 0;
    float width = 0;
    float baseline = 0;
};

struct TextRect {
    float left = 0, right = 0, top = 0, bottom = 0;
};

struct TextLayoutResult {
    std::vector<LaidOutGlyph> glyphs;
    std::vector<LaidOutObject> inlineObjects;
    std::vector<LineMetrics> lines;
    std::vector<TextEffect> effects;
    std::vector<GlyphQuad> quads; // parallel to glyphs, filled by buildGlyphQuads
    float minX = 0;               // the leftmost line start
    float maxX = 0;               // the rightmost line end
    float top = 0;                // the first baseline minus its ascent
    float bottom = 0;             // the lowest baseline plus its descent
    float firstAscent = 0;

    // The union of every glyph's quad at its position and every object's box; all zero when empty.
    TextRect bounds() const;
};

// Fills the result's quads through the cache (once: a result that has them is left alone). Every glyph is
// asked for with its padded cell and distance field; a colour glyph without top and bottom padding and as
// its inner glyph.
void buildGlyphQuads(TextLayoutResult& result, GlyphCache& cache, const GlyphStyle& style);

// 1 when the first strong character is left to right, -1 when right to left, 0 without one.
int paragraphDirection(const std::u32string& text);

// Alignment flags: the low four bits.
namespace TextAlignFlags {
constexpr int kRight = 1;
constexpr int kCentre = 2;
constexpr int kNatural = 4; // right for a right-to-left paragraph, else left
} // namespace TextAlignFlags

class RichTextDocument {
public:
    static constexpr float kNoWrapWidth = 90000.0f;

    explicit RichTextDocument(const TextStyle& defaultStyle = {});
    explicit RichTextDocument(const TextStyleTable& styles);

    TextStyleTable& styles() { return styles_; }
    const TextStyleTable& styles() const { return styles_; }

    // Appends UTF-8 text (invalid sequences become U+FFFD) as a run of the style id drawn in the font.
    void appendRun(std::string_view utf8, int styleId, Font* font);
    // Appends the text in the font of the stored style (the text-run callback of the markup parser).
    void appendStyledRun(std::string_view utf8, int styleId);
    // Appends one U+FFFC standing for the object; it takes the given room on its line.
    void appendInlineObject(int objectId, const InlineObjectMetrics& metrics, int styleId);
    void clear();

    const std::u32string& text() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }
    // The style id of a character; -1 outside the text.
    int styleIdAt(int index) const;

    // Lines of at most `width` when wrapping (else one line per paragraph), aligned by the flags.
    TextLayoutResult layout(bool wrap, int alignFlags, float width);

    // Caret and selection questions about the last layout (an empty document answers for one empty line).
    void caretPosition(int index, float& x, float& y, float& lineHeight);
    void forEachRangeRect(int first, int count, const std::function<void(const TextRect&)>& callback);
    // The character index one caret stop left (direction < 0) or right of the index, in visual order;
    // between 0 and the length.
    int moveCaret(int index, int direction);

    // The typesetter's glyphs, lines and caret stops of the last layout (before this document's
    // alignment); null before the first layout.
    const TextLayout* typesetLayout() const;

private:
    struct Run {
        int start = 0;
        int end = 0;
        int styleId = -1;
        Font* font = nullptr;
        int objectId = -1;
    };
    struct Line {
        float xOffset = 0;
        float ascent = 0;
        float descent = 0;
        float top = 0;
        float baseline = 0;
        int start = 0, end = 0; // code points, line break characters included
        int firstGlyph = 0, glyphCount = 0;
    };
    struct Laid;

    const Run* runAt(int index) const;
    void ensureLayout();
    void typeset(Laid& laid);

    std::u32string text_;
    std::vector<Run> runs_;
    std::vector<std::pair<int, InlineObjectMetrics>> objects_; // by code point offset
    TextStyleTable styles_;
    float width_ = 0;
    int alignFlags_ = 0;
    bool wrap_ = false;
    bool laidOut_ = false;
    std::shared_ptr<Laid> laid_; // the last layout's lines and caret stops
};

// Appends the String's text as a run of the style id in the font.
void appendStringRun(RichTextDocument& document, Font* font, const String& text, int styleId);

// Lays a plain text out in the font at the size (one style, no wrapping, left aligned).
TextLayoutResult layoutTextWithFont(const String& text, Font* font, float size);

} // namespace ql
