/*
 * Turns marked-up text into styled runs and inline objects of a document in one forward pass.
 * parse alternates between copying plain text up to the next '<' and handing the tag to handleTag,
 * which changes the style stack or appends an object. The top of that stack is the style given to
 * whatever is appended next. Every step goes through advance, which keeps the line and column that
 * the diagnostics print. The palette is shared by the whole process and read once at the start of
 * each parse.
 */
#include "text/MarkupParser.h"

#include <limits>

#include "core/Log.h"

namespace ql {

namespace {

constexpr PaletteColour kBuiltInPalette[kPaletteColourCount] = {
    {255, 255, 255}, {255, 80, 80},  {110, 230, 90}, {90, 160, 255},  {255, 220, 60},
    {80, 230, 230},  {230, 110, 230}, {255, 150, 40}, {170, 170, 170}, {20, 20, 20},
};

// Returns a reference to the one static array, so the setters below write the live palette in
// place; the built-in table stays untouched for the reset.
PaletteColour (&palette())[kPaletteColourCount] {
    static PaletteColour colours[kPaletteColourCount] = {
        kBuiltInPalette[0], kBuiltInPalette[1], kBuiltInPalette[2], kBuiltInPalette[3], kBuiltInPalette[4],
        kBuiltInPalette[5], kBuiltInPalette[6], kBuiltInPalette[7], kBuiltInPalette[8], kBuiltInPalette[9],
    };
    return colours;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
uint32_t hexValue(char c) {
    // Valid only for characters isHex accepts. Setting bit 0x20 folds capitals to small letters:
    // 'B' becomes 'b', which gives 11.
    return c <= '9' ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
}

// Decodes the code point at p (U+FFFD for a malformed sequence, which then takes one byte).
char32_t decodeAt(const std::string& s, size_t p, size_t& length) {
    length = 1;
    if (p >= s.size()) return 0xFFFD;
    const uint8_t b = static_cast<uint8_t>(s[p]);
    if (b < 0x80) return b;
    int extra = 0;
    char32_t c = 0;
    // Lead bytes C0 and C1 are left out because they could only start overlong forms. For C3 A9
    // the lead gives 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9.
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        c = b & 0x07;
    } else {
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text must be caught before the loop reads its missing
    // bytes.
    if (p + static_cast<size_t>(extra) >= s.size()) return 0xFFFD;
    for (int i = 1; i <= extra; ++i) {
        const uint8_t k = static_cast<uint8_t>(s[p + static_cast<size_t>(i)]);
        if ((k & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (k & 0x3F);
    }
    // Rejects overlong forms, surrogates and values above 0x10FFFF; length is still 1 here, so the
    // caller moves on by a single byte.
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) {
        return 0xFFFD;
    }
    length = static_cast<size_t>(extra) + 1;
    return c;
}

} // namespace

PaletteColour paletteColour(int index) {
    return index >= 0 && index < kPaletteColourCount ? palette()[index] : PaletteColour{};
}

void setPaletteColour(int index, PaletteColour colour) {
    if (index >= 0 && index < kPaletteColourCount) {
        palette()[index] = colour;
    }
}

void resetPaletteColours() {
    for (int i = 0; i < kPaletteColourCount; ++i) {
        palette()[i] = kBuiltInPalette[i];
    }
}

MarkupParser::MarkupParser(std::string_view text, RichTextDocument& document, InlineObjectFactory factory)
    : document_(document), factory_(std::move(factory)) {
    if (text.size() > kMaxTextBytes) {
        reportError("Markup: text longer than 1 MiB is cut", false);
        text = text.substr(0, kMaxTextBytes);
    }
    text_.assign(text);
    text_.push_back('\0');
    // The default style is the bottom entry and is never popped, since a close tag needs more than
    // one entry; top() therefore has a style to return at any time.
    stack_.push_back(document_.styles().defaultId());
}

char32_t MarkupParser::peek() const {
    size_t length = 0;
    return decodeAt(text_, pos_, length);
}

// Steps over one code point, counted as one column however many bytes it takes, and over a line
// break directly behind it, which starts a new line at column 1. At the end of the text it does
// nothing.
void MarkupParser::advance() {
    if (pos_ >= text_.size()) return;
    size_t length = 0;
    decodeAt(text_, pos_, length);
    pos_ += length;
    ++column_;
    if (pos_ < text_.size() && text_[pos_] == '\n') {
        ++pos_;
        ++line_;
        column_ = 1;
        lineStart_ = pos_;
    }
}

// The marker has a dash for each column before `from` and a caret for each one in the range: 3 to
// 6 gives "--^^^", and an empty range still gets one caret. Its length is capped for very long
// lines. Only the first 100 messages are kept, but each one is reported.
void MarkupParser::reportMarkupError(int from, int to, const char* message) {
    error_ = true;
    size_t lineEnd = text_.find_first_of("\n", lineStart_);
    if (lineEnd == std::string::npos) lineEnd = text_.size();
    std::string source = text_.substr(lineStart_, lineEnd - lineStart_);
    if (!source.empty() && source.back() == '\0') source.pop_back();
    std::string marker;
    for (int c = 1; c < from && marker.size() < 4096; ++c) marker += '-';
    if (from < to) {
        for (int c = from; c < to && marker.size() < 8192; ++c) marker += '^';
    } else {
        marker += '^';
    }
    std::string text = "markup line " + std::to_string(line_) + ":\n" + source + "\n" + marker + "\n" +
                       std::to_string(line_) + ":" + std::to_string(from) + ": " + message;
    if (diagnostics_.size() < 100) diagnostics_.push_back(text);
    reportError(text.c_str(), false);
}

void MarkupParser::parse() {
    for (int i = 0; i < kPaletteColourCount; ++i) {
        const PaletteColour p = paletteColour(i);
        const uint32_t colour = 0xFF000000u | (uint32_t{p.red} << 16) | (uint32_t{p.green} << 8) | p.blue;
        // Styles 0 to 9 must be registered before the first tag, because <cN> pushes its digit
        // directly as a style id. Built-in entry 1 (255, 80, 80) becomes 0xFFFF5050.
        document_.styles().derive(i, document_.styles().defaultId(), colour);
    }
    // A zero ends the parse, be it the appended one or one inside the text. The size test is
    // needed as well: a lone '<' at the end makes handleTag step past the appended zero.
    while (pos_ < text_.size() && peek() != 0) {
        const size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '<' && text_[pos_] != '\0') advance();
        if (pos_ > start) document_.appendStyledRun(std::string_view(text_).substr(start, pos_ - start), top());
        if (pos_ < text_.size() && text_[pos_] == '<') handleTag();
    }
}

void MarkupParser::handleTag() {
    const int tagColumn = column_;
    advance();
    const char32_t c = peek();
    advance();
    if (c == '/') {
        const char32_t k = peek();
        advance();
        if (k == 'c') {
            if (stack_.size() > 1) {
                stack_.pop_back();
            } else {
                reportMarkupError(tagColumn, column_, "close tag without an open colour");
            }
        } else {
            reportMarkupError(column_ - 1, column_, "unexpected character in a close tag");
        }
    } else if (c == 'i') {
        if (peek() == ':') {
            advance();
            const size_t start = pos_;
            while (pos_ < text_.size() && text_[pos_] != '>' && text_[pos_] != '\0') advance();
            // Without a factory the object keeps its defaults, id -1, and is still appended.
            const InlineObject object = factory_ ? factory_(std::string_view(text_).substr(start, pos_ - start))
                                                 : InlineObject{};
            document_.appendInlineObject(object.id, object.metrics, top());
        } else {
            reportMarkupError(column_, column_ + 1, "missing ':' in an inline object tag");
            advance();
        }
    } else if (c == 'c') {
        // Counting goes on to 9 so that a longer run of digits is not taken for an 8-digit colour.
        size_t hex = 0;
        while (pos_ + hex < text_.size() && isHex(text_[pos_ + hex]) && hex < 9) ++hex;
        uint64_t value = 0;
        size_t used = 0;
        if (hex == 6 || hex == 8) {
            for (; used < hex; ++used) value = (value << 4) | hexValue(text_[pos_ + used]);
        } else {
            while (pos_ + used < text_.size() && text_[pos_ + used] >= '0' && text_[pos_ + used] <= '9') {
                // Accumulation stops once the value reaches the 32-bit maximum, so a long run of
                // digits cannot overflow the 64-bit value.
                if (value < std::numeric_limits<uint32_t>::max()) value = value * 10 + static_cast<uint64_t>(text_[pos_ + used] - '0');
                ++used;
            }
        }
        const int from = column_;
        // The digits are passed through advance, not added to pos_, so that column_ marks the end
        // of the range reported below.
        for (size_t i = 0; i < used; ++i) advance();
        if (used == 0) {
            reportMarkupError(from, from + 1, "missing colour");
        } else if (used == 1) {
            if (stack_.size() < kMaxStackDepth) stack_.push_back(static_cast<int>(value));
        } else if (used == 6 || used == 8) {
            // Six digits become opaque, FF8000 giving 0xFFFF8000; eight carry their own alpha. A
            // push onto a full stack is dropped without a message.
            const uint32_t colour = static_cast<uint32_t>(value) | (used == 6 ? 0xFF000000u : 0u);
            if (stack_.size() < kMaxStackDepth) stack_.push_back(document_.styles().findOrAdd(top(), colour));
        } else {
            reportMarkupError(from, column_, "a colour has 1, 6 or 8 digits");
        }
    } else {
        reportMarkupError(tagColumn, column_, "unrecognised tag");
    }
    // Whatever stands in place of '>' is reported and then skipped too; a colour already pushed or
    // popped stays so.
    if (peek() != '>') {
        reportMarkupError(column_, column_ + 1, "expected '>'");
    }
    advance();
}

RichTextDocument parseMarkup(const String& text, const TextStyleTable& styles, const InlineObjectFactory& factory,
                             bool* hadError) {
    RichTextDocument document(styles);
    // The parser writes into `document` by reference, and its diagnostics go away with it; only
    // the error flag is passed on.
    MarkupParser parser(text.view(), document, factory);
    parser.parse();
    if (hadError) *hadError = parser.hadError();
    return document;
}

} // namespace ql
