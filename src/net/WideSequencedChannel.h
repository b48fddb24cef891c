#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "net/Message.h"
#include "net/MessageFactory.h"
#include "net/SequencedChannel.h"

// The second sequenced channel over UDP: the design of SequencedChannel with 16-bit sequences and path-size
// probing.
//
// Datagram: the 8-byte token, then a payload of at most 1,462 bytes, either
//   varint acknowledgement count k (below 1,462), k big-endian 16-bit sequences received,
//   varint message count c (below 1,463), c records of (big-endian 16-bit sequence, varint type, varint
//   body length, body bytes);
// or a control payload: a varint kind of -2 to -5, a varint count of 1 to 3, that many big-endian 32-bit
// values (a probe is padded with zero bytes to its size).
//   -2 probe (value: the probe's payload size), -3 size report (value: the size of the probe it answers),
//   -4 counter (a positive counter), -5 the counter's answer (the same counter).
// The channel first probes the path with payloads of 1,462, 1,362, 1,262, 1,162, 1,062 and 962 bytes and
// holds its messages; the peer answers each probe with a size report. A report above the size in use
// becomes the datagram size (the fragment size is that size less 150) and the held messages go. Until then
// every flush probes again. Outgoing messages are numbered 1, 2, ... 65,535, 0, 1, ...; the receive window
// holds a message ahead of the expected one by 1 to 10,000.
//
// Main thread only; the descriptor is non-blocking.

namespace ql {

class IMessageReceiver;

constexpr int32_t kWideTokenBytes = 8;
constexpr int32_t kWideDatagramBytes = 1470;
constexpr int32_t kWidePayloadBytes = kWideDatagramBytes - kWideTokenBytes;

struct WidePayload {
    using Record = SequencedRecord<uint16_t>;
    // 0 for acknowledgements and messages; -2 to -5 for a control payload with its values.
    int32_t control = 0;
    std::vector<int32_t> values;
    std::vector<uint16_t> acknowledgements;
    std::vector<Record> records;
};

// Reads a payload; false (out then empty) for one over 1,462 bytes, counts out of range, a record that runs
// past the end, bytes left over (zero padding after a control payload is allowed), or a message type the
// factory does not know (logged). An empty payload is valid and empty.
bool readWidePayload(const uint8_t* bytes, int32_t length, const MessageFactory& factory, WidePayload& out);

class WideSequencedChannel final : public SequencedChannelCore<uint16_t> {
public:
    static constexpr int32_t kProbeSizes[6] = {1462, 1362, 1262, 1162, 1062, 962};
    static constexpr int32_t kChunkMargin = 150; // the fragment size is the adopted size less this
    static constexpr int32_t kMaxDatagramsPerFlush = 11;
    static constexpr float kFlushInterval = 0.2f;
    static constexpr int32_t kNewerWindow = 10000;
    static constexpr int32_t kMaxDrain = 5000;
    static constexpr int32_t kProbe = -2;
    static constexpr int32_t kSizeReport = -3;
    static constexpr int32_t kCounter = -4;
    static constexpr int32_t kCounterAnswer = -5;

    WideSequencedChannel(SequencedDatagramSink& sink, const MessageFactory& factory, bool unsequenced);
    ~WideSequencedChannel() override;

    // Before a size is adopted the message waits (probes go out); afterwards as SequencedChannel::sendMessage
    // with fragments of the adopted size less 150.
    void sendMessage(MessagePtr message, float time);
    void flush() override;
    void process(WidePayload payload, float time, IMessageReceiver* listener);
    // Sends a counter (kind -4) for the peer to answer.
    bool sendCounter(int32_t counter);

    int32_t datagramSize() const { return datagramSize_; } // 0 until a size report is adopted
    int32_t chunkSize() const { return datagramSize_ > 0 ? datagramSize_ - kChunkMargin : 0; }
    int32_t waitingCount() const { return static_cast<int32_t>(waiting_.size()); }
    int32_t counterExchanges() const { return counterExchanges_; }
    int32_t probesSent() const { return probesSent_; }

private:
    void sendControl(int32_t kind, const std::vector<int32_t>& values, int32_t padTo);
    bool isAhead(uint16_t sequence) const override;

    std::vector<MessagePtr> waiting_;
    std::vector<float> waitingTimes_;
    int32_t datagramSize_ = 0;
    int32_t counterExchanges_ = 0;
    int32_t probesSent_ = 0;
};

// The 8-byte token; reads up to 1,000 datagrams a poll (a log line gives the count when the limit is
// reached).
class WideSequencedUdpSocket final
    : public ChannelUdpSocket<WideSequencedChannel, WidePayload, readWidePayload> {
public:
    static constexpr int32_t kMaxDatagramsPerPoll = 1000;

    WideSequencedUdpSocket();
    ~WideSequencedUdpSocket() override;
};

} // namespace ql
