#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "net/Message.h"
#include "net/MessageFactory.h"
#include "net/UdpSocket.h"

// The sequenced message channel over UDP, beside the one-message-per-datagram battle socket.
//
// Datagram: the 10-byte token, then a payload of at most 1,440 bytes:
//   varint acknowledgement count k, k bytes (sequence numbers received),
//   varint message count c, c records of (sequence byte, varint type, varint body length, body bytes).
// An empty payload reports nothing. Outgoing messages are numbered 1, 2, ... 255, 0, 1, ...; every message
// not yet acknowledged travels again in every flush (each 0.2 s, and at once when acknowledgements are
// due), and received messages are delivered in sequence order. Bodies over 1,400 bytes travel as 20101
// fragments and are joined again on receipt. In the unsequenced mode nothing is numbered, resent or
// acknowledged: each message is delivered as it arrives.
//
// Bodies are enciphered once, when queued, and deciphered once, when delivered in order, so both ends'
// cipher states meet the same bytes in the same order. The sequenced mode's cipher is a keystream
// (XChaCha20, the key and nonce derived from the key and nonce texts by BLAKE2b; each direction has its
// own nonce text, so the two directions never share keystream); the unsequenced mode seals each body with
// the datagram cipher of the battle socket.
//
// Received datagrams count only when they come from the peer's address and port and carry the token
// (others are logged and dropped, so a stranger cannot close the channel); a datagram from the peer whose
// payload does not parse closes the socket.
//
// Main thread only; the descriptor is non-blocking.

namespace ql {

class IMessageReceiver;

// A keystream cipher that keeps its position across messages: encrypt and decrypt are the same exclusive-or
// and add no bytes.
class StreamCipher {
public:
    // Keyed by the bytes of both texts (neither may be empty).
    StreamCipher(const String& keyText, const String& nonceText);
    virtual ~StreamCipher();
    StreamCipher(const StreamCipher&) = delete;
    StreamCipher& operator=(const StreamCipher&) = delete;

    // in and out may be the same buffer. 0 on success.
    virtual int decrypt(const uint8_t* in, uint8_t* out, int32_t length);
    virtual int encrypt(const uint8_t* in, uint8_t* out, int32_t length);
    virtual int overhead() const { return 0; }

private:
    int apply(const uint8_t* in, uint8_t* out, int32_t length);

    uint8_t key_[32];
    uint8_t nonce_[24];
    uint8_t block_[64];
    uint64_t blockCounter_ = 0;
    int32_t blockUsed_ = 64;
};

// The texts of the sequenced mode's ciphers: one key text, and a nonce text per direction (the peer's send
// nonce is our receive nonce).
struct SequencedKeys {
    String keyText;
    String sendNonceText;
    String receiveNonceText;
};

// One parsed payload: the acknowledged sequence numbers and the embedded messages, each with its still
// enciphered body (not yet decoded).
template <typename Sequence>
struct SequencedRecord {
    Sequence sequence = 0;
    MessagePtr message;
};

struct SequencedPayload {
    using Record = SequencedRecord<uint8_t>;
    std::vector<uint8_t> acknowledgements;
    std::vector<Record> records;
};

constexpr int32_t kSequencedTokenBytes = 10;
constexpr int32_t kSequencedDatagramBytes = 1450;
constexpr int32_t kSequencedPayloadBytes = kSequencedDatagramBytes - kSequencedTokenBytes;

// Reads a payload; false (out then empty) for one over 1,440 bytes, counts out of range, a record that runs
// past the end, bytes left over, or a message type the factory does not know (logged). An empty payload
// is valid and empty.
bool readSequencedPayload(const uint8_t* bytes, int32_t length, const MessageFactory& factory,
                          SequencedPayload& out);

// Where the channel's datagrams go (the socket; tests record them).
class SequencedDatagramSink {
public:
    virtual ~SequencedDatagramSink() = default;
    // Sends the token and length payload bytes.
    virtual bool sendPayload(const uint8_t* payload, int32_t length) = 0;
    // Sends the fixed-size datagram: the token and 1,440 zero bytes.
    virtual bool sendFixedSize() = 0;
};

// Joins the 20101 fragments of one group into the message they carry.
class ChunkReassembler {
public:
    static constexpr int64_t kMaxJoinedBytes = 1 << 20;

    // Takes a decoded fragment; returns the decoded inner message once every piece of its group is here,
    // else null (also for a repeated piece, an inner type the factory does not know, or an inner body that
    // does not decode: logged).
    MessagePtr add(MessagePtr fragment, const MessageFactory& factory);
    int32_t storedCount() const { return static_cast<int32_t>(pieces_.size()); }
    void clear();

private:
    int32_t groupId_ = -1;
    int32_t innerType_ = 0;
    int32_t count_ = 0;
    int64_t totalLength_ = 0;
    std::vector<MessagePtr> pieces_;
};

// What both sequenced channels share, for 8-bit (SequencedChannel) and 16-bit (WideSequencedChannel)
// sequence numbers: the ciphers, numbering and queueing outgoing messages, acknowledgements, the receive
// window and delivery in order. Each channel writes its own datagrams (flush) and says which sequences are
// ahead of the expected one.
template <typename Sequence>
class SequencedChannelCore {
public:
    virtual ~SequencedChannelCore();
    SequencedChannelCore(const SequencedChannelCore&) = delete;
    SequencedChannelCore& operator=(const SequencedChannelCore&) = delete;

    void setStreamCiphers(const SequencedKeys& keys);
    // 80 bytes: key, receive nonce, send nonce (the battle socket's layout).
    void setDatagramCiphers(const uint8_t* cipherSettings);
    // The sequenced mode's stream ciphers from keys (required), or the unsequenced mode's datagram ciphers
    // when cipherSettings is given; whether ciphers were set.
    bool setCiphers(const SequencedKeys* keys, const uint8_t* cipherSettings);

    virtual void flush() = 0;
    // Frame time passes; flushes when the interval has passed.
    void advance(float frameTime);

    int32_t unacknowledgedCount() const { return static_cast<int32_t>(unackedSequences_.size()); }
    int32_t heldCount() const { return static_cast<int32_t>(heldSequences_.size()); }
    Sequence expectedSequence() const { return expected_; }
    Sequence nextSequence() const { return nextSequence_; }
    float roundTrip() const { return roundTrip_; }
    bool hasReceived() const { return receivedAnything_; }
    const std::vector<Sequence>& pendingAcknowledgements() const { return pendingAcks_; }

protected:
    struct Shape {
        const char* name;      // leads the log lines
        int32_t warnCount;     // queued or held messages at which a log line warns
        int32_t maxDrain;      // held messages delivered at most after one arrival
        float flushInterval;
    };

    SequencedChannelCore(SequencedDatagramSink& sink, const MessageFactory& factory, bool unsequenced,
                         const Shape& shape);

    // Splits a body over chunkSize bytes into fragments and queues them (or the message itself); false,
    // with nothing queued, when the body is too large even for fragments.
    bool queueSplit(MessagePtr message, float time, int32_t chunkSize);
    // Enciphers, numbers and queues one message.
    void queue(MessagePtr message, float time);
    // Acknowledgements, then the records through the receive window; flushes when acknowledgements are
    // due, then delivers to listener (deleted without one).
    void processMessages(const std::vector<Sequence>& acknowledgements,
                         std::vector<SequencedRecord<Sequence>>& records, float time, IMessageReceiver* listener);
    // Whether sequence (not the expected one) is ahead of the expected one (else delivered before).
    virtual bool isAhead(Sequence sequence) const = 0;
    // An unsequenced channel keeps nothing for resending once a flush has sent it.
    void forgetSentWhenUnsequenced() {
        if (unsequenced_) {
            unackedSequences_.clear();
            unackedMessages_.clear();
            unackedTimes_.clear();
        }
    }

    SequencedDatagramSink& sink_;
    const MessageFactory& factory_;
    bool unsequenced_;
    bool ackProcessingDisabled_;

    std::vector<Sequence> heldSequences_;
    std::vector<MessagePtr> heldMessages_;
    Sequence expected_ = 1;

    std::vector<Sequence> unackedSequences_;
    std::vector<MessagePtr> unackedMessages_;
    std::vector<float> unackedTimes_;
    Sequence nextSequence_ = 1;
    float roundTrip_ = 10000.0f;

    ChunkReassembler reassembler_;
    std::vector<Sequence> pendingAcks_;
    int32_t nextGroupId_ = 0;

    float sinceFlush_ = 0.0f;
    bool receivedAnything_ = false;

private:
    void acceptIntoWindow(Sequence sequence, MessagePtr message);
    void deliver(MessagePtr message, IMessageReceiver* listener);

    Shape shape_;
    std::vector<MessagePtr> deliveryList_;
    std::unique_ptr<StreamCipher> streamSend_;
    std::unique_ptr<StreamCipher> streamReceive_;
    std::unique_ptr<DatagramCipher> datagramSend_;
    std::unique_ptr<DatagramCipher> datagramReceive_;
};

extern template class SequencedChannelCore<uint8_t>;
extern template class SequencedChannelCore<uint16_t>;

class SequencedChannel final : public SequencedChannelCore<uint8_t> {
public:
    static constexpr int32_t kMaxBodyBytes = 1400; // larger bodies travel as fragments
    static constexpr int32_t kMaxDatagramsPerFlush = 11;
    static constexpr float kFlushInterval = 0.2f;

    SequencedChannel(SequencedDatagramSink& sink, const MessageFactory& factory, bool unsequenced);
    ~SequencedChannel() override;

    // Encodes (unless the message already has a body), splits bodies over 1,400 bytes, enciphers, numbers
    // and queues, then flushes.
    void sendMessage(MessagePtr message, float time);
    void flush() override;
    // One accepted datagram's payload: acknowledgements, then the messages through the receive window;
    // delivered messages go to listener (deleted without one).
    void process(SequencedPayload payload, float time, IMessageReceiver* listener);

private:
    bool isAhead(uint8_t sequence) const override;
};

// The UDP socket under either sequenced channel: the descriptor, the peer, the token, and reading datagrams
// from the peer that carry the token. Each socket parses the payloads for its own channel.
class SequencedSocketBase : public SequencedDatagramSink {
public:
    ~SequencedSocketBase() override;
    SequencedSocketBase(const SequencedSocketBase&) = delete;
    SequencedSocketBase& operator=(const SequencedSocketBase&) = delete;

    void close();
    bool isOpen() const { return descriptor_ >= 0; }
    // Re-targets the open socket; false for an address text that is not a dotted IPv4 address.
    bool setPeer(const String& address, int32_t port);
    float idleTime() const { return idleTime_; }
    int32_t localPort() const;

    bool sendPayload(const uint8_t* payload, int32_t length) override;
    // The token padded with zero bytes to the full datagram size.
    bool sendFixedSize() override;

protected:
    struct Shape {
        const char* className;      // names the socket in reported errors
        const char* name;           // leads the log lines
        int32_t tokenBytes;
        int32_t datagramBytes;
        int32_t maxDatagramsPerPoll;
        bool refuseFilledFixedSize; // a full-size datagram that is not all zero bytes closes the socket
        bool logFullPoll;           // a log line when a poll reads its limit
    };

    explicit SequencedSocketBase(const Shape& shape);

    // Closes, forgets the peer, then checks the arguments and opens the descriptor towards address:port;
    // false (reported or logged) when something is missing or the descriptor cannot be bound.
    bool openDescriptor(const String& address, int32_t port, const uint8_t* token,
                        std::unique_ptr<MessageFactory> factory, bool unsequenced, const SequencedKeys* keys);
    // Lets frameTime pass, then reads up to the limit of datagrams and hands each accepted payload to
    // acceptPayload (a fixed-size one of zero bytes as an empty payload); false when the socket is (or
    // becomes) closed.
    bool receiveDatagrams(float frameTime, float time, IMessageReceiver* listener);
    // Parses and processes one payload; false when it does not parse (the socket then closes). Calls
    // heard() once it parsed.
    virtual bool acceptPayload(const uint8_t* payload, int32_t length, float time, IMessageReceiver* listener) = 0;
    void heard() { idleTime_ = 0.0f; }

    std::unique_ptr<MessageFactory> factory_;

private:
    Shape shape_;
    int descriptor_ = -1;
    uint16_t peerPort_ = 0;    // network byte order
    uint32_t peerAddress_ = 0; // network byte order
    std::vector<uint8_t> datagram_;
    std::vector<uint8_t> received_;
    uint8_t token_[kSequencedTokenBytes] = {};
    float idleTime_ = 0.0f;
};

// A socket with its channel: Read parses the payloads that Channel processes.
template <typename Channel, typename Payload,
          bool (*Read)(const uint8_t*, int32_t, const MessageFactory&, Payload&)>
class ChannelUdpSocket : public SequencedSocketBase {
public:
    // Opens towards address:port (dotted IPv4). token and factory are required (a missing one is
    // reported). Sequenced mode needs keys; unsequenced mode seals bodies when cipherSettings (80 bytes) is
    // given.
    bool open(const String& address, int32_t port, const uint8_t* token, std::unique_ptr<MessageFactory> factory,
              bool unsequenced, const SequencedKeys* keys, const uint8_t* cipherSettings = nullptr) {
        channel_.reset();
        if (!openDescriptor(address, port, token, std::move(factory), unsequenced, keys)) {
            return false;
        }
        unsequenced_ = unsequenced;
        channel_ = std::make_unique<Channel>(*this, *factory_, unsequenced);
        ciphers_ = channel_->setCiphers(keys, cipherSettings);
        return true;
    }

    // Reads up to the poll limit of datagrams, hands accepted ones to the channel, then lets frameTime pass
    // on it.
    void poll(IMessageReceiver* listener, float frameTime, float time) {
        if (receiveDatagrams(frameTime, time, listener)) {
            channel_->advance(frameTime);
        }
    }

    Channel* channel() { return channel_.get(); }
    bool isUnsequenced() const { return unsequenced_; }
    bool hasCiphers() const { return ciphers_; }

protected:
    using SequencedSocketBase::SequencedSocketBase;

private:
    bool acceptPayload(const uint8_t* payload, int32_t length, float time, IMessageReceiver* listener) override {
        Payload parsed;
        if (!Read(payload, length, *factory_, parsed)) {
            return false;
        }
        heard();
        channel_->process(std::move(parsed), time, listener);
        return true;
    }

    bool unsequenced_ = false;
    bool ciphers_ = false;
    std::unique_ptr<Channel> channel_;
};

// The 10-byte token; reads up to 10 datagrams a poll.
class SequencedUdpSocket final : public ChannelUdpSocket<SequencedChannel, SequencedPayload, readSequencedPayload> {
public:
    static constexpr int32_t kMaxDatagramsPerPoll = 10;

    SequencedUdpSocket();
    ~SequencedUdpSocket() override;
};

} // namespace ql
