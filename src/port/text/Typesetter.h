#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "port/text/FontLibrary.h"

// Lays text out: UTF-8 in, positioned glyphs, lines and caret stops out.
//
// The text is split into runs of one bidi level, one script and one face (a character the primary face
// lacks takes the first cascade face that has it; marks and joiners stay with their base), each run is
// shaped with HarfBuzz, lines are broken at ICU's line-break opportunities (a line holds at least one
// grapheme, however narrow the width), and each line is put in visual order. Offsets are code points.
//
// Main thread only.

namespace ql {

enum class TextDirection : uint8_t { Natural, LeftToRight, RightToLeft };
// Natural: left for a left-to-right paragraph, right for a right-to-left one.
enum class TextAlign : uint8_t { Natural, Left, Center, Right };

struct TypesetOptions {
    float maxWidth = 0; // 0 or less: one line per paragraph
    TextDirection direction = TextDirection::Natural;
    TextAlign align = TextAlign::Natural;
    // Inline objects: (code point offset, width) of U+FFFC characters that reserve room for a picture or
    // widget, ascending by offset. Such a character gets one glyph of that advance, marked `object`.
    const std::vector<std::pair<int, float>>* objects = nullptr;
    // Korean word wrap: a line that would end in a Hangul character (before the end of the text) ends
    // after the line's last space instead (a line without spaces keeps its break).
    bool keepHangulWords = false;
    // Runs of another primary face or size (code points [start, end), ascending, not overlapping); the
    // rest of the text takes the layout's face and size.
    struct Run {
        int start = 0;
        int end = 0;
        int face = 0;
        float size = 0;
    };
    const std::vector<Run>* runs = nullptr;
};

struct LaidGlyph {
    uint32_t glyph = 0;
    int face = 0;
    float x = 0; // pen position of the glyph's origin, offsets included
    float y = 0; // baseline, offsets included (down is positive)
    float advance = 0;
    int cluster = 0; // code point offset of the glyph's first character
    bool object = false; // an inline object's placeholder (glyph 0, the object's width)
    float size = 0;      // the pixel size of the glyph's font
    bool rightToLeft = false; // the glyph's run is set right to left
};

struct TextLine {
    int start = 0; // code points [start, end), the line break characters included
    int end = 0;
    float x = 0; // left edge after alignment
    float width = 0;
    float baseline = 0;
    float top = 0;
    float height = 0;
    int firstGlyph = 0;
    int glyphCount = 0;
    bool afterHardBreak = false; // the line before ends with a line break (not a wrap)
};

struct CaretStop {
    int offset = 0; // code points
    int line = 0;
    float x = 0;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    std::vector<TextLine> lines;
    std::vector<CaretStop> carets; // at every grapheme boundary, in logical order
    int codePointCount = 0;
    bool rightToLeft = false; // the first paragraph's direction
    float width = 0;
    float height = 0;
};

struct BidiResult {
    int paragraphLevel = 0;
    std::vector<uint8_t> levels;  // per code point
    std::vector<int> visualOrder; // code point offsets, left to right
};

class Typesetter {
public:
    static constexpr size_t kMaxTextBytes = 1u << 20; // longer text is cut there (reported)

    explicit Typesetter(FontLibrary& fonts);
    ~Typesetter();
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;

    // Lays out utf8 (invalid sequences show as U+FFFD) in the face at the pixel size.
    TextLayout layout(std::string_view utf8, int faceId, float size, const TypesetOptions& options = {});

    // The offsets (code points, 1..n) after which a line may break; `mandatory` gets the hard ones.
    static std::vector<int> lineBreaks(const std::u32string& text, std::vector<int>* mandatory = nullptr);
    // The grapheme boundaries (code points, 0..n).
    static std::vector<int> graphemeBoundaries(const std::u32string& text);
    // Resolved levels and the visual order of one paragraph, controls included in the order.
    static BidiResult resolveBidi(const std::u32string& text, TextDirection direction);

    static std::u32string decodeUtf8(std::string_view utf8);

private:
    FontLibrary& fonts_;
    void* buffer_ = nullptr;       // hb_buffer_t, reused
    void* lineBreaker_ = nullptr;  // UBreakIterator
    void* graphemes_ = nullptr;    // UBreakIterator
    void* bidi_ = nullptr;         // UBiDi of the paragraph
    void* bidiLine_ = nullptr;     // UBiDi of a line
};

} // namespace ql
