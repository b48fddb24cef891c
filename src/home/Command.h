#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"

namespace ql {

class ByteStream;
class ChecksumSink;
class HomeLogic;
class JsonObject;

// Type ids of the command families (CommandFactory gates decoding by them).
constexpr int32_t kFirstServerCommandType = 200;  // server commands: 200..499
constexpr int32_t kLastServerCommandType = 499;
constexpr int32_t kDeliveryCommandType = 1000;    // DeliveryCommand; the factory never creates it

constexpr bool isServerCommandType(int32_t typeId) {
    return typeId >= kFirstServerCommandType && typeId <= kLastServerCommandType;
}

// The base of every home command: one change to the player's home state, issued by a screen or sent by the
// server, executed on the HomeLogic at its tick and sent to the server in a command batch.
//
// Every command carries four base values: the tick at which it was added, the tick at which it is due
// (after a successful run, the tick at which it ran) and the id of the player who issued it. They travel
// first in the byte form (four varints: added tick, execute tick, id high, id low) and make up the base
// JSON form (four numbers under stored keys, same order). Classes add their own fields after them.
//
// A class overrides getType (the id under which CommandFactory creates it), execute, reset (calling the
// base first) and, when it has fields of its own, encode and decode; nearly every class keeps the base
// JSON form.
//
// Ownership: one holder at a time (a screen, then the pending list, then the sent list). A command owns what
// it carries; reset releases owned records, and a command is reset before it is deleted.
// Not thread-safe: commands live on the main thread.
class Command {
public:
    Command() = default;
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Back to the state of a new command: decodeFailed false, both ticks -1, player id {0, 0}.
    virtual void reset();

    // Applies the command to the home logic. 0 is success; any other value is the failure code, and a
    // failing command has changed nothing unless its class says otherwise.
    virtual int execute(HomeLogic& logic, int mode, int reserved) = 0;

    // The class's type id.
    virtual int getType() const = 0;

    // The byte form after the type id. The base writes added tick, execute tick, id high, id low as varints.
    // Into a ChecksumSink the same call computes only the checksum.
    virtual void encode(ChecksumSink& stream) const;
    // Reads what encode wrote. Outside bytes: a stream that runs out or is malformed sets its sticky failure
    // (ByteStream::hasFailed), which CommandFactory::decodeCommand tests; a class that refuses what it read
    // calls markDecodeFailed. A command decoded without an added tick is logged (server commands excepted).
    virtual void decode(ByteStream& stream);

    // Two queries that every command answers with false (no class replaces them).
    virtual bool flagQuery1() const { return false; }
    virtual bool flagQuery2() const { return false; }

    // The JSON form: a new object with the four base numbers, owned by the caller.
    virtual std::unique_ptr<JsonObject> toJson() const;
    // Reads the JSON form back. Each missing member is reported on its own and leaves its field unchanged.
    virtual void fromJson(const JsonObject& payload);

    // A query that every command answers with true (no class replaces it).
    virtual bool flagQuery3() const { return true; }

    int getAddedTick() const { return addedTick_; }
    void setAddedTick(int tick) { addedTick_ = tick; }
    int getExecuteTick() const { return executeTick_; }
    void setExecutionTick(int tick) { executeTick_ = tick; }
    const LongId& getPlayerId() const { return playerId_; }
    void setPlayerId(const LongId& id) { playerId_ = id; }

    // Set by a decoder that refused what it read; the factory discards such a command.
    bool hasDecodeFailed() const { return decodeFailed_; }

protected:
    void markDecodeFailed() { decodeFailed_ = true; }

private:
    bool decodeFailed_ = false;
    int32_t executeTick_ = -1;
    int32_t addedTick_ = -1;
    LongId playerId_;
};

} // namespace ql
