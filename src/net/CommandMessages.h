#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "home/Command.h"
#include "home/CommandBatch.h"
#include "data/RewardEntry.h"
#include "net/Message.h"
#include "net/WireHelpers.h"

// The service-9 messages that carry home commands: the batch of commands the client ran (14102), one
// server command injected into the home queue (24111) and the reply to a request by id (24123). Commands are read through the process-wide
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

// One choice of a request reply: three numbers, a main reward (always present), up to three further
// rewards and a flag. On the wire the flag comes before the main reward.
struct RewardOption {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    std::unique_ptr<RewardEntry> main = std::make_unique<RewardEntry>();
    std::unique_ptr<RewardEntry> second;
    std::unique_ptr<RewardEntry> third;
    std::unique_ptr<RewardEntry> fourth;
    bool flag = false;

    void encode(ChecksumSink& stream) const;
    // False (stream failed) when the stream runs out or holds a bad reward.
    bool decode(ByteStream& stream);
    // Zeroes the numbers and the flag, empties the main reward and drops the others.
    void clear();
};

// The server's reply to a request by id (24123): the request id, the options offered and two optional
// extra rewards. The session hands it to the record that waits for that id; an unexpected one is dropped.
class Message24123 final : public Message {
public:
    static constexpr int32_t kType = 24123;
    static constexpr int32_t kMaxOptions = 1000;
    explicit Message24123(int32_t requestId = 0) : Message(0), requestId(requestId) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    int32_t requestId = 0;
    std::vector<std::unique_ptr<RewardOption>> options;
    std::unique_ptr<RewardEntry> extraA;
    std::unique_ptr<RewardEntry> extraB;
};

} // namespace ql
