/*
 * Writes and reads two numbers followed by a counted list of commands. encode and decode must keep
 * the same field order, and decode and clear share dropCommands to release what the message held
 * before.
 */
#include "net/Message14105.h"

#include "home/CommandFactory.h"
#include "net/WireHelpers.h"

namespace ql {

void Message14105::encode() {
    ByteStream& s = stream();
    s.writeVarInt(valueA);
    s.writeVarInt(valueB);
    // Null entries are skipped, so the count is taken before anything is listed: three entries
    // with one null write 2 and then two commands.
    int32_t count = 0;
    for (const auto& command : commands) {
        count += command != nullptr ? 1 : 0;
    }
    s.writeVarInt(count);
    for (const auto& command : commands) {
        if (command != nullptr) {
            CommandFactory::writeCommand(s, *command);
        }
    }
}

bool Message14105::decode() {
    ByteStream& s = stream();
    dropCommands();
    valueA = s.readVarInt();
    valueB = s.readVarInt();
    const int32_t count = wire::checkedCount(s, s.readVarInt(), 1);
    commands.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && !s.hasFailed(); ++i) {
        std::unique_ptr<Command> command = CommandFactory::getInstance().decodeCommand(s, false, false);
        if (command == nullptr) {
            // Marking the stream failed sends this case through the common cleanup below, so no
            // partly read list remains.
            wire::failStream(s);
            break;
        }
        commands.push_back(std::move(command));
    }
    if (s.hasFailed()) {
        dropCommands();
        valueA = valueB = 0;
        return false;
    }
    return true;
}

void Message14105::dropCommands() {
    // Each command is reset while it still exists; clearing the vector then deletes it.
    for (auto& command : commands) {
        if (command != nullptr) {
            command->reset();
        }
    }
    commands.clear();
}

void Message14105::clear() {
    dropCommands();
    valueA = valueB = 0;
    Message::clear();
}

} // namespace ql
