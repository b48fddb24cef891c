#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "home/Command.h"
#include "net/Message.h"

// A client request of service 9 with two values and a list of home commands: valueA, valueB (varints),
// the command count (varint; 0 when there are none) and each command as the command factory writes it.
// A command that does not decode fails the whole message.

namespace ql {

class Message14105 final : public Message {
public:
    static constexpr int32_t kType = 14105;

    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    // Resets and deletes every command; both values back to 0.
    void clear() override;

    void addCommand(std::unique_ptr<Command> command) { commands.push_back(std::move(command)); }

    int32_t valueA = 0;
    int32_t valueB = 0;
    std::vector<std::unique_ptr<Command>> commands;

private:
    void dropCommands();
};

} // namespace ql
