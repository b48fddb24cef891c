/*
 * Builds, writes and reads three kinds of battle message: the datagram endpoint, a snapshot that
 * may be one part of several, and a fragment of a larger message. The snapshot has two decoders
 * that share readHead and differ in how they check the block's length. The split functions at the
 * end cut an encoded body into numbered fragments, counted from 1, each with the type of the
 * message it came from.
 */
#include "net/BattleMessages.h"

#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"

#include <algorithm>

namespace ql {

// --- 24112 ---

std::unique_ptr<CatalogueMessage, MessageDeleter> makeDatagramEndpoint(int32_t port, const char* host,
                                                                       const void* token, int32_t tokenBytes,
                                                                       const void* extra, int32_t extraBytes) {
    auto message = makeCatalogueMessage(datagram_endpoint::kType);
    FieldRecord& fields = message->fields();
    fields.setNumber("port", port);
    if (host != nullptr) {
        fields.setText("host", String(host));
    }
    // A null pointer or negative length leaves the field unset, while a non-null pointer with
    // length 0 makes it present and empty.
    const auto block = [&fields](const char* name, const void* bytes, int32_t length) {
        if (bytes == nullptr || length < 0) {
            return;
        }
        FieldValue& value = fields.at(name);
        value.present = true;
        const char* begin = static_cast<const char*>(bytes);
        value.bytes.assign(begin, begin + length);
    };
    block("token", token, tokenBytes);
    block("extra", extra, extraBytes);
    return message;
}

// --- 24109 ---

Message24109::Message24109(int32_t initialCapacity, int32_t tick, int32_t value2, int32_t value3, int32_t value4,
                           bool flag, int32_t partIndex, int32_t partCount)
    : Message(0, initialCapacity), tick(tick), value2(value2), value3(value3), value4(value4), flag(flag),
      isPart(true), partInfo(partIndex + 8 * partCount) {}

// The constructor packs both numbers into partInfo as index + 8 * count, so part 2 of 3 is 2 + 24
// = 26. Parts count from 1, and a message that is not a part has nothing to check.
bool Message24109::hasValidParts() const {
    if (!isPart) {
        return true;
    }
    const int32_t index = partIndex();
    const int32_t count = partCount();
    return index >= 1 && index <= count && count <= kMaxParts;
}

void Message24109::encode() {
    ByteStream& s = stream();
    s.writeVarInt(tick);
    s.writeVarInt(value2);
    s.writeVarInt(value3);
    s.writeVarInt(value4);
    s.writeBoolean(flag);
    s.writeBoolean(isPart);
    if (isPart) {
        s.writeVarInt(partInfo);
    }
    // The range travels only when rangeB is 1 to 1024. Otherwise a single false is written and the
    // reader sets both values to 0. rangeB goes before rangeA, and readHead relies on that order.
    const bool hasRange = rangeB >= 1 && rangeB <= 1024;
    s.writeBoolean(hasRange);
    if (hasRange) {
        s.writeVarInt(rangeB);
        s.writeVarInt(rangeA);
    }
    wire::writeBlock(s, snapshot);
}

bool Message24109::readHead() {
    ByteStream& s = stream();
    tick = s.readVarInt();
    value2 = s.readVarInt();
    value3 = s.readVarInt();
    value4 = s.readVarInt();
    flag = s.readBoolean();
    isPart = s.readBoolean();
    // Values that did not travel are set to 0, so a message object used again does not keep those
    // of its previous decode.
    partInfo = isPart ? s.readVarInt() : 0;
    rangeB = rangeA = 0;
    if (s.readBoolean()) {
        rangeB = s.readVarInt();
        rangeA = s.readVarInt();
    }
    return !s.hasFailed() && hasValidParts();
}

bool Message24109::decode() {
    if (!readHead()) {
        return false;
    }
    wire::readBlock(stream(), snapshot);
    return !stream().hasFailed();
}

bool Message24109::decodeDatagram(int32_t bodyLength) {
    ByteStream& s = stream();
    // The start position is kept so that the length of the head, which varies, can be taken off
    // the body length further down.
    const int32_t d = s.getPosition();
    if (!readHead()) {
        return false;
    }
    const int32_t n = s.readInt();
    const int32_t h = s.getPosition();
    snapshot.reset();
    // The block has to fill the rest of the body exactly. With a body of 100 bytes starting at 12
    // and the block starting at 30, n must be 100 + 12 - 30 = 82. The sum is done in 64 bits so
    // that it cannot overflow.
    if (s.hasFailed() || n < 0 || static_cast<int64_t>(n) != static_cast<int64_t>(bodyLength) + d - h) {
        return false;
    }
    if (n == 0) {
        snapshot.assign("", 0);
        return true;
    }
    snapshot.bytes = s.readBytes(n, kMaxStringLength);
    snapshot.length = snapshot.bytes != nullptr ? n : -1;
    return snapshot.present();
}

void Message24109::clear() {
    tick = value2 = value3 = value4 = 0;
    flag = isPart = false;
    partInfo = rangeA = rangeB = 0;
    snapshot.reset();
    Message::clear();
}

// --- 20101 ---

void Message20101Fragment::setData(std::unique_ptr<char[]> buffer, int32_t length) {
    data.bytes = std::move(buffer);
    data.length = data.bytes != nullptr ? length : -1;
}

void Message20101Fragment::encode() {
    ByteStream& s = stream();
    s.writeByte(chunkGroup);
    s.writeVarInt(wrappedType);
    s.writeByte(chunkIndex);
    s.writeByte(chunkCount);
    // Absent data has length -1, which must not reach the wire, so it is written as an empty
    // chunk.
    const int32_t n = data.present() ? data.length : 0;
    s.writeVarInt(n);
    s.writeBytesRaw(data.bytes.get(), n);
}

bool Message20101Fragment::decode() {
    ByteStream& s = stream();
    chunkGroup = s.readUnsignedByte();
    wrappedType = s.readVarInt();
    chunkIndex = s.readUnsignedByte();
    chunkCount = s.readUnsignedByte();
    const int32_t n = s.readVarInt();
    data.reset();
    // The length is checked against the chunk limit and the bytes left before anything is read
    // with it. Because the index must lie in 1 to chunkCount, a count of 0 is refused too.
    if (s.hasFailed() || n < 0 || n > kMaxChunkLength || n > s.getRemainingBytes() || chunkIndex < 1 ||
        chunkIndex > chunkCount) {
        wire::failStream(s);
        return false;
    }
    if (n == 0) {
        data.assign("", 0);
        return true;
    }
    setData(s.readBytes(n, kMaxChunkLength), n);
    return data.present() && !s.hasFailed();
}

void Message20101Fragment::clear() {
    chunkGroup = wrappedType = chunkIndex = chunkCount = 0;
    data.reset();
    Message::clear();
}

// Returns an empty list for bad arguments, for an empty body and for a body that needs more than
// 127 pieces, so a caller cannot tell these cases apart by the result.
std::vector<MessagePtr> splitEncodedBody(const MessageSplitter& splitter, int32_t messageType, const char* bytes,
                                         int32_t length) {
    std::vector<MessagePtr> pieces;
    if (splitter.chunkSize < 1 || length < 0 || (bytes == nullptr && length > 0)) {
        return pieces;
    }
    const int32_t n = splitter.chunkSize;
    // Rounds up without adding to length first, which could overflow: 1000 bytes in chunks of 300
    // give 3 + 1 = 4 pieces.
    const int64_t count = length / n + (length % n != 0 ? 1 : 0);
    if (count > 127) {
        return pieces;
    }
    for (int32_t i = 1; i <= count; ++i) {
        auto piece = makeMessage<Message20101Fragment>();
        piece->chunkGroup = splitter.groupId;
        piece->wrappedType = messageType;
        piece->chunkIndex = i;
        piece->chunkCount = static_cast<int32_t>(count);
        const int32_t from = (i - 1) * n;
        // The last piece takes what is left: piece 4 of those 1000 bytes runs from 900 to 1000,
        // not to 1200.
        const int32_t to = std::min(length, i * n);
        piece->data.assign(bytes + from, to - from);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<MessagePtr> splitMessage(const MessageSplitter& splitter, MessagePtr message) {
    if (message == nullptr || splitter.chunkSize < 1) {
        return {};
    }
    // Encoding comes first because the stream's data and length are read from its result. The
    // message is owned here and goes away on return.
    message->encode();
    return splitEncodedBody(splitter, message->messageType(), message->stream().getData(),
                            message->stream().getLength());
}

} // namespace ql
