#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/String.h"
#include "text/RichTextDocument.h"

// The markup of text fields:
//   text without '<'      appended in the style on top of the style stack
//   <cN>                  pushes palette style N (one decimal digit)
//   <cRRGGBB>, <cAARRGGBB> pushes a style of that colour derived from the current one
//   </c>                  pops the innermost colour
//   <i:id>                an inline object (a picture in the line) made by the caller's factory
// Errors never stop the parse: each is reported with the line, the source line and a marker under the
// offending columns.

namespace ql {

struct PaletteColour {
    uint8_t red = 255, green = 255, blue = 255;
    bool operator==(const PaletteColour&) const = default;
};
inline constexpr int kPaletteColourCount = 10;
// Palette colours 0..9 (registered as style ids 0..9 by every parse); any other index gives white. The
// palette starts at the built-in colours; the game's settings may replace them (main thread only).
PaletteColour paletteColour(int index);
// Entry `index` becomes the colour (nothing for an index outside 0..9).
void setPaletteColour(int index, PaletteColour colour);
// Every entry back to its built-in colour.
void resetPaletteColours();

struct InlineObject {
    InlineObjectMetrics metrics;
    int id = -1;
};
// Makes the inline object of an id text.
using InlineObjectFactory = std::function<InlineObject(std::string_view id)>;

class MarkupParser {
public:
    static constexpr size_t kMaxTextBytes = 1u << 20;
    static constexpr size_t kMaxStackDepth = 256;

    MarkupParser(std::string_view text, RichTextDocument& document, InlineObjectFactory factory);

    void parse();
    bool hadError() const { return error_; }
    // The diagnostics reported, each the three lines as reported.
    const std::vector<std::string>& diagnostics() const { return diagnostics_; }

    // Reports a diagnostic marking columns [from, to) of the current line.
    void reportMarkupError(int from, int to, const char* message);

private:
    char32_t peek() const;
    void advance();
    void handleTag();
    int top() const { return stack_.back(); }

    std::string text_; // with its terminating zero
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int column_ = 1;
    int line_ = 1;
    std::vector<int> stack_;
    bool error_ = false;
    RichTextDocument& document_;
    InlineObjectFactory factory_;
    std::vector<std::string> diagnostics_;
};

// The document of a marked-up text over a copy of the style table (its default style at the bottom of the
// style stack); `hadError` gets whether anything was reported.
RichTextDocument parseMarkup(const String& text, const TextStyleTable& styles, const InlineObjectFactory& factory,
                             bool* hadError = nullptr);

} // namespace ql
