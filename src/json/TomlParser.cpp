/*
 * Reads TOML text into a tree of JSON nodes. parseTomlDocument runs a TomlParser, whose parse loop
 * takes one statement per turn: a table header moves current_, the table that later key lines add
 * to, and key lines descend into inline tables and arrays by recursion. The methods share one
 * look-ahead token, token_; each takes it over from its caller and leaves the first token it did
 * not use. Value tokens become nodes in free functions that need no parser. Errors go to the
 * listener or the debug log, and one that ends the parse deletes the tree built so far.
 */
#include "json/TomlParser.h"

#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <string>
#include <charconv>
#include <system_error>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "core/Utf8.h"
#include "json/JsonNode.h"
#include "json/TomlTexts.h"

namespace ql {

// Silences only the reports that would go to the debug log; a listener still gets its own. The
// flag is one for the whole process, so it affects all parses running without a listener.
std::atomic<bool> tomlQuietErrors{false};

namespace {

namespace tt = toml_texts;

bool isDigit(int c) { return c >= '0' && c <= '9'; }


// Folds only A to Z, on both sides, so the result does not depend on the locale.
bool equalsIgnoreAsciiCase(std::string_view text, const char* word) {
    size_t i = 0;
    for (; i < text.size() && word[i] != 0; ++i) {
        int a = static_cast<unsigned char>(text[i]);
        int b = static_cast<unsigned char>(word[i]);
        if (a >= 'A' && a <= 'Z') {
            a += 'a' - 'A';
        }
        if (b >= 'A' && b <= 'Z') {
            b += 'a' - 'A';
        }
        if (a != b) {
            return false;
        }
    }
    // Both must end together: "tru" against "true" leaves word[i] at 'e', and "trues" leaves i
    // below the text's size, so neither matches.
    return i == text.size() && word[i] == 0;
}

// The start of a text for error messages (at most 200 bytes).
std::string excerpt(std::string_view text) { return std::string(text.substr(0, 200)); }

String toString(std::string_view bytes) { return String::fromBytes(bytes.data(), static_cast<int>(bytes.size()), -1); }

// The attribute makes the compiler check the arguments against the format: parameter 3 is the
// format and its arguments start at 4.
bool reportf(int line, JsonErrorListener* listener, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The result is false in every case, so a caller can report and refuse in one return statement.
bool reportf(int line, JsonErrorListener* listener, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const String message = String::formatV(format, args);
    va_end(args);
    tomlReportError(line, message.c_str(), listener);
    return false;
}

// Appends the UTF-8 form of a Unicode scalar value (U+0000 included, as one zero byte).
void appendUtf8(StringBuilder& out, uint32_t cp) {
    char bytes[4];
    int n;
    if (cp < 0x80) {
        bytes[0] = static_cast<char>(cp);
        n = 1;
    } else if (cp < 0x800) {
        // U+00E9 takes this branch: 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29, which gives the bytes
        // C3 A9.
        bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        // tomlUnescape refuses values above 0x10FFFF before it calls, so four bytes are enough
        // here.
        bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(bytes, n);
}

// Digits of the base from i up to the first other character; prefixed (non-decimal) numbers may have
// single '_' between digits. Gives the number of digits read (0 when there is none or an underscore is
// misplaced, which the caller rejects by the position it stops at); i moves past what was read.
int scanDigits(std::string_view text, size_t& i, int base) {
    int digits = 0;
    bool lastWasDigit = false;
    while (i < text.size()) {
        const int c = static_cast<unsigned char>(text[i]);
        const int v = parseHexDigit(c);
        if (v >= 0 && v < base) {
            ++digits;
            lastWasDigit = true;
            ++i;
            continue;
        }
        if (c == '_' && base != 10 && lastWasDigit && i + 1 < text.size() && parseHexDigit(static_cast<unsigned char>(text[i + 1])) >= 0 &&
            parseHexDigit(static_cast<unsigned char>(text[i + 1])) < base) {
            lastWasDigit = false;
            ++i;
            continue;
        }
        break;
    }
    return digits;
}

const char* kindName(const TomlParser::Token& token) {
    switch (token.kind) {
    case TomlParser::kDot: return "'.'";
    case TomlParser::kComma: return "','";
    case TomlParser::kEquals: return "'='";
    case TomlParser::kLeftBrace: return "'{'";
    case TomlParser::kRightBrace: return "'}'";
    case TomlParser::kLineEnd: return token.atEnd ? "the end of the text" : "a line end";
    case TomlParser::kLeftBracket: return "'['";
    case TomlParser::kRightBracket: return "']'";
    case TomlParser::kValue: return "a value";
    default: return "a token";
    }
}

// Names a kind for which no token was read, such as the one expect wanted. A default token carries
// the kind, so both overloads share one table of names.
const char* kindName(uint32_t kind) {
    TomlParser::Token token;
    token.kind = kind;
    return kindName(token);
}

} // namespace

// Gives -1 whether or not the report was shown. A null message becomes an empty text, because the
// format needs a string.
int tomlReportError(int line, const char* message, JsonErrorListener* listener) {
    if (listener != nullptr) {
        listener->onError(String::format(tt::kListenerFormat, line, message != nullptr ? message : ""));
    } else if (!tomlQuietErrors.load(std::memory_order_relaxed)) {
        debugLog(String::format(tt::kDebugLogFormat, line, message != nullptr ? message : ""));
    }
    return -1;
}

namespace {

// Three digit fields with a separator after the first two (YYYY-MM-DD, HH:MM:SS) at start. Each output
// gets its field once the field's digits and the separator that follows it were read; the outputs of the
// fields from the one where reading stopped stay -1.
int tomlScanFields(std::string_view text, int start, const int (&widths)[3], char separator, int* (&outputs)[3]) {
    // Reset before the length test, so that a text that is too short also leaves -1 and no stale
    // values.
    for (int* output : outputs) {
        if (output != nullptr) {
            *output = -1;
        }
    }
    // A date needs 4 + 2 + 2 digits and 2 separators, so 10 bytes; a time needs 8. Once this
    // length is checked, the loop below reads without further bounds tests.
    const size_t total = static_cast<size_t>(widths[0] + widths[1] + widths[2] + 2);
    if (start < 0 || static_cast<size_t>(start) + total > text.size()) {
        return -1;
    }
    const char* p = text.data() + start;
    for (int field = 0; field < 3; ++field) {
        int value = 0;
        for (int i = 0; i < widths[field]; ++i, ++p) {
            if (!isDigit(*p)) {
                return -1;
            }
            value = value * 10 + (*p - '0');
        }
        // The comparison also steps over the separator. The third field has none, so whatever
        // follows it is not looked at.
        if (field < 2 && *p++ != separator) {
            return -1;
        }
        if (outputs[field] != nullptr) {
            *outputs[field] = value;
        }
    }
    return 0;
}

} // namespace

// Tests the shape only: 2024-02-30 gives 2024, 2 and 30. Text after the tenth byte does not
// matter, so a date followed by a time matches too.
int tomlScanDate(std::string_view text, int start, int* year, int* month, int* day) {
    int* outputs[3] = {year, month, day};
    return tomlScanFields(text, start, {4, 2, 2}, '-', outputs);
}

// Reads eight bytes: 12:30:45.5 gives 12, 30 and 45, and the fraction is left alone. An output
// pointer may be null when the caller wants only the match.
int tomlScanTime(std::string_view text, int start, int* hour, int* minute, int* second) {
    int* outputs[3] = {hour, minute, second};
    return tomlScanFields(text, start, {2, 2, 2}, ':', outputs);
}

// Copies the text between the quotes and replaces its escapes. line is a running count for the
// messages, so it also advances over line feeds that are dropped after a backslash. out is set
// only on success.
bool tomlUnescape(std::string_view text, bool multiLine, int line, JsonErrorListener* listener, String& out) {
    const size_t n = text.size();
    StringBuilder builder(static_cast<int>(n < 1u << 30 ? n : 1u << 30));
    size_t i = 0;
    while (i < n) {
        const int c = static_cast<unsigned char>(text[i]);
        // In a multi-line string both characters are kept, but only the line feed counts a line,
        // so a CR LF pair adds one.
        if (c == '\n' || c == '\r') {
            if (!multiLine) {
                return reportf(line, listener, tt::kControlCharacter, c);
            }
            if (c == '\n') {
                ++line;
            }
            builder.appendChar(static_cast<char>(c));
            ++i;
            continue;
        }
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            return reportf(line, listener, tt::kControlCharacter, c);
        }
        if (c != '\\') {
            builder.appendChar(static_cast<char>(c));
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            return reportf(line, listener, "%s", tt::kBackslashAtEnd);
        }
        const int e = static_cast<unsigned char>(text[i + 1]);
        switch (e) {
        case 'b': builder.appendChar('\b'); i += 2; continue;
        case 't': builder.appendChar('\t'); i += 2; continue;
        case 'n': builder.appendChar('\n'); i += 2; continue;
        case 'f': builder.appendChar('\f'); i += 2; continue;
        case 'r': builder.appendChar('\r'); i += 2; continue;
        case '"': builder.appendChar('"'); i += 2; continue;
        case '\\': builder.appendChar('\\'); i += 2; continue;
        case 'u':
        case 'U': {
            const size_t digits = e == 'u' ? 4 : 8;
            // i + 1 < n was checked above, so i + 2 is at most n and the unsigned subtraction
            // cannot wrap.
            if (n - (i + 2) < digits) {
                return reportf(line, listener, tt::kHexDigitsExpected, e, static_cast<int>(digits));
            }
            uint32_t cp = 0;
            for (size_t k = 0; k < digits; ++k) {
                // Escapes are written with the digits 0-9 and A-F only.
                const int d = static_cast<unsigned char>(text[i + 2 + k]);
                const int v = (d >= 'a' && d <= 'f') ? -1 : parseHexDigit(static_cast<uint32_t>(d));
                if (v < 0) {
                    return reportf(line, listener, tt::kBadHexDigit, e, d >= 0x20 && d < 0x7F ? d : '?');
                }
                cp = cp * 16 + static_cast<uint32_t>(v);
            }
            // Surrogates and values above U+10FFFF are not Unicode scalar values and have no valid
            // UTF-8 form. Eight hex digits fill exactly 32 bits, so cp cannot have wrapped before
            // this test.
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                return reportf(line, listener, tt::kBadCodePoint, e);
            }
            appendUtf8(builder, cp);
            i += 2 + digits;
            continue;
        }
        default:
            break;
        }
        if (multiLine && (e == '\n' || tt::isLineEndSpace(e))) {
            // A line-ending backslash: only spaces may stand between it and the line feed; the line end
            // and all whitespace after it are dropped.
            size_t j = i + 1;
            while (j < n && tt::isLineEndSpace(static_cast<unsigned char>(text[j]))) {
                ++j;
            }
            if (j >= n || text[j] != '\n') {
                return reportf(line, listener, "%s", tt::kBadLineEndBackslash);
            }
            while (j < n && (text[j] == '\n' || tt::isLineEndSpace(static_cast<unsigned char>(text[j])))) {
                if (text[j] == '\n') {
                    ++line;
                }
                ++j;
            }
            // For a backslash, a line feed, two spaces and an x, j has stopped at the x, which
            // then directly follows the text before the backslash.
            i = j;
            continue;
        }
        return reportf(line, listener, tt::kBadEscape, e >= 0x20 && e < 0x7F ? e : '?');
    }
    // Assigned only here, so a caller's string stays as it was after an error.
    out = builder.toString();
    return true;
}

namespace {

// The text between the quotes of a quoted token (the line feed right after opening triple quotes
// dropped); false after a reported error. basic tells quotation marks from apostrophes.
bool quotedContent(std::string_view raw, int& line, JsonErrorListener* listener, std::string_view& content,
                   bool& basic, bool& triple) {
    const size_t n = raw.size();
    const char q = n > 0 ? raw[0] : 0;
    if (n < 2 || (q != '"' && q != '\'') || raw[n - 1] != q) {
        reportf(line, listener, tt::kBadQuotedText, excerpt(raw).c_str());
        return reportf(line, listener, "%s", tt::kQuotedTextForm);
    }
    basic = q == '"';
    // Six characters are the least that hold separate opening and closing triple quotes. A token
    // of three quotes, the letter a and five quotes has size 9; its content is the 3 bytes after
    // the opening ones, the a and two quotes.
    triple = n >= 6 && raw[1] == q && raw[2] == q && raw[n - 2] == q && raw[n - 3] == q;
    const size_t open = triple ? 3 : 1;
    content = raw.substr(open, n - 2 * open);
    if (triple) {
        if (!content.empty() && content[0] == '\n') {
            content.remove_prefix(1);
            // The dropped line feed still counts, so that errors further into the content name the
            // right line.
            ++line;
        } else if (content.size() >= 2 && content[0] == '\r' && content[1] == '\n') {
            content.remove_prefix(2);
            ++line;
        }
    }
    return true;
}

} // namespace

// Reads quoted keys for keySegmentText. A bad escape gives false here and so refuses the key,
// unlike in tomlParseStringValue.
bool tomlUnquote(std::string_view raw, int line, JsonErrorListener* listener, String& out) {
    std::string_view content;
    bool basic = false;
    bool triple = false;
    if (!quotedContent(raw, line, listener, content, basic, triple)) {
        return false;
    }
    // Text between apostrophes is literal: a backslash stands for itself, so tomlUnescape must not
    // see it.
    if (!basic) {
        out = toString(content);
        return true;
    }
    return tomlUnescape(content, triple, line, listener, out);
}

JsonNode* tomlParseStringValue(std::string_view raw, int line, JsonErrorListener* listener) {
    std::string_view content;
    bool basic = false;
    bool triple = false;
    // Only malformed quotes give null, which ends the document. A bad escape is reported as well,
    // but gives a node and lets the parse go on.
    if (!quotedContent(raw, line, listener, content, basic, triple)) {
        return nullptr;
    }
    String text;
    if (!basic) {
        text = toString(content);
    } else if (!tomlUnescape(content, triple, line, listener, text)) {
        return new JsonString(String()); // reported; the value stays an empty string
    }
    // A string whose text is kNullText becomes a null node. Writing one of its characters as an
    // escape keeps it a string, because the raw token then holds a backslash.
    if (text.view() == std::string_view(tt::kNullText) && raw.find('\\') == std::string_view::npos) {
        return new JsonNull();
    }
    return new JsonString(std::move(text));
}

JsonNode* tomlParseBool(std::string_view raw, int line, JsonErrorListener* listener) {
    // The case of the letters is ignored. A word that is neither of the two gives null instead of
    // counting as false.
    if (equalsIgnoreAsciiCase(raw, tt::kTrueText)) {
        return new JsonBoolean(true);
    }
    if (equalsIgnoreAsciiCase(raw, tt::kFalseText)) {
        return new JsonBoolean(false);
    }
    reportf(line, listener, tt::kBadBoolean, excerpt(raw).c_str());
    return nullptr;
}

// Takes what it can from the start and gives a node for any input: "-12abc" gives -12 and "abc"
// gives 0.
JsonNode* tomlReadNumberPrefix(std::string_view raw) {
    size_t i = 0;
    const bool negative = !raw.empty() && raw[0] == '-';
    if (!raw.empty() && (raw[0] == '+' || raw[0] == '-')) {
        ++i;
    }
    uint64_t magnitude = 0; // wraps around, as the integer of a signed 64-bit accumulation would
    bool isFloat = false;
    for (; i < raw.size(); ++i) {
        const char c = raw[i];
        if (isDigit(c)) {
            magnitude = magnitude * 10u + static_cast<uint64_t>(c - '0');
        } else if (c == '.') {
            isFloat = true;
        } else if (c == 'e' || c == 'E') {
            isFloat = true;
            if (i + 1 < raw.size() && (raw[i + 1] == '+' || raw[i + 1] == '-')) {
                ++i;
            }
        } else {
            break;
        }
    }
    // The loop has only settled that this is a float. strtod reads the text again from its start,
    // sign included, and stops by itself where the number ends; it needs a terminated string,
    // hence the copy.
    if (isFloat) {
        const std::string text(raw.substr(0, 200));
        return new JsonNumber(static_cast<float>(std::strtod(text.c_str(), nullptr)));
    }
    // Negating in unsigned arithmetic is defined for every magnitude, including 2^63, whose
    // negative fits in 64 bits while the value itself does not.
    const uint64_t value = negative ? 0u - magnitude : magnitude;
    return new JsonNumber(static_cast<long long>(static_cast<int64_t>(value)));
}

// Two failures end differently. Text that is not a number is reported and still gives a node for
// its leading part, so the document goes on; an integer outside 64 bits gives null, which ends it.
JsonNode* tomlParseNumber(std::string_view raw, int line, JsonErrorListener* listener) {
    size_t i = 0;
    bool negative = false;
    const bool hasSign = !raw.empty() && (raw[0] == '+' || raw[0] == '-');
    if (hasSign) {
        negative = raw[0] == '-';
        ++i;
    }
    const std::string_view rest = raw.substr(i);
    // The words come first because scanDigits would find no digit in them and send them to
    // malformed.
    if (equalsIgnoreAsciiCase(rest, tt::kInfinityText)) {
        const float inf = std::numeric_limits<float>::infinity();
        return new JsonNumber(negative ? -inf : inf);
    }
    if (equalsIgnoreAsciiCase(rest, tt::kNanText)) {
        return new JsonNumber(std::numeric_limits<float>::quiet_NaN());
    }
    const auto malformed = [&]() -> JsonNode* {
        // Not a number as TOML writes one: read the way this format always read it (the digits up to the
        // first other character), and say so.
        JsonNode* read = tomlReadNumberPrefix(raw);
        reportf(line, listener, tt::kNumberReadAs, excerpt(raw).c_str(), JsonNode::toText(read).c_str());
        return read;
    };
    const auto outOfRange = [&]() -> JsonNode* {
        reportf(line, listener, tt::kIntegerOutOfRange, excerpt(raw).c_str());
        return nullptr;
    };
    if (rest.empty()) {
        return malformed();
    }

    // Digits are decimal only: a base prefix such as 0x ends the number after its 0, as any other letter would.
    // Decimal integer part: no leading zeros.
    size_t k = 0;
    const int intDigits = scanDigits(rest, k, 10);
    // A single 0 may stand before a point, as in 0.5. 007 starts with 0 and has three digits, so
    // it is reported and then read as 7.
    if (intDigits == 0 || (rest[0] == '0' && intDigits > 1)) {
        return malformed();
    }
    bool isFloat = false;
    if (k < rest.size() && rest[k] == '.') {
        ++k;
        // A point needs a digit behind it: "1." is reported and read as the float 1.
        if (scanDigits(rest, k, 10) == 0) {
            return malformed();
        }
        isFloat = true;
    }
    int exponent = 0;
    if (k < rest.size() && (rest[k] == 'e' || rest[k] == 'E')) {
        ++k;
        bool negativeExponent = false;
        if (k < rest.size() && (rest[k] == '+' || rest[k] == '-')) {
            negativeExponent = rest[k] == '-';
            ++k;
        }
        const size_t exponentStart = k;
        if (scanDigits(rest, k, 10) == 0) {
            return malformed();
        }
        for (size_t j = exponentStart; j < k; ++j) {
            // The guard stops the growth at six digits, so the exponent is at most 999999 and
            // cannot overflow an int. Digits beyond that are passed over.
            if (rest[j] != '_' && exponent < 100000) {
                exponent = exponent * 10 + (rest[j] - '0');
            }
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
        isFloat = true;
    }
    // Something left over means that the token only began like a number, as 12abc does.
    if (k != rest.size()) {
        return malformed();
    }

    if (!isFloat) {
        int64_t value = 0;
        for (char ch : rest) {
            if (ch == '_') {
                continue;
            }
            const int digit = ch - '0';
            // Negative numbers are built downwards by subtraction. -9223372036854775808 fits in 64
            // bits, but collecting 9223372036854775808 first and negating it afterwards would
            // overflow.
            if (__builtin_mul_overflow(value, 10, &value) ||
                (negative ? __builtin_sub_overflow(value, digit, &value) : __builtin_add_overflow(value, digit, &value))) {
                return outOfRange();
            }
        }
        return new JsonNumber(static_cast<long long>(value));
    }

    std::string clean;
    clean.reserve(raw.size());
    for (char ch : rest) {
        if (ch != '_') {
            clean.push_back(ch);
        }
    }
    double value = 0.0;
    // from_chars does not depend on the locale and accepts no leading plus sign, so it gets the
    // digits without their sign, which is applied at the end.
    const auto result = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the position of the first significant digit decides.
        int magnitude = 0;
        size_t j = 0;
        while (j < clean.size() && clean[j] == '0') {
            ++j;
        }
        if (j < clean.size() && isDigit(clean[j])) {
            while (j < clean.size() && isDigit(clean[j])) {
                ++magnitude;
                ++j;
            }
        } else if (j < clean.size() && clean[j] == '.') {
            ++j;
            while (j < clean.size() && clean[j] == '0') {
                --magnitude;
                ++j;
            }
        }
        // 1e400 has one digit before the point, so 1 + 400 is above 0 and gives infinity.
        // 0.001e-400 has two zeros after the point, so -2 - 400 gives 0.
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc() || result.ptr != clean.data() + clean.size()) {
        return malformed();
    }
    // Floats are stored in single precision, so 16777217.0 becomes 16777216.
    return new JsonNumber(static_cast<float>(negative ? -value : value));
}

// The first character alone selects the reader. Null means that the value was refused, and the
// callers then end the document.
JsonNode* tomlParseValue(std::string_view raw, int line, JsonErrorListener* listener) {
    const int c = raw.empty() ? 0 : static_cast<unsigned char>(raw[0]);
    if (c == '"' || c == '\'') {
        return tomlParseStringValue(raw, line, listener);
    }
    if (c == '+' || c == '-' || isDigit(c)) {
        // Tried before the number reader, which would stop at the first '-' and read 2024-05-01 as
        // 2024. Only the start has to match; the whole token is then kept as a string.
        if (tomlScanDate(raw, 0) == 0 || tomlScanTime(raw, 0) == 0) {
            return new JsonString(toString(raw));
        }
        return tomlParseNumber(raw, line, listener);
    }
    if (c == 'i' || c == 'I') {
        return tomlParseNumber(raw, line, listener);
    }
    if (c == 't' || c == 'T' || c == 'f' || c == 'F') {
        return tomlParseBool(raw, line, listener);
    }
    reportf(line, listener, tt::kBadValue, excerpt(raw).c_str());
    return nullptr;
}

// --- TomlParser ---

TomlParser::TomlParser(const String& text, JsonErrorListener* listener)
    : text_(text.c_str()), size_(text.length()), listener_(listener) {}

// Reports like reportf, but to the parser's own listener, and gives false in the same way. Methods
// that return a pointer call it and then return null themselves.
bool TomlParser::fail(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const String message = String::formatV(format, args);
    va_end(args);
    tomlReportError(line, message.c_str(), listener_);
    return false;
}

// The view points into the parsed text, so it stays valid after token_ has moved on, for as long
// as that text lives.
std::string_view TomlParser::tokenText(const Token& token) const {
    return std::string_view(text_ + token.start, static_cast<size_t>(token.length));
}

// Gives the root table, which then belongs to the caller, or null after a reported error.
JsonObject* TomlParser::parse() {
    root_ = new JsonObject();
    current_ = root_;
    // The root counts as the first level towards kTomlMaxDepth.
    currentDepth_ = 1;
    token_ = Token();
    // A UTF-8 byte-order mark at the start is skipped as if it were the first token.
    if (size_ >= 3 && static_cast<unsigned char>(text_[0]) == 0xEF && static_cast<unsigned char>(text_[1]) == 0xBB &&
        static_cast<unsigned char>(text_[2]) == 0xBF) {
        // nextToken starts reading at start + length, so this length carries the first read past
        // the three bytes.
        token_.length = 3;
    }
    // At the top of each turn token_ is the first token of a statement, read in key mode. A header
    // or key line leaves the token after itself there, and blank lines are passed one line end at
    // a time.
    for (;;) {
        bool ok;
        switch (token_.kind) {
        case kLineEnd:
            if (token_.atEnd) {
                return root_;
            }
            ok = nextToken(true);
            break;
        case kLeftBracket:
            ok = parseTableHeader();
            break;
        case kValue:
            ok = parseKeyValue(current_, currentDepth_);
            if (ok && token_.kind != kLineEnd) {
                ok = fail(token_.line, "%s", toml_texts::kExtraAfterValue);
            }
            // Consumes the line end. At the end of the text nextToken gives the same end token
            // again, and the next turn returns the root.
            ok = ok && expect(kLineEnd, true);
            break;
        default:
            ok = fail(token_.line, toml_texts::kUnexpectedToken, kindName(token_));
            break;
        }
        if (!ok) {
            // Nodes are added to their container as soon as they exist, so deleting the root takes
            // the half-built parts along. current_ pointed into that tree and is cleared with it.
            delete root_;
            root_ = nullptr;
            current_ = nullptr;
            return nullptr;
        }
    }
}

// Replaces token_ with the next token. The mode belongs to the token about to be read, so a caller
// must know what may follow: in key mode 3.14 is a word, a dot and a word, in value mode it is one
// word. Other punctuation reads the same in both modes.
bool TomlParser::nextToken(bool keyMode) {
    int pos = token_.start + token_.length;
    int line = token_.line;
    // Line feeds inside the token being left, whether a line end or a multi-line string, are
    // counted here. token_.line is therefore the line on which a token starts.
    for (int i = token_.start; i < pos; ++i) {
        if (text_[i] == '\n') {
            ++line;
        }
    }
    while (pos < size_) {
        const char c = text_[pos];
        // A carriage return counts as a blank, so CR LF gives a single line end token.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++pos;
        } else if (c == '#') {
            // The comment ends before its line feed, which still becomes the line end token that
            // closes the statement.
            while (pos < size_ && text_[pos] != '\n') {
                ++pos;
            }
        } else {
            break;
        }
    }
    token_.line = line;
    token_.start = pos;
    token_.length = 1;
    token_.atEnd = false;
    if (pos >= size_) {
        token_.kind = kLineEnd;
        // Start at the size and length 0 make the end repeatable: another call finds the same
        // position and gives the same token.
        token_.start = size_;
        token_.length = 0;
        token_.atEnd = true;
        return true;
    }
    switch (text_[pos]) {
    case '.':
        if (!keyMode) {
            return scanValueToken(pos, keyMode);
        }
        token_.kind = kDot;
        return true;
    case ',': token_.kind = kComma; return true;
    case '=': token_.kind = kEquals; return true;
    case '{': token_.kind = kLeftBrace; return true;
    case '}': token_.kind = kRightBrace; return true;
    case '\n': token_.kind = kLineEnd; return true;
    case '[': token_.kind = kLeftBracket; return true;
    case ']': token_.kind = kRightBracket; return true;
    default: return scanValueToken(pos, keyMode);
    }
}

bool TomlParser::scanValueToken(int start, bool keyMode) {
    const int n = size_;
    const char* t = text_;
    // Gives -1 past the end, which equals no character, so the look-ahead for quotes below needs
    // no bounds tests of its own.
    const auto at = [&](int i) { return i < n ? static_cast<unsigned char>(t[i]) : -1; };
    const int line = token_.line;
    const int c = at(start);
    int end = start;

    if (c == '\'' || c == '"') {
        const char q = static_cast<char>(c);
        // Two quotes followed by something else are an empty string and go to the other branch,
        // where the loop stops at once.
        if (at(start + 1) == c && at(start + 2) == c) {
            int i = start + 3;
            for (;;) {
                // The closing quotes need i to i + 2. The test also catches an i that the escape
                // step below has moved past the end.
                if (i + 2 >= n) {
                    return fail(line, "%s", q == '\'' ? tt::kUnterminatedMultiLineLiteral : tt::kUnterminatedMultiLineString);
                }
                // The character after a backslash is skipped with it, so an escaped quote cannot
                // begin the closing ones. Between apostrophes a backslash is plain text.
                if (q == '"' && t[i] == '\\') {
                    i += 2;
                    continue;
                }
                if (t[i] == q && t[i + 1] == q && t[i + 2] == q) {
                    break;
                }
                ++i;
            }
            end = i + 3;
            // Up to two more quotes belong to the text.
            for (int extra = 0; extra < 2 && at(end) == c; ++extra) {
                ++end;
            }
        } else {
            int i = start + 1;
            // A line feed ends the search without a closing quote. The escape step does not jump
            // over one either, so a backslash at the line's end is reported as an unterminated
            // string.
            while (i < n && t[i] != q && t[i] != '\n' && !(q == '\'' && t[i] == '\0')) {
                if (q == '"' && t[i] == '\\' && i + 1 < n && t[i + 1] != '\n') {
                    i += 2;
                } else {
                    ++i;
                }
            }
            if (i >= n || t[i] != q) {
                return fail(line, "%s", q == '\'' ? tt::kUnterminatedLiteral : tt::kUnterminatedString);
            }
            end = i + 1;
        }
        // Text between apostrophes has no escapes, so only basic strings are checked.
        if (q == '"' && !checkBasicToken(std::string_view(t + start, static_cast<size_t>(end - start)), line)) {
            return false;
        }
    } else if (!keyMode && (tomlScanDate(std::string_view(t, static_cast<size_t>(n)), start) == 0 ||
                            tomlScanTime(std::string_view(t, static_cast<size_t>(n)), start) == 0)) {
        // Reached in value mode only; in a key the same characters are read as a bare word.
        end = start;
        while (end < n && tt::isDateTimeChar(static_cast<unsigned char>(t[end]))) {
            ++end;
        }
        // The run may hold a space, as between a date and a time. Spaces at its end, for instance
        // before a comment, are not part of the value.
        while (end > start && t[end - 1] == ' ') {
            --end;
        }
    } else {
        end = start;
        // In key mode a dot ends the word, so that nextToken can give it as a separator; in value
        // mode it stays inside, as in 3.14.
        while (end < n && tt::isBareWordChar(static_cast<unsigned char>(t[end])) && !(keyMode && t[end] == '.')) {
            ++end;
        }
        if (end == start) {
            return fail(line, tt::kUnexpectedCharacter, c);
        }
    }
    token_.kind = kValue;
    token_.start = start;
    token_.length = end - start;
    return true;
}

// The escape forms of a basic string token: an escape letter, or \u and \U with 4 and 8 hex digits, or (in
// a multi-line string) a backslash ending the line. What is left, such as raw control characters or
// code points that are not scalar values, is found by tomlUnescape when the value is read; that value
// is then an empty string and the document goes on.
bool TomlParser::checkBasicToken(std::string_view raw, int line) {
    std::string_view content;
    bool basic = false;
    bool triple = false;
    if (!quotedContent(raw, line, listener_, content, basic, triple)) {
        return false;
    }
    const size_t n = content.size();
    for (size_t i = 0; i < n; ++i) {
        if (content[i] == '\n') {
            ++line;
            continue;
        }
        if (content[i] != '\\') {
            continue;
        }
        if (i + 1 >= n) {
            return fail(line, "%s", tt::kBackslashAtEnd);
        }
        const int e = static_cast<unsigned char>(content[i + 1]);
        if (e == 'u' || e == 'U') {
            const size_t digits = e == 'u' ? 4 : 8;
            for (size_t k = 0; k < digits; ++k) {
                // Only the count and kind of the digits matter here. Whether they name a valid
                // code point is decided by tomlUnescape.
                if (i + 2 + k >= n || parseHexDigit(static_cast<unsigned char>(content[i + 2 + k])) < 0) {
                    return fail(line, tt::kHexDigitsExpected, e, static_cast<int>(digits));
                }
            }
            i += 1 + digits;
            continue;
        }
        if (std::string_view(tt::kEscapeLetters).find(static_cast<char>(e)) != std::string_view::npos) {
            ++i;
            continue;
        }
        if (triple && (e == '\n' || tt::isLineEndSpace(e))) {
            size_t j = i + 1;
            while (j < n && tt::isLineEndSpace(static_cast<unsigned char>(content[j]))) {
                ++j;
            }
            if (j >= n || content[j] != '\n') {
                return fail(line, "%s", tt::kBadLineEndBackslash);
            }
            i = j - 1; // the loop counts the line feed
            continue;
        }
        return fail(line, tt::kBadEscape, e >= 0x20 && e < 0x7F ? e : '?');
    }
    if (!triple && content.find("\'\'\'") != std::string_view::npos) {
        return fail(line, "%s", tt::kTripleApostropheInString);
    }
    return true;
}

// Consumes the current token if it is of this kind. keyMode is for the token after it, not for the
// one tested. On a mismatch token_ stays where it is.
bool TomlParser::expect(uint32_t kind, bool keyMode) {
    if (token_.kind != kind) {
        return fail(token_.line, toml_texts::kExpectedToken, kindName(kind), kindName(token_));
    }
    return nextToken(keyMode);
}

bool TomlParser::skipNewlines(bool keyMode) {
    // The end of the text is a line end too, but nextToken would give it again and again, so the
    // loop has to stop there.
    while (token_.kind == kLineEnd && !token_.atEnd) {
        if (!nextToken(keyMode)) {
            return false;
        }
    }
    return true;
}

// Turns one segment of a key into its text. A failure here ends the document, also when it is only
// a bad escape.
bool TomlParser::keySegmentText(const Token& token, String& out) {
    const std::string_view raw = tokenText(token);
    if (!raw.empty() && (raw[0] == '"' || raw[0] == '\'')) {
        if (!tomlUnquote(raw, token.line, listener_, out)) {
            return false;
        }
        if (out.isEmpty()) {
            return fail(token.line, "%s", toml_texts::kEmptyQuotedKey);
        }
        // Tested on the unescaped text, so an escape cannot bring the forbidden text into a key.
        if (out.view().find(toml_texts::kForbiddenKeyText) != std::string_view::npos) {
            return fail(token.line, toml_texts::kBadQuotedKey, excerpt(raw).c_str());
        }
        return true;
    }
    // scanValueToken cuts words by the characters allowed in values, so the key's own character
    // set has to be tested here.
    for (char c : raw) {
        if (!toml_texts::isBareKeyChar(static_cast<unsigned char>(c))) {
            return fail(token.line, toml_texts::kBadBareKey, excerpt(raw).c_str());
        }
    }
    if (raw.empty()) {
        return fail(token.line, toml_texts::kExpectedKey, kindName(token));
    }
    out = toString(raw);
    return true;
}

// Gives the table under the key and creates it when the key is new. An existing table is handed
// back as it is, so repeated headers, dotted keys and inline tables add to the same one. depth is
// the level the new table would have.
JsonObject* TomlParser::openTable(JsonObject* table, const Token& keyToken, const String& key, int depth) {
    const JsonMemberLookup member = table->findWithKind(key);
    if (member.kind == JsonMemberKind::Table) {
        return member.node->asObject();
    }
    // The name is taken by something else. An array gets its own message, different from the one
    // for a plain value.
    if (member.kind != JsonMemberKind::None) {
        fail(keyToken.line, member.kind == JsonMemberKind::Array ? toml_texts::kKeyExists : toml_texts::kKeyNotTable,
             excerpt(key.view()).c_str());
        return nullptr;
    }
    if (depth > kTomlMaxDepth) {
        fail(keyToken.line, toml_texts::kTooDeep, kTomlMaxDepth);
        return nullptr;
    }
    JsonObject* created = new JsonObject();
    // Added to the tree before it is filled, so that a later failure deletes it with the root.
    table->add(key, created);
    return created;
}

// Unlike openTable, this refuses any existing member. parseTableHeader therefore looks for an
// existing array itself and calls this only when there is none.
JsonArray* TomlParser::addArrayMember(JsonObject* table, const Token& keyToken, const String& key, int depth) {
    if (table->find(key) != nullptr) {
        fail(keyToken.line, toml_texts::kKeyExists, excerpt(key.view()).c_str());
        return nullptr;
    }
    if (depth > kTomlMaxDepth) {
        fail(keyToken.line, toml_texts::kTooDeep, kTomlMaxDepth);
        return nullptr;
    }
    JsonArray* created = new JsonArray();
    table->add(key, created);
    return created;
}

bool TomlParser::addValueMember(JsonObject* table, const Token& keyToken, const String& key, const Token& valueToken) {
    // Tested before the value is built, so a duplicate key leaves no node to free.
    if (table->find(key) != nullptr) {
        return fail(keyToken.line, toml_texts::kKeyExists, excerpt(key.view()).c_str());
    }
    JsonNode* value = tomlParseValue(tokenText(valueToken), valueToken.line, listener_);
    if (value == nullptr) {
        return false;
    }
    table->add(key, value);
    return true;
}

// Reads a key, '=' and a value into the table. For a.b = 1 at depth 1, the first turn opens a at
// depth 2 and makes it the table, and the second adds b there. On success token_ is the first
// token after the value, and the caller decides whether it may stand there.
bool TomlParser::parseKeyValue(JsonObject* table, int depth) {
    for (;;) {
        // Copied because expect overwrites token_, while messages about the key need its line.
        const Token keyToken = token_;
        if (!expect(kValue, true)) {
            return false;
        }
        String key;
        if (!keySegmentText(keyToken, key)) {
            return false;
        }
        if (token_.kind == kDot) {
            // A dotted key: the segment names a table, opened or created.
            table = openTable(table, keyToken, key, depth + 1);
            if (table == nullptr || !nextToken(true)) {
                return false;
            }
            ++depth;
            if (token_.kind != kValue) {
                return fail(token_.line, toml_texts::kExpectedKey, kindName(token_));
            }
            continue;
        }
        if (token_.kind != kEquals) {
            return fail(token_.line, "%s", toml_texts::kExpectedEquals);
        }
        // The one token read in value mode here, so that 3.14 or a date after '=' stays whole.
        if (!nextToken(false)) {
            return false;
        }
        switch (token_.kind) {
        case kLeftBrace: {
            JsonObject* inlineTable = openTable(table, keyToken, key, depth + 1);
            return inlineTable != nullptr && parseInlineTable(inlineTable, depth + 1);
        }
        case kLeftBracket: {
            JsonArray* array = addArrayMember(table, keyToken, key, depth + 1);
            return array != nullptr && parseArray(array, depth + 1);
        }
        case kValue: {
            const Token valueToken = token_;
            // The value goes in first; the token after it is read in key mode, since a line end,
            // comma or brace must follow, and after a comma another key.
            return addValueMember(table, keyToken, key, valueToken) && nextToken(true);
        }
        default:
            return fail(token_.line, toml_texts::kUnexpectedToken, kindName(token_));
        }
    }
}

// Entered with token_ on '[' and left on the token after the matching ']'. For [1, 2] the first
// turn adds 1 and stops at the comma, and the second adds 2 and expects the bracket. Line ends are
// passed over before and after each element, so an array may span lines.
bool TomlParser::parseArray(JsonArray* array, int depth) {
    for (;;) {
        // On '[' or ',': the next element, or the closing bracket.
        if (!nextToken(false) || !skipNewlines(false)) {
            return false;
        }
        switch (token_.kind) {
        case kLeftBrace: {
            // The element would be one level below this array. Together with the same test for
            // nested arrays, this also bounds the recursion.
            if (depth + 1 > kTomlMaxDepth) {
                return fail(token_.line, toml_texts::kTooDeep, kTomlMaxDepth);
            }
            JsonObject* element = new JsonObject();
            array->add(element);
            if (!parseInlineTable(element, depth + 1)) {
                return false;
            }
            break;
        }
        case kLeftBracket: {
            if (depth + 1 > kTomlMaxDepth) {
                return fail(token_.line, toml_texts::kTooDeep, kTomlMaxDepth);
            }
            JsonArray* element = new JsonArray();
            array->add(element);
            if (!parseArray(element, depth + 1)) {
                return false;
            }
            break;
        }
        case kRightBracket:
            // Reached after '[' as well as after a comma, so both [] and [1, 2,] are accepted.
            return nextToken(true);
        case kValue: {
            JsonNode* element = tomlParseValue(tokenText(token_), token_.line, listener_);
            if (element == nullptr) {
                return false;
            }
            array->add(element);
            if (!nextToken(false)) {
                return false;
            }
            break;
        }
        default:
            return fail(token_.line, toml_texts::kUnexpectedToken, kindName(token_));
        }
        if (!skipNewlines(false)) {
            return false;
        }
        if (token_.kind == kComma) {
            continue;
        }
        return expect(kRightBracket, true);
    }
}

// Entered with token_ on '{' and left on the token after '}'. The table may already have members,
// since openTable hands back an existing one.
bool TomlParser::parseInlineTable(JsonObject* table, int depth) {
    if (!expect(kLeftBrace, true)) {
        return false;
    }
    for (;;) {
        switch (token_.kind) {
        case kValue:
            if (!parseKeyValue(table, depth)) {
                return false;
            }
            // After a comma the loop starts again, where a '}' also ends the table. What stands
            // between the members has to be on one line.
            if (token_.kind == kComma) {
                if (!nextToken(true)) {
                    return false;
                }
                continue;
            }
            if (token_.kind == kLineEnd) {
                return fail(token_.line, "%s", toml_texts::kNewlineInInlineTable);
            }
            return expect(kRightBrace, true);
        case kRightBrace:
            return nextToken(true);
        case kLineEnd:
            return fail(token_.line, "%s", toml_texts::kNewlineInInlineTable);
        default:
            return fail(token_.line, toml_texts::kExpectedKey, kindName(token_));
        }
    }
}

// Reads the dotted path of a header into keySegments_ and keyTokens_, which run in parallel: the
// token at an index gives the line for the key there. Stops on the first ']' without consuming it,
// because parseTableHeader has to look at the character behind it.
bool TomlParser::parseKeyPath() {
    keySegments_.clear();
    keyTokens_.clear();
    for (;;) {
        if (token_.kind != kValue) {
            return fail(token_.line, toml_texts::kExpectedKey, kindName(token_));
        }
        if (keySegments_.count() >= kTomlMaxHeaderKeys) {
            return fail(token_.line, toml_texts::kTooManyHeaderKeys, kTomlMaxHeaderKeys);
        }
        String key;
        if (!keySegmentText(token_, key)) {
            return false;
        }
        // Both entries are stored before nextToken overwrites token_.
        keySegments_.add(std::move(key));
        keyTokens_.add(token_);
        if (!nextToken(true)) {
            return false;
        }
        if (token_.kind == kRightBracket) {
            return true;
        }
        if (token_.kind != kDot) {
            return fail(token_.line, toml_texts::kExpectedToken, "']'", kindName(token_));
        }
        if (!nextToken(true)) {
            return false;
        }
    }
}

// Walks from the root along every segment but the last and creates the tables that are missing.
// For [x.y.z] it ends in y with depth 3, and z is left to parseTableHeader.
bool TomlParser::openPathPrefix() {
    JsonObject* table = root_;
    int depth = 1;
    for (int i = 0; i + 1 < keySegments_.count(); ++i) {
        const String& key = keySegments_[i];
        const int line = keyTokens_[i].line;
        const JsonMemberLookup member = table->findWithKind(key);
        switch (member.kind) {
        case JsonMemberKind::None: {
            if (depth + 1 > kTomlMaxDepth) {
                return fail(line, toml_texts::kTooDeep, kTomlMaxDepth);
            }
            JsonObject* created = new JsonObject();
            table->add(key, created);
            table = created;
            ++depth;
            break;
        }
        case JsonMemberKind::Table:
            table = member.node->asObject();
            ++depth;
            break;
        case JsonMemberKind::Array: {
            // Continues in the last table of an array of tables.
            const JsonArray* array = member.node->asArray();
            if (array->isEmpty()) {
                // A program's error, not the document's listener's: no header can make the array's first table.
                const String message = String::format(toml_texts::kEmptyArrayInPath, excerpt(key.view()).c_str());
                reportError(String::format(toml_texts::kDebugLogFormat, line, message.c_str()));
                return false;
            }
            JsonObject* last = array->getObject(array->size() - 1);
            if (last == nullptr) {
                return fail(line, toml_texts::kArrayEndNotTable, excerpt(key.view()).c_str());
            }
            table = last;
            // Two levels are passed at once, the array and the table inside it. With [[a]] before
            // it, [a.b] goes from depth 1 to 3.
            depth += 2;
            break;
        }
        case JsonMemberKind::Value:
        default:
            return fail(line, toml_texts::kKeyNotTable, excerpt(key.view()).c_str());
        }
    }
    // Set once the whole walk has succeeded: current_ is now the parent of the header's last
    // segment.
    current_ = table;
    currentDepth_ = depth;
    return true;
}

bool TomlParser::parseTableHeader() {
    const Token open = token_;
    // The tokens are single brackets, so [[ is recognized by the characters being adjacent. With a
    // space between them this is a plain header, and parseKeyPath refuses the second bracket.
    const bool arrayOfTables = open.start + 1 < size_ && text_[open.start + 1] == '[';
    if (!nextToken(true)) {
        return false;
    }
    if (arrayOfTables && !expect(kLeftBracket, true)) {
        return false;
    }
    if (!parseKeyPath() || !openPathPrefix()) {
        return false;
    }
    const int lastIndex = keySegments_.count() - 1;
    // A reference into keySegments_, valid until the next header clears the list.
    const String& key = keySegments_[lastIndex];
    const Token keyToken = keyTokens_[lastIndex];
    if (arrayOfTables) {
        const JsonMemberLookup member = current_->findWithKind(key);
        JsonArray* array = nullptr;
        // A further header of the same name appends to the array that the first one created.
        if (member.kind == JsonMemberKind::Array) {
            array = member.node->asArray();
        } else if (member.kind == JsonMemberKind::None) {
            array = addArrayMember(current_, keyToken, key, currentDepth_ + 1);
            if (array == nullptr) {
                return false;
            }
        } else {
            return fail(keyToken.line, toml_texts::kKeyExists, excerpt(key.view()).c_str());
        }
        // The array is one level below current_ and the new table two, so the table needs its own
        // test, also when the array already existed.
        if (currentDepth_ + 2 > kTomlMaxDepth) {
            return fail(keyToken.line, toml_texts::kTooDeep, kTomlMaxDepth);
        }
        JsonObject* table = new JsonObject();
        array->add(table);
        // Key lines that follow go into this newest table until the next header.
        current_ = table;
        currentDepth_ += 2;
        // token_ is the first ']' of the closing pair, and the second must be the very next
        // character. nextToken then moves on to it, and the expect shared by both header forms
        // consumes it.
        if (token_.kind != kRightBracket || token_.start + 1 >= size_ || text_[token_.start + 1] != ']') {
            return fail(token_.line, "%s", toml_texts::kArrayHeaderNotClosed);
        }
        if (!nextToken(true)) {
            return false;
        }
    } else {
        JsonObject* table = openTable(current_, keyToken, key, currentDepth_ + 1);
        if (table == nullptr) {
            return false;
        }
        current_ = table;
        currentDepth_ += 1;
        if (token_.kind != kRightBracket) {
            return fail(token_.line, "%s", toml_texts::kHeaderNotClosed);
        }
    }
    if (!expect(kRightBracket, true)) {
        return false;
    }
    // The line end is only checked here; the parse loop consumes it in its next turn.
    if (token_.kind != kLineEnd) {
        return fail(token_.line, "%s", toml_texts::kExtraAfterHeader);
    }
    return true;
}

bool isTomlFileName(const String& name) { return name.endsWith(toml_texts::kFileSuffix); }

// The parser keeps a pointer into text instead of a copy, so text has to live until parse returns,
// which it does here. The tree outlives the parser; null means that the text was refused.
JsonObject* parseTomlDocument(const String& text, JsonErrorListener* listener) {
    TomlParser parser(text, listener);
    return parser.parse();
}

} // namespace ql
