#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// MD5 message digest (RFC 1321). One record serves both the low-level block functions (md5Init,
// md5TransformBytes, md5TransformWords) and the whole-message digest (update, finalize, hexDigest).
// MD5 is kept for content checks and ids that other data already carries; it is not a security measure.
// The blocks go through OpenSSL's MD5 block function (libcrypto); the padding, the record and the text form
// are ours.
// Not safe for concurrent use of one object.

namespace ql {

struct Md5 {
    bool finished = false;      // set once the digest has been produced; no further input is taken
    uint8_t pendingBlock[64]{}; // input block being collected
    uint32_t bitCount[2]{};     // input length in bits, low word first
    uint32_t state[4]{};        // chaining values A, B, C, D
    uint8_t digest[16]{};       // the result, valid once finished

    // A fresh digest (md5Init).
    Md5();
    // The digest of the text's bytes, finished.
    explicit Md5(const std::string& text);

    // Adds bytes; ignored once finished.
    void update(const char* data, uint32_t length);
    // Pads, stores the digest and clears the pending block and bit count. A second call does nothing.
    void finalize();
    // The 16 digest bytes as 32 lower-case hexadecimal digits; empty until finished.
    std::string hexDigest() const;
};

// The record of one digest in progress, as the block functions name it.
using Md5Context = Md5;

// Every field zero, then the RFC 1321 initial state.
void md5Init(Md5Context& context);
// One 64-byte block at block + offset into the state.
void md5TransformBytes(Md5Context& context, const char* block, int offset);
// One block given as 16 little-endian words into the state.
void md5TransformWords(Md5Context& context, const uint32_t words[16]);

// ceil(byteCount / 4) little-endian words from bytes + offset.
void copyWords(uint32_t* words, const char* bytes, int offset, int byteCount);

// The auxiliary functions of RFC 1321.
constexpr uint32_t md5F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
constexpr uint32_t md5G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
constexpr uint32_t md5H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
constexpr uint32_t md5I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

constexpr uint32_t md5RotateLeft(uint32_t v, int s) {
    s &= 31;
    return s == 0 ? v : (v << s) | (v >> (32 - s));
}

// One step: b + rotateLeft(a + f(b, c, d) + x + t, s), the new value of a.
constexpr uint32_t md5FF(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    return b + md5RotateLeft(a + md5F(b, c, d) + x + t, s);
}
constexpr uint32_t md5GG(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    return b + md5RotateLeft(a + md5G(b, c, d) + x + t, s);
}
constexpr uint32_t md5HH(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    return b + md5RotateLeft(a + md5H(b, c, d) + x + t, s);
}
constexpr uint32_t md5II(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    return b + md5RotateLeft(a + md5I(b, c, d) + x + t, s);
}

// Md5(text).hexDigest().
std::string md5Hex(const std::string& text);

// Writes hexDigest().
std::ostream& operator<<(std::ostream& out, const Md5& md5);

} // namespace ql
