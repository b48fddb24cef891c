#pragma once

#include <cstdint>

#include "battle/BattleInputMessage.h"
#include "net/Message.h"

// The player's battle inputs since the last send (type 10555, service 27), with the send counters and the
// latency of the last probe. The body is the battle's own input block (battle/BattleInputMessage.h): the
// header values and up to 31 commands bit-packed on a BitStream, appended without a length prefix; it
// ends the body. Values out of range are clamped (and logged), never refused.

namespace ql {

// One input of the batch is the battle's command record.
using BattleInput = BattleInputCommand;

class Message10555 final : public Message, public BattleInputMessage {
public:
    static constexpr int32_t kType = 10555;
    static constexpr int32_t kMaxInputs = kMaxCommands;
    static constexpr int kBlockCapacity = 68; // bytes reserved for the bit block before it grows

    // Writes the header and the first 31 commands; the commands stay in the message.
    void encode() override;
    // Reads the block from the body's position to its end; false (and the defaults) when it runs out.
    bool decode() override;
    int32_t serviceId() const override { return 27; }
    int32_t messageType() const override { return kType; }
    void clear() override;

    // Inputs beyond kMaxInputs are kept but not sent (logged at encode).
    void addInput(const BattleInput& input) { commands.push_back(input); }
};

} // namespace ql
