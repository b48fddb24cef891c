#pragma once

#include <cstdint>

#include "net/BattleInputMessage.h"

// The battle mode's queue of the player's inputs: every action of the battle view becomes one input added
// here. A new input replaces the pending inputs of its class (a move the earlier moves, an attack the
// earlier attacks); with 30 inputs still pending it is dropped. The inputs wait in the input sender, which
// sends them at its next update and keeps them until the server acknowledges their tick. Main thread only.

namespace ql {

class BattleInputSender;

class BattleInputQueue {
public:
    static constexpr int32_t kMaxPending = 30;

    explicit BattleInputQueue(BattleInputSender& sender) : sender_(sender) {}

    // The replacement class of an input kind (kinds 0 to 13); -1: never replaced.
    static int32_t inputClassOf(int32_t kind);
    // The input's sequence number when it was queued, 0 when it was dropped (disabled or full).
    int32_t add(const BattleInput& input);
    int32_t sequence() const { return sequence_; }

    bool enabled = false; // set when a battle starts, cleared when the player leaves

private:
    BattleInputSender& sender_;
    int32_t sequence_ = 0;
};

} // namespace ql
