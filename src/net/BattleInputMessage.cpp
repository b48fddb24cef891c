/*
 * Carries a battle input batch between the message's byte stream and the bit block that writeBody
 * and decodeBody handle. A failed decode ends in clear, so no half-read batch is left behind.
 */
#include "net/BattleInputMessage.h"

#include "core/BitStream.h"
#include "core/ByteStream.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

void Message10555::encode() {
    BitStream block(kBlockCapacity);
    const int32_t written = writeBody(block);
    if (static_cast<size_t>(written) < commands.size()) {
        debugLog(String::format("battle inputs: %d of %d sent, the count field holds no more", written,
                                static_cast<int32_t>(commands.size())));
    }
    stream().writeBytesRaw(reinterpret_cast<const char*>(block.getBuffer()), static_cast<int32_t>(block.getLength()));
}

bool Message10555::decode() {
    ByteStream& body = stream();
    const int32_t start = body.getPosition();
    const int32_t rest = body.getRemainingBytes();
    BitStream block(reinterpret_cast<const uint8_t*>(body.getData()) + start, static_cast<size_t>(rest));
    commands.clear();
    if (body.hasFailed() || !decodeBody(block)) {
        clear();
        return false;
    }
    // The BitStream reads through its own position, so the body has to be moved past the block by
    // hand.
    body.skip(rest);
    return true;
}

void Message10555::clear() {
    Message::clear();
    // Assigns only the battle part, which also empties the commands; Message::clear has dealt with
    // the other base.
    static_cast<BattleInputMessage&>(*this) = BattleInputMessage{};
}

} // namespace ql
