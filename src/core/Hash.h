#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// FNV-1a hashes of names and byte ranges, and the table-driven CRC-32.
// Every function here is pure and safe to call from any thread.

namespace ql {

constexpr uint32_t kFnv1a32OffsetBasis = 0x811C9DC5u;
constexpr uint32_t kFnv1a32Prime = 16777619u;
constexpr uint64_t kFnv1a64OffsetBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnv1a64Prime = 0x100000001B3ull;

// FNV-1a over bytes 0..lastIndex inclusive (lastIndex + 1 bytes). Each byte is sign-extended before the
// XOR, so 0xC3 is folded as 0xFFFFFFC3. Callers pass strlen(name), so a name's terminating zero takes
// part as the last round: registered type ids and class ids are built this way and must not change.
// constexpr so that ids of constant names are computed at compile time.
constexpr uint32_t fnv1a32(const char* data, size_t lastIndex) {
    uint32_t h = kFnv1a32OffsetBasis;
    for (size_t i = 0;; ++i) {
        h = (h ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(data[i])))) * kFnv1a32Prime;
        if (i == lastIndex) {
            break;
        }
    }
    return h;
}

inline uint32_t fnv1a32(const void* data, size_t lastIndex) {
    return fnv1a32(static_cast<const char*>(data), lastIndex);
}

// The published 64-bit FNV-1a over `length` bytes taken unsigned. `h` continues a running hash; the
// default starts a new one (zero bytes give the offset basis).
uint64_t fnv1a64(const void* data, size_t length, uint64_t h = kFnv1a64OffsetBasis);

// *out = fnv1a64(text, strlen(text)); the terminator is not hashed.
void fnv1a64OfCString(uint64_t* out, const char* text);

// out[0] = the byte count, out[1] = fnv1a64 of the bytes.
void hashByteRange(std::string_view bytes, uint64_t out[2]);

// FNV-1a steps that continue a running hash h (pass the offset basis to start one). Bytes are taken
// unsigned; integers are fed most significant byte first.
constexpr uint32_t fnv1a32AddByte(uint32_t h, uint8_t byte) {
    return (h ^ byte) * kFnv1a32Prime;
}

// The published 32-bit FNV-1a over `length` bytes taken unsigned, no terminator: start at the offset
// basis, for each byte XOR then multiply by the prime (mod 2^32). Zero bytes give the offset basis.
// Differs from fnv1a32 above (sign-extended bytes, terminator included); each keeps its own callers.
constexpr uint32_t hashBytesFnv1a(const uint8_t* bytes, size_t length) {
    uint32_t h = kFnv1a32OffsetBasis;
    for (size_t i = 0; i < length; ++i) {
        h = (h ^ bytes[i]) * kFnv1a32Prime;
    }
    return h;
}

inline uint32_t hashBytesFnv1a(const void* bytes, size_t length) {
    return hashBytesFnv1a(static_cast<const uint8_t*>(bytes), length);
}

constexpr uint64_t fnv1a64AddByte(uint64_t h, uint8_t byte) {
    return (h ^ byte) * kFnv1a64Prime;
}

constexpr uint32_t fnv1a32AddBytes(uint32_t h, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        h = fnv1a32AddByte(h, data[i]);
    }
    return h;
}

constexpr uint32_t fnv1a32AddInt(uint32_t h, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        h = fnv1a32AddByte(h, static_cast<uint8_t>(value >> shift));
    }
    return h;
}

constexpr uint32_t fnv1a32AddLong(uint32_t h, uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) {
        h = fnv1a32AddByte(h, static_cast<uint8_t>(value >> shift));
    }
    return h;
}

constexpr uint64_t fnv1a64AddInt(uint64_t h, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        h = fnv1a64AddByte(h, static_cast<uint8_t>(value >> shift));
    }
    return h;
}

constexpr uint64_t fnv1a64AddLong(uint64_t h, uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) {
        h = fnv1a64AddByte(h, static_cast<uint8_t>(value >> shift));
    }
    return h;
}

// CRC-32 (reflected polynomial 0xEDB88320, the CRC of zip and PNG). Each call continues the CRC held in
// *crc: start from 0 and pass one call's result to the next to get the CRC of the concatenated bytes.
void crc32Update(const uint8_t* data, uint32_t length, uint32_t* crc);
// The same, with the ASCII letters a-z folded to A-Z first (other bytes, 0xE1 included, are unchanged).
void crc32UpdateUpper(const uint8_t* data, uint32_t length, uint32_t* crc);
// The bytes of a zero-terminated text, terminator excluded.
void crc32UpdateCString(const char* text, uint32_t* crc);
void crc32UpdateCStringUpper(const char* text, uint32_t* crc);

} // namespace ql
