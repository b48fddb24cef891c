/*
 * Carries messages over UDP, in sequenced mode with acknowledgement and reordering. Going out, a
 * message is encoded, cut when large, encrypted once and kept in parallel lists; a flush packs
 * acknowledgements and waiting records into payloads, which the socket class prefixes with its
 * token. Coming in, the socket class filters datagrams by size, peer and token,
 * readSequencedPayload parses a payload, and the channel core orders the records before it
 * decrypts, decodes and joins them. The stream ciphers cannot resynchronise, so both ends must
 * process the same messages in the same order.
 */
#include "net/SequencedChannel.h"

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

// --- StreamCipher ---

StreamCipher::StreamCipher(const String& keyText, const String& nonceText) {
    // Comes before the first libsodium call in this class, as the library has to be initialised
    // first.
    ensureSodium();
    if (keyText.length() == 0 || nonceText.length() == 0) {
        reportError("StreamCipher without a key or nonce text", true);
    }
    static const char kKeyContext[] = "ql sequenced key";
    static const char kNonceContext[] = "ql sequenced nonce";
    // The context string is the hash's key, so the same text given as key and as nonce still
    // yields unrelated bytes. The length leaves out the terminating zero. Both peers must use
    // identical context strings, or their keystreams differ.
    crypto_generichash(key_, sizeof key_, reinterpret_cast<const unsigned char*>(keyText.c_str()),
                       static_cast<unsigned long long>(keyText.length()),
                       reinterpret_cast<const unsigned char*>(kKeyContext), sizeof kKeyContext - 1);
    crypto_generichash(nonce_, sizeof nonce_, reinterpret_cast<const unsigned char*>(nonceText.c_str()),
                       static_cast<unsigned long long>(nonceText.length()),
                       reinterpret_cast<const unsigned char*>(kNonceContext), sizeof kNonceContext - 1);
    std::memset(block_, 0, sizeof block_);
}

StreamCipher::~StreamCipher() {
    // sodium_memzero is not optimised away, as a plain memset just before the object's end could
    // be. The block is wiped too, because it may hold keystream that was not used yet.
    sodium_memzero(key_, sizeof key_);
    sodium_memzero(block_, sizeof block_);
}

// XORs the bytes with a keystream whose position carries over from call to call. With blockUsed_
// at 60 of 64, a 10-byte message takes bytes 60 to 63, has a new block made, takes its bytes 0 to
// 5 and leaves blockUsed_ at 6. In and out may be the same buffer, since each byte is read before
// it is written. Bad arguments return 1 and use up no keystream.
int StreamCipher::apply(const uint8_t* in, uint8_t* out, int32_t length) {
    if (length < 0 || (length > 0 && (in == nullptr || out == nullptr))) {
        return 1;
    }
    for (int32_t i = 0; i < length; ++i) {
        if (blockUsed_ == static_cast<int32_t>(sizeof block_)) {
            static const uint8_t kZeros[64] = {};
            // XORing zeros yields the bare keystream. The counter selects the 64-byte block, so it
            // must grow by one per block; using a value twice would repeat keystream. kZeros must
            // be at least as long as block_.
            crypto_stream_xchacha20_xor_ic(block_, kZeros, sizeof block_, nonce_, blockCounter_, key_);
            ++blockCounter_;
            blockUsed_ = 0;
        }
        out[i] = static_cast<uint8_t>(in[i] ^ block_[blockUsed_++]);
    }
    return 0;
}

// XOR is its own inverse, so both directions run the same code. One object must still serve one
// direction only, because each call moves its keystream position.
int StreamCipher::decrypt(const uint8_t* in, uint8_t* out, int32_t length) { return apply(in, out, length); }

int StreamCipher::encrypt(const uint8_t* in, uint8_t* out, int32_t length) { return apply(in, out, length); }

// --- payload ---

bool readSequencedPayload(const uint8_t* bytes, int32_t length, const MessageFactory& factory,
                          SequencedPayload& out) {
    // Parses all or nothing: the outputs are emptied first and again on a refusal, so a caller
    // never sees half a payload. The layout is an acknowledgement count, that many one-byte
    // sequences, a record count, then for each record a sequence byte, a type, a body length and
    // the body. An empty payload is valid and leaves both lists empty.
    out.acknowledgements.clear();
    out.records.clear();
    if (length == 0) {
        return true;
    }
    if (bytes == nullptr || length < 0 || length > kSequencedPayloadBytes) {
        debugLog(String::format("sequenced payload of %d bytes refused", length));
        return false;
    }
    ByteStream s(bytes, length);
    const int32_t acks = s.readVarInt();
    // An acknowledgement takes one byte, so a count above the remaining bytes is impossible; the
    // check has to precede the assign below, which reads that many bytes directly from the buffer.
    if (s.hasFailed() || acks < 0 || acks >= kSequencedPayloadBytes || acks > s.getRemainingBytes()) {
        return false;
    }
    out.acknowledgements.assign(bytes + s.getPosition(), bytes + s.getPosition() + acks);
    s.skip(acks);
    const int32_t count = s.readVarInt();
    // A record takes more than one byte, so this only rules out absurd counts early; the exact
    // bounds are checked record by record in the loop.
    if (s.hasFailed() || count < 0 || count > kSequencedPayloadBytes || count > s.getRemainingBytes()) {
        out.acknowledgements.clear();
        return false;
    }
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i) {
        const uint8_t sequence = s.readUnsignedByte();
        const int32_t type = s.readVarInt();
        const int32_t bodyLength = s.readVarInt();
        if (s.hasFailed() || bodyLength < 0 || bodyLength > s.getRemainingBytes()) {
            ok = false;
            break;
        }
        MessagePtr message = factory.createMessage(type);
        if (message == nullptr) {
            debugLog(String::format("sequenced datagram with unknown message type %d refused", type));
            ok = false;
            break;
        }
        // The body may still be encrypted here, so it is only stored; deliver() decrypts and
        // decodes it once its turn in the sequence has come.
        message->setBody(reinterpret_cast<const char*>(bytes) + s.getPosition(), bodyLength);
        s.skip(bodyLength);
        out.records.push_back({sequence, std::move(message)});
    }
    // Bytes left over after the last record also refuse the payload, since the counts and the
    // length then disagree.
    if (!ok || s.hasFailed() || s.getRemainingBytes() != 0) {
        out.acknowledgements.clear();
        out.records.clear();
        return false;
    }
    return true;
}

// --- ChunkReassembler ---

void ChunkReassembler::clear() {
    pieces_.clear();
    groupId_ = -1;
    innerType_ = 0;
    count_ = 0;
    totalLength_ = 0;
}

// Collects the pieces of one group at a time and returns the joined message with the last missing
// piece, otherwise null. Pieces may arrive in any order, and their indices run from 1 to
// chunkCount. The fragment is consumed in either case.
MessagePtr ChunkReassembler::add(MessagePtr fragment, const MessageFactory& factory) {
    if (fragment == nullptr || fragment->messageType() != Message20101Fragment::kType) {
        return nullptr;
    }
    auto& piece = static_cast<Message20101Fragment&>(*fragment);
    const int32_t pieceLength = piece.data.present() ? piece.data.length : 0;
    // A piece with another group or count starts over and discards what was held. The count is
    // compared as well, because group numbers wrap after 255 and a new group can carry an old
    // number.
    if (piece.chunkGroup != groupId_ || piece.chunkCount != count_) {
        if (!pieces_.empty()) {
            debugLog(String::format("fragments of group %d discarded", groupId_));
        }
        clear();
        groupId_ = piece.chunkGroup;
        innerType_ = piece.wrappedType;
        count_ = piece.chunkCount;
    }
    for (const MessagePtr& held : pieces_) {
        if (static_cast<const Message20101Fragment&>(*held).chunkIndex == piece.chunkIndex) {
            return nullptr; // a repeated piece: dropped
        }
    }
    if (totalLength_ + pieceLength > kMaxJoinedBytes) {
        debugLog(String::format("fragments of group %d exceed %d bytes: discarded", groupId_,
                                static_cast<int32_t>(kMaxJoinedBytes)));
        clear();
        return nullptr;
    }
    totalLength_ += pieceLength;
    pieces_.push_back(std::move(fragment));
    // The indices held are distinct, so reaching the count normally means that all are there. With
    // a count of 3 and indices 1, 2 and 5, three pieces are held, but the search below finds no
    // index 3 and the group is dropped.
    if (static_cast<int32_t>(pieces_.size()) != count_) {
        return nullptr;
    }
    std::vector<char> joined;
    joined.reserve(static_cast<size_t>(totalLength_));
    for (int32_t index = 1; index <= count_; ++index) {
        const auto found = std::find_if(pieces_.begin(), pieces_.end(), [index](const MessagePtr& held) {
            return static_cast<const Message20101Fragment&>(*held).chunkIndex == index;
        });
        if (found == pieces_.end()) {
            clear();
            return nullptr;
        }
        const auto& part = static_cast<const Message20101Fragment&>(**found);
        if (part.data.present() && part.data.length > 0) {
            joined.insert(joined.end(), part.data.bytes.get(), part.data.bytes.get() + part.data.length);
        }
    }
    // Copied first, because clear() sets innerType_ to 0. The bytes are already in joined, so the
    // pieces can go before the inner message is built.
    const int32_t type = innerType_;
    clear();
    MessagePtr inner = factory.createMessage(type);
    if (inner == nullptr) {
        debugLog(String::format("joined fragments of unknown message type %d dropped", type));
        return nullptr;
    }
    inner->setBody(joined.data(), static_cast<int32_t>(joined.size()));
    if (!inner->decode()) {
        debugLog(String::format("joined message %s does not decode: dropped", inner->describe().c_str()));
        return nullptr;
    }
    return inner;
}

// --- SequencedChannelCore ---

template <typename Sequence>
SequencedChannelCore<Sequence>::SequencedChannelCore(SequencedDatagramSink& sink, const MessageFactory& factory,
                                                     bool unsequenced, const Shape& shape)
    : sink_(sink), factory_(factory), unsequenced_(unsequenced), ackProcessingDisabled_(unsequenced),
      shape_(shape) {}

template <typename Sequence>
SequencedChannelCore<Sequence>::~SequencedChannelCore() = default;

template <typename Sequence>
void SequencedChannelCore<Sequence>::setStreamCiphers(const SequencedKeys& keys) {
    // Both directions use the same key text, so the nonce texts alone keep the two keystreams
    // apart. With one shared keystream, XORing a sent message with a received one would cancel it
    // out.
    if (keys.sendNonceText == keys.receiveNonceText) {
        reportError(String::format("%s: both directions would share one keystream", shape_.name).c_str(), true);
    }
    streamSend_ = std::make_unique<StreamCipher>(keys.keyText, keys.sendNonceText);
    streamReceive_ = std::make_unique<StreamCipher>(keys.keyText, keys.receiveNonceText);
}

template <typename Sequence>
void SequencedChannelCore<Sequence>::setDatagramCiphers(const uint8_t* cipherSettings) {
    if (cipherSettings == nullptr) {
        datagramSend_.reset();
        datagramReceive_.reset();
        return;
    }
    // Both ciphers share the start of the settings and differ in their second part, at offset 32
    // for receiving and 56 for sending, so the buffer must extend beyond offset 56.
    datagramReceive_ = std::make_unique<DatagramCipher>(cipherSettings, cipherSettings + 32);
    datagramSend_ = std::make_unique<DatagramCipher>(cipherSettings, cipherSettings + 56);
}

template <typename Sequence>
bool SequencedChannelCore<Sequence>::setCiphers(const SequencedKeys* keys, const uint8_t* cipherSettings) {
    // The mode decides which cipher fits: a stream cipher needs in-order, complete delivery, which
    // only the sequenced mode gives. When the material for the mode is missing, the result is
    // false and the present ciphers stay.
    if (!unsequenced_ && keys != nullptr) {
        setStreamCiphers(*keys);
        return true;
    }
    if (unsequenced_ && cipherSettings != nullptr) {
        setDatagramCiphers(cipherSettings);
        return true;
    }
    return false;
}

template <typename Sequence>
bool SequencedChannelCore<Sequence>::queueSplit(MessagePtr message, float time, int32_t chunkSize) {
    // A body given already built is cut too when it is large: one that cannot fit a datagram would wait
    // unacknowledged for ever and hold back the older messages behind it.
    const int32_t length = message->stream().getLength();
    // A body of exactly chunkSize still goes out whole; one byte more and it is split.
    if (length <= chunkSize) {
        queue(std::move(message), time);
        return true;
    }
    const MessageSplitter splitter{chunkSize, nextGroupId_};
    // Group ids run from 0 to 255 and then start again at 0.
    nextGroupId_ = (nextGroupId_ + 1) & 0xFF;
    std::vector<MessagePtr> pieces =
        splitEncodedBody(splitter, message->messageType(), message->stream().getData(), length);
    if (pieces.empty()) {
        debugLog(String::format("message %s of %d bytes is too large to send", message->describe().c_str(), length));
        return false;
    }
    // Each piece is a message of its own, with its own sequence number, so a lost piece is
    // repeated without resending the others.
    for (MessagePtr& piece : pieces) {
        piece->encode();
        queue(std::move(piece), time);
    }
    return true;
}

template <typename Sequence>
void SequencedChannelCore<Sequence>::queue(MessagePtr message, float time) {
    ByteStream& body = message->stream();
    const int32_t length = body.getLength();
    auto* bytes = reinterpret_cast<uint8_t*>(body.getData());
    // Encryption happens here and not in flush(), so a repeated send carries the same bytes and
    // the keystream advances exactly once per message, in sequence order. The receiver decrypts in
    // that same order.
    if (!unsequenced_ && streamSend_ != nullptr) {
        streamSend_->encrypt(bytes, bytes, length);
    } else if (unsequenced_ && datagramSend_ != nullptr) {
        std::vector<uint8_t> sealed(static_cast<size_t>(length + datagramSend_->overhead()));
        if (datagramSend_->encrypt(bytes, sealed.data(), length) != 0) {
            debugLog(String::format("message %s could not be sealed: dropped", message->describe().c_str()));
            // Leaves before a sequence number is used, so a dropped message makes no gap that the
            // receiver would wait for.
            return;
        }
        message->setBody(reinterpret_cast<const char*>(sealed.data()), static_cast<int32_t>(sealed.size()));
    }
    // The three lists are parallel: one index means one message in all of them, so they must grow
    // and shrink together.
    unackedSequences_.push_back(nextSequence_);
    unackedMessages_.push_back(std::move(message));
    unackedTimes_.push_back(time);
    nextSequence_ = static_cast<Sequence>(nextSequence_ + 1);
    if (static_cast<int64_t>(unackedSequences_.size()) == shape_.warnCount) {
        debugLog(String::format("%s: %d messages wait for acknowledgement", shape_.name, shape_.warnCount));
    }
}

template <typename Sequence>
void SequencedChannelCore<Sequence>::processMessages(const std::vector<Sequence>& acknowledgements,
                                                     std::vector<SequencedRecord<Sequence>>& records, float time,
                                                     IMessageReceiver* listener) {
    if (!ackProcessingDisabled_) {
        for (const Sequence ack : acknowledgements) {
            // An acknowledgement that matches nothing is normal, because a datagram can arrive
            // twice and every datagram of a flush repeats the whole list.
            const auto found = std::find(unackedSequences_.begin(), unackedSequences_.end(), ack);
            if (found == unackedSequences_.end()) {
                continue;
            }
            const auto index = static_cast<size_t>(found - unackedSequences_.begin());
            // Measured from the time of queueing, not of the last resend: queued at 10.0 and
            // acknowledged at 10.25 gives 0.25, however many sends lay between.
            roundTrip_ = time - unackedTimes_[index];
            unackedSequences_.erase(found);
            unackedMessages_.erase(unackedMessages_.begin() + static_cast<std::ptrdiff_t>(index));
            unackedTimes_.erase(unackedTimes_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    for (SequencedRecord<Sequence>& record : records) {
        if (unsequenced_) {
            deliveryList_.push_back(std::move(record.message));
            continue;
        }
        // The record is acknowledged below even when the window drops it as old or already held:
        // the peer repeats a message until it hears of it, and the earlier acknowledgement may
        // have been lost.
        acceptIntoWindow(record.sequence, std::move(record.message));
        if (std::find(pendingAcks_.begin(), pendingAcks_.end(), record.sequence) != pendingAcks_.end()) {
            debugLog(String::format("sequence %d arrived twice in one flush", record.sequence));
        } else {
            pendingAcks_.push_back(record.sequence);
        }
    }
    // Acknowledgements leave before any message is delivered, so slow handling in the listener
    // does not delay them.
    if (!pendingAcks_.empty()) {
        flush();
    }
    std::vector<MessagePtr> delivering;
    // Swapped into a local list, so a listener that calls back into the channel cannot change the
    // list being walked.
    delivering.swap(deliveryList_);
    for (MessagePtr& message : delivering) {
        deliver(std::move(message), listener);
    }
}

template <typename Sequence>
void SequencedChannelCore<Sequence>::acceptIntoWindow(Sequence sequence, MessagePtr message) {
    // Delivers in sequence and holds what comes early. With expected_ at 5, messages 7 and 6 are
    // held; when 5 arrives it is listed, the loop below adds 6 and 7, and expected_ ends at 8. The
    // cast makes a byte sequence wrap from 255 to 0.
    if (sequence == expected_) {
        expected_ = static_cast<Sequence>(expected_ + 1);
        deliveryList_.push_back(std::move(message));
    } else if (std::find(heldSequences_.begin(), heldSequences_.end(), sequence) != heldSequences_.end()) {
        debugLog(String::format("sequence %d is already held: dropped", sequence));
        return;
    } else {
        if (!isAhead(sequence)) {
            return; // older: delivered before
        }
        heldSequences_.push_back(sequence);
        heldMessages_.push_back(std::move(message));
        if (static_cast<int64_t>(heldSequences_.size()) >= shape_.warnCount) {
            debugLog(String::format("%s: %d messages held out of order", shape_.name, shape_.warnCount));
        }
    }
    for (int32_t i = 0; i < shape_.maxDrain; ++i) {
        const auto found = std::find(heldSequences_.begin(), heldSequences_.end(), expected_);
        if (found == heldSequences_.end()) {
            break;
        }
        const auto index = static_cast<std::ptrdiff_t>(found - heldSequences_.begin());
        deliveryList_.push_back(std::move(heldMessages_[static_cast<size_t>(index)]));
        heldSequences_.erase(found);
        heldMessages_.erase(heldMessages_.begin() + index);
        expected_ = static_cast<Sequence>(expected_ + 1);
    }
}

template <typename Sequence>
void SequencedChannelCore<Sequence>::deliver(MessagePtr message, IMessageReceiver* listener) {
    if (message == nullptr) {
        return;
    }
    ByteStream& body = message->stream();
    const int32_t length = body.getLength();
    auto* bytes = reinterpret_cast<uint8_t*>(body.getData());
    // Decryption comes before anything that can reject the message, so the keystream moves on by
    // its length even if decoding then fails, and later messages still decrypt.
    if (!unsequenced_ && streamReceive_ != nullptr) {
        streamReceive_->decrypt(bytes, bytes, length);
    } else if (unsequenced_ && datagramReceive_ != nullptr) {
        const int32_t plainLength = length - datagramReceive_->overhead();
        // The spare byte keeps the buffer non-empty when the plain text has length 0, so data() is
        // a usable pointer.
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
        // Yields null until the group is complete; the listener then gets the joined message and
        // never a fragment.
        message = reassembler_.add(std::move(message), factory_);
        if (message == nullptr) {
            return;
        }
    }
    if (listener != nullptr) {
        listener->onMessage(std::move(message));
    }
}

template <typename Sequence>
void SequencedChannelCore<Sequence>::advance(float frameTime) {
    // A negative frame time, or one that is not a number, counts as zero and cannot turn the flush
    // timer back.
    sinceFlush_ += frameTime > 0.0f ? frameTime : 0.0f;
    if (sinceFlush_ > shape_.flushInterval) {
        flush();
    }
}

// The member bodies are in this .cpp, so other sources can link only against the widths
// instantiated here; another sequence type needs its own line.
template class SequencedChannelCore<uint8_t>;
template class SequencedChannelCore<uint16_t>;

// --- SequencedChannel ---

SequencedChannel::SequencedChannel(SequencedDatagramSink& sink, const MessageFactory& factory, bool unsequenced)
    : SequencedChannelCore(sink, factory, unsequenced, Shape{"sequenced channel", 256, 256, kFlushInterval}) {}

SequencedChannel::~SequencedChannel() = default;

bool SequencedChannel::isAhead(uint8_t sequence) const {
    // The difference is taken modulo 256 and read as signed: expected 250 and sequence 2 give +8,
    // which is ahead, while expected 5 and sequence 250 give -11, which is old. At a distance of
    // exactly 128 the second test decides: 72 is ahead of 200, but 200 is not ahead of 72.
    const int difference = static_cast<int8_t>(static_cast<uint8_t>(sequence - expected_));
    return difference > 0 || (sequence < expected_ && expected_ - sequence > 127);
}

void SequencedChannel::sendMessage(MessagePtr message, float time) {
    if (message == nullptr) {
        return;
    }
    // A body that is already built is not encoded a second time.
    if (message->stream().getLength() == 0) {
        message->encode();
    }
    if (queueSplit(std::move(message), time, kMaxBodyBytes)) {
        flush();
    }
}

void SequencedChannel::flush() {
    sinceFlush_ = 0.0f;
    std::vector<uint8_t> acks;
    acks.swap(pendingAcks_);
    // Until a first payload has arrived, only the fixed-size datagram goes out and queued messages
    // wait in the unacknowledged lists.
    if (!receivedAnything_) {
        sink_.sendFixedSize();
        return;
    }
    if (acks.empty() && unackedMessages_.empty()) {
        sink_.sendPayload(nullptr, 0);
        return;
    }
    // Every datagram of the flush repeats all acknowledgements (at most 256: they are distinct bytes).
    const auto ackCount = static_cast<int32_t>(acks.size());
    int32_t next = static_cast<int32_t>(unackedMessages_.size()) - 1; // newest first
    for (int32_t d = 0; d < kMaxDatagramsPerFlush; ++d) {
        ByteStream records(kSequencedPayloadBytes);
        int32_t taken = 0;
        const int32_t head = varIntSize(ackCount) + ackCount;
        // Packs from the newest message back. With 5, 6 and 7 waiting, the order is 7, 6, 5; a
        // receiver that expects 5 holds the first two and then delivers all three in order.
        while (next >= 0) {
            const Message& m = *unackedMessages_[static_cast<size_t>(next)];
            const int32_t bodyLength = m.stream().getLength();
            const int32_t recordSize = 1 + varIntSize(m.messageType()) + varIntSize(bodyLength) + bodyLength;
            // Counts the whole payload, including the record count as it would be with this record
            // added. A sum equal to the limit is already too much.
            if (head + varIntSize(taken + 1) + records.getLength() + recordSize >= kSequencedPayloadBytes) {
                break;
            }
            records.writeByte(unackedSequences_[static_cast<size_t>(next)]);
            records.writeVarInt(m.messageType());
            records.writeVarInt(bodyLength);
            records.writeBytesRaw(m.stream().getData(), bodyLength);
            ++taken;
            --next;
        }
        if (taken == 0 && d > 0) {
            break; // the acknowledgements went with the first datagram
        }
        ByteStream payload(kSequencedPayloadBytes);
        payload.writeVarInt(ackCount);
        payload.writeBytesRaw(reinterpret_cast<const char*>(acks.data()), ackCount);
        payload.writeVarInt(taken);
        payload.writeBytesRaw(records.getData(), records.getLength());
        sink_.sendPayload(reinterpret_cast<const uint8_t*>(payload.getData()), payload.getLength());
        if (next < 0) {
            break;
        }
        if (d == kMaxDatagramsPerFlush - 1) {
            debugLog(String::format("sequenced channel: %d messages wait for the next flush", next + 1));
        }
    }
    forgetSentWhenUnsequenced();
}

void SequencedChannel::process(SequencedPayload payload, float time, IMessageReceiver* listener) {
    // Must be set before processMessages, which may flush at once: flush() takes the pending
    // acknowledgements first, and with the flag still false it would send the fixed-size datagram
    // without them.
    receivedAnything_ = true;
    processMessages(payload.acknowledgements, payload.records, time, listener);
}

// --- SequencedSocketBase ---

SequencedSocketBase::SequencedSocketBase(const Shape& shape)
    : shape_(shape), datagram_(static_cast<size_t>(shape.datagramBytes)),
      received_(static_cast<size_t>(shape.datagramBytes)) {}

SequencedSocketBase::~SequencedSocketBase() { close(); }

void SequencedSocketBase::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

bool SequencedSocketBase::openDescriptor(const String& address, int32_t port, const uint8_t* token,
                                         std::unique_ptr<MessageFactory> factory, bool unsequenced,
                                         const SequencedKeys* keys) {
    // Opening again replaces the old socket, and a failure at any step below leaves the object
    // closed.
    close();
    peerAddress_ = 0;
    peerPort_ = 0;
    idleTime_ = 0.0f;
    if (token == nullptr || factory == nullptr) {
        reportError(String::format("%s::open without %s", shape_.className,
                                   token == nullptr ? "a token" : "a message factory")
                        .c_str(),
                    true);
        return false;
    }
    if (!unsequenced && keys == nullptr) {
        reportError(String::format("%s::open in sequenced mode without keys", shape_.className).c_str(), true);
        return false;
    }
    if (!parseIpv4Peer(address, port, peerAddress_, peerPort_)) {
        debugLog(String::format("%s socket: not an IPv4 address and port: %s:%d", shape_.name, address.c_str(), port));
        return false;
    }
    std::memcpy(token_, token, static_cast<size_t>(shape_.tokenBytes));
    factory_ = std::move(factory);
    descriptor_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The descriptor must not block, because receiveDatagrams reads until nothing is left.
    if (!bindNonBlocking(descriptor_)) {
        close();
        return false;
    }
    return true;
}

bool SequencedSocketBase::setPeer(const String& address, int32_t port) {
    // The peer is both the target of sends and the only accepted source, so changing it affects
    // both; the descriptor and token stay.
    return parseIpv4Peer(address, port, peerAddress_, peerPort_);
}

int32_t SequencedSocketBase::localPort() const { return boundPortOf(descriptor_); }

bool SequencedSocketBase::sendPayload(const uint8_t* payload, int32_t length) {
    const int32_t payloadBytes = shape_.datagramBytes - shape_.tokenBytes;
    if (length < 0 || length > payloadBytes || (payload == nullptr && length > 0)) {
        return false;
    }
    std::memcpy(datagram_.data(), token_, static_cast<size_t>(shape_.tokenBytes));
    if (length > 0) {
        std::memcpy(datagram_.data() + shape_.tokenBytes, payload, static_cast<size_t>(length));
    }
    return sendDatagramTo(descriptor_, peerAddress_, peerPort_, datagram_.data(), shape_.tokenBytes + length);
}

bool SequencedSocketBase::sendFixedSize() {
    std::memcpy(datagram_.data(), token_, static_cast<size_t>(shape_.tokenBytes));
    // The buffer is shared with sendPayload and may hold an earlier payload. Any leftover byte
    // would keep the receiver from recognising the datagram as empty.
    std::fill(datagram_.begin() + shape_.tokenBytes, datagram_.end(), uint8_t{0});
    return sendDatagramTo(descriptor_, peerAddress_, peerPort_, datagram_.data(), shape_.datagramBytes);
}

bool SequencedSocketBase::receiveDatagrams(float frameTime, float time, IMessageReceiver* listener) {
    idleTime_ += frameTime > 0.0f ? frameTime : 0.0f;
    if (descriptor_ < 0) {
        return false;
    }
    uint8_t* datagram = received_.data();
    int32_t read = 0;
    // The limit keeps a busy peer from holding up the caller; skipped datagrams count towards it,
    // and the rest wait for the next poll.
    for (; read < shape_.maxDatagramsPerPoll; ++read) {
        uint32_t fromAddress = 0;
        uint16_t fromPort = 0;
        const int32_t n = receiveDatagramFrom(descriptor_, datagram, shape_.datagramBytes, fromAddress, fromPort);
        if (n < 0) {
            break;
        }
        if (n < shape_.tokenBytes || n > shape_.datagramBytes) {
            debugLog(String::format("%s datagram of %d bytes skipped", shape_.name, n));
            continue;
        }
        if (fromAddress != peerAddress_ || fromPort != peerPort_) {
            debugLog(String::format("%s datagram from another address or port dropped", shape_.name));
            continue;
        }
        // sodium_memcmp takes the same time wherever the bytes differ, so timing does not tell how
        // much of a token matched.
        if (sodium_memcmp(datagram, token_, static_cast<size_t>(shape_.tokenBytes)) != 0) {
            debugLog(String::format("%s datagram with a wrong token dropped", shape_.name));
            continue;
        }
        const uint8_t* payload = datagram + shape_.tokenBytes;
        int32_t length = n - shape_.tokenBytes;
        if (n == shape_.datagramBytes) {
            // The fixed-size datagram of a peer that has heard nothing yet: zero bytes report nothing.
            if (std::all_of(payload, payload + length, [](uint8_t b) { return b == 0; })) {
                length = 0;
            } else if (shape_.refuseFilledFixedSize) {
                debugLog(String::format("%s payload of %d bytes refused", shape_.name, length));
                close();
                return false;
            }
        }
        if (!acceptPayload(payload, length, time, listener)) {
            debugLog(String::format("%s datagram refused: the socket closes", shape_.name));
            close();
            return false;
        }
    }
    if (shape_.logFullPoll && read == shape_.maxDatagramsPerPoll) {
        debugLog(String::format("%s socket: %d datagrams read in one poll", shape_.name, read));
    }
    return true;
}

// --- SequencedUdpSocket ---

SequencedUdpSocket::SequencedUdpSocket()
    : ChannelUdpSocket(Shape{"SequencedUdpSocket", "sequenced", kSequencedTokenBytes, kSequencedDatagramBytes,
                             kMaxDatagramsPerPoll, true, false}) {}

SequencedUdpSocket::~SequencedUdpSocket() = default;

} // namespace ql
