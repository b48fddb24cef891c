#include "net/CommandMessages.h"

#include "home/CommandFactory.h"
#include "home/DeliveryCommand.h"

namespace ql {

namespace {

void resetAndDelete(std::unique_ptr<Command>& command) {
    if (command != nullptr) {
        command->reset();
        command.reset();
    }
}

} // namespace

void Message14102::encode() { CommandBatch::encode(stream()); }

bool Message14102::decode() {
    return CommandBatch::decode(stream(), CommandFactory::getInstance(), false, false) && !stream().hasFailed();
}

void Message14102::clear() {
    CommandBatch::clear();
    Message::clear();
}

void Message24111::encode() {
    if (command != nullptr) {
        CommandFactory::writeCommand(stream(), *command);
    }
}

bool Message24111::decode() {
    resetAndDelete(command);
    command = readPushedCommand(stream()); // a server command or a delivery
    return command != nullptr && !stream().hasFailed();
}

void Message24111::clear() {
    resetAndDelete(command);
    Message::clear();
}

} // namespace ql
