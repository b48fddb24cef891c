/*
 * Drives the datagram code from the cipher and record reader up to a live UdpSocket and
 * LatencyProbe, over real loopback UDP. Records built by recordOf get their token from datagramOf,
 * leave through a RawEnd and are polled out of the socket into a Collect; the other way round, the
 * RawEnd receives what the socket or probe sent and the test measures the bytes. Both ends share
 * one fixed token and, for sealed traffic, the same 80 settings bytes. A socket must be open
 * before a test can send to its localPort, and a short sleep lets loopback queue the datagrams
 * before a poll expects them.
 */
#include "net/UdpSocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "net/BattleMessages.h"
#include "net/LatencyMessages.h"
#include "net/LatencyProbe.h"
#include "net/MessageManager.h"
#include "net/SessionMessages.h"

namespace ql {
namespace {

// Ten different values, so a shifted or damaged byte cannot pass for the right one. The probe test
// also uses the first five of them as a token that is too short.
const uint8_t kToken[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Seven is odd, so the 80 values stay distinct even after the cut to eight bits: byte 0 is 3, byte
// 1 is 10, byte 37 is 262 - 256 = 6. A direction read at a wrong offset therefore sees different
// bytes.
std::vector<uint8_t> settings80() {
    std::vector<uint8_t> bytes(80);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return bytes;
}

// A plain UDP end on 127.0.0.1 that plays the battle server.
struct RawEnd {
    // Set before the constructor body runs, so bind already has a descriptor to work on.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int port = 0;
    // The zeroed address leaves the port at 0, which lets the kernel pick a free one; getsockname
    // reads the choice back, so tests never depend on a fixed port.
    RawEnd() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        // One second at most per recv. The tests that expect silence rely on this, as a blocking
        // recv would otherwise never return.
        timeval wait{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawEnd() { ::close(fd); }
    // The datagram leaves from this end's own bound port. That source port is what tells the
    // server from a stranger on the same address.
    void sendTo(int toPort, const std::vector<uint8_t>& bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(toPort));
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // An empty vector means that nothing came within the timeout, since recv then returns -1. A
    // datagram longer than the 2048-byte buffer would be cut to it, so the size checks rely on
    // shorter ones.
    std::vector<uint8_t> receive() const {
        std::vector<uint8_t> bytes(2048);
        const ssize_t n = ::recv(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }
};

// Takes ownership of each delivered message and keeps arrival order, so a test can look at the
// contents after the poll has returned.
struct Collect final : IMessageReceiver {
    std::vector<MessagePtr> messages;
    void onMessage(MessagePtr message) override { messages.push_back(std::move(message)); }
};

// Returns a copy because the stream's buffer dies with this function.
std::vector<uint8_t> recordOf(Message& message) {
    ByteStream stream(64);
    writeDatagramMessage(message, stream, true);
    const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
    return std::vector<uint8_t>(data, data + stream.getLength());
}

// Builds the plain form, token followed directly by the record, which suits a socket opened with
// null settings. A sealed datagram is put together by hand in its own test.
std::vector<uint8_t> datagramOf(const std::vector<uint8_t>& record) {
    std::vector<uint8_t> bytes(kToken, kToken + 10);
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// Both ciphers get the same two pointers, so what one seals the other must open. The sealed size
// is 4 prefix bytes + 4 tag bytes + 20 bytes of content = 28.
TEST(DatagramCipherTest, SealsWithEightBytesAndRefusesDamage) {
    const auto settings = settings80();
    DatagramCipher sender(settings.data(), settings.data() + 56);
    DatagramCipher receiver(settings.data(), settings.data() + 56);
    std::vector<uint8_t> plain(20, 0x5A);
    std::vector<uint8_t> sealed(28);
    ASSERT_EQ(sender.encrypt(plain.data(), sealed.data(), 20), 0);
    std::vector<uint8_t> opened(20);
    ASSERT_EQ(receiver.decrypt(sealed.data(), opened.data(), 28), 0);
    EXPECT_EQ(opened, plain);
    // One flipped bit is enough for a refusal wherever it lands. Offsets 4 and 7 are the first and
    // last tag bytes, and 27 is the last byte of the 28.
    for (size_t at : {size_t{0}, size_t{4}, size_t{7}, size_t{27}}) { // prefix, tag, ciphertext
        std::vector<uint8_t> damaged = sealed;
        damaged[at] ^= 0x10;
        EXPECT_NE(receiver.decrypt(damaged.data(), opened.data(), 28), 0) << at;
    }
    // Seven bytes are fewer than the eight of prefix and tag, so there is not even a whole seal to
    // check.
    EXPECT_NE(receiver.decrypt(sealed.data(), opened.data(), 7), 0);
}

// Takes 200 prefixes of 4 bytes, 800 bytes in total, and compares each with the one before it. It
// does not compare distant prefixes, so it makes no claim that a value is unique over the whole
// run.
TEST(DatagramCipherTest, PrefixesNeverRepeatTheirNeighbourAcrossARefill) {
    const auto settings = settings80();
    DatagramCipher cipher(settings.data(), settings.data() + 32);
    uint8_t previous[4] = {};
    for (int i = 0; i < 200; ++i) {
        uint8_t prefix[4];
        cipher.nextPrefix(prefix);
        // The first round has no neighbour yet; previous still holds its zero fill, and comparing
        // with that would test nothing about the cipher.
        if (i > 0) {
            EXPECT_NE(std::memcmp(prefix, previous, 4), 0) << i;
        }
        std::memcpy(previous, prefix, 4);
    }
}

// The reader must consume the input to its exact end: a byte too many is refused just like a byte
// too few. The table changes one thing per row, starting from a record that is known to be read.
TEST(DatagramRecordTest, ReadsExactlyOneRecord) {
    const MessageFactory factory(1);
    Message49002 reply;
    reply.probeId = 42;
    reply.payload.assign("abc", 3);
    const std::vector<uint8_t> record = recordOf(reply);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
    };
    std::vector<uint8_t> longer = record;
    longer.push_back(0); // the length field is one less than what follows
    std::vector<uint8_t> shorter(record.begin(), record.end() - 1);
    std::vector<uint8_t> unknown = record;
    unknown[0] = 0x05; // type 5: no class
    std::vector<uint8_t> tcpOnly = record;
    // Written with the same datagram framing as the others, so its type is what sets it apart from
    // the accepted row.
    Message20108 notDatagram;
    const std::vector<uint8_t> tcpRecord = recordOf(notDatagram);
    const Case cases[] = {
        {"whole", record, true},
        {"trailing byte", longer, false},
        {"missing byte", shorter, false},
        {"unknown type", unknown, false},
        {"not a datagram type", tcpRecord, false},
        {"empty", {}, false},
        {"too long", std::vector<uint8_t>(kMaxRecordBytes + 1, 0), false},
    };
    // A fresh result for each row keeps a message read earlier from showing up in a later case.
    // The name in the failure text tells which row broke.
    for (const Case& c : cases) {
        MessagePtr result;
        EXPECT_EQ(readDatagramMessage(result, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), factory), c.read)
            << c.name;
    }
}

// The last two constructor arguments come back as partIndex 2 and partCount 3, and 40 as the tick.
// The second half shows that an inner length must agree with the body too, even when the record's
// own framing is right.
TEST(DatagramRecordTest, SnapshotDatagramMustEndWithItsSnapshot) {
    Message24109 snapshot(64, 40, 1, 2, 3, true, 2, 3);
    snapshot.snapshot.assign("0123456789", 10);
    snapshot.rangeB = 1024;
    snapshot.rangeA = 5;
    std::vector<uint8_t> record = recordOf(snapshot);
    MessagePtr result;
    ASSERT_TRUE(readDatagramMessage(result, record.data(), static_cast<int32_t>(record.size()), MessageFactory(1)));
    // This reference points into the message that result owns, so result has to stay untouched
    // while it is used.
    auto& read = static_cast<Message24109&>(*result);
    EXPECT_EQ(read.tick, 40);
    EXPECT_EQ(read.partIndex(), 2);
    EXPECT_EQ(read.partCount(), 3);
    EXPECT_EQ(read.rangeB, 1024);
    EXPECT_EQ(read.snapshot.length, 10);
    // Declared snapshot length one more than the bytes that remain: refused (body length adjusted to match).
    Message24109 off(64, 40, 1, 2, 3, false);
    off.snapshot.assign("0123456789", 10);
    off.encode();
    ByteStream patched(64);
    patched.writeVarInt(Message24109::kType);
    const int32_t n = off.stream().getLength();
    std::vector<char> body(off.stream().getData(), off.stream().getData() + n);
    // The body ends with the length followed by the 10 snapshot bytes, so the length's last byte
    // sits at n - 11. Raising it from 10 to 11 claims one byte past the end.
    body[static_cast<size_t>(n - 11)] = 11; // the low byte of the snapshot length
    // The record states the body's true size n, so the framing around the altered body stays
    // consistent.
    patched.writeVarInt(n);
    patched.writeBytesRaw(body.data(), n);
    MessagePtr refused;
    EXPECT_FALSE(readDatagramMessage(refused, reinterpret_cast<const uint8_t*>(patched.getData()),
                                     patched.getLength(), MessageFactory(1)));
}

// Three datagrams that must be dropped are queued ahead of eleven good ones: a wrong token, one of
// five bytes and one from a stranger. Dropped datagrams use up the limit of ten reads per poll but
// are not delivered, which gives 10 - 3 = 7 messages, then 14 - 10 = 4, then 0.
TEST(UdpSocketTest, TokenSourceAndBurstRules) {
    RawEnd server;
    UdpSocket socket;
    ASSERT_TRUE(socket.open("127.0.0.1", server.port, kToken, nullptr));
    Message49002 reply;
    reply.probeId = 7;
    const std::vector<uint8_t> good = datagramOf(recordOf(reply));
    std::vector<uint8_t> wrongToken = good;
    wrongToken[3] ^= 1;
    wrongToken[8] ^= 1;
    // Has to exist before the first receive, because the token lines are logged while the
    // datagrams are being read.
    test::LoggedLines log;
    server.sendTo(socket.localPort(), wrongToken);
    server.sendTo(socket.localPort(), std::vector<uint8_t>(good.begin(), good.begin() + 5)); // shorter than a token
    RawEnd stranger;
    stranger.sendTo(socket.localPort(), good); // right token, wrong sender
    for (int i = 0; i < 11; ++i) {
        server.sendTo(socket.localPort(), good);
    }
    usleep(50'000);
    Collect collect;
    // 14 datagrams wait: the first poll reads 10 of them (3 dropped, 7 messages), the next one the rest.
    EXPECT_EQ(socket.receive(&collect, 0.016f), 7);
    EXPECT_EQ(socket.receive(&collect, 0.016f), 4);
    EXPECT_EQ(socket.receive(&collect, 0.016f), 0);
    EXPECT_EQ(collect.messages.size(), 11u);
    // Counts the accepted datagrams, 7 + 4, and not the 14 that were taken off the socket.
    EXPECT_EQ(socket.datagramsRead(), 11);
    // The wrong token is told byte by byte: one line for each of its two differing bytes.
    EXPECT_EQ(log.holding("datagram token byte"), 2u);
    // The space after the digit closes the number, so the text matches that index alone. The total
    // of two above also shows that the five-byte datagram adds no such line.
    EXPECT_EQ(log.holding("token byte 3 "), 1u);
    EXPECT_EQ(log.holding("token byte 8 "), 1u);
}

// Idle time grows by the frame time given to receive, but only while the socket is open. One open
// poll adds 0.1; the five polls before open and the five after close add nothing.
TEST(UdpSocketTest, AClosedSocketNeitherReadsNorAges) {
    RawEnd server;
    UdpSocket socket;
    Collect collect;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(socket.receive(&collect, 0.1f), 0);
    }
    EXPECT_EQ(socket.idleTime(), 0.0f); // never opened
    ASSERT_TRUE(socket.open("127.0.0.1", server.port, kToken, nullptr));
    socket.receive(&collect, 0.1f);
    EXPECT_FLOAT_EQ(socket.idleTime(), 0.1f);
    socket.close();
    for (int i = 0; i < 5; ++i) {
        socket.receive(&collect, 0.1f);
    }
    EXPECT_FLOAT_EQ(socket.idleTime(), 0.1f); // closed: the idle time stands
}

// setAddress answers whether the socket is open; a text that is not a dotted IPv4 address leaves the peer.
TEST(UdpSocketTest, SetAddressAnswersWhetherTheSocketIsOpen) {
    RawEnd first;
    RawEnd second;
    UdpSocket closed;
    EXPECT_FALSE(closed.setAddress("127.0.0.1", second.port));
    UdpSocket socket;
    ASSERT_TRUE(socket.open("127.0.0.1", first.port, kToken, nullptr));
    const uint8_t payload[3] = {7, 8, 9};
    struct Case {
        const char* address;
        int port;
        bool answer;
        const RawEnd* reached;
    };
    const Case cases[] = {
        {"127.0.0.1", second.port, true, &second},
        {"not an address", first.port, true, &second}, // the peer stays the second end
        {"127.0.0.1", 0, true, &second},              // nor is port 0 taken
        {"127.0.0.1", first.port, true, &first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + ":" + std::to_string(c.port));
        EXPECT_EQ(socket.setAddress(c.address, c.port), c.answer);
        ASSERT_TRUE(socket.send(payload, 3));
        // 10 token bytes + 3 payload bytes = 13. Reading here also empties the end's queue for
        // later rows; had the datagram gone elsewhere, receive would time out and give 0.
        EXPECT_EQ(c.reached->receive().size(), 13u);
    }
    socket.close();
    EXPECT_FALSE(socket.setAddress("127.0.0.1", first.port));
}

TEST(UdpSocketTest, SealedDatagramIsEighteenBytesLongerThanItsRecordAndIdleTimeCounts) {
    RawEnd server;
    const auto settings = settings80();
    UdpSocket socket;
    ASSERT_TRUE(socket.open("127.0.0.1", server.port, kToken, settings.data()));
    // A 20-byte record travels as 10 + 4 + 4 + 20 bytes.
    const std::vector<uint8_t> record(20, 0x11);
    ASSERT_TRUE(socket.send(record.data(), 20));
    const std::vector<uint8_t> got = server.receive();
    EXPECT_EQ(got.size(), 38u);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 10), std::vector<uint8_t>(kToken, kToken + 10));
    // The server seals with the receive direction of the settings.
    DatagramCipher serverSend(settings.data(), settings.data() + 32);
    Message49002 reply;
    reply.probeId = 3;
    const std::vector<uint8_t> plain = recordOf(reply);
    // The token stays outside the seal, so encryption starts at offset 10 and the buffer needs 8
    // more bytes than token and record together.
    std::vector<uint8_t> sealed(10 + plain.size() + 8);
    std::memcpy(sealed.data(), kToken, 10);
    ASSERT_EQ(serverSend.encrypt(plain.data(), sealed.data() + 10, static_cast<int32_t>(plain.size())), 0);
    Collect collect;
    for (int i = 0; i < 100; ++i) {
        socket.receive(&collect, 0.1f);
    }
    EXPECT_FALSE(socket.isAlive()); // 10 s of frames without a datagram
    // Sent to a socket that already counts as not alive. It still reads, and a single accepted
    // datagram brings it back.
    server.sendTo(socket.localPort(), sealed);
    usleep(20'000);
    EXPECT_EQ(socket.receive(&collect, 5.0f), 1); // frame time capped at 0.1 s, then reset by the datagram
    EXPECT_TRUE(socket.isAlive());
    EXPECT_EQ(static_cast<Message49002&>(*collect.messages[0]).probeId, 3);
}

// The parser wants exactly four numbers within 0 to 255 and looks up no names. Short forms such as
// 1.2.3, which some system parsers accept, are refused here.
TEST(UdpSocketTest, AddressesAreDottedIpv4Only) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {{"10.0.0.1", true}, {"127.0.0.1", true}, {"256.0.0.1", false}, {"1.2.3", false},
                          {"localhost", false}, {"", false}, {"1.2.3.4.5", false}, {"::1", false}};
    for (const Case& c : cases) {
        uint32_t address = 0;
        EXPECT_EQ(parseIpv4(String(c.text), address), c.valid) << c.text;
        if (std::strcmp(c.text, "10.0.0.1") == 0) {
            // The result is in network order: read byte by byte in memory, the first part of the
            // text comes first, whatever the machine's own byte order.
            const auto* bytes = reinterpret_cast<const uint8_t*>(&address);
            EXPECT_EQ(bytes[0], 10);
            EXPECT_EQ(bytes[3], 1);
        }
    }
    UdpSocket socket;
    // A failed open leaves the socket closed, with no half-open state to clean up.
    EXPECT_FALSE(socket.open("example", 80, kToken, nullptr));
    EXPECT_FALSE(socket.isOpen());
}

// A latency probe opens its socket only with a whole token; a key block shorter than the 80 bytes the
// cipher reads is no key block (the probes go out plain), and a zero padding length still sends a
// padding block, of no bytes.
TEST(DatagramProbeTest, ShortKeyBlocksAndTokensAndEmptyPadding) {
    struct Case {
        int32_t tokenBytes, keyBytes, padding;
        bool arrives;
        const char* name;
    };
    const Case cases[] = {
        {10, 0, 0, true, "no key block, no padding"},
        {10, 40, 3, true, "a 40-byte key block"},
        {10, 79, 2, true, "a 79-byte key block"},
        {5, 0, 0, false, "a 5-byte token"},
    };
    for (const Case& c : cases) {
        RawEnd end;
        MessageManager manager;
        auto target = std::make_unique<ProbeTarget>();
        target->id = 4;
        target->maxProbes = 3;
        target->replyWaitMs = 500;
        target->durationSeconds = 10;
        target->paddingLength = c.padding;
        target->host = std::make_unique<String>("127.0.0.1");
        target->port = end.port;
        target->token.assign(kToken, c.tokenBytes);
        const std::vector<uint8_t> key = settings80();
        if (c.keyBytes > 0) {
            target->keyBlock.assign(key.data(), c.keyBytes);
        }
        // The target is moved into the probe, so from here on the expectations use the row's
        // values and not the target.
        LatencyProbe probe(std::move(target), manager);
        EXPECT_EQ(probe.start(0.0), c.arrives) << c.name;
        // For the five-byte token this waits out the full second, as nothing is expected to
        // arrive.
        const std::vector<uint8_t> got = end.receive();
        if (!c.arrives) {
            EXPECT_TRUE(got.empty()) << c.name;
            EXPECT_EQ(probe.socketValue(), 0) << c.name;
            continue;
        }
        ASSERT_GE(got.size(), static_cast<size_t>(10 + 4 + c.padding)) << c.name;
        EXPECT_EQ(std::memcmp(got.data(), kToken, 10), 0) << c.name;
        // The padding block is the record's last field, a four-byte length with the high byte
        // first and then the bytes. With padding 3 the datagram ends in 0, 0, 0, 3 and three more
        // bytes; with padding 0 it ends in four zero bytes.
        const uint8_t* lengthBytes = got.data() + got.size() - c.padding - 4;
        const uint8_t stated[4] = {0, 0, 0, static_cast<uint8_t>(c.padding)};
        EXPECT_EQ(std::memcmp(lengthBytes, stated, 4), 0) << c.name << ": the padding block ends the plain datagram";
        EXPECT_NE(probe.socketValue(), 0) << c.name;
    }
}

// However long a padding the target states, its probes leave: the padding is cut to what one datagram
// holds with the token, the probe's record and, sealed, the seal.
TEST(DatagramProbeTest, TheLongestPaddingStillFitsOneDatagram) {
    struct Case {
        bool sealed;
        int32_t padding;
    };
    const Case cases[] = {{false, LatencyProbe::maxPaddingBytes(false)},
                          {false, 2'000'000'000},
                          {true, LatencyProbe::maxPaddingBytes(true)},
                          {true, UdpSocket::kMaxDatagramBytes},
                          {true, 2'000'000'000}};
    for (const Case& c : cases) {
        RawEnd end;
        MessageManager manager;
        auto target = std::make_unique<ProbeTarget>();
        target->id = 5;
        target->maxProbes = 3;
        target->replyWaitMs = 500;
        target->durationSeconds = 10;
        target->paddingLength = c.padding;
        target->host = std::make_unique<String>("127.0.0.1");
        target->port = end.port;
        target->token.assign(kToken, 10);
        const std::vector<uint8_t> key = settings80();
        if (c.sealed) {
            target->keyBlock.assign(key.data(), static_cast<int32_t>(key.size()));
        }
        LatencyProbe probe(std::move(target), manager);
        ASSERT_TRUE(probe.start(0.0)) << c.sealed << "/" << c.padding;
        const std::vector<uint8_t> got = end.receive();
        ASSERT_FALSE(got.empty()) << c.sealed << "/" << c.padding << ": the probe left";
        // The two bounds work together: the upper one shows that the padding was cut, the lower
        // one that it was cut just to fit and not dropped.
        EXPECT_LE(got.size(), static_cast<size_t>(UdpSocket::kMaxDatagramBytes));
        // Only the id and the average may take fewer bytes than at their widest.
        EXPECT_GE(got.size(), static_cast<size_t>(UdpSocket::kMaxDatagramBytes - 10)) << c.sealed << "/" << c.padding;
    }
}

} // namespace
} // namespace ql
