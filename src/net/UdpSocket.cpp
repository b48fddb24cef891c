/*
 * Seals, sends, receives and opens one message per IPv4 UDP datagram. Outgoing data runs from
 * sendMessage through writeDatagramMessage to send, which puts the token in front, seals the
 * record when a send cipher exists, and passes it to sendDatagramTo. Incoming data takes the
 * reverse path in receive: size, sender, token and tag are checked in that order before
 * readDatagramMessage builds a message for the listener. open must succeed before either direction
 * works, and it sets the peer, token and ciphers that both share. The free functions hold the
 * plain socket calls and keep addresses and ports in network byte order.
 */
#include "net/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "core/Log.h"
#include "net/MessageCipher.h"
#include "net/BattleMessages.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

// Guards gInterfaceNames, which every socket shares: setInterfaceNames writes it and open reads
// it.
std::mutex gInterfaceMutex;
// Indexed by interfaceKind - 1, so kind 1 reads the first name and kind 2 the second.
String gInterfaceNames[2] = {String("wlan0"), String("rmnet0")};

} // namespace

// --- DatagramCipher ---

DatagramCipher::DatagramCipher(const uint8_t* key, const uint8_t* baseNonce) {
    // Has to come before fillTable, which draws from libsodium's random generator.
    ensureSodium();
    std::memcpy(key_, key, sizeof key_);
    std::memcpy(baseNonce_, baseNonce, sizeof baseNonce_);
    fillTable(sizeof table_);
    makeDistinct();
}

// sodium_memzero is used because a plain memset on memory about to be released may be optimised
// away.
DatagramCipher::~DatagramCipher() {
    sodium_memzero(key_, sizeof key_);
    sodium_memzero(baseNonce_, sizeof baseNonce_);
}

void DatagramCipher::fillTable(int32_t bytes) { randombytes_buf(table_, static_cast<size_t>(bytes)); }

// Redraws an entry for as long as it equals the one before it. The index wraps, so entry 0 is
// compared with entry (0 + 63) % 64 = 63, and entry 5 with entry 68 % 64 = 4.
void DatagramCipher::makeDistinct() {
    for (int i = 0; i < 64; ++i) {
        const int previous = (i + 63) % 64;
        while (std::memcmp(table_ + 4 * i, table_ + 4 * previous, 4) == 0) {
            randombytes_buf(table_ + 4 * i, 4);
        }
    }
}

// cursor_ is a byte offset that moves in steps of 4 through the 256-byte table. The 64th call
// takes offset 252 and wraps the cursor to 0, which triggers the refill.
void DatagramCipher::nextPrefix(uint8_t* out) {
    const int32_t p = cursor_;
    cursor_ = (cursor_ + 4) % 256;
    std::memcpy(out, table_ + p, 4);
    if (cursor_ == 0) {
        fillTable(252); // the last prefix, the one handed out, stays
        makeDistinct();
    }
}

// Repeats the 4 prefix bytes six times across the 24-byte base nonce, so nonce[5] is baseNonce_[5]
// ^ prefix[1]. The receiver can rebuild the nonce from the prefix alone, which is why the prefix
// travels unencrypted at the front.
void DatagramCipher::nonceFor(const uint8_t* prefix, uint8_t* nonce) const {
    for (int i = 0; i < kNonceBytes; ++i) {
        nonce[i] = baseNonce_[i] ^ prefix[i % 4];
    }
}

int DatagramCipher::encrypt(const uint8_t* plain, uint8_t* out, int32_t length) {
    // An empty plaintext is allowed, even with a null pointer, and yields 8 bytes: prefix and tag.
    // Result 1 means bad arguments, 2 a failed seal.
    if (out == nullptr || length < 0 || length > kMaxPlainBytes || (plain == nullptr && length > 0)) {
        return 1;
    }
    uint8_t buffer[32 + kMaxPlainBytes];
    uint8_t nonce[kNonceBytes];
    uint8_t prefix[kPrefixBytes];
    nextPrefix(prefix);
    nonceFor(prefix, nonce);
    // This libsodium call wants 32 zero bytes ahead of the plaintext. It returns 16 zero bytes,
    // the 16-byte authenticator and then the ciphertext, all in the same buffer.
    std::memset(buffer, 0, 32);
    if (length > 0) {
        std::memcpy(buffer + 32, plain, static_cast<size_t>(length));
    }
    if (crypto_secretbox_xsalsa20poly1305(buffer, buffer, static_cast<unsigned long long>(32 + length), nonce, key_) !=
        0) {
        return 2;
    }
    std::memcpy(out, prefix, kPrefixBytes);
    // Offset 28 is where the last 4 authenticator bytes begin, directly before the ciphertext at
    // 32, so one copy takes both. For 100 plain bytes it copies 104, and with the prefix out
    // receives 108.
    std::memcpy(out + kPrefixBytes, buffer + 28, static_cast<size_t>(4 + length));
    return 0;
}

// The library's own open call needs the full 16-byte authenticator, and only 4 bytes of it are
// sent. The steps are therefore done by hand: derive the key stream, recompute the authenticator
// over the ciphertext, and compare its tail.
int DatagramCipher::decrypt(const uint8_t* in, uint8_t* out, int32_t length) {
    if (in == nullptr || out == nullptr || length < kOverhead || length - kOverhead > kMaxPlainBytes) {
        return 1;
    }
    const int32_t m = length - kOverhead;
    const uint8_t* cipherText = in + kOverhead;
    uint8_t nonce[kNonceBytes];
    nonceFor(in, nonce);
    // The first 32 key-stream bytes are the one-time authenticator key; the rest opens the ciphertext.
    uint8_t buffer[32 + kMaxPlainBytes];
    // XORing the key stream over zeros leaves the stream itself in the first 32 bytes, which then
    // serve as the authenticator key. The ciphertext must start at offset 32 to line up with the
    // stream position used when sealing.
    std::memset(buffer, 0, 32);
    if (m > 0) {
        std::memcpy(buffer + 32, cipherText, static_cast<size_t>(m));
    }
    crypto_stream_xsalsa20_xor(buffer, buffer, static_cast<unsigned long long>(32 + m), nonce, key_);
    uint8_t tag[crypto_onetimeauth_poly1305_BYTES];
    crypto_onetimeauth_poly1305(tag, cipherText, static_cast<unsigned long long>(m), buffer);
    const bool matches = sodium_memcmp(tag + 12, in + kPrefixBytes, kTagBytes) == 0;
    // The plaintext already exists in buffer here, but it reaches out only after the tag has
    // matched.
    if (matches && m > 0) {
        std::memcpy(out, buffer + 32, static_cast<size_t>(m));
    }
    // Wipes the one-time key and the plaintext from the stack on both outcomes.
    sodium_memzero(buffer, sizeof buffer);
    return matches ? 0 : 2;
}

// --- message records ---

void writeDatagramMessage(Message& message, ByteStream& stream, bool encodeFirst) {
    stream.writeVarInt(message.messageType());
    // The body has to be encoded before its length is read below. With encodeFirst false, whatever
    // the message's stream already holds is written as the body.
    if (encodeFirst) {
        message.encode();
    }
    const int32_t n = message.stream().getLength();
    stream.writeVarInt(n);
    stream.writeBytesRaw(message.stream().getData(), n);
}

bool readDatagramMessage(MessagePtr& result, const uint8_t* bytes, int32_t length, const MessageFactory& factory) {
    if (bytes == nullptr || length <= 0 || length > kMaxRecordBytes) {
        return false;
    }
    ByteStream record(bytes, length);
    const int32_t type = record.readVarInt();
    if (record.hasFailed()) {
        return false;
    }
    if (result != nullptr) {
        reportError("readDatagramMessage: the result already holds a message", true);
        return false;
    }
    result = factory.createMessage(type);
    if (result == nullptr) {
        debugLog(String::format("datagram of unknown message type %d dropped", type));
        return false;
    }
    const int32_t bodyLength = record.readVarInt();
    // The body must fill the payload exactly. If type and length took 3 bytes of a 20-byte
    // payload, only a body length of 17 passes; trailing bytes, a cut body and a negative length
    // are all refused.
    if (record.hasFailed() || bodyLength != length - record.getPosition()) {
        return false;
    }
    result->setBody(reinterpret_cast<const char*>(bytes) + record.getPosition(), bodyLength);
    // This type is decoded through its own entry point, which is given the body length.
    if (type == Message24109::kType) {
        return static_cast<Message24109&>(*result).decodeDatagram(bodyLength);
    }
    return result->decode();
}

// --- UdpSocket ---

bool parseIpv4(const String& text, uint32_t& out) {
    in_addr address{};
    if (text.length() == 0 || text.length() > 15 || ::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return false;
    }
    out = address.s_addr;
    return true;
}

// Takes effect at the next open with interfaceKind 1 or 2; sockets already open keep their
// binding.
void UdpSocket::setInterfaceNames(const String& first, const String& second) {
    std::lock_guard<std::mutex> lock(gInterfaceMutex);
    gInterfaceNames[0] = first;
    gInterfaceNames[1] = second;
}

UdpSocket::UdpSocket(std::unique_ptr<MessageFactory> factory) : factory_(std::move(factory)) {
    // A null argument is replaced, so factory() and receive can dereference factory_ without a
    // check.
    if (factory_ == nullptr) {
        factory_ = std::make_unique<MessageFactory>(1);
    }
}

UdpSocket::~UdpSocket() { close(); }

// Resetting the descriptor to -1 makes repeated calls harmless. Peer, token and ciphers stay as
// they are; open is what clears them.
void UdpSocket::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

bool UdpSocket::open(const String& address, int32_t port, const uint8_t* token, const uint8_t* cipherSettings,
                     int32_t interfaceKind) {
    if (token == nullptr) {
        reportError("UdpSocket::open without a token", true);
    }
    // Everything belonging to the previous channel is dropped before the new address is checked,
    // so a refused open leaves a closed socket with no old peer or cipher. datagramsRead_ is not
    // reset and keeps counting across opens.
    close();
    peerAddress_ = 0;
    peerPort_ = 0;
    std::memset(token_, 0, sizeof token_);
    receiveCipher_.reset();
    sendCipher_.reset();
    idleTime_ = 0.0f;
    if (port <= 0 || port > 65535 || !parseIpv4(address, peerAddress_)) {
        debugLog(String::format("datagram socket: not an IPv4 address and port: %s:%d", address.c_str(), port));
        return false;
    }
    peerPort_ = htons(static_cast<uint16_t>(port));
    if (token != nullptr) {
        std::memcpy(token_, token, sizeof token_);
    }
    descriptor_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor_ >= 0 && (interfaceKind == 1 || interfaceKind == 2)) {
        String name;
        {
            // The name is copied under the lock, so the system calls below run without holding it.
            std::lock_guard<std::mutex> lock(gInterfaceMutex);
            name = gInterfaceNames[interfaceKind - 1];
        }
        if (::if_nametoindex(name.c_str()) != 0) {
            // Best effort: binding to a device needs privileges on some systems.
            ::setsockopt(descriptor_, SOL_SOCKET, SO_BINDTODEVICE, name.c_str(),
                         static_cast<socklen_t>(name.length()));
        }
    }
    // Also covers a failed socket call: a negative descriptor is refused there, and close then
    // does nothing. The final isOpen reports either failure.
    if (!bindNonBlocking(descriptor_)) {
        close();
    }
    // Layout of the 80 bytes: key at 0 to 31, receive nonce at 32 to 55, send nonce at 56 to 79.
    // Both directions share the key and differ in their base nonce.
    if (cipherSettings != nullptr) {
        receiveCipher_ = std::make_unique<DatagramCipher>(cipherSettings, cipherSettings + 32);
        sendCipher_ = std::make_unique<DatagramCipher>(cipherSettings, cipherSettings + 56);
    }
    return isOpen();
}

bool parseIpv4Peer(const String& address, int32_t port, uint32_t& addressOut, uint16_t& portOut) {
    // Parsing into a local keeps the caller's values intact on failure. setAddress depends on
    // this, since it passes the live peer fields directly.
    uint32_t parsed = 0;
    if (port <= 0 || port > 65535 || !parseIpv4(address, parsed)) {
        return false;
    }
    addressOut = parsed;
    portOut = htons(static_cast<uint16_t>(port));
    return true;
}

bool bindNonBlocking(int descriptor) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system choose a free port, which boundPortOf can read back.
    local.sin_port = 0;
    // The existing descriptor flags are read first and O_NONBLOCK is added to them. The loop in
    // UdpSocket::receive relies on it: a blocking descriptor would stall there once the queue is
    // empty.
    return descriptor >= 0 && ::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
           ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL, 0) | O_NONBLOCK) == 0;
}

bool sendDatagramTo(int descriptor, uint32_t address, uint16_t port, const uint8_t* bytes, int32_t length) {
    if (descriptor < 0 || length < 0) {
        return false;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = address;
    peer.sin_port = port;
    const ssize_t sent = ::sendto(descriptor, bytes, static_cast<size_t>(length), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    // A send that would block or fails returns -1 and gives false; nothing is queued for a retry
    // here.
    return sent == length;
}

int32_t receiveDatagramFrom(int descriptor, uint8_t* buffer, int32_t capacity, uint32_t& fromAddress,
                            uint16_t& fromPort) {
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    // MSG_TRUNC makes the call return the datagram's real size even when the buffer is smaller:
    // 1500 bytes arriving in a 1400-byte buffer give 1500, which lets receive recognise the cut.
    // An empty datagram gives 0, which is distinct from the -1 for none.
    const ssize_t got = ::recvfrom(descriptor, buffer, static_cast<size_t>(capacity), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got < 0) {
        return -1;
    }
    fromAddress = from.sin_addr.s_addr;
    fromPort = from.sin_port;
    return got > INT32_MAX ? INT32_MAX : static_cast<int32_t>(got);
}

int32_t boundPortOf(int descriptor) {
    if (descriptor < 0) {
        return 0;
    }
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

// Token, ciphers and idle time carry over to the new peer. The result tells only whether the
// socket is open, so it can be true even when the address was refused.
bool UdpSocket::setAddress(const String& address, int32_t port) {
    if (!parseIpv4Peer(address, port, peerAddress_, peerPort_)) {
        // Nothing is sent to a half-read address: the socket keeps its peer.
        debugLog(String::format("datagram peer %s:%d is not a dotted IPv4 address: kept the old one", address.c_str(), port));
    }
    return isOpen();
}

int32_t UdpSocket::localPort() const { return boundPortOf(descriptor_); }

bool UdpSocket::send(const uint8_t* payload, int32_t length) {
    const int32_t overhead = sendCipher_ != nullptr ? DatagramCipher::kOverhead : 0;
    // With the 10-byte token, the largest payload is 1390 bytes in clear and 1382 sealed.
    if (descriptor_ < 0 || length < 0 || (payload == nullptr && length > 0) ||
        kTokenBytes + length + overhead > kMaxDatagramBytes) {
        return false;
    }
    uint8_t datagram[kMaxDatagramBytes];
    const int32_t total = kTokenBytes + length + overhead;
    // The token stays outside the seal, so the receiving side can check it before doing any
    // decryption.
    std::memcpy(datagram, token_, kTokenBytes);
    if (sendCipher_ != nullptr) {
        if (sendCipher_->encrypt(payload, datagram + kTokenBytes, length) != 0) {
            return false;
        }
    } else if (length > 0) {
        std::memcpy(datagram + kTokenBytes, payload, static_cast<size_t>(length));
    }
    return sendDatagramTo(descriptor_, peerAddress_, peerPort_, datagram, total);
}

bool UdpSocket::sendMessage(MessagePtr message) {
    if (message == nullptr) {
        return false;
    }
    ByteStream record(128);
    writeDatagramMessage(*message, record, true);
    return send(reinterpret_cast<const uint8_t*>(record.getData()), record.getLength());
}

int UdpSocket::receive(IMessageReceiver* listener, float frameTime) {
    if (descriptor_ < 0) {
        return 0;
    }
    // Each poll adds between 0 and 0.1 seconds. A single 3-second frame hitch counts as 0.1, so
    // reaching the 10-second idle limit takes about 100 polls without an accepted datagram.
    idleTime_ += frameTime < kMaxFrameTime ? (frameTime > 0.0f ? frameTime : 0.0f) : kMaxFrameTime;
    int delivered = 0;
    uint8_t datagram[kMaxDatagramBytes];
    uint8_t plain[kMaxDatagramBytes];
    const int32_t overhead = receiveCipher_ != nullptr ? DatagramCipher::kOverhead : 0;
    // Dropped datagrams use up the allowance too, so a flood of foreign packets also ends after
    // ten reads.
    for (int i = 0; i < kMaxDatagramsPerPoll; ++i) {
        uint32_t fromAddress = 0;
        uint16_t fromPort = 0;
        const int32_t n = receiveDatagramFrom(descriptor_, datagram, sizeof datagram, fromAddress, fromPort);
        if (n < 0) {
            break; // EAGAIN: nothing more now (or an error the next poll meets again)
        }
        // Comes first because only the first 1400 bytes are in the buffer while n is the full
        // size; the steps below use n as the count of valid bytes.
        if (n > kMaxDatagramBytes) {
            debugLog(String::format("datagram of %d bytes dropped", n));
            continue;
        }
        if (fromAddress != peerAddress_ || fromPort != peerPort_) {
            continue; // not from the battle server
        }
        if (n < kTokenBytes) {
            debugLog(String::format("datagram of %d bytes dropped", n));
            continue;
        }
        // Sealed datagrams need at least 18 bytes: token, prefix and tag. In clear, overhead is 0
        // and this check adds nothing to the one above.
        if (n < kTokenBytes + overhead) {
            continue;
        }
        if (sodium_memcmp(datagram, token_, kTokenBytes) != 0) {
            for (int b = 0; b < kTokenBytes; ++b) {
                if (datagram[b] != token_[b]) {
                    debugLog(String::format("datagram token byte %d is %u, not %u", b, datagram[b], token_[b]));
                }
            }
            continue;
        }
        const uint8_t* payload = datagram + kTokenBytes;
        int32_t payloadLength = n - kTokenBytes;
        if (receiveCipher_ != nullptr) {
            if (receiveCipher_->decrypt(payload, plain, payloadLength) != 0) {
                continue;
            }
            payload = plain;
            payloadLength -= overhead;
        }
        // Declared inside the loop because readDatagramMessage refuses a result that already holds
        // a message.
        MessagePtr message;
        const bool read = readDatagramMessage(message, payload, payloadLength, *factory_);
        // A datagram that got this far shows the peer is still sending, so it resets the idle
        // clock and is counted even when its record can't be read.
        idleTime_ = 0.0f;
        ++datagramsRead_;
        if (!read) {
            continue; // message (if any) cleared and deleted
        }
        // Counts messages that were read, including those discarded for lack of a listener.
        ++delivered;
        if (listener != nullptr) {
            listener->onMessage(std::move(message));
        }
    }
    return delivered;
}

} // namespace ql
