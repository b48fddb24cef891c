/*
 * Makes the key pair, agrees on the shared key and hands it to the ciphers of both directions. The
 * order matters: generate comes first, because it replaces the secret key and the nonce base and
 * clears derived_; then one derive call, and an install call once that has returned true.
 */
#include "net/SessionKeys.h"

#include <sodium.h>

#include <cstring>

namespace ql {

// The arrays go to libsodium as bare pointers, so a size that differs must stop the build.
static_assert(SessionKeys::kPublicKeyBytes == crypto_box_PUBLICKEYBYTES);
static_assert(MessageCipher::kKeyBytes == crypto_box_BEFORENMBYTES);

SessionKeys::SessionKeys() {
    ensureSodium();
    std::memset(publicKey_, 0, sizeof publicKey_);
    std::memset(secretKey_, 0, sizeof secretKey_);
    std::memset(sharedKey_, 0, sizeof sharedKey_);
    std::memset(nonceBase_, 0, sizeof nonceBase_);
}

SessionKeys::~SessionKeys() {
    sodium_memzero(secretKey_, sizeof secretKey_);
    sodium_memzero(sharedKey_, sizeof sharedKey_);
}

void SessionKeys::generate() {
    crypto_box_keypair(publicKey_, secretKey_);
    randombytes_buf(nonceBase_, sizeof nonceBase_);
    derived_ = false;
}

void SessionKeys::writeHandshakeBlock(uint8_t* out) const {
    std::memcpy(out, publicKey_, kPublicKeyBytes);
    std::memcpy(out + kPublicKeyBytes, nonceBase_, sizeof nonceBase_);
}

// Replaces the nonce base from generate with the server's, taken from behind the public key. A
// refused size leaves everything as it was, derived_ included.
bool SessionKeys::deriveFromHandshake(const uint8_t* block, int32_t length) {
    if (block == nullptr || length != kHandshakeBlockBytes) {
        return false;
    }
    std::memcpy(nonceBase_, block + kPublicKeyBytes, sizeof nonceBase_);
    derived_ = crypto_box_beforenm(sharedKey_, block, secretKey_) == 0;
    return derived_;
}

bool SessionKeys::deriveFromClientKey(const uint8_t* clientPublicKey, int32_t length) {
    if (clientPublicKey == nullptr || length != kPublicKeyBytes) {
        return false;
    }
    derived_ = crypto_box_beforenm(sharedKey_, clientPublicKey, secretKey_) == 0;
    return derived_;
}

void SessionKeys::installClient(MessageCipher& send, MessageCipher& receive) const {
    uint8_t plusOne[MessageCipher::kNonceBytes];
    std::memcpy(plusOne, nonceBase_, sizeof plusOne);
    // sodium_increment counts little-endian: a base starting FF 00 becomes 00 01.
    sodium_increment(plusOne, sizeof plusOne);
    send.setKey(sharedKey_, nonceBase_);
    receive.setKey(sharedKey_, plusOne);
}

void SessionKeys::installServer(MessageCipher& send, MessageCipher& receive) const {
    uint8_t plusOne[MessageCipher::kNonceBytes];
    std::memcpy(plusOne, nonceBase_, sizeof plusOne);
    sodium_increment(plusOne, sizeof plusOne);
    send.setKey(sharedKey_, plusOne);
    receive.setKey(sharedKey_, nonceBase_);
}

} // namespace ql
