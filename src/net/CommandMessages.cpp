#include "net/CommandMessages.h"

#include "home/CommandFactory.h"

namespace ql {

namespace {

void resetAndDelete(std::unique_ptr<Command>& command) {
    if (command != nullptr) {
        command->reset();
        command.reset();
    }
}

} // namespace

void Message14102::encode() {
    ByteStream& s = stream();
    s.writeBoolean(finalBatch);
    s.writeVarInt(tick);
    s.writeVarInt(checksum);
    s.writeVarInt(static_cast<int32_t>(commands.size()));
    for (const auto& command : commands) {
        if (command != nullptr) {
            CommandFactory::writeCommand(s, *command);
        }
    }
    s.writeBytes(nullptr, -1); // the optional block is never enabled
}

bool Message14102::decode() {
    ByteStream& s = stream();
    finalBatch = s.readBoolean();
    tick = s.readVarInt();
    checksum = s.readVarInt();
    const int32_t count = wire::checkedCount(s, s.readVarInt(), 1);
    commands.clear();
    commands.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && !s.hasFailed(); ++i) {
        std::unique_ptr<Command> command = CommandFactory::getInstance().decodeCommand(s, false, false);
        if (command == nullptr) {
            wire::failStream(s);
            break;
        }
        commands.push_back(std::move(command));
    }
    wire::readBlock(s, extraBytes);
    if (s.hasFailed()) {
        for (auto& command : commands) {
            resetAndDelete(command);
        }
        commands.clear();
        return false;
    }
    return true;
}

void Message14102::clear() {
    for (auto& command : commands) {
        resetAndDelete(command);
    }
    commands.clear();
    extraBytes.reset();
    finalBatch = false;
    tick = checksum = 0;
    Message::clear();
}

void Message24111::encode() {
    if (command != nullptr) {
        CommandFactory::writeCommand(stream(), *command);
    }
}

bool Message24111::decode() {
    resetAndDelete(command);
    command = CommandFactory::getInstance().decodeCommand(stream(), false, true);
    return command != nullptr && !stream().hasFailed();
}

void Message24111::clear() {
    resetAndDelete(command);
    Message::clear();
}

} // namespace ql
