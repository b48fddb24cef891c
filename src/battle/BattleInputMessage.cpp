/*
 * Packs battle input into bits and reads it back in one fixed order. The message writes a header
 * of 72 bits ending in the command count, then lets each command write itself; decoding mirrors
 * this step by step. Nothing in the stream marks fields or widths, so a change of order, width or
 * condition on one side must be made on the other as well.
 */
#include "battle/BattleInputMessage.h"

#include <algorithm>

#include "core/BitStream.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

// Encoding strips this base from an aimed id and decoding adds it back, so only the serial
// travels.
constexpr int32_t kCharacterIdBase = 1000000;

// Values out of a field's range are clamped, never refused; the clamp leaves a debug line.
int32_t clampTo(int32_t value, int32_t low, int32_t high) {
    const int32_t clamped = std::clamp(value, low, high);
    if (clamped != value) {
        debugLog(String::format("battle input: %d clamped to %d", value, clamped));
    }
    return clamped;
}

} // namespace

void BattleInputCommand::encode(BitStream& stream) const {
    stream.writeUInt(clampTo(tick, 0, 32767), 15);
    stream.writeUInt(kind, 4);
    stream.writeInt(clampTo(x, -32767, 32767), 15);
    stream.writeInt(clampTo(y, -32767, 32767), 15);
    stream.writeBit(flagA);
    stream.writeBit(flagB);
    stream.writeBit(flagC);
    // The kind is already in the stream and tells the reader which extra fields follow; other
    // kinds carry none.
    if (kind == kKindPlacement) {
        stream.writeUInt(value1, 9);
        stream.writeUInt(value2, 9);
    } else if (kind == kKindChoice) {
        stream.writeVarUInt(clampTo(choice, 0, 255), 3);
    } else if (kind == kKindReaction) {
        stream.writeUInt(reactionId, 3);
    }
    if (flagB) {
        stream.writeBit(hasRow);
        if (hasRow) {
            // Id 1,000,025 goes out as 25 and comes back as 1,000,025; a serial above 16383
            // arrives as 16383.
            stream.writeUInt(clampTo(row % kCharacterIdBase, 0, 16383), 14);
        }
    }
}

// Starts from a default command, so fields that this kind does not carry are not left over from an
// earlier use. One failure test at the end is enough because a stream failure is sticky.
bool BattleInputCommand::decode(BitStream& stream) {
    *this = BattleInputCommand{};
    tick = static_cast<int32_t>(stream.readBits(15));
    kind = static_cast<int32_t>(stream.readBits(4));
    x = stream.readInt(15);
    y = stream.readInt(15);
    flagA = stream.readBool();
    flagB = stream.readBool();
    flagC = stream.readBool();
    if (kind == kKindPlacement) {
        value1 = static_cast<int32_t>(stream.readBits(9));
        value2 = static_cast<int32_t>(stream.readBits(9));
    } else if (kind == kKindChoice) {
        choice = std::clamp(stream.readVarUInt(3), 0, 255);
    } else if (kind == kKindReaction) {
        reactionId = static_cast<int32_t>(stream.readBits(3));
    }
    if (flagB) {
        hasRow = stream.readBool();
        if (hasRow) {
            row = kCharacterIdBase + static_cast<int32_t>(stream.readBits(14));
        }
    }
    return !stream.hasFailed();
}

int32_t BattleInputMessage::encodeBody(BitStream& stream) {
    const int32_t count = writeBody(stream);
    // Drops exactly what was written: of 40 queued commands, 31 leave and 9 wait.
    commands.erase(commands.begin(), commands.begin() + count);
    return count;
}

int32_t BattleInputMessage::writeBody(BitStream& stream) const {
    stream.writeUInt(clampTo(snapshotTick, 0, 16383), 14);
    stream.writeUInt(clampTo(latency, 0, 1023), 10);
    // Clamped like its neighbours, but without the debug line.
    stream.writeUInt(std::min(std::max(sequence, 0), 8191), 13);
    stream.writeUInt(clampTo(modeValue, 0, 1023), 10);
    stream.writeUInt(clampTo(transportValue, 0, 1023), 10);
    stream.writeUInt(clampTo(probeCounter, 0, 1023), 10);
    const int32_t count = std::min<int32_t>(kMaxCommands, static_cast<int32_t>(commands.size()));
    stream.writeUInt(count, 5);
    for (int32_t i = 0; i < count; ++i) {
        commands[static_cast<size_t>(i)].encode(stream);
    }
    return count;
}

bool BattleInputMessage::decodeBody(BitStream& stream) {
    snapshotTick = static_cast<int32_t>(stream.readBits(14));
    latency = static_cast<int32_t>(stream.readBits(10));
    sequence = static_cast<int32_t>(stream.readBits(13));
    modeValue = static_cast<int32_t>(stream.readBits(10));
    transportValue = static_cast<int32_t>(stream.readBits(10));
    probeCounter = static_cast<int32_t>(stream.readBits(10));
    const int32_t count = static_cast<int32_t>(stream.readBits(5));
    // Tested before the loop so that a count from a failed stream is not used.
    if (stream.hasFailed()) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        BattleInputCommand command;
        if (!command.decode(stream)) {
            return false;
        }
        // Appended behind whatever the queue already holds; if a later command fails, the header
        // values and the earlier commands stay.
        commands.push_back(command);
    }
    return true;
}

} // namespace ql
