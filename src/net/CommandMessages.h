#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "home/Command.h"
#include "net/Message.h"
#include "net/WireHelpers.h"

// The service-9 messages that carry home commands: the batch of commands the client ran (14102) and one
// server command injected into the home queue (24111). Commands are read through the process-wide
// CommandFactory; a command that does not decode fails the whole message.

namespace ql {

class Message14102 final : public Message {
public:
    static constexpr int32_t kType = 14102;
    explicit Message14102(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    void addCommand(std::unique_ptr<Command> command) { commands.push_back(std::move(command)); }

    std::vector<std::unique_ptr<Command>> commands; // execution order
    int32_t tick = 0;
    int32_t checksum = 0;
    wire::ByteBlock extraBytes; // always sent as none
    bool finalBatch = false;
};

class Message24111 final : public Message {
public:
    static constexpr int32_t kType = 24111;
    explicit Message24111(int32_t version = 0) : Message(version) {}
    explicit Message24111(std::unique_ptr<Command> command) : command(std::move(command)) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    std::unique_ptr<Command> takeCommand() { return std::move(command); }
    std::unique_ptr<Command> command;
};

} // namespace ql
