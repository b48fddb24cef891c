/*
 * XORs bytes with a keystream that can be entered at any offset. A subkey is derived once per
 * call, then one 64-byte keystream block is made for each block number the range touches. No state
 * is kept between calls, so a range may be handled in pieces or out of order as long as each piece
 * passes its own offset.
 */
#include "stream/PackCipher.h"

#include <sodium.h>

#include <cstring>

namespace ql {

const uint32_t kPackCipherConstants[4] = {0x61706C71u, 0x33206B63u, 0x79622D32u, 0x6B206574u};
const uint32_t kSalsaStandardConstants[4] = {0x61707865u, 0x3320646Eu, 0x79622D32u, 0x6B206574u};

namespace {

// The four constant words as the 16 little-endian bytes the cores take.
void constantBytes(uint8_t out[16], const uint32_t constants[4]) {
    // Shifts make the bytes independent of the machine's byte order: 0x61706C71 gives 71 6C 70 61.
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b) {
            out[4 * i + b] = static_cast<uint8_t>(constants[i] >> (8 * b));
        }
    }
}

} // namespace

void xsalsa20Xor(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t key[kPackKeySize],
                 const uint8_t nonce[kPackNonceSize], uint64_t streamOffset, const uint32_t constants[4]) {
    if (length == 0) {
        return;
    }
    uint8_t sigma[16];
    constantBytes(sigma, constants);
    uint8_t subkey[32];
    crypto_core_hsalsa20(subkey, nonce, key, sigma);

    // Offset 130 gives block 2 and skip 2, so the first pass yields at most 62 bytes; later passes
    // start at the head of a block.
    uint64_t block = streamOffset / 64;
    size_t skip = static_cast<size_t>(streamOffset % 64);
    uint8_t input[16];
    std::memcpy(input, nonce + 16, 8);

    uint8_t keystream[64];
    size_t done = 0;
    while (done < length) {
        for (int i = 0; i < 8; ++i) {
            input[8 + i] = static_cast<uint8_t>(block >> (8 * i));
        }
        crypto_core_salsa20(keystream, input, subkey, sigma);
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
    // The subkey and the last keystream block would otherwise stay on the stack.
    sodium_memzero(subkey, sizeof(subkey));
    sodium_memzero(keystream, sizeof(keystream));
}

void packCipherXor(uint8_t* destination, const uint8_t* source, size_t length,
                   const uint8_t keyContext[kPackKeyContextSize], uint64_t streamOffset) {
    xsalsa20Xor(destination, source, length, keyContext, keyContext + kPackKeySize, streamOffset,
                kPackCipherConstants);
}

} // namespace ql
