#include "json/JsonParser.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "core/Task.h"
#include "core/Utf8.h"
#include "json/JsonArena.h"
#include "json/JsonNode.h"
#include "json/JsonTexts.h"
#include "json/JsonUtf8.h"

namespace ql {

namespace texts = json_texts;

std::atomic<bool> jsonQuietErrors{false};

void jsonReportError(int pos, const char* message, JsonErrorListener* listener) {
    if (listener != nullptr) {
        listener->onError(String::format(texts::kListenerFormat, message, pos));
    } else if (!jsonQuietErrors.load(std::memory_order_relaxed)) {
        debugLog(String::format(texts::kDebugLogFormat, message, pos));
    }
}

namespace {

// Bytes that separate tokens: every byte up to 32 and 0x80 to 0xFE (0xFF reads like the end of the text).
struct WhitespaceTable {
    bool isSpace[256];
    constexpr WhitespaceTable() : isSpace() {
        for (int c = 0; c < 256; ++c) {
            isSpace[c] = c <= 32 || (c >= 0x80 && c != 0xFF);
        }
    }
};
constexpr WhitespaceTable kWhitespace;

// The message that quotes the text around a missing string is cut to this many bytes.
constexpr int kStringTextMessageLimit = 255;

// Reports every member whose key an earlier member of the object already has, as adding it would.
void reportDuplicateKeys(const JsonObject& object) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(static_cast<size_t>(object.count()));
    for (int i = 0; i < object.count(); ++i) {
        const String& key = object.keyAt(i);
        if (!seen.insert(std::string_view(key.c_str(), static_cast<size_t>(key.length()))).second) {
            reportError(String::format(texts::kDuplicateKey, key.c_str()));
        }
    }
}


bool isDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// The float of a number text that std::from_chars found out of range (it leaves no value): the decimal
// magnitude (integer digits plus the exponent) tells an overflow from an underflow.
float outOfRangeFloat(const char* first, const char* last, bool negative) {
    const char* p = first;
    if (p < last && *p == '-') {
        ++p;
    }
    long long magnitude = 0;
    bool seenNonZero = false;
    bool inFraction = false;
    for (; p < last && (isDigit(static_cast<uint8_t>(*p)) || *p == '.'); ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        if (!inFraction) {
            if (seenNonZero || *p != '0') {
                seenNonZero = true;
                ++magnitude;
            }
        } else if (!seenNonZero) {
            if (*p != '0') {
                seenNonZero = true;
            } else {
                --magnitude;
            }
        }
    }
    long long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponentNegative = false;
        if (p < last && (*p == '+' || *p == '-')) {
            exponentNegative = *p == '-';
            ++p;
        }
        for (; p < last && isDigit(static_cast<uint8_t>(*p)); ++p) {
            if (exponent < 100000000) {
                exponent = exponent * 10 + (*p - '0');
            }
        }
        if (exponentNegative) {
            exponent = -exponent;
        }
    }
    const bool overflow = seenNonZero && magnitude + exponent > 0;
    const float value = overflow ? INFINITY : 0.0f;
    return negative ? -value : value;
}

// Exact powers of ten as doubles (10^22 is the largest exact one).
constexpr double kExactPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common number shapes (-?digits(.digits)?([eE][+-]?digits)?, at most 19 significant digits, decimal
// exponent within +-22) without a second scan by std::from_chars: the significand and the power of ten are
// exact doubles, so their product or quotient is rounded once; narrowing it to float rounds correctly
// unless the double lies exactly halfway between two floats, which is left to std::from_chars.
bool fastFloat(const char* first, const char* last, float& out) {
    const char* q = first;
    const bool negative = q < last && *q == '-';
    if (negative) {
        ++q;
    }
    uint64_t significand = 0;
    int significantDigits = 0;
    int exponent = 0;
    const char* digitsStart = q;
    for (; q < last && isDigit(static_cast<uint8_t>(*q)); ++q) {
        significand = significand * 10 + static_cast<uint64_t>(*q - '0');
        significantDigits += significand != 0 ? 1 : 0;
    }
    if (q == digitsStart) {
        return false;
    }
    if (q < last && *q == '.') {
        ++q;
        const char* fractionStart = q;
        for (; q < last && isDigit(static_cast<uint8_t>(*q)); ++q) {
            significand = significand * 10 + static_cast<uint64_t>(*q - '0');
            significantDigits += significand != 0 ? 1 : 0;
            --exponent;
        }
        if (q == fractionStart) {
            return false;
        }
    }
    if (significantDigits > 19) {
        return false;
    }
    if (q < last && (*q == 'e' || *q == 'E')) {
        ++q;
        bool exponentNegative = false;
        if (q < last && (*q == '+' || *q == '-')) {
            exponentNegative = *q == '-';
            ++q;
        }
        const char* exponentStart = q;
        int written = 0;
        for (; q < last && isDigit(static_cast<uint8_t>(*q)); ++q) {
            if (written < 10000) {
                written = written * 10 + (*q - '0');
            }
        }
        if (q == exponentStart) {
            return false;
        }
        exponent += exponentNegative ? -written : written;
    }
    if (q != last) {
        return false;
    }
    if (significand == 0) {
        out = negative ? -0.0f : 0.0f;
        return true;
    }
    if (significand > (uint64_t{1} << 53) || exponent < -22 || exponent > 22) {
        return false;
    }
    double value = static_cast<double>(significand);
    value = exponent < 0 ? value / kExactPowersOfTen[-exponent] : value * kExactPowersOfTen[exponent];
    if ((std::bit_cast<uint64_t>(value) & 0x1FFFFFFFull) == 0x10000000ull) {
        return false; // halfway between two floats: maybe only after the first rounding
    }
    const float narrowed = static_cast<float>(value); // |value| < 2^53 x 10^22, inside the float range
    out = negative ? -narrowed : narrowed;
    return true;
}

} // namespace

// One parse over a byte range. Errors are reported at the cursor's offset from `begin`.
struct JsonReader {
    JsonReader(const char* textBegin, const char* cursor, const char* textEnd, JsonErrorListener* errorListener)
        : begin(textBegin), p(cursor), end(textEnd), listener(errorListener) {}

    const char* begin;
    const char* p;
    const char* end;
    JsonErrorListener* listener;
    int depth = 0;
    // The document's arena while a large text is read (the reader holds one reference), else null.
    JsonArena* arena = nullptr;

    // Nodes made so far that are not plain arena scalars (JsonNode::isPlainArenaScalar): a container
    // whose children did not change the count holds only plain ones.
    uint64_t madeNotPlain = 0;

    // A new node: in the arena when there is one and it has room, else from the node pool.
    template <typename T, typename... Args>
    T* make(Args&&... args) {
        if (arena != nullptr) {
            if (void* memory = arena->allocate(sizeof(T))) {
                T* node = ::new (memory) T(std::forward<Args>(args)...);
                node->inArena_ = true;
                if constexpr (!std::is_same_v<T, JsonNumber> && !std::is_same_v<T, JsonBoolean> &&
                              !std::is_same_v<T, JsonNull>) {
                    ++madeNotPlain;
                }
                return node;
            }
        }
        ++madeNotPlain;
        return new T(std::forward<Args>(args)...);
    }

    // Texts from this many bytes are read into an arena (smaller ones would leave most of a chunk unused).
    static constexpr size_t kArenaTextBytes = 16 * 1024;

    void beginDocument() {
        if (static_cast<size_t>(end - p) >= kArenaTextBytes) {
            arena = JsonArena::create();
        }
    }

    // Hands the reader's reference to the root (or drops it when the root is not in the arena).
    JsonNode* finishDocument(JsonNode* root) {
        if (arena != nullptr) {
            if (root != nullptr && root->inArena_) {
                root->holdsArenaRef_ = true;
            } else {
                arena->release();
            }
            arena = nullptr;
        }
        return root;
    }

    void report(const char* message) const {
        jsonReportError(static_cast<int>(p - begin), message, listener);
    }

    // A message that quotes the whole text; with a limit, the formatted message is cut to that many bytes.
    void reportWithText(const char* format, int limit = -1) const {
        const String quoted = String::fromBytes(begin, static_cast<int>(end - begin), -1);
        String message = String::format(format, quoted.c_str());
        if (limit >= 0 && message.length() > limit) {
            message = String::fromBytes(message.c_str(), limit, -1);
        }
        report(message.c_str());
    }

    void skipWhitespace() {
        while (p < end && kWhitespace.isSpace[static_cast<uint8_t>(*p)]) {
            ++p;
        }
    }

    // Skips whitespace and gives the next byte (as peek does). Whitespace between tokens is rare in
    // stored documents, so a byte from '!' to DEL, which is never whitespace, is taken at once.
    int nextToken() {
        if (p < end) {
            const uint8_t c = static_cast<uint8_t>(*p);
            if (static_cast<uint8_t>(c - 33) < 95) {
                return c;
            }
        }
        skipWhitespace();
        return peek();
    }

    // The next byte, or -1 at the end (0xFF reads like the end).
    int peek() const {
        if (p >= end) {
            return -1;
        }
        const int c = static_cast<uint8_t>(*p);
        return c == 0xFF ? -1 : c;
    }

    JsonNode* parseValue() {
        switch (nextToken()) {
        case '"':
            return parseStringNodeHere();
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return parseNumberHere();
        case '[':
            return parseArrayHere();
        case 'f':
        case 't':
            return parseBool();
        case 'n':
            return parseNull();
        case '{':
            return parseObjectHere();
        default:
            reportWithText(texts::kValueError);
            return nullptr;
        }
    }

    // Children of the containers being read, innermost last: each container takes its own from the top when
    // it closes, so it is allocated once at its final size.
    std::vector<JsonNode*> pendingValues;
    std::vector<String> pendingKeys;

    void dropPending(size_t valueBase, size_t keyBase) {
        for (size_t i = valueBase; i < pendingValues.size(); ++i) {
            delete pendingValues[i];
        }
        pendingValues.resize(valueBase);
        pendingKeys.resize(keyBase);
    }

    JsonObject* parseObject() {
        skipWhitespace();
        if (peek() != '{') {
            report(texts::kObjectError);
            return nullptr;
        }
        return parseObjectHere();
    }

    // An object from its '{' at p.
    JsonObject* parseObjectHere() {
        if (depth >= kJsonMaxDepth) {
            report(texts::kDepthError);
            return nullptr;
        }
        ++p;
        if (nextToken() == '}') {
            ++p;
            return make<JsonObject>();
        }
        if (p >= end) {
            report(texts::kObjectError);
            return nullptr;
        }
        const size_t valueBase = pendingValues.size();
        const size_t keyBase = pendingKeys.size();
        const uint64_t notPlainBefore = madeNotPlain;
        ++depth;
        for (;;) {
            pendingKeys.emplace_back();
            if (!parseString(pendingKeys.back())) {
                break;
            }
            if (nextToken() != ':') {
                report(texts::kObjectError);
                break;
            }
            ++p;
            JsonNode* value = parseValue();
            if (value == nullptr) {
                break;
            }
            pendingValues.push_back(value);
            const int c = nextToken();
            if (c == ',') {
                ++p;
                continue;
            }
            if (c == '}') {
                ++p;
                --depth;
                const int n = static_cast<int>(pendingValues.size() - valueBase);
                const bool plain = madeNotPlain == notPlainBefore;
                auto* object = make<JsonObject>();
                const int duplicates = object->adoptMembers(pendingKeys.data() + keyBase,
                                                            pendingValues.data() + valueBase, n, arena, plain);
                pendingValues.resize(valueBase);
                pendingKeys.resize(keyBase);
                if (duplicates > 0) {
                    // Kept (lookups give the first); each later member of a key is reported as an error,
                    // whatever the caller's quiet flag: the document may not mean what it is read as.
                    reportDuplicateKeys(*object);
                }
                return object;
            }
            report(texts::kObjectError);
            break;
        }
        --depth;
        dropPending(valueBase, keyBase);
        return nullptr;
    }

    JsonArray* parseArray() {
        skipWhitespace();
        if (peek() != '[') {
            report(texts::kArrayError);
            return nullptr;
        }
        return parseArrayHere();
    }

    // An array from its '[' at p.
    JsonArray* parseArrayHere() {
        if (depth >= kJsonMaxDepth) {
            report(texts::kDepthError);
            return nullptr;
        }
        ++p;
        if (nextToken() == ']') {
            ++p;
            return make<JsonArray>(0);
        }
        if (p >= end || static_cast<uint8_t>(*p) == 0xFF) { // 0xFF reads like the end of the text
            report(texts::kArrayError);
            return nullptr;
        }
        const size_t valueBase = pendingValues.size();
        const uint64_t notPlainBefore = madeNotPlain;
        ++depth;
        for (;;) {
            JsonNode* element = parseValue();
            if (element == nullptr) {
                break;
            }
            pendingValues.push_back(element);
            const int c = nextToken();
            if (c == ',') {
                ++p;
                continue;
            }
            if (c == ']') {
                ++p;
                --depth;
                const int n = static_cast<int>(pendingValues.size() - valueBase);
                const bool plain = madeNotPlain == notPlainBefore;
                auto* array = make<JsonArray>(0);
                void* borrowed = arena != nullptr ? arena->allocate(sizeof(JsonNode*) * static_cast<size_t>(n)) : nullptr;
                if (borrowed != nullptr) {
                    array->children_.borrow(borrowed, n);
                } else {
                    array->children_.reserve(n);
                }
                for (int i = 0; i < n; ++i) {
                    JsonNode* child = pendingValues[valueBase + static_cast<size_t>(i)];
                    child->owned_ = true;
                    array->children_.emplaceUnchecked(child);
                }
                array->plainChildren_ = plain;
                pendingValues.resize(valueBase);
                return array;
            }
            break;
        }
        report(texts::kArrayError);
        --depth;
        dropPending(valueBase, pendingKeys.size());
        return nullptr;
    }

    JsonString* parseStringNode() {
        skipWhitespace();
        if (peek() != '"') {
            reportStringStartError();
            return nullptr;
        }
        return parseStringNodeHere();
    }

    // A string node from its '"' at p.
    JsonString* parseStringNodeHere() {
        auto* node = make<JsonString>();
        if (!parseStringHere(node->value_)) {
            delete node;
            return nullptr;
        }
        node->hasValue_ = true;
        return node;
    }

    // Reads a string literal into out. Strings without escapes and with valid UTF-8 are copied once.
    bool parseString(String& out) {
        if (nextToken() != '"') {
            reportStringStartError();
            return false;
        }
        return parseStringHere(out);
    }

    void reportStringStartError() const {
        reportWithText(texts::kStringTextError, kStringTextMessageLimit);
        report(texts::kStringError);
    }

    // The same from the opening '"' at p.
    bool parseStringHere(String& out) {
        ++p;
        const char* const start = p;
        bool ascii = true;
        for (;;) {
            while (end - p >= 8) {
                const int skip = json_utf8::firstSpecialByte(p);
                p += skip;
                if (skip < 8) {
                    break;
                }
            }
            if (p >= end) {
                reportWithText(texts::kStringTextError, kStringTextMessageLimit);
                report(texts::kStringError);
                return false;
            }
            const uint8_t c = static_cast<uint8_t>(*p);
            if (c == '"') {
                const int length = static_cast<int>(p - start);
                out.assignBytes(start, length, ascii ? length : -1);
                ++p;
                return true;
            }
            if (c == '\\') {
                return parseEscapedString(start, out);
            }
            if (c < 0x80) {
                ++p;
                continue;
            }
            int consumed = 0;
            const int32_t codePoint = json_utf8::decode(reinterpret_cast<const uint8_t*>(p),
                                                        reinterpret_cast<const uint8_t*>(end), consumed);
            ascii = false;
            if (codePoint == utf8::kReplacementCharacter &&
                !(consumed == 3 && std::memcmp(p, json_utf8::kReplacementBytes, 3) == 0)) {
                // Malformed UTF-8 in a string without escapes is kept as its bytes; step over the bad
                // byte only (a quote or backslash is never part of a sequence).
                ++p;
                continue;
            }
            p += consumed;
        }
    }

    // Reads the four bytes after "\u" as hex digits; a byte that is not a hex digit, or the end of the
    // text, counts as 0.
    int readHex4() {
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = 0;
            if (p < end) {
                digit = parseHexDigit(static_cast<uint8_t>(*p));
                ++p;
            }
            value = value * 16 + (digit < 0 ? 0 : digit);
        }
        return value;
    }

    // Reads four hex digits after "\u" without consuming anything unless all four are there; -1 otherwise.
    int readStrictHex4() {
        if (end - p < 4) {
            return -1;
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = parseHexDigit(static_cast<uint8_t>(p[i]));
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        p += 4;
        return value;
    }

    // Bytes of the string being decoded by parseEscapedString; kept for the whole parse, so that a document
    // of many escaped strings allocates it once.
    std::unique_ptr<char[]> scratch;
    size_t scratchCapacity = 0;

    // Room for `needed` bytes in scratch (the first `used` kept); false when the text cannot be held.
    bool reserveScratch(size_t used, size_t needed) {
        if (needed <= scratchCapacity) {
            return true;
        }
        if (needed > static_cast<size_t>(INT32_MAX)) {
            return false;
        }
        size_t capacity = scratchCapacity < 256 ? 256 : scratchCapacity;
        while (capacity < needed) {
            capacity *= 2;
        }
        std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity]);
        if (grown == nullptr) {
            return false;
        }
        if (used > 0) {
            std::memcpy(grown.get(), scratch.get(), used);
        }
        scratch = std::move(grown);
        scratchCapacity = capacity;
        return true;
    }

    // A byte that ends a run of plain string bytes (the bytes json_utf8::firstSpecialByte stops at).
    static bool isSpecialStringByte(uint8_t c) {
        return c == '"' || c == '\\' || c < 0x20 || c >= 0x80;
    }

    // Continues a string from the first byte that needs more than a copy; start is just after the
    // opening quote. Plain runs are copied whole; escapes and malformed UTF-8 are decoded in between.
    bool parseEscapedString(const char* start, String& out) {
        size_t length = static_cast<size_t>(p - start);
        if (!reserveScratch(0, length + 64)) {
            report(texts::kStringError);
            return false;
        }
        std::memcpy(scratch.get(), start, length);
        for (;;) {
            const char* const run = p;
            while (end - p >= 8) {
                const int skip = json_utf8::firstSpecialByte(p);
                p += skip;
                if (skip < 8) {
                    break;
                }
            }
            if (end - p < 8) {
                while (p < end && !isSpecialStringByte(static_cast<uint8_t>(*p))) {
                    ++p;
                }
            }
            // The run, and room for the longest decoded piece after it (4 bytes).
            const size_t runLength = static_cast<size_t>(p - run);
            if (!reserveScratch(length, length + runLength + 4)) {
                report(texts::kStringError);
                return false;
            }
            std::memcpy(scratch.get() + length, run, runLength);
            length += runLength;
            if (p >= end) {
                report(texts::kStringError);
                return false;
            }
            char* const piece = scratch.get() + length;
            const uint8_t c = static_cast<uint8_t>(*p);
            if (c == '"') {
                ++p;
                out.assignBytes(scratch.get(), static_cast<int>(length), -1);
                return true;
            }
            if (c < 0x80 && c != '\\') {
                piece[0] = static_cast<char>(c); // a raw control character, kept as it is
                length += 1;
                ++p;
                continue;
            }
            if (c >= 0x80) {
                int consumed = 0;
                const int32_t codePoint = json_utf8::decode(reinterpret_cast<const uint8_t*>(p),
                                                            reinterpret_cast<const uint8_t*>(end), consumed);
                if (codePoint == utf8::kReplacementCharacter) {
                    std::memcpy(piece, json_utf8::kReplacementBytes, 3);
                    length += 3;
                } else {
                    std::memcpy(piece, p, static_cast<size_t>(consumed)); // at most 4 bytes
                    length += static_cast<size_t>(consumed);
                }
                p += consumed;
                continue;
            }
            ++p;
            if (p >= end) {
                report(texts::kStringError);
                return false;
            }
            const uint8_t e = static_cast<uint8_t>(*p++);
            switch (e) {
            case '"':
            case '/':
            case '\\':
                piece[0] = static_cast<char>(e);
                length += 1;
                break;
            case 'b': piece[0] = '\b'; length += 1; break;
            case 'f': piece[0] = '\f'; length += 1; break;
            case 'n': piece[0] = '\n'; length += 1; break;
            case 'r': piece[0] = '\r'; length += 1; break;
            case 't': piece[0] = '\t'; length += 1; break;
            case 'u': {
                int codePoint = readHex4();
                if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                    // A high surrogate joins the low surrogate of a following \u escape.
                    int low = -1;
                    if (end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                        const char* saved = p;
                        p += 2;
                        low = readStrictHex4();
                        if (low < 0xDC00 || low > 0xDFFF) {
                            p = saved; // not a low surrogate: read it on its own
                            low = -1;
                        }
                    }
                    codePoint = low >= 0 ? 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00)
                                         : utf8::kReplacementCharacter;
                } else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
                    codePoint = utf8::kReplacementCharacter;
                }
                length += static_cast<size_t>(encodeUtf8(codePoint, piece));
                break;
            }
            default:
                report(texts::kEscapeError);
                return false;
            }
        }
    }

    // The UTF-8 bytes of a code point (0 to 0x10FFFF, no surrogate; 0 is one zero byte); their count.
    static int encodeUtf8(int32_t codePoint, char* out) {
        return encodeScalarUtf8(static_cast<uint32_t>(codePoint), out);
    }

    JsonNumber* parseNumber() {
        skipWhitespace();
        return parseNumberHere();
    }

    // A number token starts at p. The usual shapes (-?digits(.digits)?([eE][+-]?digits)? with at most 19
    // digits in all) are read and converted in one pass; anything else takes the general path.
    JsonNumber* parseNumberHere() {
        const char* const start = p;
        const char* q = p;
        const bool negative = q < end && *q == '-';
        if (negative) {
            ++q;
        }
        uint64_t significand = 0;
        int digits = 0;
        const char* const digitsEnd = end - q > 19 ? q + 19 : end;
        while (q < digitsEnd && isDigit(static_cast<uint8_t>(*q))) {
            significand = significand * 10 + static_cast<uint64_t>(*q - '0');
            ++q;
        }
        digits = static_cast<int>(q - (negative ? start + 1 : start));
        if (digits == 0) {
            return parseNumberGeneral(start);
        }
        if (q == end || !isNumberByte(static_cast<uint8_t>(*q))) {
            // An integer of at most 19 digits.
            p = q;
            const uint64_t limit = negative ? (uint64_t{1} << 63) : static_cast<uint64_t>(INT64_MAX);
            if (significand <= limit) {
                const int64_t value = negative ? static_cast<int64_t>(0 - significand) : static_cast<int64_t>(significand);
                return make<JsonNumber>(static_cast<long long>(value));
            }
            report(texts::kIntegerOverflow);
            return make<JsonNumber>(parseFloat(start, p, negative));
        }
        int exponent = 0;
        if (*q == '.') {
            ++q;
            const char* const fractionStart = q;
            const char* const fractionEnd = end - q > 19 - digits ? q + (19 - digits) : end;
            while (q < fractionEnd && isDigit(static_cast<uint8_t>(*q))) {
                significand = significand * 10 + static_cast<uint64_t>(*q - '0');
                ++q;
            }
            exponent = -static_cast<int>(q - fractionStart);
            if (q == fractionStart) {
                return parseNumberGeneral(start);
            }
        }
        if (q < end && (*q == 'e' || *q == 'E')) {
            ++q;
            bool exponentNegative = false;
            if (q < end && (*q == '+' || *q == '-')) {
                exponentNegative = *q == '-';
                ++q;
            }
            const char* const exponentStart = q;
            int written = 0;
            for (; q < end && isDigit(static_cast<uint8_t>(*q)); ++q) {
                if (written < 10000) {
                    written = written * 10 + (*q - '0');
                }
            }
            if (q == exponentStart) {
                return parseNumberGeneral(start);
            }
            exponent += exponentNegative ? -written : written;
        }
        if (q < end && isNumberByte(static_cast<uint8_t>(*q))) {
            return parseNumberGeneral(start); // more digits than the fast path takes, or a second '.' or 'e'
        }
        p = q;
        if (significand == 0) {
            return make<JsonNumber>(negative ? -0.0f : 0.0f);
        }
        if (significand <= (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
            double value = static_cast<double>(significand);
            value = exponent < 0 ? value / kExactPowersOfTen[-exponent] : value * kExactPowersOfTen[exponent];
            if ((std::bit_cast<uint64_t>(value) & 0x1FFFFFFFull) != 0x10000000ull) {
                const float narrowed = static_cast<float>(value); // |value| < 2^53 x 10^22, inside the float range
                return make<JsonNumber>(negative ? -narrowed : narrowed);
            }
        }
        return make<JsonNumber>(parseFloat(start, p, negative));
    }

    // Digits, '.', 'e' and 'E' continue a number token.
    static bool isNumberByte(uint8_t c) {
        return isDigit(c) || c == '.' || c == 'e' || c == 'E';
    }

    // Any number token from start: digits, points and exponents in any order (the first reading of the
    // text decides the value); integers that do not fit 64 bits become floats (reported).
    JsonNumber* parseNumberGeneral(const char* start) {
        p = start;
        bool negative = false;
        if (p < end && *p == '-') {
            negative = true;
            ++p;
        }
        uint64_t magnitude = 0;
        bool tooLong = false;
        bool isFloat = false;
        // Up to 19 digits cannot overflow: those are taken without the check.
        const char* const fastEnd = end - p > 19 ? p + 19 : end;
        while (p < fastEnd && isDigit(static_cast<uint8_t>(*p))) {
            magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
            ++p;
        }
        while (p < end) {
            const uint8_t c = static_cast<uint8_t>(*p);
            if (isDigit(c)) {
                const uint64_t digit = c - '0';
                if (magnitude > (UINT64_MAX - digit) / 10) {
                    tooLong = true;
                } else {
                    magnitude = magnitude * 10 + digit;
                }
                ++p;
            } else if (c == '.') {
                isFloat = true;
                ++p;
            } else if (c == 'e' || c == 'E') {
                isFloat = true;
                ++p;
                if (p < end && (*p == '+' || *p == '-')) {
                    ++p;
                }
            } else {
                break;
            }
        }
        if (!isFloat) {
            const uint64_t limit = negative ? (uint64_t{1} << 63) : static_cast<uint64_t>(INT64_MAX);
            if (!tooLong && magnitude <= limit) {
                const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
                return make<JsonNumber>(static_cast<long long>(value));
            }
            report(texts::kIntegerOverflow);
        }
        return make<JsonNumber>(parseFloat(start, p, negative));
    }

    // The float of the number text [first, last), read independently of the locale.
    float parseFloat(const char* first, const char* last, bool negative) const {
        float value = 0.0f;
        if (fastFloat(first, last, value)) {
            return value;
        }
        const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ec == std::errc()) {
            return value;
        }
        if (result.ec == std::errc::result_out_of_range) {
            value = outOfRangeFloat(first, last, negative);
            if (std::isinf(value)) {
                report(texts::kFloatOverflow);
            }
            return value;
        }
        return 0.0f; // no digits ("-.", "1" cut to "."): nothing to convert
    }

    JsonBoolean* parseBool() {
        skipWhitespace();
        static constexpr char kTrue[] = "true";
        static constexpr char kFalse[] = "false";
        const bool isTrue = peek() == 't';
        const char* word = isTrue ? kTrue : kFalse;
        const int length = isTrue ? 4 : 5;
        for (int i = 0; i < length; ++i) {
            if (p >= end || *p != word[i]) {
                report(texts::kBooleanError);
                return nullptr;
            }
            ++p;
        }
        return make<JsonBoolean>(isTrue);
    }

    JsonNull* parseNull() {
        skipWhitespace();
        static constexpr char kWord[] = "null";
        for (int i = 0; i < 4; ++i) {
            if (p >= end || *p != kWord[i]) {
                report(texts::kNullError);
                return nullptr;
            }
            ++p;
        }
        return make<JsonNull>();
    }
};

namespace {

// A reader over the text with the cursor at pos (clamped to the text).
JsonReader readerAt(const String& text, int pos, JsonErrorListener* listener) {
    const char* begin = text.c_str();
    const int clamped = pos < 0 ? 0 : (pos > text.length() ? text.length() : pos);
    return JsonReader(begin, begin + clamped, begin + text.length(), listener);
}

template <typename Step>
auto runStep(const String& text, int& pos, JsonErrorListener* listener, Step step) {
    JsonReader reader = readerAt(text, pos, listener);
    auto* result = step(reader);
    pos = static_cast<int>(reader.p - reader.begin);
    return result;
}

JsonNode* parseRange(const char* data, size_t length, JsonErrorListener* listener) {
    JsonReader reader(data, data, data + length, listener);
    // A byte-order mark (U+FEFF in UTF-8) is skipped.
    if (length >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        reader.p += 3;
    }
    reader.beginDocument();
    return reader.finishDocument(reader.parseValue());
}

} // namespace

JsonNode* parseJsonBytes(const char* data, size_t length, JsonErrorListener* listener) {
    if (data == nullptr || length == 0) {
        return nullptr;
    }
    if (length > static_cast<size_t>(INT32_MAX)) {
        jsonReportError(0, texts::kStringError, listener);
        return nullptr;
    }
    return parseRange(data, length, listener);
}

JsonNode* parseJsonStrict(const char* data, size_t length) {
    if (data == nullptr || length == 0 || length > static_cast<size_t>(INT32_MAX)) {
        return nullptr;
    }
    bool wellFormed = true;
    countUtf8Characters(reinterpret_cast<const uint8_t*>(data), static_cast<int>(length), wellFormed);
    if (!wellFormed) {
        return nullptr;
    }
    class Silent final : public JsonErrorListener {
    public:
        void onError(const String&) override {}
    } silent;
    JsonReader reader(data, data, data + length, &silent);
    if (length >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        reader.p += 3;
    }
    reader.beginDocument();
    std::unique_ptr<JsonNode> value(reader.finishDocument(reader.parseValue()));
    if (value == nullptr) {
        return nullptr;
    }
    const char* rest = reader.p;
    while (rest < reader.end && (*rest == ' ' || *rest == '\t' || *rest == '\n' || *rest == '\r')) {
        ++rest;
    }
    return rest == reader.end ? value.release() : nullptr;
}

JsonNode* jsonParseText(const String& text, JsonErrorListener* listener) {
    return parseRange(text.c_str(), static_cast<size_t>(text.length()), listener);
}

JsonNode* parseJson(const String& text, JsonErrorListener* listener) {
    if (text.isEmpty()) {
        return nullptr;
    }
    return jsonParseText(text, listener);
}

JsonNode* parseJsonDocument(const String* text, JsonErrorListener* listener) {
    if (text == nullptr) {
        return nullptr;
    }
    return parseJson(*text, listener);
}

JsonObject* parseJsonObject(const String& text, JsonErrorListener* listener) {
    JsonNode* node = parseJson(text, listener);
    if (node != nullptr && !node->isObject()) {
        delete node;
        return nullptr;
    }
    return static_cast<JsonObject*>(node);
}

JsonObject* parseJsonObject(const String* text, JsonErrorListener* listener) {
    return text != nullptr ? parseJsonObject(*text, listener) : nullptr;
}

JsonNode* jsonParseValue(const String& text, int& pos, JsonErrorListener* listener) {
    return runStep(text, pos, listener, [](JsonReader& r) { return r.parseValue(); });
}

JsonObject* jsonParseObject(const String& text, int& pos, JsonErrorListener* listener) {
    return runStep(text, pos, listener, [](JsonReader& r) { return r.parseObject(); });
}

JsonArray* jsonParseArray(const String& text, int& pos, JsonErrorListener* listener) {
    return runStep(text, pos, listener, [](JsonReader& r) { return r.parseArray(); });
}

JsonString* jsonParseStringNode(const String& text, int& pos, JsonErrorListener* listener) {
    return runStep(text, pos, listener, [](JsonReader& r) { return r.parseStringNode(); });
}

String* jsonParseString(const String& text, int& pos, JsonErrorListener* listener) {
    return runStep(text, pos, listener, [](JsonReader& r) -> String* {
        String value;
        return r.parseString(value) ? new String(std::move(value)) : nullptr;
    });
}

JsonNumber* jsonParseNumber(const String& text, int& pos, JsonErrorListener* listener) {
    return runStep(text, pos, listener, [](JsonReader& r) { return r.parseNumber(); });
}

JsonBoolean* jsonParseBool(const String& text, int& pos, JsonErrorListener* listener) {
    return runStep(text, pos, listener, [](JsonReader& r) -> JsonBoolean* {
        r.skipWhitespace();
        const int c = r.peek();
        if (c != 't' && c != 'f') {
            r.report(texts::kBooleanError);
            return nullptr;
        }
        return r.parseBool();
    });
}

JsonNull* jsonParseNull(const String& text, int& pos, JsonErrorListener* listener) {
    return runStep(text, pos, listener, [](JsonReader& r) { return r.parseNull(); });
}

int jsonReadByte(const String& text, int& pos) {
    if (pos < 0) {
        return ' ';
    }
    if (pos >= text.length()) {
        return -1;
    }
    return static_cast<int8_t>(text.c_str()[pos++]);
}

int jsonPeekByte(const String& text, int pos) {
    return jsonReadByte(text, pos);
}

int jsonReadCodePoint(const String& text, int& pos) {
    if (pos < 0) {
        return ' ';
    }
    if (pos >= text.length()) {
        return -1;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    int consumed = 0;
    const int32_t codePoint = json_utf8::decode(bytes + pos, bytes + text.length(), consumed);
    pos += consumed;
    return codePoint;
}

void jsonSkipWhitespace(const String& text, int& pos) {
    if (pos < 0) {
        pos = 0;
    }
    const int start = pos;
    while (pos < text.length() && kWhitespace.isSpace[static_cast<uint8_t>(text.c_str()[pos])]) {
        ++pos;
    }
    // Whitespace up to the end of the text: the cursor rests on its last byte, not past it.
    if (pos >= text.length() && pos > start) {
        pos = text.length() - 1;
    }
}

void releaseJsonDocument(std::unique_ptr<JsonNode> document) {
    releaseInBackground(std::move(document));
}

void releaseJsonDocument(JsonNode* document) {
    releaseJsonDocument(std::unique_ptr<JsonNode>(document));
}

} // namespace ql
