/*
 * XORs data with an XSalsa20-style keystream that can start at any byte offset, so the same call
 * encrypts and decrypts and a piece from the middle of a stream needs nothing before it. A subkey
 * is first derived from the key and the first 16 nonce bytes; each 64-byte keystream block then
 * comes from that subkey, the last 8 nonce bytes and a block counter. No state is kept between
 * calls, so the caller supplies the right offset each time.
 */
#include "assets/stream/PackCipher.h"

#include <cstring>

namespace ql {

// Differs from the standard set below in the first two words only; data written with one set
// cannot be read with the other.
const uint32_t kPackCipherConstants[4] = {0x61706C71u, 0x33206B63u, 0x79622D32u, 0x6B206574u};
const uint32_t kSalsaStandardConstants[4] = {0x61707865u, 0x3320646Eu, 0x79622D32u, 0x6B206574u};

namespace {

// `s` must stay within 1 to 31: a shift by 32 is undefined for a 32-bit value.
inline uint32_t rotl(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

// Assembled byte by byte, so the result is little-endian on every host and `p` needs no alignment.
inline uint32_t load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void store32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Ten double rounds, 20 in all: the first sixteen steps mix the columns of the 4x4 state, the next
// sixteen its rows. Steps within a quarter use words just changed, so their order matters.
void salsaRounds(uint32_t x[16]) {
    for (int i = 0; i < 10; ++i) {
        x[4] ^= rotl(x[0] + x[12], 7);
        x[8] ^= rotl(x[4] + x[0], 9);
        x[12] ^= rotl(x[8] + x[4], 13);
        x[0] ^= rotl(x[12] + x[8], 18);
        x[9] ^= rotl(x[5] + x[1], 7);
        x[13] ^= rotl(x[9] + x[5], 9);
        x[1] ^= rotl(x[13] + x[9], 13);
        x[5] ^= rotl(x[1] + x[13], 18);
        x[14] ^= rotl(x[10] + x[6], 7);
        x[2] ^= rotl(x[14] + x[10], 9);
        x[6] ^= rotl(x[2] + x[14], 13);
        x[10] ^= rotl(x[6] + x[2], 18);
        x[3] ^= rotl(x[15] + x[11], 7);
        x[7] ^= rotl(x[3] + x[15], 9);
        x[11] ^= rotl(x[7] + x[3], 13);
        x[15] ^= rotl(x[11] + x[7], 18);
        x[1] ^= rotl(x[0] + x[3], 7);
        x[2] ^= rotl(x[1] + x[0], 9);
        x[3] ^= rotl(x[2] + x[1], 13);
        x[0] ^= rotl(x[3] + x[2], 18);
        x[6] ^= rotl(x[5] + x[4], 7);
        x[7] ^= rotl(x[6] + x[5], 9);
        x[4] ^= rotl(x[7] + x[6], 13);
        x[5] ^= rotl(x[4] + x[7], 18);
        x[11] ^= rotl(x[10] + x[9], 7);
        x[8] ^= rotl(x[11] + x[10], 9);
        x[9] ^= rotl(x[8] + x[11], 13);
        x[10] ^= rotl(x[9] + x[8], 18);
        x[12] ^= rotl(x[15] + x[14], 7);
        x[13] ^= rotl(x[12] + x[15], 9);
        x[14] ^= rotl(x[13] + x[12], 13);
        x[15] ^= rotl(x[14] + x[13], 18);
    }
}

// The state layout shared by HSalsa20 and Salsa20: constants on the diagonal, the key around them and
// 16 bytes of input in the middle.
void initState(uint32_t state[16], const uint32_t constants[4], const uint8_t key[32], const uint8_t input[16]) {
    state[0] = constants[0];
    state[5] = constants[1];
    state[10] = constants[2];
    state[15] = constants[3];
    for (int i = 0; i < 4; ++i) {
        state[1 + i] = load32(key + 4 * i);
        state[11 + i] = load32(key + 16 + 4 * i);
        state[6 + i] = load32(input + 4 * i);
    }
}

void hsalsa20(uint8_t subkey[32], const uint8_t key[32], const uint8_t input[16], const uint32_t constants[4]) {
    uint32_t x[16];
    initState(x, constants, key, input);
    salsaRounds(x);
    // The diagonal and the four input words, taken without adding the start state back, unlike in
    // salsa20Block.
    const int picks[8] = {0, 5, 10, 15, 6, 7, 8, 9};
    for (int i = 0; i < 8; ++i) {
        store32(subkey + 4 * i, x[picks[i]]);
    }
}

void salsa20Block(uint8_t out[64], const uint32_t start[16]) {
    uint32_t x[16];
    std::memcpy(x, start, sizeof(x));
    salsaRounds(x);
    for (int i = 0; i < 16; ++i) {
        // Adding the start state keeps the rounds from simply being run backwards from the output.
        store32(out + 4 * i, x[i] + start[i]);
    }
}

} // namespace

// A null `source` writes the bare keystream. `destination` may equal `source`, since each byte is
// read before it is overwritten.
void xsalsa20Xor(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t key[kPackKeySize],
                 const uint8_t nonce[kPackNonceSize], uint64_t streamOffset, const uint32_t constants[4]) {
    if (length == 0) {
        return;
    }
    uint8_t subkey[32];
    hsalsa20(subkey, key, nonce, constants);

    uint64_t block = streamOffset / 64;
    // Offset 100 gives block 1 and skip 36, so the first pass yields at most 28 bytes; later
    // passes start at 0.
    size_t skip = static_cast<size_t>(streamOffset % 64);
    uint8_t input[16];
    std::memcpy(input, nonce + 16, 8);
    uint32_t state[16];

    uint8_t keystream[64];
    size_t done = 0;
    while (done < length) {
        for (int i = 0; i < 8; ++i) {
            // The counter is stored as 64 bits, lowest byte first.
            input[8 + i] = static_cast<uint8_t>(block >> (8 * i));
        }
        initState(state, constants, subkey, input);
        salsa20Block(keystream, state);
        size_t take = 64 - skip;
        if (take > length - done) {
            take = length - done;
        }
        for (size_t i = 0; i < take; ++i) {
            uint8_t k = keystream[skip + i];
            destination[done + i] = source ? static_cast<uint8_t>(source[done + i] ^ k) : k;
        }
        done += take;
        skip = 0;
        ++block;
    }
    std::memset(subkey, 0, sizeof(subkey));
    std::memset(keystream, 0, sizeof(keystream));
}

// `keyContext` holds the key directly followed by the nonce.
void packCipherXor(uint8_t* destination, const uint8_t* source, size_t length,
                   const uint8_t keyContext[kPackKeyContextSize], uint64_t streamOffset) {
    xsalsa20Xor(destination, source, length, keyContext, keyContext + kPackKeySize, streamOffset,
                kPackCipherConstants);
}

} // namespace ql
