#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "home/Command.h"

namespace ql {

class ByteStream;
class ChecksumSink;
class CommandFactory;

// A list of owned commands with its own byte form: a varint count, then each command as
// CommandFactory::writeCommand writes it. The list is written and read with the stream's checksum paused,
// so that it leaves no trace in it.
//
// Reading: a command that a gate or its class refuses is read to its end and kept as a null entry; a type
// id without a class ends the list (the bytes after it cannot be placed) and fails the stream.
class CommandList {
public:
    void encode(ChecksumSink& stream) const;
    // Replaces the held commands with those read.
    void decode(ByteStream& stream, const CommandFactory& factory);
    // Resets and drops every command, from the last to the first.
    void clear();

    std::vector<std::unique_ptr<Command>> commands;
};

// The body of the command batch the home sends to the server: final flag, tick, checksum, the commands in
// execution order and an optional byte block.
//
// Byte form: bool final, varint tick, varint checksum, varint count, per command the type id (varint) and
// its fields, then the byte block (int32 length, -1 for none, and the bytes).
struct CommandBatch {
    // Longest byte block accepted from the wire.
    static constexpr int32_t kMaxExtraBytes = 1 << 20;

    bool finalBatch = false;
    int32_t tick = 0;
    int32_t checksum = 0;
    std::vector<std::unique_ptr<Command>> commands;
    std::vector<char> extraBytes; // written only when non-empty and sendExtraBytes is set
    bool sendExtraBytes = false;

    CommandBatch() = default;
    ~CommandBatch() { clear(); }
    CommandBatch(const CommandBatch&) = delete;
    CommandBatch& operator=(const CommandBatch&) = delete;

    void encode(ChecksumSink& stream) const;
    // Reads a whole batch (server commands and deliveries allowed as the gates say). False (reported) when
    // the bytes are refused: the batch is then left empty. A command refused by a gate or by its class is
    // skipped.
    bool decode(ByteStream& stream, const CommandFactory& factory, bool allowDelivery = false,
                bool allowServer = true);
    // Resets and drops every command; every value back to its default.
    void clear();
};

} // namespace ql
