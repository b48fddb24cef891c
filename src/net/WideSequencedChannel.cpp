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

bool isControlKind(int32_t kind) { return kind <= -2 && kind >= -5; }

} // namespace

// --- payload ---

bool readWidePayload(const uint8_t* bytes, int32_t length, const MessageFactory& factory, WidePayload& out) {
    out = WidePayload();
    if (length == 0) {
        return true;
    }
    if (bytes == nullptr || length < 0 || length > kWidePayloadBytes) {
        debugLog(String::format("wide sequenced payload of %d bytes refused", length));
        return false;
    }
    ByteStream s(bytes, length);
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
        s.skip(bodyLength);
        out.records.push_back({sequence, std::move(message)});
    }
    if (s.hasFailed() || s.getRemainingBytes() != 0) {
        out = WidePayload();
        return false;
    }
    return true;
}

// --- WideSequencedChannel ---

WideSequencedChannel::WideSequencedChannel(SequencedDatagramSink& sink, const MessageFactory& factory, bool unsequenced)
    : sink_(sink), factory_(factory), unsequenced_(unsequenced), ackProcessingDisabled_(unsequenced) {}

WideSequencedChannel::~WideSequencedChannel() = default;

void WideSequencedChannel::setStreamCiphers(const SequencedKeys& keys) {
    if (keys.sendNonceText == keys.receiveNonceText) {
        reportError("wide sequenced channel: both directions would share one keystream", true);
    }
    streamSend_ = std::make_unique<StreamCipher>(keys.keyText, keys.sendNonceText);
    streamReceive_ = std::make_unique<StreamCipher>(keys.keyText, keys.receiveNonceText);
}

void WideSequencedChannel::setDatagramCiphers(const uint8_t* cipherSettings) {
    if (cipherSettings == nullptr) {
        datagramSend_.reset();
        datagramReceive_.reset();
        return;
    }
    datagramReceive_ = std::make_unique<DatagramCipher>(cipherSettings, cipherSettings + 32);
    datagramSend_ = std::make_unique<DatagramCipher>(cipherSettings, cipherSettings + 56);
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
    if (padTo > static_cast<int32_t>(bytes.size())) {
        bytes.resize(static_cast<size_t>(std::min(padTo, kWidePayloadBytes)), 0);
    }
    sink_.sendPayload(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool WideSequencedChannel::sendCounter(int32_t counter) {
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
    queueSplit(std::move(message), time);
    flush();
}

void WideSequencedChannel::queueSplit(MessagePtr message, float time) {
    const int32_t length = message->stream().getLength();
    if (length <= chunkSize()) {
        queue(std::move(message), time);
        return;
    }
    const MessageSplitter splitter{chunkSize(), nextGroupId_};
    nextGroupId_ = (nextGroupId_ + 1) & 0xFF;
    std::vector<MessagePtr> pieces = splitEncodedBody(splitter, message->messageType(), message->stream().getData(), length);
    if (pieces.empty()) {
        debugLog(String::format("message %s of %d bytes is too large to send", message->describe().c_str(), length));
        return;
    }
    for (MessagePtr& piece : pieces) {
        piece->encode();
        queue(std::move(piece), time);
    }
}

void WideSequencedChannel::queue(MessagePtr message, float time) {
    ByteStream& body = message->stream();
    const int32_t length = body.getLength();
    auto* bytes = reinterpret_cast<uint8_t*>(body.getData());
    if (!unsequenced_ && streamSend_ != nullptr) {
        streamSend_->encrypt(bytes, bytes, length);
    } else if (unsequenced_ && datagramSend_ != nullptr) {
        std::vector<uint8_t> sealed(static_cast<size_t>(length + datagramSend_->overhead()));
        if (datagramSend_->encrypt(bytes, sealed.data(), length) != 0) {
            debugLog(String::format("message %s could not be sealed: dropped", message->describe().c_str()));
            return;
        }
        message->setBody(reinterpret_cast<const char*>(sealed.data()), static_cast<int32_t>(sealed.size()));
    }
    unackedSequences_.push_back(nextSequence_);
    unackedMessages_.push_back(std::move(message));
    unackedTimes_.push_back(time);
    nextSequence_ = static_cast<uint16_t>(nextSequence_ + 1);
    if (unackedSequences_.size() == 65535) {
        debugLog("wide sequenced channel: 65535 messages wait for acknowledgement");
    }
}

void WideSequencedChannel::flush() {
    sinceFlush_ = 0.0f;
    if (datagramSize_ == 0) {
        for (const int32_t size : kProbeSizes) {
            sendControl(kProbe, {size}, size);
            ++probesSent_;
        }
        return;
    }
    std::vector<uint16_t> acks;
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
            const int32_t recordSize = 2 + varIntSize(m.messageType()) + varIntSize(bodyLength) + bodyLength;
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
    if (unsequenced_) {
        unackedSequences_.clear();
        unackedMessages_.clear();
        unackedTimes_.clear();
    }
}

void WideSequencedChannel::process(WidePayload payload, float time, IMessageReceiver* listener) {
    receivedAnything_ = true;
    if (payload.control != 0) {
        const int32_t value = payload.values.empty() ? 0 : payload.values.front();
        switch (payload.control) {
        case kProbe:
            sendControl(kSizeReport, {value}, 0);
            break;
        case kSizeReport:
            if (value > datagramSize_ && value <= kWidePayloadBytes) {
                datagramSize_ = value;
                std::vector<MessagePtr> waiting;
                waiting.swap(waiting_);
                std::vector<float> times;
                times.swap(waitingTimes_);
                for (size_t i = 0; i < waiting.size(); ++i) {
                    queueSplit(std::move(waiting[i]), times[i]);
                }
                flush();
            }
            break;
        case kCounter:
            if (value > 0) {
                sendControl(kCounterAnswer, {value}, 0);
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
    if (!ackProcessingDisabled_) {
        for (const uint16_t ack : payload.acknowledgements) {
            const auto found = std::find(unackedSequences_.begin(), unackedSequences_.end(), ack);
            if (found == unackedSequences_.end()) {
                continue;
            }
            const auto index = static_cast<size_t>(found - unackedSequences_.begin());
            roundTrip_ = time - unackedTimes_[index];
            unackedSequences_.erase(found);
            unackedMessages_.erase(unackedMessages_.begin() + static_cast<std::ptrdiff_t>(index));
            unackedTimes_.erase(unackedTimes_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    for (WidePayload::Record& record : payload.records) {
        if (unsequenced_) {
            deliveryList_.push_back(std::move(record.message));
            continue;
        }
        acceptIntoWindow(record.sequence, std::move(record.message));
        if (std::find(pendingAcks_.begin(), pendingAcks_.end(), record.sequence) != pendingAcks_.end()) {
            debugLog(String::format("sequence %d arrived twice in one flush", record.sequence));
        } else {
            pendingAcks_.push_back(record.sequence);
        }
    }
    if (!pendingAcks_.empty()) {
        flush(); // without a size yet the probes go, and the acknowledgements wait for it
    }
    std::vector<MessagePtr> delivering;
    delivering.swap(deliveryList_);
    for (MessagePtr& message : delivering) {
        deliver(std::move(message), listener);
    }
}

void WideSequencedChannel::acceptIntoWindow(uint16_t sequence, MessagePtr message) {
    if (sequence == expected_) {
        expected_ = static_cast<uint16_t>(expected_ + 1);
        deliveryList_.push_back(std::move(message));
    } else if (std::find(heldSequences_.begin(), heldSequences_.end(), sequence) != heldSequences_.end()) {
        debugLog(String::format("sequence %d is already held: dropped", sequence));
        return;
    } else {
        const auto ahead = static_cast<uint16_t>(sequence - expected_);
        if (ahead < 1 || ahead > kNewerWindow) {
            return; // older: delivered before
        }
        heldSequences_.push_back(sequence);
        heldMessages_.push_back(std::move(message));
        if (heldSequences_.size() >= 65535) {
            debugLog("wide sequenced channel: 65535 messages held out of order");
        }
    }
    for (int i = 0; i < kMaxDrain; ++i) {
        const auto found = std::find(heldSequences_.begin(), heldSequences_.end(), expected_);
        if (found == heldSequences_.end()) {
            break;
        }
        const auto index = static_cast<std::ptrdiff_t>(found - heldSequences_.begin());
        deliveryList_.push_back(std::move(heldMessages_[static_cast<size_t>(index)]));
        heldSequences_.erase(found);
        heldMessages_.erase(heldMessages_.begin() + index);
        expected_ = static_cast<uint16_t>(expected_ + 1);
    }
}

void WideSequencedChannel::deliver(MessagePtr message, IMessageReceiver* listener) {
    if (message == nullptr) {
        return;
    }
    ByteStream& body = message->stream();
    const int32_t length = body.getLength();
    auto* bytes = reinterpret_cast<uint8_t*>(body.getData());
    if (!unsequenced_ && streamReceive_ != nullptr) {
        streamReceive_->decrypt(bytes, bytes, length);
    } else if (unsequenced_ && datagramReceive_ != nullptr) {
        const int32_t plainLength = length - datagramReceive_->overhead();
        std::vector<uint8_t> plain(static_cast<size_t>(std::max(plainLength, 0)) + 1);
        if (plainLength < 0 || datagramReceive_->decrypt(bytes, plain.data(), length) != 0) {
            debugLog(String::format("message %s does not open: dropped", message->describe().c_str()));
            return;
        }
        message->setBody(reinterpret_cast<const char*>(plain.data()), plainLength);
    }
    if (!message->decode()) {
        debugLog(String::format("message %s does not decode: dropped", message->describe().c_str()));
        return;
    }
    if (message->messageType() == Message20101Fragment::kType) {
        message = reassembler_.add(std::move(message), factory_);
        if (message == nullptr) {
            return;
        }
    }
    if (listener != nullptr) {
        listener->onMessage(std::move(message));
    }
}

void WideSequencedChannel::advance(float frameTime) {
    sinceFlush_ += frameTime > 0.0f ? frameTime : 0.0f;
    if (sinceFlush_ > kFlushInterval) {
        flush();
    }
}

// --- WideSequencedUdpSocket ---

WideSequencedUdpSocket::WideSequencedUdpSocket() = default;

WideSequencedUdpSocket::~WideSequencedUdpSocket() { close(); }

void WideSequencedUdpSocket::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

bool WideSequencedUdpSocket::open(const String& address, int32_t port, const uint8_t* token,
                                  std::unique_ptr<MessageFactory> factory, bool unsequenced, const SequencedKeys* keys,
                                  const uint8_t* cipherSettings) {
    close();
    channel_.reset();
    peerAddress_ = 0;
    peerPort_ = 0;
    idleTime_ = 0.0f;
    if (token == nullptr || factory == nullptr) {
        reportError(token == nullptr ? "WideSequencedUdpSocket::open without a token"
                                     : "WideSequencedUdpSocket::open without a message factory",
                    true);
        return false;
    }
    if (!unsequenced && keys == nullptr) {
        reportError("WideSequencedUdpSocket::open in sequenced mode without keys", true);
        return false;
    }
    if (!parseIpv4Peer(address, port, peerAddress_, peerPort_)) {
        debugLog(String::format("wide sequenced socket: not an IPv4 address and port: %s:%d", address.c_str(), port));
        return false;
    }
    std::memcpy(token_, token, sizeof token_);
    factory_ = std::move(factory);
    descriptor_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (!bindNonBlocking(descriptor_)) {
        close();
        return false;
    }
    channel_ = std::make_unique<WideSequencedChannel>(*this, *factory_, unsequenced);
    if (!unsequenced) {
        channel_->setStreamCiphers(*keys);
    } else if (cipherSettings != nullptr) {
        channel_->setDatagramCiphers(cipherSettings);
    }
    return true;
}

bool WideSequencedUdpSocket::setPeer(const String& address, int32_t port) {
    return parseIpv4Peer(address, port, peerAddress_, peerPort_);
}

int32_t WideSequencedUdpSocket::localPort() const { return boundPortOf(descriptor_); }

bool WideSequencedUdpSocket::sendPayload(const uint8_t* payload, int32_t length) {
    if (length < 0 || length > kWidePayloadBytes || (payload == nullptr && length > 0)) {
        return false;
    }
    std::memcpy(datagram_, token_, sizeof token_);
    if (length > 0) {
        std::memcpy(datagram_ + kWideTokenBytes, payload, static_cast<size_t>(length));
    }
    return sendDatagramTo(descriptor_, peerAddress_, peerPort_, datagram_, kWideTokenBytes + length);
}

bool WideSequencedUdpSocket::sendFixedSize() {
    std::memcpy(datagram_, token_, sizeof token_);
    std::memset(datagram_ + kWideTokenBytes, 0, kWidePayloadBytes);
    return sendDatagramTo(descriptor_, peerAddress_, peerPort_, datagram_, kWideDatagramBytes);
}

void WideSequencedUdpSocket::poll(IMessageReceiver* listener, float frameTime, float time) {
    idleTime_ += frameTime > 0.0f ? frameTime : 0.0f;
    if (descriptor_ < 0 || channel_ == nullptr) {
        return;
    }
    uint8_t datagram[kWideDatagramBytes];
    int32_t read = 0;
    for (; read < kMaxDatagramsPerPoll; ++read) {
        uint32_t fromAddress = 0;
        uint16_t fromPort = 0;
        const int32_t n = receiveDatagramFrom(descriptor_, datagram, sizeof datagram, fromAddress, fromPort);
        if (n < 0) {
            break;
        }
        if (n < kWideTokenBytes || n > kWideDatagramBytes) {
            debugLog(String::format("wide sequenced datagram of %d bytes skipped", n));
            continue;
        }
        if (fromAddress != peerAddress_ || fromPort != peerPort_) {
            debugLog("wide sequenced datagram from another address or port dropped");
            continue;
        }
        if (sodium_memcmp(datagram, token_, kWideTokenBytes) != 0) {
            debugLog("wide sequenced datagram with a wrong token dropped");
            continue;
        }
        WidePayload payload;
        bool fixedSize = false;
        if (n == kWideDatagramBytes) {
            // The padded fixed-size datagram: zero bytes report nothing.
            fixedSize = std::all_of(datagram + kWideTokenBytes, datagram + n, [](uint8_t b) { return b == 0; });
        }
        if (!fixedSize && !readWidePayload(datagram + kWideTokenBytes, n - kWideTokenBytes, *factory_, payload)) {
            debugLog("wide sequenced datagram refused: the socket closes");
            close();
            return;
        }
        peerAddress_ = fromAddress;
        peerPort_ = fromPort;
        idleTime_ = 0.0f;
        channel_->process(std::move(payload), time, listener);
    }
    if (read == kMaxDatagramsPerPoll) {
        debugLog(String::format("wide sequenced socket: %d datagrams read in one poll", read));
    }
    channel_->advance(frameTime);
}

} // namespace ql
