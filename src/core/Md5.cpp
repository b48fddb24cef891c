#include "core/Md5.h"

#include <cstring>
#include <ostream>

namespace ql {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

inline uint32_t loadLittle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storeLittle32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t rotl(uint32_t v, int s) {
    return (v << s) | (v >> (32 - s));
}

// The unrolled steps of the compression function; same arithmetic as md5FF .. md5II.
// x and t are added first and the parts of f that do not need b are formed early, so that the one
// chain through b is short.
#define QL_MD5_STEP(f, a, b, c, d, x, s, t) \
    a += (x) + (t);                         \
    a += f(b, c, d);                        \
    a = rotl(a, s) + (b)

#define QL_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define QL_MD5_G(x, y, z) (((y) & ~(z)) + ((x) & (z))) // the two terms share no bit
#define QL_MD5_H(x, y, z) ((x) ^ ((y) ^ (z)))
#define QL_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

void transform(uint32_t state[4], const uint32_t x[16]) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    QL_MD5_STEP(QL_MD5_F, a, b, c, d, x[0], 7, 0xd76aa478);
    QL_MD5_STEP(QL_MD5_F, d, a, b, c, x[1], 12, 0xe8c7b756);
    QL_MD5_STEP(QL_MD5_F, c, d, a, b, x[2], 17, 0x242070db);
    QL_MD5_STEP(QL_MD5_F, b, c, d, a, x[3], 22, 0xc1bdceee);
    QL_MD5_STEP(QL_MD5_F, a, b, c, d, x[4], 7, 0xf57c0faf);
    QL_MD5_STEP(QL_MD5_F, d, a, b, c, x[5], 12, 0x4787c62a);
    QL_MD5_STEP(QL_MD5_F, c, d, a, b, x[6], 17, 0xa8304613);
    QL_MD5_STEP(QL_MD5_F, b, c, d, a, x[7], 22, 0xfd469501);
    QL_MD5_STEP(QL_MD5_F, a, b, c, d, x[8], 7, 0x698098d8);
    QL_MD5_STEP(QL_MD5_F, d, a, b, c, x[9], 12, 0x8b44f7af);
    QL_MD5_STEP(QL_MD5_F, c, d, a, b, x[10], 17, 0xffff5bb1);
    QL_MD5_STEP(QL_MD5_F, b, c, d, a, x[11], 22, 0x895cd7be);
    QL_MD5_STEP(QL_MD5_F, a, b, c, d, x[12], 7, 0x6b901122);
    QL_MD5_STEP(QL_MD5_F, d, a, b, c, x[13], 12, 0xfd987193);
    QL_MD5_STEP(QL_MD5_F, c, d, a, b, x[14], 17, 0xa679438e);
    QL_MD5_STEP(QL_MD5_F, b, c, d, a, x[15], 22, 0x49b40821);

    QL_MD5_STEP(QL_MD5_G, a, b, c, d, x[1], 5, 0xf61e2562);
    QL_MD5_STEP(QL_MD5_G, d, a, b, c, x[6], 9, 0xc040b340);
    QL_MD5_STEP(QL_MD5_G, c, d, a, b, x[11], 14, 0x265e5a51);
    QL_MD5_STEP(QL_MD5_G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    QL_MD5_STEP(QL_MD5_G, a, b, c, d, x[5], 5, 0xd62f105d);
    QL_MD5_STEP(QL_MD5_G, d, a, b, c, x[10], 9, 0x02441453);
    QL_MD5_STEP(QL_MD5_G, c, d, a, b, x[15], 14, 0xd8a1e681);
    QL_MD5_STEP(QL_MD5_G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    QL_MD5_STEP(QL_MD5_G, a, b, c, d, x[9], 5, 0x21e1cde6);
    QL_MD5_STEP(QL_MD5_G, d, a, b, c, x[14], 9, 0xc33707d6);
    QL_MD5_STEP(QL_MD5_G, c, d, a, b, x[3], 14, 0xf4d50d87);
    QL_MD5_STEP(QL_MD5_G, b, c, d, a, x[8], 20, 0x455a14ed);
    QL_MD5_STEP(QL_MD5_G, a, b, c, d, x[13], 5, 0xa9e3e905);
    QL_MD5_STEP(QL_MD5_G, d, a, b, c, x[2], 9, 0xfcefa3f8);
    QL_MD5_STEP(QL_MD5_G, c, d, a, b, x[7], 14, 0x676f02d9);
    QL_MD5_STEP(QL_MD5_G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    QL_MD5_STEP(QL_MD5_H, a, b, c, d, x[5], 4, 0xfffa3942);
    QL_MD5_STEP(QL_MD5_H, d, a, b, c, x[8], 11, 0x8771f681);
    QL_MD5_STEP(QL_MD5_H, c, d, a, b, x[11], 16, 0x6d9d6122);
    QL_MD5_STEP(QL_MD5_H, b, c, d, a, x[14], 23, 0xfde5380c);
    QL_MD5_STEP(QL_MD5_H, a, b, c, d, x[1], 4, 0xa4beea44);
    QL_MD5_STEP(QL_MD5_H, d, a, b, c, x[4], 11, 0x4bdecfa9);
    QL_MD5_STEP(QL_MD5_H, c, d, a, b, x[7], 16, 0xf6bb4b60);
    QL_MD5_STEP(QL_MD5_H, b, c, d, a, x[10], 23, 0xbebfbc70);
    QL_MD5_STEP(QL_MD5_H, a, b, c, d, x[13], 4, 0x289b7ec6);
    QL_MD5_STEP(QL_MD5_H, d, a, b, c, x[0], 11, 0xeaa127fa);
    QL_MD5_STEP(QL_MD5_H, c, d, a, b, x[3], 16, 0xd4ef3085);
    QL_MD5_STEP(QL_MD5_H, b, c, d, a, x[6], 23, 0x04881d05);
    QL_MD5_STEP(QL_MD5_H, a, b, c, d, x[9], 4, 0xd9d4d039);
    QL_MD5_STEP(QL_MD5_H, d, a, b, c, x[12], 11, 0xe6db99e5);
    QL_MD5_STEP(QL_MD5_H, c, d, a, b, x[15], 16, 0x1fa27cf8);
    QL_MD5_STEP(QL_MD5_H, b, c, d, a, x[2], 23, 0xc4ac5665);

    QL_MD5_STEP(QL_MD5_I, a, b, c, d, x[0], 6, 0xf4292244);
    QL_MD5_STEP(QL_MD5_I, d, a, b, c, x[7], 10, 0x432aff97);
    QL_MD5_STEP(QL_MD5_I, c, d, a, b, x[14], 15, 0xab9423a7);
    QL_MD5_STEP(QL_MD5_I, b, c, d, a, x[5], 21, 0xfc93a039);
    QL_MD5_STEP(QL_MD5_I, a, b, c, d, x[12], 6, 0x655b59c3);
    QL_MD5_STEP(QL_MD5_I, d, a, b, c, x[3], 10, 0x8f0ccc92);
    QL_MD5_STEP(QL_MD5_I, c, d, a, b, x[10], 15, 0xffeff47d);
    QL_MD5_STEP(QL_MD5_I, b, c, d, a, x[1], 21, 0x85845dd1);
    QL_MD5_STEP(QL_MD5_I, a, b, c, d, x[8], 6, 0x6fa87e4f);
    QL_MD5_STEP(QL_MD5_I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    QL_MD5_STEP(QL_MD5_I, c, d, a, b, x[6], 15, 0xa3014314);
    QL_MD5_STEP(QL_MD5_I, b, c, d, a, x[13], 21, 0x4e0811a1);
    QL_MD5_STEP(QL_MD5_I, a, b, c, d, x[4], 6, 0xf7537e82);
    QL_MD5_STEP(QL_MD5_I, d, a, b, c, x[11], 10, 0xbd3af235);
    QL_MD5_STEP(QL_MD5_I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    QL_MD5_STEP(QL_MD5_I, b, c, d, a, x[9], 21, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef QL_MD5_STEP
#undef QL_MD5_F
#undef QL_MD5_G
#undef QL_MD5_H
#undef QL_MD5_I

inline void transformBlock(uint32_t state[4], const uint8_t* block) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) {
        words[i] = loadLittle32(block + 4 * i);
    }
    transform(state, words);
}

} // namespace

void copyWords(uint32_t* words, const char* bytes, int offset, int byteCount) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes) + offset;
    const int wordCount = byteCount <= 0 ? 0 : (byteCount + 3) / 4;
    for (int i = 0; i < wordCount; ++i) {
        words[i] = loadLittle32(p + 4 * i);
    }
}

void md5Init(Md5Context& context) {
    context.finished = false;
    std::memset(context.pendingBlock, 0, sizeof context.pendingBlock);
    context.bitCount[0] = context.bitCount[1] = 0;
    std::memset(context.digest, 0, sizeof context.digest);
    context.state[0] = 0x67452301u;
    context.state[1] = 0xEFCDAB89u;
    context.state[2] = 0x98BADCFEu;
    context.state[3] = 0x10325476u;
}

void md5TransformWords(Md5Context& context, const uint32_t words[16]) {
    transform(context.state, words);
}

void md5TransformBytes(Md5Context& context, const char* block, int offset) {
    uint32_t words[16];
    copyWords(words, block, offset, 64);
    transform(context.state, words);
}

Md5::Md5() {
    md5Init(*this);
}

Md5::Md5(const std::string& text) {
    md5Init(*this);
    // Longer texts go in pieces that fit the 32-bit length of update.
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const uint32_t n = left > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(left);
        update(p, n);
        p += n;
        left -= n;
    }
    finalize();
}

void Md5::update(const char* data, uint32_t length) {
    if (finished || length == 0) {
        return;
    }
    const auto* input = reinterpret_cast<const uint8_t*>(data);
    uint32_t used = (bitCount[0] >> 3) & 63;
    const uint32_t addedBits = length << 3;
    bitCount[0] += addedBits;
    if (bitCount[0] < addedBits) {
        ++bitCount[1];
    }
    bitCount[1] += length >> 29;

    uint32_t i = 0;
    const uint32_t room = 64 - used;
    if (length >= room) {
        std::memcpy(pendingBlock + used, input, room);
        transformBlock(state, pendingBlock);
        for (i = room; length - i >= 64; i += 64) {
            transformBlock(state, input + i);
        }
        used = 0;
    }
    std::memcpy(pendingBlock + used, input + i, length - i);
}

void Md5::finalize() {
    if (finished) {
        return;
    }
    uint8_t lengthBytes[8];
    storeLittle32(lengthBytes, bitCount[0]);
    storeLittle32(lengthBytes + 4, bitCount[1]);

    static constexpr uint8_t kPadding[64] = {0x80};
    const uint32_t used = (bitCount[0] >> 3) & 63;
    const uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    update(reinterpret_cast<const char*>(kPadding), padLength);
    update(reinterpret_cast<const char*>(lengthBytes), 8);

    for (int i = 0; i < 4; ++i) {
        storeLittle32(digest + 4 * i, state[i]);
    }
    std::memset(pendingBlock, 0, sizeof pendingBlock);
    bitCount[0] = bitCount[1] = 0;
    finished = true;
}

std::string Md5::hexDigest() const {
    if (!finished) {
        return {};
    }
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = kHexDigits[digest[i] >> 4];
        out[2 * i + 1] = kHexDigits[digest[i] & 15];
    }
    return out;
}

std::string md5Hex(const std::string& text) {
    return Md5(text).hexDigest();
}

std::ostream& operator<<(std::ostream& out, const Md5& md5) {
    return out << md5.hexDigest();
}

} // namespace ql
