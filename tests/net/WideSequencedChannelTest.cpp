/*
 * Drives the wide channel without a network by recording what it sends, parsing those datagrams
 * and handing them to another channel or back to the same one. Messages wait until a datagram size
 * has been agreed through probes and size reports, so a test either lets two ends exchange these
 * or injects a report first. After that it watches sequences, acknowledgements and delivered
 * ticks. The last test repeats the path over real loopback sockets, where time is simulated but
 * delivery is not.
 */
#include "net/WideSequencedChannel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <vector>

#include "net/BattleMessages.h"
#include "net/MessageManager.h"
#include "SequencedTestSupport.h"

namespace ql {
namespace wide_channel_test {

using sequenced_test::Collect;
using sequenced_test::RecordingSink;
using sequenced_test::tickMessage;

WidePayload parsed(const std::vector<uint8_t>& bytes, const MessageFactory& factory) {
    WidePayload payload;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(readWidePayload(bytes.data(), static_cast<int32_t>(bytes.size()), factory, payload));
    return payload;
}

// Two channels joined through their recorded datagrams.
struct Pair {
    // The order of the members matters: the channels are initialised with the factory and the
    // sinks, which therefore have to be declared first and are destroyed last.
    MessageFactory factory;
    RecordingSink sinkA, sinkB;
    WideSequencedChannel a{sinkA, factory, false};
    WideSequencedChannel b{sinkB, factory, false};
    Collect atA, atB;
    explicit Pair(bool ciphers = false) {
        if (ciphers) {
            // The second and third texts are swapped between the two ends, so that what one uses
            // for sending the other uses for receiving.
            a.setStreamCiphers({String("key"), String("ab"), String("ba")});
            b.setStreamCiphers({String("key"), String("ba"), String("ab")});
        }
    }
    // Hands over every datagram in flight, both ways, until none is left (bounded).
    void exchange() {
        // The limit of 20 rounds keeps two ends that go on answering each other from hanging the
        // test.
        for (int round = 0; round < 20 && (!sinkA.payloads.empty() || !sinkB.payloads.empty()); ++round) {
            std::deque<std::vector<uint8_t>> fromA;
            // The batch is taken out of the sink before it is handled, so datagrams sent meanwhile
            // are collected for a later batch and do not disturb the loop.
            fromA.swap(sinkA.payloads);
            for (const auto& p : fromA) {
                b.process(parsed(p, factory), 0.0f, &atB);
            }
            std::deque<std::vector<uint8_t>> fromB;
            fromB.swap(sinkB.payloads);
            for (const auto& p : fromB) {
                a.process(parsed(p, factory), 0.0f, &atA);
            }
        }
    }
};

// One data payload as a peer writes it: 16-bit acknowledgements and records.
std::vector<uint8_t> dataPayload(const std::vector<uint16_t>& acks, uint16_t sequence, MessagePtr message) {
    ByteStream s(256);
    s.writeVarInt(static_cast<int32_t>(acks.size()));
    for (const uint16_t ack : acks) {
        s.writeShort(ack);
    }
    s.writeVarInt(message != nullptr ? 1 : 0);
    if (message != nullptr) {
        // Encoding has to come first, since the length and the bytes written below are read from
        // the message's stream.
        message->encode();
        s.writeShort(sequence);
        s.writeVarInt(message->messageType());
        s.writeVarInt(message->stream().getLength());
        s.writeBytesRaw(message->stream().getData(), message->stream().getLength());
    }
    const auto* data = reinterpret_cast<const uint8_t*>(s.getData());
    return std::vector<uint8_t>(data, data + s.getLength());
}

// A control payload with a single value: the kind and the count as variable-length ints, then the
// value as a plain four-byte int.
std::vector<uint8_t> controlPayload(int32_t kind, int32_t value) {
    ByteStream s(32);
    s.writeVarInt(kind);
    s.writeVarInt(1);
    s.writeInt(value);
    const auto* data = reinterpret_cast<const uint8_t*>(s.getData());
    return std::vector<uint8_t>(data, data + s.getLength());
}

TEST(WideSequencedChannelTest, ProbesHoldMessagesUntilASizeReportIsAdopted) {
    Pair link;
    link.a.sendMessage(tickMessage(1), 0.0f);
    EXPECT_EQ(link.a.waitingCount(), 1);
    EXPECT_EQ(link.a.unacknowledgedCount(), 0);
    // With no size known yet, sending produces six probes and no data; the message itself stays in
    // the waiting list.
    ASSERT_EQ(link.sinkA.payloads.size(), 6u);
    const int32_t sizes[] = {1462, 1362, 1262, 1162, 1062, 962};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(static_cast<int32_t>(link.sinkA.payloads[i].size()), sizes[i]);
        const WidePayload probe = parsed(link.sinkA.payloads[i], link.factory);
        EXPECT_EQ(probe.control, WideSequencedChannel::kProbe);
        // A probe carries its own size as its value, so the receiver can report which size got
        // through.
        EXPECT_EQ(probe.values, (std::vector<int32_t>{sizes[i]}));
    }
    link.a.advance(0.3f); // a flush before any size: the six probes again
    EXPECT_EQ(link.a.probesSent(), 12);
    // The recorded probes are thrown away, otherwise exchange would deliver the 1462 one and the
    // larger size would win.
    link.sinkA.payloads.clear();

    // Only some probes get through: the largest that did becomes the size.
    link.b.process(parsed(controlPayload(WideSequencedChannel::kProbe, 1262), link.factory), 0.0f, &link.atB);
    link.b.process(parsed(controlPayload(WideSequencedChannel::kProbe, 962), link.factory), 0.0f, &link.atB);
    ASSERT_EQ(link.sinkB.payloads.size(), 2u);
    EXPECT_EQ(parsed(link.sinkB.payloads[1], link.factory).control, WideSequencedChannel::kSizeReport);
    // The report of 1262 is adopted, which releases the waiting message; the other end delivers
    // it, and its acknowledgement empties the unacknowledged list.
    link.exchange();
    EXPECT_EQ(link.a.datagramSize(), 1262) << "a smaller report after a larger one is not adopted";
    // The chunk is 150 bytes smaller than the datagram: 1262 - 150 = 1112.
    EXPECT_EQ(link.a.chunkSize(), 1112);
    EXPECT_EQ(link.a.waitingCount(), 0);
    EXPECT_EQ(link.atB.ticks(), (std::vector<int32_t>{1}));
    EXPECT_EQ(link.a.unacknowledgedCount(), 0);
    // A later and larger report still raises the size, up to and including 1462.
    link.a.process(parsed(controlPayload(WideSequencedChannel::kSizeReport, 1462), link.factory), 0.0f, &link.atA);
    EXPECT_EQ(link.a.datagramSize(), 1462);
    link.a.process(parsed(controlPayload(WideSequencedChannel::kSizeReport, 1463), link.factory), 0.0f, &link.atA);
    EXPECT_EQ(link.a.datagramSize(), 1462) << "above the largest payload: refused";
}

TEST(WideSequencedChannelTest, LargeBodiesTravelInFragmentsOfTheAdoptedSize) {
    for (const bool ciphers : {false, true}) {
        Pair link(ciphers);
        link.b.sendMessage(tickMessage(0), 0.0f); // b probes too
        link.a.sendMessage(tickMessage(5, 3000), 0.0f);
        link.exchange();
        ASSERT_EQ(link.a.datagramSize(), 1462);
        ASSERT_EQ(link.atB.messages.size(), 1u) << "ciphers " << ciphers;
        const auto& joined = static_cast<const Message24109&>(*link.atB.messages[0]);
        EXPECT_EQ(joined.tick, 5);
        ASSERT_EQ(joined.snapshot.length, 3000);
        // The expected message is a temporary built from the same arguments; it lives until the
        // whole comparison is done, so its bytes may be used here.
        EXPECT_EQ(std::memcmp(joined.snapshot.bytes.get(),
                              static_cast<const Message24109&>(*tickMessage(5, 3000)).snapshot.bytes.get(), 3000),
                  0);
        // With 1462 - 150 = 1312 bytes per chunk, two chunks hold 2624 bytes and the rest needs a
        // third. They take sequences 1 to 3, so 4 is next.
        EXPECT_EQ(link.a.nextSequence(), 4) << "three fragments of at most 1,312 bytes";
        EXPECT_EQ(link.atA.ticks(), (std::vector<int32_t>{0}));
        EXPECT_EQ(link.a.unacknowledgedCount(), 0);
    }
}

TEST(WideSequencedChannelTest, TheReceiveWindowUsesSixteenBitSequences) {
    MessageFactory factory;
    RecordingSink sink;
    WideSequencedChannel end(sink, factory, false);
    Collect received;
    // A size report is injected because this end has no partner that would answer its probes.
    end.process(parsed(controlPayload(WideSequencedChannel::kSizeReport, 1462), factory), 0.0f, &received);
    auto receive = [&](uint16_t sequence, int32_t tick) {
        end.process(parsed(dataPayload({}, sequence, tickMessage(tick)), factory), 0.0f, &received);
        // Whatever the end sends in reply is dropped, as only the receiving side is looked at.
        sink.payloads.clear();
    };
    receive(3, 3);
    EXPECT_EQ(end.heldCount(), 1);
    // Sequence 3 arrived early and is held. Delivering 1 and then 2 closes the gap, and 3 follows
    // by itself.
    receive(1, 1);
    receive(2, 2);
    EXPECT_EQ(received.ticks(), (std::vector<int32_t>{1, 2, 3}));
    const struct {
        uint16_t sequence;
        bool held;
    } cases[] = {{10004, true}, {10005, false}, {3, false}, {0, false}};
    // Sequence 4 is expected now. 10004 is 10,000 ahead and still held, 10005 is one too far, and
    // 3 and 0 lie behind.
    for (const auto& c : cases) {
        const int32_t before = end.heldCount();
        receive(c.sequence, c.sequence);
        EXPECT_EQ(end.heldCount() - before, c.held ? 1 : 0) << c.sequence;
    }
    // An acknowledgement of nothing outstanding changes nothing; the dropped ones are still acknowledged.
    end.process(parsed(dataPayload({777}, 0, nullptr), factory), 0.0f, &received);
    // This end has sent no message of its own, so an unknown acknowledgement must leave the count
    // at zero.
    EXPECT_EQ(end.unacknowledgedCount(), 0);
}

TEST(WideSequencedChannelTest, TheWindowWrapsFromTheLastSequenceToZero) {
    MessageFactory factory;
    RecordingSink sink;
    WideSequencedChannel end(sink, factory, false);
    Collect received;
    end.process(parsed(controlPayload(WideSequencedChannel::kSizeReport, 1462), factory), 0.0f, &received);
    auto receive = [&](uint16_t sequence, int32_t tick) {
        end.process(parsed(dataPayload({}, sequence, tickMessage(tick)), factory), 0.0f, &received);
        sink.payloads.clear();
    };
    // Walk expected to 65,534 by delivering in order in jumps the window allows.
    for (int32_t s = 1; s < 65534; ++s) {
        receive(static_cast<uint16_t>(s), 0);
    }
    // The ticks of the long walk are discarded so that the later comparison sees only those around
    // the wrap.
    received.messages.clear();
    ASSERT_EQ(end.expectedSequence(), 65534);
    // Distances are taken modulo 65,536: from 65,534 to 1 is 3 steps, inside the window, while
    // 60,000 would be 60,002 steps ahead and so counts as old.
    receive(1, 11);     // across the wrap: newer, held
    receive(60000, 12); // behind: older, dropped
    EXPECT_EQ(end.heldCount(), 1);
    receive(65534, 13);
    receive(65535, 14);
    receive(0, 15);
    // 13, 14 and 15 arrive in order across the wrap, and sequence 0 then releases the held
    // sequence 1 with tick 11.
    EXPECT_EQ(received.ticks(), (std::vector<int32_t>{13, 14, 15, 11}));
    EXPECT_EQ(end.expectedSequence(), 2);
}

TEST(WideSequencedChannelTest, ACounterIsAnsweredWithTheSameCounterAndCounted) {
    Pair link;
    EXPECT_FALSE(link.a.sendCounter(0));
    EXPECT_TRUE(link.a.sendCounter(41));
    link.exchange();
    EXPECT_EQ(link.b.counterExchanges(), 1);
    // The originator counts the returned counter but does not answer it again; otherwise the
    // counts would climb with every round of the exchange.
    EXPECT_EQ(link.a.counterExchanges(), 1);
    link.b.process(parsed(controlPayload(WideSequencedChannel::kCounter, -3), link.factory), 0.0f, &link.atB);
    EXPECT_TRUE(link.sinkB.payloads.empty()) << "a counter that is not positive is not answered";
    EXPECT_EQ(link.b.counterExchanges(), 1);
}

TEST(WideSequencedChannelTest, PayloadReaderRefusesDamageAtEveryCut) {
    MessageFactory factory;
    const std::vector<uint8_t> whole = dataPayload({4, 5}, 9, tickMessage(3, 40));
    WidePayload out;
    ASSERT_TRUE(readWidePayload(whole.data(), static_cast<int32_t>(whole.size()), factory, out));
    EXPECT_EQ(out.acknowledgements, (std::vector<uint16_t>{4, 5}));
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(out.records[0].sequence, 9);
    // Starts at 1 because an empty payload is valid, as the last check of this test shows.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        EXPECT_FALSE(readWidePayload(whole.data(), static_cast<int32_t>(cut), factory, out)) << cut;
        // A refused payload leaves nothing behind, neither entries parsed before the damage nor
        // those of an earlier read into the same object.
        EXPECT_TRUE(out.records.empty() && out.acknowledgements.empty());
    }
    std::vector<uint8_t> extra = whole;
    // A data payload has to end with its last record, so even a single extra zero byte is refused.
    extra.push_back(0);
    EXPECT_FALSE(readWidePayload(extra.data(), static_cast<int32_t>(extra.size()), factory, out));
    // A control payload: one to three values, zero padding only.
    std::vector<uint8_t> control = controlPayload(WideSequencedChannel::kProbe, 962);
    control.resize(962, 0);
    EXPECT_TRUE(readWidePayload(control.data(), static_cast<int32_t>(control.size()), factory, out));
    control.back() = 1;
    EXPECT_FALSE(readWidePayload(control.data(), static_cast<int32_t>(control.size()), factory, out));
    std::vector<uint8_t> fourValues = {0x03, 0x04};
    // Room for four ints is provided, so the refusal comes from the count of four and not from
    // missing bytes.
    fourValues.resize(2 + 16, 0);
    EXPECT_FALSE(readWidePayload(fourValues.data(), static_cast<int32_t>(fourValues.size()), factory, out));
    std::vector<uint8_t> tooLong(kWidePayloadBytes + 1, 0);
    EXPECT_FALSE(readWidePayload(tooLong.data(), static_cast<int32_t>(tooLong.size()), factory, out));
    EXPECT_TRUE(readWidePayload(nullptr, 0, factory, out));
}

TEST(WideSequencedUdpSocketTest, TwoSocketsOnLoopbackProbeAndExchange) {
    const uint8_t token[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    const SequencedKeys keysA{String("k"), String("n1"), String("n2")};
    const SequencedKeys keysB{String("k"), String("n2"), String("n1")};
    WideSequencedUdpSocket a, b;
    // Opening without a token fails; the call after it differs only in passing one.
    EXPECT_FALSE(a.open(String("127.0.0.1"), 9, nullptr, std::make_unique<MessageFactory>(), false, &keysA));
    ASSERT_TRUE(a.open(String("127.0.0.1"), 9, token, std::make_unique<MessageFactory>(), false, &keysA));
    ASSERT_TRUE(b.open(String("127.0.0.1"), a.localPort(), token, std::make_unique<MessageFactory>(), false, &keysB));
    // Each socket needs the other's port, and a opens first. It starts with port 9 as its peer and
    // is pointed at b once b's port is known.
    ASSERT_TRUE(a.setPeer(String("127.0.0.1"), b.localPort()));
    Collect atA, atB;
    a.channel()->sendMessage(tickMessage(1), 0.0f);
    b.channel()->sendMessage(tickMessage(2, 2500), 0.0f);
    float time = 0.0f;
    // Each frame advances the channel's clock by 0.25 s but really waits only 2 ms, so timed
    // resends can happen without a slow test.
    for (int frame = 0; frame < 40 && (atA.messages.empty() || atB.messages.empty()); ++frame) {
        time += 0.25f;
        ::usleep(2000);
        a.poll(&atA, 0.25f, time);
        b.poll(&atB, 0.25f, time);
    }
    EXPECT_EQ(atB.ticks(), (std::vector<int32_t>{1}));
    EXPECT_EQ(atA.ticks(), (std::vector<int32_t>{2}));
    EXPECT_EQ(a.channel()->datagramSize(), 1462);
    EXPECT_TRUE(b.sendFixedSize()); // zero padding reports nothing
    ::usleep(2000);
    a.poll(&atA, 0.01f, time);
    EXPECT_TRUE(a.isOpen());
    const uint8_t damaged[] = {0x05}; // five acknowledgements announced, none there
    EXPECT_TRUE(b.sendPayload(damaged, 1));
    // Delivery over the socket takes a moment, so polling is repeated up to 50 times until the
    // damaged payload has closed the socket.
    for (int i = 0; i < 50 && a.isOpen(); ++i) {
        ::usleep(2000);
        a.poll(&atA, 0.01f, time);
    }
    EXPECT_FALSE(a.isOpen());
}

} // namespace wide_channel_test
} // namespace ql
