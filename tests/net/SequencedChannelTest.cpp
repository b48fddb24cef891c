/*
 * Exercises the sequenced datagram layer from single payloads up to two real UDP sockets: order,
 * resending, fragments, ciphers and damage. payloadOf writes payloads, readSequencedPayload reads
 * them back, and SequencedChannel::process hands the messages to a Collect, while a RecordingSink
 * keeps what the channel sends. Time is passed in as numbers, so the channel tests need neither a
 * clock nor a network; the socket test at the end sleeps and polls. A channel sends payloads once
 * it has processed something from its peer, which is why an empty payload is often fed in first.
 */
#include "net/SequencedChannel.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "net/BattleMessages.h"
#include "net/MessageManager.h"
#include "SequencedTestSupport.h"

namespace ql {
namespace {

using sequenced_test::Collect;
using sequenced_test::RecordingSink;
using sequenced_test::tickMessage;

// One payload of acknowledgements and (sequence, message) records, as a peer writes it.
std::vector<uint8_t> payloadOf(const std::vector<uint8_t>& acks, std::vector<std::pair<uint8_t, MessagePtr>> records) {
    ByteStream s(256);
    // The layout is the acknowledgement count, one byte for each acknowledgement, the record
    // count, then for each record its sequence byte, type, body length and body. The reader
    // depends on this order.
    s.writeVarInt(static_cast<int32_t>(acks.size()));
    s.writeBytesRaw(reinterpret_cast<const char*>(acks.data()), static_cast<int32_t>(acks.size()));
    s.writeVarInt(static_cast<int32_t>(records.size()));
    for (auto& [sequence, message] : records) {
        // encode comes first because the length and the bytes below are taken from the message's
        // own stream.
        message->encode();
        s.writeByte(sequence);
        s.writeVarInt(message->messageType());
        s.writeVarInt(message->stream().getLength());
        s.writeBytesRaw(message->stream().getData(), message->stream().getLength());
    }
    const auto* data = reinterpret_cast<const uint8_t*>(s.getData());
    return std::vector<uint8_t>(data, data + s.getLength());
}

// For payloads that ought to be well formed: a refusal is noted as a test failure, but the test
// goes on with whatever was read.
SequencedPayload parsed(const std::vector<uint8_t>& bytes, const MessageFactory& factory) {
    SequencedPayload payload;
    EXPECT_TRUE(readSequencedPayload(bytes.data(), static_cast<int32_t>(bytes.size()), factory, payload));
    return payload;
}

// One channel without ciphers, fed by hand. The sink and the factory are declared before the
// channel because its initialiser uses them, and members are built in declaration order.
struct PlainChannel {
    MessageFactory factory;
    RecordingSink sink;
    SequencedChannel channel{sink, factory, false};
    Collect received;
    void receive(const std::vector<uint8_t>& acks, std::vector<std::pair<uint8_t, MessagePtr>> records,
                 float time = 0.0f) {
        // Writing the payload and parsing it again gives process the same input a datagram from a
        // peer would.
        channel.process(parsed(payloadOf(acks, std::move(records)), factory), time, &received);
    }
};

// The list is filled step by step because an initialiser list copies its elements, and a pair
// holding a MessagePtr can only be moved.
std::vector<std::pair<uint8_t, MessagePtr>> one(uint8_t sequence, int32_t tick) {
    std::vector<std::pair<uint8_t, MessagePtr>> records;
    records.emplace_back(sequence, tickMessage(tick));
    return records;
}

TEST(SequencedChannelTest, ReceiveWindowDeliversInOrderHoldsNewerAndDropsOlder) {
    PlainChannel end;
    // A fresh channel expects sequence 1, so 3 is newer and is held. 1 is delivered at once, and 2
    // then releases the held 3 behind itself, which moves the expected sequence to 4.
    end.receive({}, one(3, 3));
    EXPECT_TRUE(end.received.messages.empty());
    EXPECT_EQ(end.channel.heldCount(), 1);
    end.receive({}, one(3, 3)); // already held
    EXPECT_EQ(end.channel.heldCount(), 1);
    end.receive({}, one(1, 1));
    EXPECT_EQ(end.received.ticks(), (std::vector<int32_t>{1}));
    end.receive({}, one(2, 2));
    EXPECT_EQ(end.received.ticks(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(end.channel.expectedSequence(), 4);
    EXPECT_EQ(end.channel.heldCount(), 0);

    // Up to expected 250, then across the wrap: 2 is newer, 200 older (dropped, still acknowledged).
    for (int s = 4; s < 250; ++s) {
        end.receive({}, one(static_cast<uint8_t>(s), s));
    }
    ASSERT_EQ(end.channel.expectedSequence(), 250);
    end.received.messages.clear();
    end.sink.payloads.clear();
    // A sequence is one byte, so newer and older are judged by the distance around 256: seen from
    // 250, 2 lies 8 ahead and 200 lies 50 behind.
    end.receive({}, one(2, 1002));
    EXPECT_EQ(end.channel.heldCount(), 1);
    end.receive({}, one(200, 200));
    EXPECT_TRUE(end.received.messages.empty());
    ASSERT_FALSE(end.sink.payloads.empty());
    // The dropped message still has to be acknowledged, since its sender would otherwise go on
    // resending it.
    const SequencedPayload reply = parsed(end.sink.payloads.back(), end.factory);
    EXPECT_EQ(reply.acknowledgements, (std::vector<uint8_t>{200}));
    for (int s = 250; s < 256; ++s) {
        end.receive({}, one(static_cast<uint8_t>(s), s));
    }
    // The gap closes with 0 and 1, and 1 releases the 2 held since before the wrap. The ticks from
    // 1000 on tell the wrapped sequences from the early ones.
    end.receive({}, one(0, 1000));
    end.receive({}, one(1, 1001));
    EXPECT_EQ(end.received.ticks(), (std::vector<int32_t>{250, 251, 252, 253, 254, 255, 1000, 1001, 1002}));
}

TEST(SequencedChannelTest, ResendsUntilAcknowledgedAndIgnoresUnknownAcknowledgements) {
    PlainChannel end;
    end.channel.sendMessage(tickMessage(7), 1.0f);
    EXPECT_EQ(end.sink.fixedSize, 1); // nothing heard yet: only the fixed-size datagram
    EXPECT_TRUE(end.sink.payloads.empty());
    end.receive({}, {}, 1.1f); // an empty report from the peer
    EXPECT_TRUE(end.channel.hasReceived());
    // Each advance by 0.25 brings exactly one payload here, which lets the test count the resends.
    end.channel.advance(0.25f);
    ASSERT_EQ(end.sink.payloads.size(), 1u);
    SequencedPayload first = parsed(end.sink.payloads.back(), end.factory);
    ASSERT_EQ(first.records.size(), 1u);
    EXPECT_EQ(first.records[0].sequence, 1);
    end.channel.advance(0.25f); // not acknowledged: sent again
    ASSERT_EQ(end.sink.payloads.size(), 2u);
    // A resend repeats the same bytes, sequence included, so the receiver can recognise it as a
    // repeat.
    EXPECT_EQ(end.sink.payloads[0], end.sink.payloads[1]);

    // Sequence 9 was never sent: its acknowledgement clears nothing and gives no round-trip
    // sample, so the value stays at its starting 10000.
    end.receive({9}, {}, 1.5f);
    EXPECT_EQ(end.channel.unacknowledgedCount(), 1);
    EXPECT_FLOAT_EQ(end.channel.roundTrip(), 10000.0f);
    // The message was sent at 1.0 and is acknowledged at 1.5, which makes the round trip 0.5 in
    // spite of the resend in between.
    end.receive({1}, {}, 1.5f);
    EXPECT_EQ(end.channel.unacknowledgedCount(), 0);
    EXPECT_FLOAT_EQ(end.channel.roundTrip(), 0.5f);
    end.sink.payloads.clear();
    // With nothing waiting, a payload of zero bytes still goes out; the reader takes that as a
    // valid, empty report.
    end.channel.advance(0.25f);
    ASSERT_EQ(end.sink.payloads.size(), 1u);
    EXPECT_TRUE(end.sink.payloads[0].empty()); // nothing to report
}

// Two channels whose datagrams are carried by hand, so a test can lose and reorder them.
struct Pair {
    MessageFactory factory;
    RecordingSink sinkA, sinkB;
    SequencedChannel a{sinkA, factory, false}, b{sinkB, factory, false};
    Collect atA, atB;
    explicit Pair(bool ciphers) {
        if (ciphers) {
            // The last two texts are mirrored between the ends, so that what one end enciphers
            // with a text the other deciphers with the same one.
            a.setStreamCiphers({String("shared key"), String("a to b"), String("b to a")});
            b.setStreamCiphers({String("shared key"), String("b to a"), String("a to b")});
        }
        // The empty payload counts as having heard from the peer; without it the first sendMessage
        // would bring the fixed-size datagram and no payload. The sinks are cleared afterwards so
        // that tests start with nothing on the way.
        a.process({}, 0.0f, &atA);
        b.process({}, 0.0f, &atB);
        sinkA.payloads.clear();
        sinkB.payloads.clear();
    }
    static void carry(std::deque<std::vector<uint8_t>>& from, SequencedChannel& to, Collect& into,
                      const MessageFactory& factory) {
        // What the receiving channel sends in answer lands in its own sink and not in this queue,
        // so the loop ends.
        while (!from.empty()) {
            std::vector<uint8_t> bytes = std::move(from.front());
            from.pop_front();
            to.process(parsed(bytes, factory), 0.0f, &into);
        }
    }
    void exchange() {
        // Within a round, what b answers to a's datagrams reaches a at once; the further rounds
        // carry what those answers cause in turn.
        for (int i = 0; i < 4; ++i) {
            carry(sinkA.payloads, b, atB, factory);
            carry(sinkB.payloads, a, atA, factory);
        }
    }
};

TEST(SequencedChannelTest, LargeBodyTravelsAsThreeFragmentsJoinedInAnyOrder) {
    for (const bool ciphers : {false, true}) {
        Pair link(ciphers);
        // A body a little over 3000 bytes needs three fragments, and each waits for an
        // acknowledgement of its own.
        link.a.sendMessage(tickMessage(5, 3000), 0.0f);
        ASSERT_EQ(link.a.unacknowledgedCount(), 3);
        ASSERT_FALSE(link.sinkA.payloads.empty());
        // Deliver the datagrams of the last flush newest first (the flush already puts the newest first).
        std::vector<std::vector<uint8_t>> sent(link.sinkA.payloads.begin(), link.sinkA.payloads.end());
        link.sinkA.payloads.clear();
        size_t records = 0;
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            records += parsed(*it, link.factory).records.size();
            link.b.process(parsed(*it, link.factory), 0.0f, &link.atB);
        }
        EXPECT_EQ(records, 3u);
        ASSERT_EQ(link.atB.messages.size(), 1u) << "ciphers " << ciphers;
        const auto& joined = static_cast<const Message24109&>(*link.atB.messages[0]);
        EXPECT_EQ(joined.tick, 5);
        ASSERT_EQ(joined.snapshot.length, 3000);
        // tickMessage builds the same bytes for the same arguments, so a second message serves as
        // the expected value. It is a temporary that lives until the end of the full expression,
        // long enough for the comparison.
        EXPECT_EQ(std::memcmp(joined.snapshot.bytes.get(),
                              static_cast<const Message24109&>(*tickMessage(5, 3000)).snapshot.bytes.get(), 3000),
                  0);
        // This carries b's acknowledgements back to a, and with them any datagrams still waiting
        // in either sink.
        link.exchange();
        EXPECT_EQ(link.a.unacknowledgedCount(), 0);
        EXPECT_EQ(link.atB.messages.size(), 1u); // resends are not delivered twice
    }
}

TEST(SequencedChannelTest, EncipheredMessagesSurviveLossAndArriveOnceInOrder) {
    Pair link(true);
    for (int i = 1; i <= 5; ++i) {
        link.a.sendMessage(tickMessage(i), 0.1f * static_cast<float>(i));
        // Clearing the sink after 3 and 5 also takes the payloads left by 2 and 4, so it is empty
        // after the loop. The first exchange therefore carries nothing, and the resend after
        // advance has to bring all five messages.
        if (i % 2 == 1) {
            link.sinkA.payloads.clear(); // lost
        }
    }
    link.exchange();
    link.a.advance(0.25f);
    link.exchange();
    EXPECT_EQ(link.atB.ticks(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(link.a.unacknowledgedCount(), 0);
    // The body on the wire is not the plain body.
    link.a.sendMessage(tickMessage(6, 64), 1.0f);
    // parsed does not decipher, so the record's body holds the bytes just as they travel. Without
    // working ciphers they would equal the plain body.
    const SequencedPayload wire = parsed(link.sinkA.payloads.back(), link.factory);
    auto plain = tickMessage(6, 64);
    plain->encode();
    ASSERT_EQ(wire.records.size(), 1u);
    EXPECT_NE(std::memcmp(wire.records[0].message->stream().getData(), plain->stream().getData(),
                          static_cast<size_t>(plain->stream().getLength())),
              0);
}

TEST(SequencedChannelTest, UnsequencedModeDeliversAtOnceAndNeverResends) {
    MessageFactory factory;
    RecordingSink sinkA, sinkB;
    // The 80 bytes are 32 that both ends share and two nonces of 24 bytes, at 32 and at 56; the
    // swap below exchanges these two.
    std::vector<uint8_t> settings(80);
    for (size_t i = 0; i < settings.size(); ++i) {
        settings[i] = static_cast<uint8_t>(i * 5 + 1);
    }
    std::vector<uint8_t> mirrored(settings); // the peer's send nonce is our receive nonce
    std::swap_ranges(mirrored.begin() + 32, mirrored.begin() + 56, mirrored.begin() + 56);
    SequencedChannel a(sinkA, factory, true), b(sinkB, factory, true);
    a.setDatagramCiphers(settings.data());
    b.setDatagramCiphers(mirrored.data());
    Collect atB;
    a.process({}, 0.0f, nullptr);
    a.sendMessage(tickMessage(3), 0.0f);
    a.sendMessage(tickMessage(2), 0.0f);
    EXPECT_EQ(a.unacknowledgedCount(), 0);
    ASSERT_EQ(sinkA.payloads.size(), 2u);
    // The datagrams are handed over in reverse. The ticks were sent as 3, 2, so the expected 2, 3
    // is the order of arrival and not the result of any sorting.
    b.process(parsed(sinkA.payloads[1], factory), 0.0f, &atB);
    b.process(parsed(sinkA.payloads[0], factory), 0.0f, &atB);
    EXPECT_EQ(atB.ticks(), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(b.pendingAcknowledgements().empty());
    // A sealed body that was changed on the way is dropped.
    std::vector<uint8_t> damaged = sinkA.payloads[0];
    // The last byte belongs to the record's body, so the payload still parses and it is the
    // channel's cipher that refuses the message.
    damaged.back() ^= 1;
    b.process(parsed(damaged, factory), 0.0f, &atB);
    EXPECT_EQ(atB.messages.size(), 2u);
}

TEST(SequencedChannelTest, PayloadReaderRefusesDamageAtEveryCut) {
    const MessageFactory factory;
    std::vector<std::pair<uint8_t, MessagePtr>> records;
    records.emplace_back(4, tickMessage(4, 20));
    records.emplace_back(5, tickMessage(5, 0));
    const std::vector<uint8_t> good = payloadOf({1, 2, 3}, std::move(records));
    SequencedPayload out = parsed(good, factory);
    EXPECT_EQ(out.acknowledgements, (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_EQ(out.records.size(), 2u);
    EXPECT_EQ(out.records[1].sequence, 5);
    // The loop starts at 1 because a length of 0 is a valid empty payload, as checked below. A cut
    // behind the first whole record must not leave that record in the result either.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        SequencedPayload partial;
        EXPECT_FALSE(readSequencedPayload(good.data(), static_cast<int32_t>(cut), factory, partial)) << cut;
        EXPECT_TRUE(partial.records.empty());
    }
    // out still holds two records from the first read, so this also shows that a read replaces the
    // old contents.
    EXPECT_TRUE(readSequencedPayload(good.data(), 0, factory, out));
    EXPECT_TRUE(out.records.empty());

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // With nothing to carry, payloadOf writes two zero counts of one byte each. Setting the last
    // to 1 announces a record, and the bytes appended below supply one that is whole except for
    // its type.
    std::vector<uint8_t> unknownType = payloadOf({}, {});
    unknownType.back() = 1; // one record follows
    ByteStream record(16);
    record.writeByte(1);
    record.writeVarInt(19999);
    record.writeVarInt(0);
    unknownType.insert(unknownType.end(), record.getData(), record.getData() + record.getLength());
    std::vector<uint8_t> leftOver = good;
    leftOver.push_back(0);
    // Each case breaks one rule. The long one is a single byte over the limit of 1440; the last
    // announces five acknowledgements and brings two.
    const Case cases[] = {
        {"unknown type", unknownType},
        {"bytes left over", leftOver},
        {"longer than 1440", std::vector<uint8_t>(1441, 0)},
        {"negative ack count", {0x40 | 0x01}},
        {"ack count past the end", {0x05, 1, 2}},
    };
    for (const Case& c : cases) {
        SequencedPayload refused;
        EXPECT_FALSE(readSequencedPayload(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), factory, refused))
            << c.what;
    }
}

TEST(ChunkReassemblerTest, RepeatsAndGroupChangesAndMissingPieces) {
    const MessageFactory factory;
    auto message = tickMessage(9, 3000);
    message->encode();
    // add takes its piece by move, so each use needs a freshly split set. With pieces of up to
    // 1400 bytes, the body of a little over 3000 makes three.
    const auto pieces = [&](int32_t group) {
        return splitEncodedBody({1400, group}, message->messageType(), message->stream().getData(),
                                message->stream().getLength());
    };
    ChunkReassembler joiner;
    auto first = pieces(1);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(joiner.add(std::move(first[2]), factory), nullptr);
    auto again = pieces(1);
    EXPECT_EQ(joiner.add(std::move(again[2]), factory), nullptr); // repeated index
    EXPECT_EQ(joiner.storedCount(), 1);
    auto other = pieces(2); // a new group discards the old one
    EXPECT_EQ(joiner.add(std::move(other[0]), factory), nullptr);
    EXPECT_EQ(joiner.storedCount(), 1);
    // The pieces arrive as 0, 2, 1. add answers null until the missing one comes, then returns the
    // decoded message and keeps nothing stored.
    EXPECT_EQ(joiner.add(std::move(other[2]), factory), nullptr);
    MessagePtr joined = joiner.add(std::move(other[1]), factory);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(static_cast<const Message24109&>(*joined).tick, 9);
    EXPECT_EQ(joiner.storedCount(), 0);
}

TEST(SequencedUdpSocketTest, TwoSocketsOnLoopbackExchangeAndStrangersAreDropped) {
    const uint8_t token[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const SequencedKeys keysA{String("k"), String("n1"), String("n2")};
    const SequencedKeys keysB{String("k"), String("n2"), String("n1")};
    SequencedUdpSocket a, b;
    ASSERT_TRUE(a.open(String("127.0.0.1"), 9, token, std::make_unique<MessageFactory>(), false, &keysA));
    ASSERT_TRUE(b.open(String("127.0.0.1"), a.localPort(), token, std::make_unique<MessageFactory>(), false, &keysB));
    ASSERT_TRUE(a.setPeer(String("127.0.0.1"), b.localPort()));
    // This attempt passes no token and fails. b is opened once more after it, possibly on another
    // local port, so a has to be told its peer again.
    EXPECT_FALSE(b.open(String("127.0.0.1"), 1, nullptr, std::make_unique<MessageFactory>(), false, &keysB));
    ASSERT_TRUE(b.open(String("127.0.0.1"), a.localPort(), token, std::make_unique<MessageFactory>(), false, &keysB));
    ASSERT_TRUE(a.setPeer(String("127.0.0.1"), b.localPort()));

    Collect atA, atB;
    a.channel()->sendMessage(tickMessage(1), 0.0f);
    b.channel()->sendMessage(tickMessage(2, 2500), 0.0f);
    float time = 0.0f;
    // A frame counts as 0.25 for the channels but takes about 2 ms in reality, so resends come
    // quickly. The loop stops once both ends have received something.
    for (int frame = 0; frame < 40 && (atA.messages.empty() || atB.messages.empty()); ++frame) {
        time += 0.25f;
        ::usleep(2000);
        a.poll(&atA, 0.25f, time);
        b.poll(&atB, 0.25f, time);
    }
    EXPECT_EQ(atB.ticks(), (std::vector<int32_t>{1}));
    EXPECT_EQ(atA.ticks(), (std::vector<int32_t>{2}));
    EXPECT_LT(b.idleTime(), 1.0f);

    // A stranger's datagram with a wrong token changes nothing; damage from the peer closes the socket.
    const int stranger = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(a.localPort()));
    // Behind the ten token bytes stand two zero counts, which would be a valid empty payload: the
    // token is the one thing wrong here.
    const uint8_t junk[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    ::sendto(stranger, junk, sizeof junk, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(stranger);
    ::usleep(2000);
    a.poll(&atA, 0.01f, time);
    EXPECT_TRUE(a.isOpen());
    std::vector<uint8_t> damaged(token, token + 10);
    damaged.push_back(0x05); // five acknowledgements announced, none there
    // The pointer is past the ten token bytes and the length is 1, so the payload is the lone
    // 0x05.
    EXPECT_TRUE(b.sendPayload(damaged.data() + 10, 1));
    for (int i = 0; i < 50 && a.isOpen(); ++i) {
        ::usleep(2000);
        a.poll(&atA, 0.01f, time);
    }
    EXPECT_FALSE(a.isOpen());
}

} // namespace
} // namespace ql
