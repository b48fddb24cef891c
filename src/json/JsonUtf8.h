#pragma once

#include <cstdint>
#include <bit>
#include <cstring>

#include "core/Utf8.h"

// UTF-8 helpers shared by the JSON reader and writers (internal to the json library).

namespace ql::json_utf8 {

// Decodes one character at p (p < end). A valid sequence gives its code point and its length in
// `consumed`. A malformed one gives U+FFFD and consumes its longest valid-looking prefix, at least one
// byte, so that a byte that cannot continue the sequence (a quotation mark, say) starts the next character.
inline int32_t decode(const uint8_t* p, const uint8_t* end, int& consumed) {
    uint32_t state = utf8::kAccept;
    uint32_t codePoint = 0;
    const uint8_t* q = p;
    while (q < end) {
        if (utf8::step(state, codePoint, *q) == utf8::kReject) {
            consumed = q == p ? 1 : static_cast<int>(q - p);
            return utf8::kReplacementCharacter;
        }
        ++q;
        if (state == utf8::kAccept) {
            consumed = static_cast<int>(q - p);
            return static_cast<int32_t>(codePoint);
        }
    }
    consumed = static_cast<int>(end - p); // cut off by the end
    return utf8::kReplacementCharacter;
}

// UTF-8 bytes of U+FFFD.
inline constexpr char kReplacementBytes[] = "\xEF\xBF\xBD";

// True when any of the 8 bytes at p needs attention in a JSON string: below 0x20, a quotation mark,
// a backslash, or 0x80 and above.
inline bool hasSpecialByte(const char* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t quote = x ^ (kOnes * '"');
    const uint64_t backslash = x ^ (kOnes * '\\');
    const uint64_t hasQuote = (quote - kOnes) & ~quote;
    const uint64_t hasBackslash = (backslash - kOnes) & ~backslash;
    const uint64_t hasControl = (x - kOnes * 0x20) & ~x;
    return ((hasQuote | hasBackslash | hasControl | x) & kHigh) != 0;
}

// The offset (0 to 7) of the first of the 8 bytes at p that hasSpecialByte would stop at, or 8 when none
// does. The byte tests can flag bytes after a true match (borrows), never before one, so the lowest flag
// is exact.
inline int firstSpecialByte(const char* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) {
        x = __builtin_bswap64(x);
    }
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t quote = x ^ (kOnes * '"');
    const uint64_t backslash = x ^ (kOnes * '\\');
    const uint64_t hasQuote = (quote - kOnes) & ~quote;
    const uint64_t hasBackslash = (backslash - kOnes) & ~backslash;
    const uint64_t hasControl = (x - kOnes * 0x20) & ~x;
    const uint64_t flags = (hasQuote | hasBackslash | hasControl | x) & kHigh;
    return flags == 0 ? 8 : std::countr_zero(flags) / 8;
}

} // namespace ql::json_utf8
