#pragma once

#include <cstdint>
#include <deque>

// The player's input during a real-time battle, as the body of the battle input message: a few header
// values and the pending input commands, packed on a BitStream. One message carries at most 31 commands
// (its count field has 5 bits); the writer takes that many from the front of the queue and leaves the rest
// queued for the next message. The reader stops on a stream that runs out (sticky failure) and keeps the
// commands read so far.

namespace ql {

class BitStream;

struct BattleInputCommand {
    static constexpr int32_t kKindReaction = 9;
    static constexpr int32_t kKindChoice = 11;
    static constexpr int32_t kKindPlacement = 15;

    int32_t tick = 0;       // 0..32767
    int32_t kind = 0;       // 0..15
    int32_t x = 0;          // -32767..32767
    int32_t y = 0;
    bool flagA = false;
    bool flagB = false;     // aimed: a character may follow
    bool flagC = false;     // forces a shot
    int32_t reactionId = 0; // kind 9: 0..7
    int32_t choice = 0;     // kind 11: 0..255
    int32_t value1 = 0;     // kind 15: item slot, 0..511
    int32_t value2 = 0;     // kind 15: direction in degrees, 0..511
    bool hasRow = false;
    int32_t row = 0;        // the object id of the character aimed at (1,000,000 + serial)

    void encode(BitStream& stream) const;
    // False when the stream ran out or failed.
    bool decode(BitStream& stream);
    bool operator==(const BattleInputCommand&) const = default;
};

struct BattleInputMessage {
    static constexpr int32_t kMaxCommands = 31;
    static constexpr int32_t kSequenceWrap = 8000;

    int32_t snapshotTick = 0;
    int32_t latency = 0;
    int32_t sequence = 0;
    int32_t modeValue = 0;
    int32_t transportValue = 0;
    int32_t probeCounter = 0;
    std::deque<BattleInputCommand> commands;

    // Writes the header and up to 31 commands, which leave the queue; returns how many were written.
    int32_t encodeBody(BitStream& stream);
    // The same bits, leaving the queue as it is.
    int32_t writeBody(BitStream& stream) const;
    // Reads a body into the fields (commands appended); false on a short or failed stream.
    bool decodeBody(BitStream& stream);
    // The sequence of the next message: 1..8000, then back to 0.
    static int32_t nextSequence(int32_t sequence) { return sequence >= kSequenceWrap || sequence < 0 ? 0 : sequence + 1; }
};

} // namespace ql
