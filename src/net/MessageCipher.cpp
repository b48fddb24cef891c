/*
 * Seals and opens message bodies with libsodium, using one key and a nonce that moves before each
 * operation. setKey must come first, since encrypt and decrypt return 1 until it has run. Both
 * ends must process the same bodies in the same order, because the nonce is counted here and is
 * not part of the sealed output.
 */
#include "net/MessageCipher.h"

#include <sodium.h>

#include <cstring>

#include "core/Log.h"

namespace ql {

// The header spells out these sizes without including libsodium; a mismatch stops the build here.
static_assert(MessageCipher::kKeyBytes == crypto_secretbox_KEYBYTES);
static_assert(MessageCipher::kNonceBytes == crypto_secretbox_NONCEBYTES);
static_assert(MessageCipher::kOverhead == crypto_secretbox_MACBYTES);

bool ensureSodium() {
    // The static initialiser runs once, so a failed start is reported once and remembered for
    // later calls.
    static const bool ready = [] {
        if (sodium_init() < 0) {
            reportError("libsodium could not start", true);
            return false;
        }
        return true;
    }();
    return ready;
}

MessageCipher::MessageCipher() {
    ensureSodium();
    std::memset(key_, 0, sizeof key_);
    std::memset(nonce_, 0, sizeof nonce_);
}

MessageCipher::~MessageCipher() {
    // Unlike a plain memset, sodium_memzero is not optimised away on memory about to be destroyed.
    sodium_memzero(key_, sizeof key_);
    sodium_memzero(nonce_, sizeof nonce_);
}

void MessageCipher::setKey(const uint8_t* key, const uint8_t* nonce) {
    std::memcpy(key_, key, sizeof key_);
    std::memcpy(nonce_, nonce, sizeof nonce_);
    hasKey_ = true;
}

void MessageCipher::advanceNonce() {
    // Byte 0 is the lowest and the carry moves upwards: 255 becomes 1 and adds one to byte 1.
    // Adding 2 keeps the counter odd or even, so directions that start one apart never meet.
    static const uint8_t kTwo[kNonceBytes] = {2};
    sodium_add(nonce_, kTwo, sizeof nonce_);
}

int MessageCipher::decrypt(const uint8_t* src, uint8_t* dst, int32_t length) {
    if (!hasKey_) {
        return 1;
    }
    advanceNonce(); // also for a body that fails: both ends stay in step
    if (src == nullptr || dst == nullptr || length < kOverhead) {
        return 1;
    }
    return crypto_secretbox_open_easy(dst, src, static_cast<unsigned long long>(length), nonce_, key_) == 0 ? 0 : 2;
}

int MessageCipher::encrypt(const uint8_t* src, uint8_t* dst, int32_t length) {
    if (!hasKey_ || dst == nullptr || length < 0 || (src == nullptr && length > 0)) {
        return 1;
    }
    advanceNonce();
    // An empty body may come with a null source; this gives libsodium a valid pointer, and the
    // result is the 16-byte authenticator alone.
    static const uint8_t kEmpty[1] = {0};
    return crypto_secretbox_easy(dst, src != nullptr ? src : kEmpty, static_cast<unsigned long long>(length), nonce_,
                                 key_) == 0
               ? 0
               : 2;
}

void randomKeyAndNonce(KeyAndNonce& out) {
    ensureSodium();
    randombytes_buf(out.key, sizeof out.key);
    randombytes_buf(out.nonce, sizeof out.nonce);
}

void randomNonce(uint8_t* nonce) {
    ensureSodium();
    randombytes_buf(nonce, MessageCipher::kNonceBytes);
}

} // namespace ql
