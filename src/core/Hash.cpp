#include "core/Hash.h"

#include <array>
#include <cstring>

namespace ql {

uint64_t fnv1a64(const void* data, size_t length, uint64_t h) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        h = (h ^ bytes[i]) * kFnv1a64Prime;
    }
    return h;
}

void fnv1a64OfCString(uint64_t* out, const char* text) {
    *out = fnv1a64(text, std::strlen(text));
}

void hashByteRange(std::string_view bytes, uint64_t out[2]) {
    out[0] = bytes.size();
    out[1] = fnv1a64(bytes.data(), bytes.size());
}

namespace {

constexpr uint32_t kCrc32Polynomial = 0xEDB88320u;

// The byte-at-a-time table of the reflected CRC.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? (c >> 1) ^ kCrc32Polynomial : c >> 1;
        }
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

// Long inputs are cut into kBraids interleaved streams of 8-byte words ("braids", word j of every block of
// kBraids words belongs to stream j), whose CRCs are computed independently, so that the processor overlaps
// the table lookups of the streams instead of waiting on one chain; the last block folds them into one.
// kBraidTables[k][v] is the register that byte v at position k of a word leaves after the rest of its
// word and the (kBraids - 1) words of the other streams, all taken as zeros. The CRC is linear, so a
// word's contribution is the XOR of its eight bytes' entries.
constexpr int kBraids = 5;
constexpr size_t kBlockBytes = kBraids * 8;

using BraidTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr uint32_t advanceOverZeros(uint32_t c, int zeroBytes) {
    for (int i = 0; i < zeroBytes; ++i) {
        c = kCrcTable[c & 0xFF] ^ (c >> 8);
    }
    return c;
}

constexpr BraidTables makeBraidTables() {
    BraidTables t{};
    for (int k = 0; k < 8; ++k) {
        for (uint32_t v = 0; v < 256; ++v) {
            t[k][v] = advanceOverZeros(kCrcTable[v], 7 - k + (kBraids - 1) * 8);
        }
    }
    return t;
}

constexpr BraidTables kBraidTables = makeBraidTables();

inline uint64_t loadLittle64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// Slicing-by-8 for inputs too short for the braids: table k advances a byte through k further zero
// bytes, so eight input bytes are folded with eight independent lookups.
using SliceTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr SliceTables makeSliceTables() {
    SliceTables t{};
    t[0] = kCrcTable;
    for (size_t k = 1; k < 8; ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            t[k][i] = (t[k - 1][i] >> 8) ^ kCrcTable[t[k - 1][i] & 0xFF];
        }
    }
    return t;
}

constexpr SliceTables kSliceTables = makeSliceTables();

inline uint32_t loadLittle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t crcByte(uint32_t c, uint8_t b) {
    return kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
}

// The register after eight bytes of data, from a zero register.
inline uint32_t crcWord(uint64_t data) {
    for (int k = 0; k < 8; ++k) {
        data = (data >> 8) ^ kCrcTable[data & 0xFF];
    }
    return static_cast<uint32_t>(data);
}

inline uint32_t braidStep(uint64_t w) {
    const auto& t = kBraidTables;
    return t[0][w & 0xFF] ^ t[1][(w >> 8) & 0xFF] ^ t[2][(w >> 16) & 0xFF] ^ t[3][(w >> 24) & 0xFF] ^
           t[4][(w >> 32) & 0xFF] ^ t[5][(w >> 40) & 0xFF] ^ t[6][(w >> 48) & 0xFF] ^ t[7][w >> 56];
}

// The running (non-inverted) CRC register over n bytes.
uint32_t crcRaw(uint32_t c, const uint8_t* p, size_t n) {
    const size_t blocks = n / kBlockBytes;
    if (blocks >= 2) {
        uint32_t crc[kBraids] = {c};
        for (size_t b = 1; b < blocks; ++b) {
            uint64_t w[kBraids];
            for (int j = 0; j < kBraids; ++j) {
                w[j] = crc[j] ^ loadLittle64(p + 8 * j);
            }
            for (int j = 0; j < kBraids; ++j) {
                crc[j] = braidStep(w[j]);
            }
            p += kBlockBytes;
        }
        // The last block joins the streams: each stream's register enters at its own word.
        uint32_t combined = 0;
        for (int j = 0; j < kBraids; ++j) {
            combined = crcWord(crc[j] ^ loadLittle64(p + 8 * j) ^ combined);
        }
        c = combined;
        p += kBlockBytes;
        n -= blocks * kBlockBytes;
    }
    const auto& t = kSliceTables;
    while (n >= 8) {
        const uint32_t lo = loadLittle32(p) ^ c;
        const uint32_t hi = loadLittle32(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) {
        c = crcByte(c, *p++);
    }
    return c;
}

inline uint8_t foldAsciiUpper(uint8_t b) {
    return (b >= 0x61 && b <= 0x7A) ? static_cast<uint8_t>(b & 0xDF) : b;
}

} // namespace

void crc32Update(const uint8_t* data, uint32_t length, uint32_t* crc) {
    *crc = ~crcRaw(~*crc, data, length);
}

void crc32UpdateUpper(const uint8_t* data, uint32_t length, uint32_t* crc) {
    uint32_t c = ~*crc;
    for (uint32_t i = 0; i < length; ++i) {
        c = crcByte(c, foldAsciiUpper(data[i]));
    }
    *crc = ~c;
}

void crc32UpdateCString(const char* text, uint32_t* crc) {
    *crc = ~crcRaw(~*crc, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void crc32UpdateCStringUpper(const char* text, uint32_t* crc) {
    uint32_t c = ~*crc;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) {
        c = crcByte(c, foldAsciiUpper(*p));
    }
    *crc = ~c;
}

} // namespace ql
