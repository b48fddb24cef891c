#pragma once

#include <cstdint>

namespace ql {

// Table-driven UTF-8 decoding (a deterministic automaton whose states are multiples of 12).
// kUtf8DecoderTable[0..255] maps a byte to its class 0..11; kUtf8DecoderTable[256 + state + class] is the
// next state. State 0 (accept) completes a character, state 12 (reject) means the bytes read form none.
namespace utf8 {

constexpr uint32_t kAccept = 0;
constexpr uint32_t kReject = 12;
constexpr int32_t kReplacementCharacter = 0xFFFD;

extern const uint8_t kUtf8DecoderTable[364];

// One step of the automaton: updates state and code point for one byte and returns the new state.
inline uint32_t step(uint32_t& state, uint32_t& codePoint, uint8_t byte) {
    const uint32_t byteClass = kUtf8DecoderTable[byte];
    codePoint = (state != kAccept) ? ((codePoint << 6) | (byte & 0x3Fu)) : ((0xFFu >> byteClass) & byte);
    state = kUtf8DecoderTable[256 + state + byteClass];
    return state;
}

// Decodes the character starting at bytes[position] (position < byteLength) and moves position past it.
// A rejected sequence gives U+FFFD and consumes the byte that caused the rejection; a sequence cut off by
// byteLength gives U+FFFD with position at the end.
inline int32_t decodeNext(const uint8_t* bytes, int byteLength, int& position) {
    uint32_t state = kAccept;
    uint32_t codePoint = 0;
    while (position < byteLength) {
        if (step(state, codePoint, bytes[position++]) == kReject) {
            return kReplacementCharacter;
        }
        if (state == kAccept) {
            return static_cast<int32_t>(codePoint);
        }
    }
    position = byteLength;
    return kReplacementCharacter;
}

// Walks whole characters (as decodeNext delimits them) from the character start `position`, at most
// maxCharacters of them, stopping at byteLength or at a zero byte that starts a character. Returns the number
// of characters walked; position is left at the next character start.
int skipCharacters(const uint8_t* bytes, int byteLength, int& position, int maxCharacters);

// Walks whole characters from the character start `position` while position < targetByte, stopping at
// byteLength or at a zero byte that starts a character. Returns the number of characters walked. Afterwards
// position == targetByte exactly when a character starts there.
int skipToByte(const uint8_t* bytes, int byteLength, int& position, int targetByte);

} // namespace utf8

// Characters in the first n bytes (stopping at a zero byte): one running automaton that is never reset;
// every byte after which the state is accept or reject ends one character, and a sequence cut off by the
// end is not counted.
int countUtf8Characters(const uint8_t* bytes, int n);
// The same count; `wellFormed` tells whether all n bytes are well-formed UTF-8 without a zero byte.
int countUtf8Characters(const uint8_t* bytes, int n, bool& wellFormed);

// Number of UTF-16 code units of the UTF-8 bytes, decoding character by character: code points from
// U+10000 count 2, each malformed or cut-off sequence counts 1. 0 for n <= 0.
int countUtf16Units(const uint8_t* bytes, int n);

// A non-owning view of UTF-8 bytes that finds code points and maps character indices to byte offsets.
// indexOf keeps the position of its last hit so that forward searches resume there: not thread-safe.
class Utf8View {
public:
    Utf8View(const uint8_t* data, int length);
    Utf8View(const char* data, int length);

    // Index of the first character at or after start that equals codePoint; -1 when none. The search ends
    // at a zero byte.
    int indexOf(int codePoint, int start);
    // Byte offset of character targetIndex, walking from a known (character index, byte offset) pair.
    int byteOffsetOf(int targetIndex, int knownIndex, int knownOffset) const;

    const uint8_t* data() const { return data_; }
    int characterCount() const { return characterCount_; }
    int byteLength() const { return byteLength_; }

private:
    const uint8_t* data_;
    int32_t characterCount_;
    int32_t byteLength_;
    int32_t cachedIndex_ = 0;
    int32_t cachedOffset_ = 0;
};

// 0..9 for '0'..'9', 10..15 for 'a'..'f' and 'A'..'F'; -1 for anything else.
constexpr int parseHexDigit(uint32_t c) {
    return c >= '0' && c <= '9'   ? static_cast<int>(c - '0')
           : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10)
                                  : -1;
}

// 0..9 for '0'..'9', 10..15 for 'a'..'f' and 'A'..'F'; 0 for anything else.
int hexDigitValue(uint32_t c);
bool isDecimalDigit(uint32_t c);
// 'A' + index as a signed 8-bit value (wraps within 8 bits).
int8_t letterFromIndex(int index);
// UTF-8 form of c in up to 6 bytes (31-bit code points, the old six-byte form); returns the byte count,
// or -1 (nothing written) for surrogates, U+FFFE, U+FFFF, negative values and values above 0x7FFFFFFF.
// No terminator is written.
int encodeUtf8(int64_t c, char* out);

// UTF-8 form of a Unicode scalar value c (at most 0x10FFFF, not a surrogate: the caller has checked) in 1 to
// 4 bytes; returns the byte count. 0 is one zero byte. No terminator is written.
inline int encodeScalarUtf8(uint32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

} // namespace ql
