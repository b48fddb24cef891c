#pragma once

#include <cstddef>
#include <cstdint>

// The stream cipher of pack files: XSalsa20 (HSalsa20 subkey from the first 16 nonce bytes, then
// Salsa20/20 with the last 8 nonce bytes and a 64-bit little-endian block counter), with four diagonal
// constant words of our own in place of the published "expand 32-byte k", in the subkey derivation and in
// the keystream blocks alike.

namespace ql {

// The 56-byte key context of a pack: a 32-byte key followed by a 24-byte nonce.
constexpr size_t kPackKeySize = 32;
constexpr size_t kPackNonceSize = 24;
constexpr size_t kPackKeyContextSize = kPackKeySize + kPackNonceSize;

// The pack cipher's diagonal constants ("qlpack 32-byte k" read as four little-endian words).
extern const uint32_t kPackCipherConstants[4];
// The published Salsa20 constants ("expand 32-byte k").
extern const uint32_t kSalsaStandardConstants[4];

// destination[i] = source[i] XOR keystream[streamOffset + i] for i < length, with the keystream of
// `constants`, the key and the nonce. A null source gives the keystream itself; destination may equal
// source. streamOffset need not be a multiple of the 64-byte block.
void xsalsa20Xor(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t key[kPackKeySize],
                 const uint8_t nonce[kPackNonceSize], uint64_t streamOffset, const uint32_t constants[4]);

// The pack cipher over a key context (key, then nonce). Enciphering and deciphering are the same.
// Pack files encipher every byte with the keystream byte of its own offset in the file, so that no two
// parts of a pack share keystream.
void packCipherXor(uint8_t* destination, const uint8_t* source, size_t length,
                   const uint8_t keyContext[kPackKeyContextSize], uint64_t streamOffset);

} // namespace ql
