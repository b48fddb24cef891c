#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/String.h"
#include "net/Message.h"
#include "net/WireHelpers.h"

// Battle-side messages: the datagram endpoint (24112, built here), the battle snapshot (24109, possibly one of up to
// seven parts of one tick) and the message fragment (20101) with the splitter that cuts a large message
// into fragments.

namespace ql {

// 24112 (service 27), a message of the catalogue (net/CatalogueBattle.cpp): where the battle datagrams go
// ("port", "host"), the token that starts each datagram ("token", 10 bytes) and, when battle traffic is
// sealed, the 80 bytes of datagram cipher settings ("extra": none or empty otherwise). Both blocks are
// secret fields (never printed).
namespace datagram_endpoint {
inline constexpr int32_t kType = 24112;
inline constexpr int32_t kTokenBytes = 10;
inline constexpr int32_t kCipherSettingsBytes = 80;
} // namespace datagram_endpoint

class CatalogueMessage;
// A 24112 with the port, the host (none for a null one) and the blocks (none for a null pointer).
std::unique_ptr<CatalogueMessage, MessageDeleter> makeDatagramEndpoint(int32_t port, const char* host,
                                                                       const void* token, int32_t tokenBytes,
                                                                       const void* extra, int32_t extraBytes);

// 24109 (service 4): one battle snapshot, or one part of the snapshot of a tick.
class Message24109 final : public Message {
public:
    static constexpr int32_t kType = 24109;
    static constexpr int32_t kMaxParts = 7;
    Message24109() = default;
    Message24109(int32_t initialCapacity, int32_t tick, int32_t value2, int32_t value3, int32_t value4, bool flag)
        : Message(0, initialCapacity), tick(tick), value2(value2), value3(value3), value4(value4), flag(flag) {}
    Message24109(int32_t initialCapacity, int32_t tick, int32_t value2, int32_t value3, int32_t value4, bool flag,
                 int32_t partIndex, int32_t partCount);
    int32_t serviceId() const override { return 4; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;
    // The decode of a datagram body of bodyLength bytes: the snapshot must be exactly the rest of the body.
    bool decodeDatagram(int32_t bodyLength);

    int32_t partIndex() const { return partInfo % 8; }
    int32_t partCount() const { return partInfo / 8; }
    // A whole snapshot, or a part with 1 <= index <= count <= 7.
    bool hasValidParts() const;

    int32_t tick = 0, value2 = 0, value3 = 0, value4 = 0;
    bool flag = false;
    bool isPart = false;
    int32_t partInfo = 0; // index + 8 * count
    int32_t rangeB = 0, rangeA = 0;
    wire::ByteBlock snapshot;

private:
    bool readHead();
};

// 20101 (service 27): one piece of a large message.
class Message20101Fragment final : public Message {
public:
    static constexpr int32_t kType = 20101;
    static constexpr int32_t kMaxChunkLength = 1 << 20;
    explicit Message20101Fragment(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 27; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;
    // Takes the buffer (length bytes).
    void setData(std::unique_ptr<char[]> buffer, int32_t length);

    int32_t chunkGroup = 0;
    int32_t wrappedType = 0;
    int32_t chunkIndex = 0; // 1-based
    int32_t chunkCount = 0;
    wire::ByteBlock data;
};

struct MessageSplitter {
    int32_t chunkSize = 1400;
    int32_t groupId = 0;
};

// Cuts the encoded body of message into fragments of splitter.chunkSize bytes, in order. More than 127
// pieces (or a chunk size below 1) give none. The message is cleared and deleted in every case.
std::vector<MessagePtr> splitMessage(const MessageSplitter& splitter, MessagePtr message);
// The same cut of an already encoded body of length bytes of a message of messageType.
std::vector<MessagePtr> splitEncodedBody(const MessageSplitter& splitter, int32_t messageType, const char* bytes,
                                         int32_t length);

} // namespace ql
