#pragma once

#include <cstdint>
#include <vector>

#include "net/Message.h"

// The player's battle inputs since the last send (type 10555, service 27), with the send counters and the
// latency of the last probe. The body is one bit-packed block, least significant bit first, appended
// without a length prefix; it ends the body.
//
// Widths: value1 14 bits, latency 10, sequence 13, battleTick 10, value5 10, probeId 10, the input count 5
// (at most 31 inputs); per input: value 15, kind 4, x and y each a sign bit (1 for zero or positive) and a
// 15-bit magnitude, flagA, hasRow, flagB one bit each; then kind 15: extraA and extraB 9 bits each;
// kind 11: variable (0..255) as its bit length less one in 3 bits and then the value in that many bits;
// kind 9: small in 3 bits; then, with hasRow, rowPresent in one bit and, when set, the row's index within
// its table in 14 bits. Values out of range are clamped (and logged), never refused.

namespace ql {

struct BattleInput {
    int32_t value = 0;
    int32_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t row = 0; // GlobalId of the row; a received input knows only the row's index within its table
    bool hasRow = false;
    bool rowPresent = false;
    bool flagA = false;
    int32_t small = 0;    // kind 9
    int32_t variable = 0; // kind 11
    bool flagB = false;
    int32_t extraA = 0; // kind 15
    int32_t extraB = 0;

    bool operator==(const BattleInput&) const = default;
};

class Message10555 final : public Message {
public:
    static constexpr int32_t kType = 10555;
    static constexpr int32_t kMaxInputs = 31;

    void encode() override;
    // Reads the block from the body's position to its end; false (and the defaults) when it runs out.
    bool decode() override;
    int32_t serviceId() const override { return 27; }
    int32_t messageType() const override { return kType; }
    void clear() override;

    // Inputs beyond kMaxInputs are kept but not sent (logged at encode).
    void addInput(const BattleInput& input) { inputs.push_back(input); }

    int32_t value1 = 0;
    int32_t latency = 0;
    int32_t sequence = 0;
    int32_t battleTick = 0;
    int32_t value5 = 0;
    int32_t probeId = 0;
    std::vector<BattleInput> inputs;
};

} // namespace ql
