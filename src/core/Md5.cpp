/*
 * Computes MD5 digests over input that arrives in pieces of any length. update counts the bits,
 * fills the 64-byte pending block and hands full blocks to transformBlocks, which advances the
 * chaining values. finalize sends the padding and the message length through that same path, then
 * writes the chaining values out as the digest that hexDigest prints. The block functions change
 * the chaining values alone, so blocks given to them are not in the bit count that finalize
 * appends.
 */
#include "core/Md5.h"

#include <cstring>
#include <ostream>

// The low-level MD5 calls: only they take our chaining values, which the block functions expose.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

namespace ql {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Built byte by byte, so neither host byte order nor alignment of p matters: bytes 01 02 03 04
// give 0x04030201.
inline uint32_t loadLittle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storeLittle32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// OpenSSL's MD5 block function on whole 64-byte blocks. Given whole blocks with nothing buffered, it reads
// and changes only the chaining values of its context record, so the record lives for one call.
void transformBlocks(uint32_t state[4], const uint8_t* blocks, size_t blockCount) {
    // update passes 0 when the input ends within the block it has just completed.
    if (blockCount == 0) {
        return;
    }
    MD5_CTX context; // its block buffer is only written when nothing is pending
    context.Nl = context.Nh = 0;
    context.num = 0;
    context.A = state[0];
    context.B = state[1];
    context.C = state[2];
    context.D = state[3];
    MD5_Update(&context, blocks, blockCount * 64);
    state[0] = context.A;
    state[1] = context.B;
    state[2] = context.C;
    state[3] = context.D;
}

} // namespace

// Rounds up to whole words: 5 bytes fill 2 words and read 8 source bytes, so the source must be
// readable to that multiple of 4.
void copyWords(uint32_t* words, const char* bytes, int offset, int byteCount) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes) + offset;
    const int wordCount = byteCount <= 0 ? 0 : (byteCount + 3) / 4;
    for (int i = 0; i < wordCount; ++i) {
        words[i] = loadLittle32(p + 4 * i);
    }
}

// Clears finished as well, so a used record can take a new message.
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
    uint8_t block[64];
    for (int i = 0; i < 16; ++i) {
        storeLittle32(block + 4 * i, words[i]);
    }
    transformBlocks(context.state, block, 1);
}

void md5TransformBytes(Md5Context& context, const char* block, int offset) {
    transformBlocks(context.state, reinterpret_cast<const uint8_t*>(block) + offset, 1);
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
    // Bytes already waiting in pendingBlock, taken from the count before this call's input is
    // added to it.
    uint32_t used = (bitCount[0] >> 3) & 63;
    // The shift drops the top 3 bits of length; length >> 29 adds them to the high word below. For
    // 0x20000000 bytes the low word gains 0 and the high word 1.
    const uint32_t addedBits = length << 3;
    bitCount[0] += addedBits;
    if (bitCount[0] < addedBits) {
        ++bitCount[1];
    }
    bitCount[1] += length >> 29;

    uint32_t i = 0;
    // With 60 bytes waiting and 100 new ones, room is 4, one whole block follows straight from the
    // input, i becomes 68 and the last 32 bytes wait.
    const uint32_t room = 64 - used;
    if (length >= room) {
        std::memcpy(pendingBlock + used, input, room);
        transformBlocks(state, pendingBlock, 1);
        const uint32_t wholeBlocks = (length - room) / 64;
        transformBlocks(state, input + room, wholeBlocks);
        i = room + wholeBlocks * 64;
        used = 0;
    }
    std::memcpy(pendingBlock + used, input + i, length - i);
}

void Md5::finalize() {
    if (finished) {
        return;
    }
    // The length is saved before padding, because the update calls below also raise bitCount.
    uint8_t lengthBytes[8];
    storeLittle32(lengthBytes, bitCount[0]);
    storeLittle32(lengthBytes + 4, bitCount[1]);

    static constexpr uint8_t kPadding[64] = {0x80};
    const uint32_t used = (bitCount[0] >> 3) & 63;
    // Leaves exactly 8 bytes of a block for the length: 3 used gives 53 (3 + 53 + 8 = 64), while
    // 56 used gives 64 and runs into a second block.
    const uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    update(reinterpret_cast<const char*>(kPadding), padLength);
    update(reinterpret_cast<const char*>(lengthBytes), 8);

    for (int i = 0; i < 4; ++i) {
        storeLittle32(digest + 4 * i, state[i]);
    }
    std::memset(pendingBlock, 0, sizeof pendingBlock);
    bitCount[0] = bitCount[1] = 0;
    // Set last, since update ignores input once this is true and the padding would be lost.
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
