#pragma once

#include <cstdint>

#include "net/MessageCipher.h"

// The session key exchange of the game connection.
//
// 1. The client sends its opening message (10100) in clear.
// 2. The server answers 20100 in clear; its handshake block is the server's X25519 public key (32 bytes)
//    followed by a nonce base (24 bytes).
// 3. The client makes a fresh key pair, derives the shared key (X25519 then HSalsa20, as crypto_box does)
//    and sends 10101 in clear with its public key and its credentials sealed with the shared key.
// 4. Both sides seal every later frame. Client to server nonces start at the base, server to client ones
//    at the base + 1; each message adds 2, so the two directions never share a nonce.
// 5. The first sealed server frame that opens is the key check; one that does not ends the connection.
//
// Secrets are wiped when the object is destroyed.

namespace ql {

class SessionKeys {
public:
    static constexpr int32_t kPublicKeyBytes = 32;
    static constexpr int32_t kHandshakeBlockBytes = kPublicKeyBytes + MessageCipher::kNonceBytes;

    SessionKeys();
    ~SessionKeys();
    SessionKeys(const SessionKeys&) = delete;
    SessionKeys& operator=(const SessionKeys&) = delete;

    // A fresh key pair (and, for the server, a fresh nonce base), from the system CSPRNG.
    void generate();
    const uint8_t* publicKey() const { return publicKey_; }

    // Server: the handshake block of 20100 (kHandshakeBlockBytes written to out).
    void writeHandshakeBlock(uint8_t* out) const;

    // Client: derives the shared key from a received handshake block. False for a block of the wrong
    // size or a degenerate public key.
    bool deriveFromHandshake(const uint8_t* block, int32_t length);
    // Server: derives the shared key from the client's public key (the nonce base is its own).
    bool deriveFromClientKey(const uint8_t* clientPublicKey, int32_t length);

    // Installs the derived key into the two ciphers of one side.
    void installClient(MessageCipher& send, MessageCipher& receive) const;
    void installServer(MessageCipher& send, MessageCipher& receive) const;

    bool isDerived() const { return derived_; }

private:
    uint8_t publicKey_[kPublicKeyBytes];
    uint8_t secretKey_[kPublicKeyBytes];
    uint8_t sharedKey_[MessageCipher::kKeyBytes];
    uint8_t nonceBase_[MessageCipher::kNonceBytes];
    bool derived_ = false;
};

} // namespace ql
