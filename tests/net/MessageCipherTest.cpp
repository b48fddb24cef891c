/*
 * Runs the key exchange between a client and a server and checks the ciphers it yields, then a
 * message ring and a work signal that use no cipher. The client derives its keys from the server's
 * block and the server from the client's public key, and both install their ciphers after that. A
 * cipher keeps a running nonce, so bodies must be opened in the order in which they were sealed.
 */
#include "net/MessageCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/MessageQueue.h"
#include "net/SessionKeys.h"
#include "net/SessionMessages.h"

namespace ql {
namespace {

// Each direction has a cipher at both ends: serverReceive opens what clientSend seals, and
// clientReceive opens what serverSend seals.
struct CipherPair {
    MessageCipher clientSend, clientReceive, serverSend, serverReceive;
};

// A client and a server after the key exchange.
void exchange(CipherPair& pair) {
    // Each end generates its own keys, and just the handshake block and the client's public key
    // pass between them. The ASSERT macros need a function returning void, so the ciphers are
    // filled in through the reference.
    SessionKeys server;
    server.generate();
    uint8_t block[SessionKeys::kHandshakeBlockBytes];
    server.writeHandshakeBlock(block);
    SessionKeys client;
    client.generate();
    ASSERT_TRUE(client.deriveFromHandshake(block, sizeof block));
    ASSERT_TRUE(server.deriveFromClientKey(client.publicKey(), SessionKeys::kPublicKeyBytes));
    client.installClient(pair.clientSend, pair.clientReceive);
    server.installServer(pair.serverSend, pair.serverReceive);
}

std::vector<uint8_t> seal(MessageCipher& cipher, const std::vector<uint8_t>& plain) {
    // The sealed form is kOverhead bytes longer than the plain text, and the output must have room
    // for it. encrypt returns 0 on success.
    std::vector<uint8_t> out(plain.size() + MessageCipher::kOverhead);
    EXPECT_EQ(cipher.encrypt(plain.data(), out.data(), static_cast<int32_t>(plain.size())), 0);
    return out;
}

TEST(MessageCipherTest, BothDirectionsOpenAfterTheKeyExchange) {
    CipherPair pair;
    exchange(pair);
    for (int round = 0; round < 3; ++round) {
        // An empty body must work too: sealed, it is kOverhead bytes and nothing else.
        for (size_t size : {size_t{0}, size_t{1}, size_t{4096}}) {
            std::vector<uint8_t> plain(size, static_cast<uint8_t>(round + 1));
            std::vector<uint8_t> up = seal(pair.clientSend, plain);
            // Opened in place, with one buffer as input and output; the plain text ends up at its
            // start.
            ASSERT_EQ(pair.serverReceive.decrypt(up.data(), up.data(), static_cast<int32_t>(up.size())), 0);
            EXPECT_EQ(std::vector<uint8_t>(up.begin(), up.begin() + static_cast<long>(size)), plain);
            std::vector<uint8_t> down = seal(pair.serverSend, plain);
            // This direction opens into a separate buffer. The extra byte gives it real storage
            // when the size is 0.
            std::vector<uint8_t> opened(size + 1);
            ASSERT_EQ(pair.clientReceive.decrypt(down.data(), opened.data(), static_cast<int32_t>(down.size())), 0);
        }
    }
}

TEST(MessageCipherTest, NonceAdvancesByTwoAndDirectionsNeverShareOne) {
    CipherPair pair;
    exchange(pair);
    uint8_t start[MessageCipher::kNonceBytes];
    std::memcpy(start, pair.clientSend.nonce(), sizeof start);
    // The two directions start one apart.
    EXPECT_EQ(static_cast<uint8_t>(pair.serverSend.nonce()[0] - start[0]), 1);
    seal(pair.clientSend, {1, 2, 3});
    // From a start s the client moves through s, s + 2, s + 4 and the server through s + 1, s + 3,
    // so the two do not meet.
    EXPECT_EQ(static_cast<uint8_t>(pair.clientSend.nonce()[0] - start[0]), 2);
    // Sealing the same bytes twice gives different bytes.
    EXPECT_NE(seal(pair.clientSend, {9}), seal(pair.clientSend, {9}));
}

TEST(MessageCipherTest, DamagedOrForeignBodiesDoNotOpen) {
    struct Case {
        const char* name;
        int flipAt; // -1: no flip
        bool otherKey;
        int cut;
    };
    // A sealed body is 10 + kOverhead bytes here. Taking 17 off leaves kOverhead - 7, too short to
    // hold even the seal.
    const Case cases[] = {
        {"tag byte flipped", 0, false, 0},
        {"ciphertext byte flipped", 20, false, 0},
        {"another key", -1, true, 0},
        {"shorter than the seal", -1, false, 17},
    };
    for (const Case& c : cases) {
        CipherPair pair;
        exchange(pair);
        std::vector<uint8_t> sealed = seal(pair.clientSend, std::vector<uint8_t>(10, 7));
        if (c.flipAt >= 0) {
            sealed[static_cast<size_t>(c.flipAt)] ^= 0x80;
        }
        if (c.otherKey) {
            CipherPair other;
            exchange(other);
            sealed = seal(other.clientSend, std::vector<uint8_t>(10, 7));
        }
        sealed.resize(sealed.size() - static_cast<size_t>(c.cut));
        std::vector<uint8_t> out(sealed.size() + 1);
        EXPECT_NE(pair.serverReceive.decrypt(sealed.data(), out.data(), static_cast<int32_t>(sealed.size())), 0)
            << c.name;
        if (!c.otherKey) { // the ends stay in step: the next body opens
            // The sender's nonce moved when it sealed the damaged body, so the receiver's has to
            // move on a refusal as well, or this body would not open.
            std::vector<uint8_t> next = seal(pair.clientSend, {4, 5});
            EXPECT_EQ(pair.serverReceive.decrypt(next.data(), next.data(), static_cast<int32_t>(next.size())), 0)
                << c.name;
        }
    }
    // Without a key even an empty body is refused.
    MessageCipher keyless;
    uint8_t byte = 0;
    EXPECT_NE(keyless.encrypt(&byte, &byte, 0), 0);
}

TEST(MessageCipherTest, RandomKeyMaterialDiffers) {
    KeyAndNonce a;
    KeyAndNonce b;
    randomKeyAndNonce(a);
    randomKeyAndNonce(b);
    EXPECT_NE(std::memcmp(a.key, b.key, sizeof a.key), 0);
    EXPECT_NE(std::memcmp(a.nonce, b.nonce, sizeof a.nonce), 0);
    SessionKeys keys;
    EXPECT_FALSE(keys.deriveFromHandshake(a.key, 31)); // a block of the wrong size
}

TEST(MessageQueueTest, FixedRingRefusesWhenFullAndWraps) {
    MessageQueue queue(80);
    for (int i = 0; i < 80; ++i) {
        MessagePtr message = makeMessage<Message10107>(i);
        // push takes the message out of the caller's pointer when it succeeds and leaves the
        // pointer alone when the ring is full.
        ASSERT_TRUE(queue.push(message));
        EXPECT_EQ(message, nullptr);
    }
    MessagePtr extra = makeMessage<Message10107>(80);
    EXPECT_FALSE(queue.push(extra));
    ASSERT_NE(extra, nullptr); // stays with the caller
    MessagePtr first;
    ASSERT_TRUE(queue.pop(first));
    EXPECT_EQ(static_cast<Message10107&>(*first).roundTripMs, 0);
    EXPECT_TRUE(queue.push(extra)); // lands in the slot after the last one, wrapping to the start
    MessagePtr out;
    // Message 0 is already out and 80 went in last, so the drain yields 1 to 80 in order and the
    // counter ends at 81.
    int expected = 1;
    while (queue.pop(out)) {
        EXPECT_EQ(static_cast<Message10107&>(*out).roundTripMs, expected++);
    }
    EXPECT_EQ(expected, 81);
}

TEST(MessageQueueTest, WorkSignalWaitsAtMostItsTime) {
    WorkSignal signal;
    EXPECT_FALSE(signal.waitFor(5));
    // A post made before the wait begins is kept, so the wait succeeds.
    signal.post();
    EXPECT_TRUE(signal.waitFor(5));
}

} // namespace
} // namespace ql
