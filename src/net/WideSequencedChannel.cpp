/*
 * Runs one end of a message channel over UDP that first learns how large a datagram the path
 * carries. Until a size report is adopted, sendMessage() parks messages and flush() sends only
 * probes; process() then adopts the size, queues the parked messages and flushes. From there each
 * flush packs acknowledgements and queued messages into datagrams that readWidePayload() can parse
 * at the other end. The message queue, pending acknowledgements and expected sequence are shared
 * with the base class.
 */
#include "net/WideSequencedChannel.h"

#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/ByteStream.h"
#include "core/Log.h"
#include "net/BattleMessages.h"
#include "net/MessageCipher.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

// -1 is no control kind; as a first varint it is refused as a negative acknowledgement count.
bool isControlKind(int32_t kind) { return kind <= -2 && kind >= -5; }

} // namespace

// --- payload ---

bool readWidePayload(const uint8_t* bytes, int32_t length, const MessageFactory& factory, WidePayload& out) {
    out = WidePayload();
    // flush() sends a null pointer with length 0 when it has nothing to send, so this test must
    // come before the null check.
    if (length == 0) {
        return true;
    }
    if (bytes == nullptr || length < 0 || length > kWidePayloadBytes) {
        debugLog(String::format("wide sequenced payload of %d bytes refused", length));
        return false;
    }
    ByteStream s(bytes, length);
    // One varint serves as control kind or acknowledgement count; a valid count is never negative,
    // so the two cannot be confused.
    const int32_t first = s.readVarInt();
    if (s.hasFailed()) {
        return false;
    }
    if (isControlKind(first)) {
        const int32_t count = s.readVarInt();
        if (s.hasFailed() || count < 1 || count > 3 || s.getRemainingBytes() < 4 * count) {
            return false;
        }
        out.control = first;
        for (int32_t i = 0; i < count; ++i) {
            out.values.push_back(s.readInt());
        }
        // A probe's padding: zero bytes only.
        for (int32_t at = s.getPosition(); at < length; ++at) {
            if (bytes[at] != 0) {
                out = WidePayload();
                return false;
            }
        }
        return true;
    }
    const int32_t acks = first;
    // The first bounds keep acks * 2 from overflowing; the last makes sure the loop has its bytes,
    // 6 for 3 acknowledgements.
    if (acks < 0 || acks >= kWidePayloadBytes || acks * 2 > s.getRemainingBytes()) {
        return false;
    }
    for (int32_t i = 0; i < acks; ++i) {
        out.acknowledgements.push_back(static_cast<uint16_t>(s.readUnsignedShort()));
    }
    const int32_t count = s.readVarInt();
    if (s.hasFailed() || count < 0 || count > kWidePayloadBytes || count > s.getRemainingBytes()) {
        out = WidePayload();
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const auto sequence = static_cast<uint16_t>(s.readUnsignedShort());
        const int32_t type = s.readVarInt();
        const int32_t bodyLength = s.readVarInt();
        if (s.hasFailed() || bodyLength < 0 || bodyLength > s.getRemainingBytes()) {
            out = WidePayload();
            return false;
        }
        MessagePtr message = factory.createMessage(type);
        if (message == nullptr) {
            debugLog(String::format("wide sequenced datagram with unknown message type %d refused", type));
            out = WidePayload();
            return false;
        }
        message->setBody(reinterpret_cast<const char*>(bytes) + s.getPosition(), bodyLength);
        // The body was taken straight from bytes, so without this skip the next record would be
        // read from inside it.
        s.skip(bodyLength);
        out.records.push_back({sequence, std::move(message)});
    }
    // Leftover bytes refuse the whole datagram, including the records already parsed.
    if (s.hasFailed() || s.getRemainingBytes() != 0) {
        out = WidePayload();
        return false;
    }
    return true;
}

// --- WideSequencedChannel ---

WideSequencedChannel::WideSequencedChannel(SequencedDatagramSink& sink, const MessageFactory& factory, bool unsequenced)
    : SequencedChannelCore(sink, factory, unsequenced,
                           Shape{"wide sequenced channel", 65535, kMaxDrain, kFlushInterval}) {}

WideSequencedChannel::~WideSequencedChannel() = default;

bool WideSequencedChannel::isAhead(uint16_t sequence) const {
    // The cast wraps the difference to 16 bits, so order holds across 65,535: expected 65,534 and
    // sequence 3 give 5 ahead. An older sequence, 9 when 10 is expected, gives 65,535 and falls
    // outside the window.
    const auto ahead = static_cast<uint16_t>(sequence - expected_);
    return ahead >= 1 && ahead <= kNewerWindow;
}

void WideSequencedChannel::sendControl(int32_t kind, const std::vector<int32_t>& values, int32_t padTo) {
    ByteStream payload(kWidePayloadBytes);
    payload.writeVarInt(kind);
    payload.writeVarInt(static_cast<int32_t>(values.size()));
    for (const int32_t value : values) {
        payload.writeInt(value);
    }
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(payload.getData()),
                               reinterpret_cast<const uint8_t*>(payload.getData()) + payload.getLength());
    // The padding must be zero, since readWidePayload() refuses anything else after the values. A
    // padTo of 0 adds none.
    if (padTo > static_cast<int32_t>(bytes.size())) {
        bytes.resize(static_cast<size_t>(std::min(padTo, kWidePayloadBytes)), 0);
    }
    sink_.sendPayload(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool WideSequencedChannel::sendCounter(int32_t counter) {
    // process() ignores counters that are not positive, so such a one would never be answered.
    if (counter <= 0) {
        return false;
    }
    sendControl(kCounter, {counter}, 0);
    return true;
}

void WideSequencedChannel::sendMessage(MessagePtr message, float time) {
    if (message == nullptr) {
        return;
    }
    // A message whose stream already holds bytes goes out as it stands.
    if (message->stream().getLength() == 0) {
        message->encode();
    }
    if (datagramSize_ == 0) {
        // No path size yet: the message waits for the first size report.
        waiting_.push_back(std::move(message));
        waitingTimes_.push_back(time);
        flush();
        return;
    }
    queueSplit(std::move(message), time, chunkSize());
    flush();
}

void WideSequencedChannel::flush() {
    sinceFlush_ = 0.0f;
    // Returns before pendingAcks_ is touched, so acknowledgements are kept for the first flush
    // with a known size.
    if (datagramSize_ == 0) {
        for (const int32_t size : kProbeSizes) {
            sendControl(kProbe, {size}, size);
            ++probesSent_;
        }
        return;
    }
    std::vector<uint16_t> acks;
    // Taken out once, then repeated in each datagram of this flush.
    acks.swap(pendingAcks_);
    if (acks.empty() && unackedMessages_.empty()) {
        sink_.sendPayload(nullptr, 0);
        return;
    }
    const auto ackCount = static_cast<int32_t>(acks.size());
    const int32_t limit = std::min(datagramSize_, kWidePayloadBytes);
    int32_t next = static_cast<int32_t>(unackedMessages_.size()) - 1; // newest first
    for (int32_t d = 0; d < kMaxDatagramsPerFlush; ++d) {
        ByteStream records(limit);
        int32_t taken = 0;
        const int32_t head = varIntSize(ackCount) + 2 * ackCount;
        while (next >= 0) {
            const Message& m = *unackedMessages_[static_cast<size_t>(next)];
            const int32_t bodyLength = m.stream().getLength();
            // With 10 acknowledgements head is 21; type 100 and a 1,312-byte body make 2 + 2 + 2 +
            // 1,312 = 1,318. With one byte for the message count the total is 1,340, which fits
            // 1,462.
            const int32_t recordSize = 2 + varIntSize(m.messageType()) + varIntSize(bodyLength) + bodyLength;
            // The count stands in front of the records, so its varint is measured as if this
            // record were already in.
            if (head + varIntSize(taken + 1) + records.getLength() + recordSize > limit) {
                break;
            }
            records.writeShort(unackedSequences_[static_cast<size_t>(next)]);
            records.writeVarInt(m.messageType());
            records.writeVarInt(bodyLength);
            records.writeBytesRaw(m.stream().getData(), bodyLength);
            ++taken;
            --next;
        }
        // The first datagram goes out even without a message, to carry the acknowledgements. A
        // later one would only repeat them, so it is dropped when it took nothing.
        if (taken == 0 && (d > 0 || next >= 0)) {
            if (next >= 0) {
                debugLog(String::format("wide sequenced channel: a datagram took no message, %d wait", next + 1));
            }
            if (d > 0) {
                break;
            }
        }
        ByteStream payload(limit);
        payload.writeVarInt(ackCount);
        for (const uint16_t ack : acks) {
            payload.writeShort(ack);
        }
        payload.writeVarInt(taken);
        payload.writeBytesRaw(records.getData(), records.getLength());
        sink_.sendPayload(reinterpret_cast<const uint8_t*>(payload.getData()), payload.getLength());
        if (next < 0 || taken == 0) {
            break;
        }
        if (d == kMaxDatagramsPerFlush - 1) {
            debugLog(String::format("wide sequenced channel: %d messages wait for the next flush", next + 1));
        }
    }
    forgetSentWhenUnsequenced();
}

void WideSequencedChannel::process(WidePayload payload, float time, IMessageReceiver* listener) {
    receivedAnything_ = true;
    if (payload.control != 0) {
        const int32_t value = payload.values.empty() ? 0 : payload.values.front();
        switch (payload.control) {
        case kProbe:
            // Echoes the size written in the probe; its arrival shows that the path carries that
            // size.
            sendControl(kSizeReport, {value}, 0);
            break;
        case kSizeReport:
            // Only a larger size is adopted: reports of 1,062 then 1,462 raise it twice, and a
            // later 962 changes nothing.
            if (value > datagramSize_ && value <= kWidePayloadBytes) {
                // Must be set before the calls below: at 0, chunkSize() would give 0 and flush()
                // would probe again.
                datagramSize_ = value;
                std::vector<MessagePtr> waiting;
                waiting.swap(waiting_);
                std::vector<float> times;
                times.swap(waitingTimes_);
                for (size_t i = 0; i < waiting.size(); ++i) {
                    queueSplit(std::move(waiting[i]), times[i], chunkSize());
                }
                flush();
            }
            break;
        case kCounter:
            if (value > 0) {
                sendControl(kCounterAnswer, {value}, 0);
                // Each side counts an exchange once, this one on the question and the asker on the
                // answer.
                ++counterExchanges_;
            }
            break;
        default: // a counter's answer
            if (value > 0) {
                ++counterExchanges_;
            }
            break;
        }
        return;
    }
    // Without a size yet the flush for due acknowledgements sends the probes, and the acknowledgements wait.
    processMessages(payload.acknowledgements, payload.records, time, listener);
}

// --- WideSequencedUdpSocket ---

WideSequencedUdpSocket::WideSequencedUdpSocket()
    : ChannelUdpSocket(Shape{"WideSequencedUdpSocket", "wide sequenced", kWideTokenBytes, kWideDatagramBytes,
                             kMaxDatagramsPerPoll, false, true}) {}

WideSequencedUdpSocket::~WideSequencedUdpSocket() = default;

} // namespace ql
