/*
 * Walks, counts, searches and writes UTF-8. A table-driven automaton settles where each character
 * ends, and shortcuts take eight plain ASCII bytes or one well-formed multi-byte character in a
 * step; the shortcuts must agree with the automaton, or indices and offsets drift apart. The view
 * stores its character count at construction and uses it to choose between indexing bytes directly
 * and decoding, while its search remembers the last match so that later searches can resume there.
 */
#include "core/Utf8.h"

#include <cstdio>
#include <cstring>

#include "core/Log.h"

namespace ql {
namespace utf8 {

// Byte classes (256 entries), then the transitions of the 9 states, 12 classes each.
const uint8_t kUtf8DecoderTable[364] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
    1,  1,  1,  1,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  7,  7,  7,  7,  7,  7,  7,  7,
    7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  8,  8,  2,  2,
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,
    10, 3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  4,  3,  3,  11, 6,  6,  6,  5,  8,  8,  8,  8,  8,  8,  8,
    8,  8,  8,  8,
    // transitions: state 0 (accept), 12 (reject), 24, 36, 48, 60, 72, 84, 96
    0,  12, 24, 36, 60, 96, 84, 12, 12, 12, 48, 72, //
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, //
    12, 0,  12, 12, 12, 12, 12, 0,  12, 0,  12, 12, //
    12, 24, 12, 12, 12, 12, 12, 24, 12, 24, 12, 12, //
    12, 12, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, //
    12, 24, 12, 12, 12, 12, 12, 12, 12, 24, 12, 12, //
    12, 12, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, //
    12, 36, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, //
    12, 36, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
};

namespace {

constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// True when the 8 bytes are all ASCII and none is zero.
inline bool isAsciiWordWithoutZero(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    // A byte of 0x80 or more shows its own top bit; a zero byte turns into 0xFF under the
    // subtraction and shows that one. 0x41 becomes 0x40 and shows neither.
    return ((word | ((word - kLowBits) & ~word)) & kHighBits) == 0;
}

// Moves position past one character: the automaton without the code point.
inline void skipOne(const uint8_t* bytes, int byteLength, int& position) {
    uint32_t state = kAccept;
    while (position < byteLength) {
        // The byte that causes a rejection is consumed too: C3 41 moves two bytes as one malformed
        // character, so the 0x41 is not walked again.
        state = kUtf8DecoderTable[256 + state + kUtf8DecoderTable[bytes[position++]]];
        if (state == kAccept || state == kReject) {
            return;
        }
    }
}

// Length of the well-formed multi-byte sequence at p (2 to 4), or 0 when it is not one: then the automaton
// decides how far the malformed sequence reaches. Accepts exactly what the automaton accepts.
inline int wellFormedLength(const uint8_t* p, int left) {
    const uint8_t b0 = p[0];
    // 0x80 to 0xBF only continue a character, and C0 and C1 could only start overlong forms of
    // ASCII.
    if (b0 < 0xC2) {
        return 0;
    }
    if (b0 < 0xE0) {
        return left >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    }
    if (b0 < 0xF0) {
        if (left < 3) {
            return 0;
        }
        // The second byte's range shuts out overlong forms after E0 and surrogates after ED: ED A0
        // 80, which would be U+D800, fails because A0 is above 9F.
        const uint8_t low = b0 == 0xE0 ? 0xA0 : 0x80;
        const uint8_t high = b0 == 0xED ? 0x9F : 0xBF;
        return (p[1] >= low && p[1] <= high && (p[2] & 0xC0) == 0x80) ? 3 : 0;
    }
    if (b0 < 0xF5) {
        if (left < 4) {
            return 0;
        }
        const uint8_t low = b0 == 0xF0 ? 0x90 : 0x80;
        const uint8_t high = b0 == 0xF4 ? 0x8F : 0xBF;
        return (p[1] >= low && p[1] <= high && (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80) ? 4 : 0;
    }
    return 0;
}

// Moves position past the non-ASCII character that starts there.
inline void skipMultiByte(const uint8_t* bytes, int byteLength, int& position) {
    const int length = wellFormedLength(bytes + position, byteLength - position);
    if (length > 0) {
        position += length;
    } else {
        skipOne(bytes, byteLength, position);
    }
}

} // namespace

// Both walks count characters as bytes walked minus the continuation bytes taken with multi-byte
// characters; ASCII is taken eight bytes at a time where it can be.

int skipCharacters(const uint8_t* bytes, int byteLength, int& position, int maxCharacters) {
    int walked = 0;
    while (walked < maxCharacters && position < byteLength) {
        const uint8_t byte = bytes[position];
        if (byte >= 0x80) {
            skipMultiByte(bytes, byteLength, position);
            ++walked;
            continue;
        }
        if (byte == 0) {
            break;
        }
        while (maxCharacters - walked >= 8 && byteLength - position >= 8 && isAsciiWordWithoutZero(bytes + position)) {
            position += 8;
            walked += 8;
        }
        // Subtracting 1 within a byte leaves one comparison for 1 to 0x7F: 0 wraps to 0xFF and
        // 0x80 becomes 0x7F, so both stop the loop.
        while (walked < maxCharacters && position < byteLength && static_cast<uint8_t>(bytes[position] - 1) < 0x7F) {
            ++position;
            ++walked;
        }
    }
    return walked;
}

int skipToByte(const uint8_t* bytes, int byteLength, int& position, int targetByte) {
    const int limit = targetByte < byteLength ? targetByte : byteLength;
    const int first = position;
    int continuationBytes = 0;
    while (position < limit) {
        const uint8_t byte = bytes[position];
        if (byte >= 0x80) {
            const int start = position;
            // Decoding is bounded by the text and not by the target, so a target inside a
            // character ends after it: in 61 E2 82 AC 62, target 2 stops at 4 and returns 4 - 2 =
            // 2.
            skipMultiByte(bytes, byteLength, position);
            continuationBytes += position - start - 1;
            continue;
        }
        if (byte == 0) {
            break;
        }
        while (limit - position >= 8 && isAsciiWordWithoutZero(bytes + position)) {
            position += 8;
        }
        while (position < limit && static_cast<uint8_t>(bytes[position] - 1) < 0x7F) {
            ++position;
        }
    }
    return position - first - continuationBytes;
}

} // namespace utf8

using utf8::isAsciiWordWithoutZero;

int countUtf8Characters(const uint8_t* bytes, int n) {
    if (bytes == nullptr || n <= 0) {
        return 0;
    }
    uint32_t state = utf8::kAccept;
    int count = 0;
    int i = 0;
    while (i < n) {
        // The block test is only valid between characters: inside an unfinished sequence an ASCII
        // byte must reach the automaton to be rejected.
        if (state == utf8::kAccept && n - i >= 8 && isAsciiWordWithoutZero(bytes + i)) {
            i += 8;
            count += 8;
            continue;
        }
        const uint8_t byte = bytes[i++];
        if (byte == 0) {
            break;
        }
        state = utf8::kUtf8DecoderTable[256 + state + utf8::kUtf8DecoderTable[byte]];
        // A character counts when its last byte completes it, so one cut off by the end adds
        // nothing. The reject state leads only to itself, so after a malformed sequence each
        // further byte before a zero byte adds one.
        if (state == utf8::kAccept || state == utf8::kReject) {
            ++count;
        }
    }
    return count;
}

int countUtf8Characters(const uint8_t* bytes, int n, bool& wellFormed) {
    wellFormed = false;
    if (bytes == nullptr || n <= 0) {
        wellFormed = true;
        return 0;
    }
    uint32_t state = utf8::kAccept;
    int count = 0;
    int i = 0;
    bool rejected = false;
    while (i < n) {
        if (state == utf8::kAccept && n - i >= 8 && isAsciiWordWithoutZero(bytes + i)) {
            i += 8;
            count += 8;
            continue;
        }
        const uint8_t byte = bytes[i++];
        if (byte == 0) {
            return count; // the text ends at a zero byte: not all n bytes were taken
        }
        state = utf8::kUtf8DecoderTable[256 + state + utf8::kUtf8DecoderTable[byte]];
        if (state == utf8::kAccept || state == utf8::kReject) {
            ++count;
            rejected = rejected || state == utf8::kReject;
        }
    }
    // Both tests are needed: E2 82 alone is never rejected but leaves the automaton waiting for a
    // third byte.
    wellFormed = !rejected && state == utf8::kAccept;
    return count;
}

int countUtf16Units(const uint8_t* bytes, int n) {
    if (bytes == nullptr || n <= 0) {
        return 0;
    }
    int units = 0;
    int position = 0;
    while (position < n) {
        if (n - position >= 8 && isAsciiWordWithoutZero(bytes + position)) {
            position += 8;
            units += 8;
            continue;
        }
        const int32_t codePoint = utf8::decodeNext(bytes, n, position);
        units += codePoint >= 0x10000 ? 2 : 1;
    }
    return units;
}

// The view keeps the pointer and does not copy, so the bytes must outlive it and stay unchanged,
// or the stored count no longer fits. Null or a length below 1 gives an empty view.
Utf8View::Utf8View(const uint8_t* data, int length)
    : data_(data), characterCount_(countUtf8Characters(data, length)), byteLength_(data != nullptr && length > 0 ? length : 0) {}

Utf8View::Utf8View(const char* data, int length) : Utf8View(reinterpret_cast<const uint8_t*>(data), length) {}

int Utf8View::indexOf(int codePoint, int start) {
    if (start >= characterCount_) {
        return -1;
    }
    if (start < 0) {
        start = 0;
    }
    // Equal counts mean that each byte was counted as a character, so a byte index is a character
    // index and neither decoding nor the cache is needed.
    if (characterCount_ == byteLength_) {
        for (int i = start; i < byteLength_; ++i) {
            const uint8_t byte = data_[i];
            if (byte == 0) {
                return -1;
            }
            if (byte == codePoint) {
                return i;
            }
        }
        return -1;
    }
    if (start < cachedIndex_) {
        cachedIndex_ = 0;
        cachedOffset_ = 0;
    }
    int index = cachedIndex_;
    int position = cachedOffset_;
    while (position < byteLength_ && data_[position] != 0) { // the text ends at a zero byte
        const int characterStart = position;
        const int32_t decoded = utf8::decodeNext(data_, byteLength_, position);
        if (index >= start && decoded == codePoint) {
            // Only a match moves the cache forward: in C3 A9 31 C3 A9 31, finding '1' from 0
            // stores index 1 and offset 2, and a search from 2 resumes there and returns 3.
            cachedIndex_ = index;
            cachedOffset_ = characterStart;
            return index;
        }
        ++index;
    }
    return -1;
}

// The known index and offset must name the same character boundary. The walk only goes forward, so
// a target before it gives -1.
int Utf8View::byteOffsetOf(int targetIndex, int knownIndex, int knownOffset) const {
    if (knownOffset < 0) {
        return -1;
    }
    if (knownOffset >= byteLength_) {
        return targetIndex == knownIndex ? knownOffset : -1;
    }
    int index = knownIndex;
    int position = knownOffset;
    while (position < byteLength_) {
        if (index == targetIndex) {
            return position;
        }
        utf8::decodeNext(data_, byteLength_, position);
        ++index;
    }
    // The end of the text is a valid target: in C3 A9 31, index 2 gives offset 3.
    return targetIndex == index ? position : -1;
}

int hexDigitValue(uint32_t c) {
    const int value = parseHexDigit(c);
    if (value >= 0) {
        return value;
    }
    char message[64];
    if (c >= 0x20 && c < 0x7F) {
        std::snprintf(message, sizeof message, "Not a hexadecimal digit: '%c'", static_cast<char>(c));
    } else {
        std::snprintf(message, sizeof message, "Not a hexadecimal digit: U+%04X", static_cast<unsigned>(c));
    }
    reportError(message, true);
    // The digit '0' gives the same value, so the result alone does not tell a caller that an error
    // was reported.
    return 0;
}

bool isDecimalDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}

// Index 0 gives 'A' and 25 gives 'Z'; the index is not checked, so 26 gives '['.
int8_t letterFromIndex(int index) {
    return static_cast<int8_t>(static_cast<uint8_t>('A' + static_cast<unsigned>(index)));
}

// Returns the number of bytes written, without a terminating zero, or -1 with out untouched; out
// needs room for up to six bytes.
int encodeUtf8(int64_t c, char* out) {
    // The shift picks out the surrogates: 0xD800 to 0xDFFF shifted right by 11 all give 0x1B.
    if (c < 0 || (c >> 11) == 0x1B || c == 0xFFFE || c == 0xFFFF || c > 0x7FFFFFFF) {
        return -1;
    }
    const uint64_t v = static_cast<uint64_t>(c);
    if (v <= 0x7F) {
        out[0] = static_cast<char>(v);
        return 1;
    }
    int length;
    uint64_t lead;
    if (v <= 0x7FF) {
        length = 2;
        lead = 0xC0;
    } else if (v < 0x10000) {
        length = 3;
        lead = 0xE0;
    } else if (v < 0x200000) {
        length = 4;
        lead = 0xF0;
    } else if (v <= 0x3FFFFFF) {
        length = 5;
        lead = 0xF8;
    } else {
        length = 6;
        lead = 0xFC;
    }
    // The lead byte takes the bits left above the 6 of each later byte: 0x20AC has length 3, so a
    // shift of 12 gives E2, and 82 and AC follow.
    const int shift = 6 * (length - 1);
    out[0] = static_cast<char>(lead | (v >> shift));
    for (int i = 1; i < length; ++i) {
        out[i] = static_cast<char>(0x80 | ((v >> (6 * (length - 1 - i))) & 0x3F));
    }
    return length;
}

} // namespace ql
