#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "home/Command.h"
#include "home/CommandBatch.h"
#include "net/Message.h"
#include "net/WireHelpers.h"

// The service-9 messages that carry home commands: the batch of commands the client ran (14102) and one
// server command injected into the home queue (24111). Commands are read through the process-wide
// CommandFactory; a command that does not decode fails the whole message.

namespace ql {

// The command batch (14102): its body is the home's CommandBatch (home/CommandBatch.h), which the home
// logic fills; the message only carries it. Server commands and deliveries are refused when read.
class Message14102 final : public Message, public CommandBatch {
public:
    static constexpr int32_t kType = 14102;
    explicit Message14102(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    void addCommand(std::unique_ptr<Command> command) { commands.push_back(std::move(command)); }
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
