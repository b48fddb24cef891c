#pragma once

#include <cstddef>
#include <cstdint>

// The 9-byte header in front of compressed content files. Two forms, both little-endian:
//
//   LZMA:  [0] properties byte 0x5D (or 0x5E where the caller allows it)
//          [1..4] dictionary size (its bytes at offsets 1 and 2 are 0)
//          [5..8] uncompressed size, below kMaxLzmaSize
//   LZHAM: [0..3] "QLLZ"
//          [4] dictionary size as a power of two (log2)
//          [5..8] uncompressed size, below kMaxLzhamSize
//
// then the raw compressed stream. The first five bytes of the LZMA form are the LZMA properties block.

namespace ql {

enum class CompressedContentKind : uint8_t {
    Unknown, // neither form (or too short)
    Lzma,
    Lzham,
};

struct CompressedContentHeader {
    static constexpr size_t kSize = 9;
    static constexpr size_t kLzmaPropertiesSize = 5;
    static constexpr uint8_t kLzmaPropertiesByte = 0x5D;
    static constexpr uint8_t kLzmaPropertiesByteAlternative = 0x5E;
    static constexpr uint32_t kMaxLzmaSize = 0x20000000u;  // uncompressed sizes must stay below this
    static constexpr uint32_t kMaxLzhamSize = 0x10000000u; // and below this in the LZHAM form
    static constexpr uint8_t kLzhamMagic[4] = {'Q', 'L', 'L', 'Z'};

    CompressedContentKind kind = CompressedContentKind::Unknown;
    uint32_t uncompressedSize = 0;   // the size field (offset 5); 0 for Unknown
    uint32_t dictionarySize = 0;     // LZMA: the dictionary size field as written
    uint8_t dictionarySizeLog2 = 0;  // LZHAM: byte 4

    // Reads the header at the start of [bytes, bytes + length). Length 8 or less, a null pointer, a header
    // of neither form or LZMA properties that do not decode give kind Unknown.
    static CompressedContentHeader parse(const uint8_t* bytes, size_t length, bool allowAlternativeProperties);

    // The little-endian 32-bit value at bytes[0..3].
    static uint32_t readLittleEndian32(const uint8_t* bytes) {
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    // Writes an LZMA-form header (for tools and tests that produce content): properties byte and
    // dictionary size from the encoder's 5 properties bytes, then the size.
    static void writeLzma(uint8_t* out, const uint8_t* properties, uint32_t uncompressedSize);
};

} // namespace ql
