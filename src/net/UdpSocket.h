#pragma once

#include <cstdint>
#include <memory>

#include "core/ByteStream.h"
#include "core/String.h"
#include "net/Message.h"
#include "net/MessageFactory.h"

// The battle datagram socket: IPv4 UDP, non-blocking, one message per datagram.
//
// Datagram: the 10-byte token given at open, then the message record (varint type, varint body length,
// body), or, with cipher settings, its sealed form (4-byte prefix, the last 4 bytes of the authenticator,
// ciphertext: 8 bytes more). At most kMaxDatagramBytes bytes are read; longer datagrams are dropped.
// There are no acknowledgements, sequence numbers or resends.
//
// Received datagrams count only when they come from the peer's address and port, carry the token and open;
// anything else is dropped (a wrong token logs each byte that differs). At most kMaxDatagramsPerPoll are read per
// poll, so a burst cannot stall a frame.
//
// Main thread only.

namespace ql {

class IMessageReceiver;

// The datagram seal: XSalsa20-Poly1305 with a per-datagram nonce (the base nonce with a 4-byte prefix
// XORed over it) and a 4-byte tag, compared in constant time. Prefixes come from the system CSPRNG, 64 at
// a time, no two neighbours equal.
class DatagramCipher {
public:
    static constexpr int32_t kKeyBytes = 32;
    static constexpr int32_t kNonceBytes = 24;
    static constexpr int32_t kPrefixBytes = 4;
    static constexpr int32_t kTagBytes = 4;
    static constexpr int32_t kOverhead = kPrefixBytes + kTagBytes;
    static constexpr int32_t kMaxPlainBytes = 2048;

    DatagramCipher(const uint8_t* key, const uint8_t* baseNonce);
    virtual ~DatagramCipher();
    DatagramCipher(const DatagramCipher&) = delete;
    DatagramCipher& operator=(const DatagramCipher&) = delete;

    // Seals length plain bytes into out (length + 8 bytes). 0 on success.
    virtual int encrypt(const uint8_t* plain, uint8_t* out, int32_t length);
    // Opens length sealed bytes into out (length - 8 bytes). 0 on success; non-zero for a short input or a
    // tag that does not match (out is then untouched).
    virtual int decrypt(const uint8_t* in, uint8_t* out, int32_t length);
    virtual int overhead() const { return kOverhead; }

    // The next prefix from the table (refilled every 64 datagrams).
    void nextPrefix(uint8_t* out);

private:
    void fillTable(int32_t bytes);
    void makeDistinct();
    void nonceFor(const uint8_t* prefix, uint8_t* nonce) const;

    uint8_t key_[kKeyBytes];
    uint8_t baseNonce_[kNonceBytes];
    uint8_t table_[256];
    int32_t cursor_ = 0;
};

// Writes the message record: varint type, then (after Message::encode when encodeFirst) varint length and
// the body bytes.
void writeDatagramMessage(Message& message, ByteStream& stream, bool encodeFirst);
// Reads the one message record of a payload into result (which must be empty). False for a payload over
// kMaxRecordBytes, an unknown type (logged), a length that is not exactly the rest of the payload, or a
// body that does not decode; result may then hold the partly read message for the caller to delete.
constexpr int32_t kMaxRecordBytes = 1990;
bool readDatagramMessage(MessagePtr& result, const uint8_t* bytes, int32_t length, const MessageFactory& factory);

class UdpSocket {
public:
    static constexpr int32_t kTokenBytes = 10;
    static constexpr int32_t kCipherSettingsBytes = 80;
    static constexpr int32_t kMaxDatagramBytes = 1400;
    static constexpr int32_t kMaxDatagramsPerPoll = 10;
    static constexpr float kIdleLimit = 10.0f;
    static constexpr float kMaxFrameTime = 0.1f;

    explicit UdpSocket(std::unique_ptr<MessageFactory> factory = std::make_unique<MessageFactory>(1));
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens a socket towards address:port (a dotted IPv4 text; names are not resolved). token: 10 bytes
    // (required); cipherSettings: 80 bytes (key, receive nonce, send nonce) or null. interfaceKind 1 or 2
    // binds the socket to the first or second configured interface name when it exists (best effort).
    bool open(const String& address, int32_t port, const uint8_t* token, const uint8_t* cipherSettings,
              int32_t interfaceKind = 0);
    void close();
    bool isOpen() const { return descriptor_ >= 0; }
    // Whether datagrams go out and come in sealed (the channel was opened with cipher settings).
    bool sealed() const { return sendCipher_ != nullptr; }

    // Re-targets the socket (an address text that is not a dotted IPv4 address is logged and leaves the peer
    // as it was); answers whether the socket is open.
    bool setAddress(const String& address, int32_t port);

    // One datagram of the token and the (sealed) payload; true when it went out whole.
    bool send(const uint8_t* payload, int32_t length);
    // Writes the message as a datagram record and sends it; the message is cleared and deleted.
    bool sendMessage(MessagePtr message);

    // Reads up to kMaxDatagramsPerPoll datagrams and gives each message to listener (or deletes it when
    // listener is null). Returns the number of messages delivered.
    int receive(IMessageReceiver* listener, float frameTime);

    bool isAlive() const { return isOpen() && idleTime_ < idleLimit_; }
    void resetIdle() { idleTime_ = 0.0f; }
    float idleTime() const { return idleTime_; }
    int32_t datagramsRead() const { return datagramsRead_; }
    int32_t localPort() const;
    const MessageFactory& factory() const { return *factory_; }

    // The interface names of interface kinds 1 and 2 (settings).
    static void setInterfaceNames(const String& first, const String& second);

private:
    std::unique_ptr<MessageFactory> factory_;
    std::unique_ptr<DatagramCipher> receiveCipher_;
    std::unique_ptr<DatagramCipher> sendCipher_;
    int descriptor_ = -1;
    uint32_t peerAddress_ = 0; // network byte order
    uint16_t peerPort_ = 0;    // network byte order
    uint8_t token_[kTokenBytes] = {};
    float idleTime_ = 0.0f;
    float idleLimit_ = kIdleLimit;
    int32_t datagramsRead_ = 0;
};

// A dotted IPv4 text to its address in network byte order; false for anything else.
bool parseIpv4(const String& text, uint32_t& out);
// A dotted IPv4 text and a port 1..65535 to both in network byte order; false (outputs untouched) otherwise.
bool parseIpv4Peer(const String& address, int32_t port, uint32_t& addressOut, uint16_t& portOut);
// Binds a datagram descriptor to any local address and port and makes it non-blocking.
bool bindNonBlocking(int descriptor);
// One datagram to address:port (network byte order); true when it went out whole.
bool sendDatagramTo(int descriptor, uint32_t address, uint16_t port, const uint8_t* bytes, int32_t length);
// Reads one datagram into capacity bytes of buffer: its full length (larger than capacity when cut), or -1
// when none is waiting; the sender's address and port in network byte order.
int32_t receiveDatagramFrom(int descriptor, uint8_t* buffer, int32_t capacity, uint32_t& fromAddress,
                            uint16_t& fromPort);
// The local port a socket descriptor is bound to; 0 when closed or unknown.
int32_t boundPortOf(int descriptor);

} // namespace ql
