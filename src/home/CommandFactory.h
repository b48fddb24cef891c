#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "home/Command.h"

namespace ql {

class ByteStream;
class ChecksumSink;
class JsonObject;

// Makes a new command of one class with every field at its initial value.
using CommandCreator = std::unique_ptr<Command> (*)();

template <typename T>
std::unique_ptr<Command> createCommandOf() {
    return std::make_unique<T>();
}

// One row of a registration table: a type id and the creator of its class.
struct CommandRegistration {
    int32_t typeId;
    CommandCreator create;
};

// Creates home commands by type id, and reads and writes a command together with its type id, in bytes
// and as JSON.
//
// The command classes are registered in one table (registerTypes), with a uniqueness check: an id claimed
// twice, an id outside 0..999, and a creator whose commands answer another type id are reported and
// refused, so two classes never share an id. Lookups are O(1) (an array indexed by type id).
// The delivery command (type 1000) is never created here.
//
// Registration happens at start-up on the main thread; afterwards the factory is only read, on the main
// thread. Not thread-safe.
class CommandFactory {
public:
    // Type ids 0..kTypeLimit - 1 can be registered.
    static constexpr int32_t kTypeLimit = 1000;

    CommandFactory() = default;
    CommandFactory(const CommandFactory&) = delete;
    CommandFactory& operator=(const CommandFactory&) = delete;

    // The process-wide factory, created on first use with every home command class registered
    // (registerHomeCommands).
    static CommandFactory& getInstance();

    // Registers one class; false (reported) for an id out of range or already taken, a null creator, or a
    // creator whose command's getType differs from typeId. The first registration of an id stays.
    bool registerType(int32_t typeId, CommandCreator create);
    // Registers every row; true when all of them were accepted.
    bool registerTypes(std::span<const CommandRegistration> table);
    bool isRegistered(int32_t typeId) const;
    int getRegisteredCount() const { return registeredCount_; }

    // Whether an id without a class is reported (by create and decodeCommand); on at start. Process-wide,
    // main thread only.
    static void setDiagnostics(bool on);
    static bool getDiagnostics();

    // A new command of the type, owned by the caller. Null for an id without a class and for the delivery
    // command type (reported under the diagnostics setting).
    std::unique_ptr<Command> create(int32_t typeId) const;

    // Reads one command as writeCommand wrote it: the type id (varint), then the class's own form.
    // Null when the id has no class, when a gate refuses it (ids of 1000 and above need allowDelivery,
    // server ids 200..499 need allowServer; the command is still read to its end, then dropped), or when
    // decoding fails (the stream ran out or was malformed, or the class refused what it read). A failed
    // stream stays failed, so the caller drops the rest of the unit. inStep, when given, tells whether the
    // stream stands after the command (false for an unknown id and a failed stream: what follows cannot be
    // placed).
    std::unique_ptr<Command> decodeCommand(ByteStream& stream, bool allowDelivery, bool allowServer,
                                           bool* inStep = nullptr) const;

    // A new command equal to command, made through its byte form (both gates open); null (reported) for a
    // class the factory does not create, such as the delivery command.
    std::unique_ptr<Command> copyCommand(const Command& command) const;

    // The command's type id as a varint, then Command::encode.
    static void writeCommand(ChecksumSink& stream, const Command& command);

    // Adds the command's JSON envelope to envelope: the type id (a number under the type key), then the
    // command's Command::toJson under the body key.
    static void toJson(JsonObject& envelope, const Command& command);
    // The command an envelope describes, owned by the caller: created by its type id, then filled from the
    // body when there is one (without a body it keeps its initial fields). Null, reported, without a numeric
    // 32-bit type id; null for an id without a class. Missing body members are reported by
    // Command::fromJson, and the partly filled command is still returned.
    std::unique_ptr<Command> fromJson(const JsonObject& envelope) const;

private:
    std::array<CommandCreator, kTypeLimit> creators_{};
    int registeredCount_ = 0;
};

} // namespace ql
