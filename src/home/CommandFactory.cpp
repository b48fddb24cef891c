/*
 * Maps type ids to creators and uses that table to rebuild commands from bytes, from JSON and, for
 * copies, from another command's bytes. Registration fills the table first; after that every way
 * of making a command goes through create, so one place decides and reports what an id means. A
 * command read from bytes then passes its own decode, the two gates and the failure checks before
 * the caller gets it.
 */
#include "home/CommandFactory.h"

#include <limits>

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "core/String.h"
#include "home/CommandTexts.h"
#include "home/HomeCommands.h"
#include "json/JsonNode.h"

namespace ql {

namespace texts = command_texts;

namespace {

// Commands are reset before they are deleted, so that every class releases what it owns the same way.
void dispose(std::unique_ptr<Command>& command) {
    // The first reset is the command's own and releases what it carries; the second is the
    // pointer's and deletes it. Swapped, there would be no command left to clean up.
    command->reset();
    command.reset();
}

bool diagnostics = true;

} // namespace

void CommandFactory::setDiagnostics(bool on) {
    diagnostics = on;
}

bool CommandFactory::getDiagnostics() {
    return diagnostics;
}

CommandFactory& CommandFactory::getInstance() {
    static CommandFactory factory;
    // Static initialization runs the registration once, after the factory is constructed.
    // registerHomeCommands must use the reference it is given: calling getInstance from there
    // would re-enter this initialization.
    static const bool registered = registerHomeCommands(factory);
    (void)registered;
    return factory;
}

bool CommandFactory::registerType(int32_t typeId, CommandCreator create) {
    if (typeId < 0 || typeId >= kTypeLimit) {
        reportError(String::format(texts::kTypeOutOfRange, typeId, kTypeLimit - 1));
        return false;
    }
    if (create == nullptr) {
        reportError(String::format(texts::kNullCreator, typeId));
        return false;
    }
    if (creators_[typeId] != nullptr) {
        reportError(String::format(texts::kDuplicateType, typeId));
        return false;
    }
    // The id that decoding and the JSON envelope will carry is the one the class answers.
    std::unique_ptr<Command> sample = create();
    // A creator that returns null counts as type -1, which cannot match because typeId is at least
    // 0 by now.
    const int madeType = sample != nullptr ? sample->getType() : -1;
    if (madeType != typeId) {
        reportError(String::format(texts::kCreatorTypeMismatch, typeId, madeType));
        return false;
    }
    creators_[typeId] = create;
    ++registeredCount_;
    return true;
}

bool CommandFactory::registerTypes(std::span<const CommandRegistration> table) {
    bool allAccepted = true;
    for (const CommandRegistration& row : table) {
        // registerType stands left of the && so that it runs for the remaining rows even after one
        // has been refused.
        allAccepted = registerType(row.typeId, row.create) && allAccepted;
    }
    return allAccepted;
}

bool CommandFactory::isRegistered(int32_t typeId) const {
    return typeId >= 0 && typeId < kTypeLimit && creators_[typeId] != nullptr;
}

std::unique_ptr<Command> CommandFactory::create(int32_t typeId) const {
    if (isRegistered(typeId)) {
        return creators_[typeId]();
    }
    if (!diagnostics) {
        return nullptr;
    }
    if (typeId == kDeliveryCommandType) {
        reportError(texts::kDeliveryNotCreated, true);
    } else {
        reportError(String::format(texts::kUnknownType, typeId));
    }
    return nullptr;
}

std::unique_ptr<Command> CommandFactory::decodeCommand(ByteStream& stream, bool allowDelivery,
                                                       bool allowServer, bool* inStep) const {
    bool placed = false;
    // With a local to point at, the code below can write the answer without testing for null.
    if (inStep == nullptr) {
        inStep = &placed;
    }
    *inStep = false;
    const int32_t typeId = stream.readVarInt();
    if (stream.hasFailed()) {
        return nullptr;
    }
    std::unique_ptr<Command> command = create(typeId);
    if (command == nullptr) {
        return nullptr; // create has reported the id (under the diagnostics setting)
    }
    const int type = command->getType();
    command->decode(stream);
    *inStep = !stream.hasFailed();
    // A refused command is read all the same, so that what follows it in the stream stays readable.
    if ((type >= kDeliveryCommandType && !allowDelivery) || (isServerCommandType(type) && !allowServer)) {
        // inStep stays true here when the stream is intact, so the caller gets null and can still
        // read the next command.
        dispose(command);
        return nullptr;
    }
    if (command->hasDecodeFailed() || stream.hasFailed()) {
        debugLog(String::format(texts::kDecodeFailed, type));
        dispose(command);
        return nullptr;
    }
    return command;
}

std::unique_ptr<Command> CommandFactory::copyCommand(const Command& command) const {
    // Testing first makes the report independent of the diagnostics setting, which would silence
    // create.
    if (!isRegistered(command.getType())) {
        reportError(String::format(texts::kNotCopied, command.getType()));
        return nullptr;
    }
    // Only what the class's encode writes reaches the copy; any other field has its initial value
    // there.
    ByteStream stream(128);
    writeCommand(stream, command);
    stream.rewindForReading();
    return decodeCommand(stream, true, true);
}

void CommandFactory::writeCommand(ChecksumSink& stream, const Command& command) {
    stream.writeVarInt(command.getType());
    command.encode(stream);
}

void CommandFactory::toJson(JsonObject& envelope, const Command& command) {
    envelope.add(texts::kTypeKey, new JsonNumber(command.getType()));
    std::unique_ptr<JsonObject> body = command.toJson();
    if (body != nullptr) {
        // add receives a raw pointer, so ownership is released to the envelope.
        envelope.add(texts::kBodyKey, body.release());
    }
}

std::unique_ptr<Command> CommandFactory::fromJson(const JsonObject& envelope) const {
    const JsonNumber* type = envelope.getNumber(texts::kTypeKey, true);
    if (type == nullptr) {
        reportError(texts::kMissingType, true);
        return nullptr;
    }
    // A stored id beyond 32 bits would otherwise wrap onto another class's id.
    const int64_t typeId = type->getInt64();
    // For example, 4294967301 is 2^32 + 5 and would turn into id 5 if it were narrowed unchecked.
    if (typeId < std::numeric_limits<int32_t>::min() || typeId > std::numeric_limits<int32_t>::max()) {
        reportError(String::format(texts::kBadType, static_cast<long long>(typeId)));
        return nullptr;
    }
    std::unique_ptr<Command> command = create(static_cast<int32_t>(typeId));
    if (command == nullptr) {
        return nullptr;
    }
    if (const JsonObject* body = envelope.getObject(texts::kBodyKey, true); body != nullptr) {
        command->fromJson(*body);
    }
    return command;
}

} // namespace ql
