#pragma once

#include <cstdint>

// Per-direction sealing of TCP frame bodies: XSalsa20-Poly1305 secretbox with a 32-byte key and a 24-byte
// nonce that is a little-endian counter. Every encrypt and every decrypt first adds 2 to the nonce, so a
// nonce is never used twice in one direction (the two directions start one apart: net/SessionKeys.h).
//
// Sealed form of n plain bytes: the 16-byte authenticator, then the n ciphertext bytes (n + 16 in all).
//
// Key material comes from the session key exchange or from the system's CSPRNG (randomKeyAndNonce);
// nothing is seeded from time. Keys are wiped when replaced and when the cipher is destroyed.
//
// Not thread-safe: one direction is used by one thread at a time.

namespace ql {

class MessageCipher {
public:
    static constexpr int32_t kKeyBytes = 32;
    static constexpr int32_t kNonceBytes = 24;
    static constexpr int32_t kOverhead = 16;

    MessageCipher();
    virtual ~MessageCipher();
    MessageCipher(const MessageCipher&) = delete;
    MessageCipher& operator=(const MessageCipher&) = delete;

    // Installs a key and the starting nonce.
    void setKey(const uint8_t* key, const uint8_t* nonce);
    bool hasKey() const { return hasKey_; }

    // Opens length sealed bytes (authenticator first) from src into dst (length - 16 bytes; src and dst may
    // be the same). 0 on success; non-zero when the length is below the overhead, there is no key or the
    // authenticator does not match (dst is then not to be used). The nonce advances in every case with a key,
    // so one bad body does not put the two ends out of step.
    virtual int decrypt(const uint8_t* src, uint8_t* dst, int32_t length);
    // Seals length plain bytes from src into dst (length + 16 bytes; may overlap exactly). 0 on success.
    virtual int encrypt(const uint8_t* src, uint8_t* dst, int32_t length);
    virtual int overhead() const { return kOverhead; }

    const uint8_t* nonce() const { return nonce_; }

private:
    void advanceNonce();

    uint8_t key_[kKeyBytes];
    uint8_t nonce_[kNonceBytes];
    bool hasKey_ = false;
};

// Fresh key material from the system CSPRNG: 32 key bytes then 24 nonce bytes (or the nonce alone).
struct KeyAndNonce {
    uint8_t key[MessageCipher::kKeyBytes];
    uint8_t nonce[MessageCipher::kNonceBytes];
};
void randomKeyAndNonce(KeyAndNonce& out);
void randomNonce(uint8_t* nonce);

// libsodium's one-time start-up (thread-safe, idempotent); false when the library cannot start.
bool ensureSodium();

} // namespace ql
