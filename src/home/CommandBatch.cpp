/*
 * Writes and reads commands in bulk, as a plain list or as a batch with a header and an optional
 * byte block. Both readers rely on the inStep answer of CommandFactory::decodeCommand to tell a
 * refused command, after which reading goes on, from one whose end is unknown, after which it must
 * stop. A batch is all or nothing towards its caller: a stream failure at any point empties it.
 */
#include "home/CommandBatch.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "core/String.h"
#include "home/CommandFactory.h"
#include "home/CommandTexts.h"
#include "home/HomeWire.h"

namespace ql {

namespace texts = command_texts;

namespace {

// Popping alone would delete a command without the reset that must come first, so the reset runs
// while the vector still owns it.
void dropAll(std::vector<std::unique_ptr<Command>>& commands) {
    while (!commands.empty()) {
        if (commands.back() != nullptr) {
            commands.back()->reset();
        }
        commands.pop_back();
    }
}

} // namespace

void CommandList::encode(ChecksumSink& stream) const {
    // The earlier setting is kept and put back at the end, since the caller may already have
    // paused the checksum.
    const bool wasEnabled = stream.isChecksumEnabled();
    stream.setChecksumEnabled(false);
    stream.writeVarInt(static_cast<int32_t>(commands.size()));
    for (const auto& command : commands) {
        if (command != nullptr) {
            CommandFactory::writeCommand(stream, *command);
        }
    }
    stream.setChecksumEnabled(wasEnabled);
}

void CommandList::decode(ByteStream& stream, const CommandFactory& factory) {
    const bool wasEnabled = stream.isChecksumEnabled();
    stream.setChecksumEnabled(false);
    clear();
    // Every command takes at least one byte.
    const int32_t count = home_wire::readListCount(stream);
    commands.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && !stream.hasFailed(); ++i) {
        bool inStep = false;
        commands.push_back(factory.decodeCommand(stream, true, true, &inStep));
        // A null result alone does not tell a refused command from an unknown type id; inStep
        // does.
        if (!inStep && !stream.hasFailed()) {
            home_wire::refuse(stream, texts::kListUnknownType);
        }
    }
    stream.setChecksumEnabled(wasEnabled);
}

void CommandList::clear() {
    dropAll(commands);
}

void CommandBatch::encode(ChecksumSink& stream) const {
    // Null entries write no bytes, so they must not be counted: for {A, null, B} the count is 2,
    // and a reader finds the byte block right after B.
    int32_t count = 0;
    for (const auto& command : commands) {
        count += command != nullptr ? 1 : 0;
    }
    const auto header = [this, count](auto& out) {
        out.writeBoolean(finalBatch);
        out.writeVarInt(tick);
        out.writeVarInt(checksum);
        out.writeVarInt(count);
    };
    if (stream.isByteStream()) {
        // One byte for the boolean and at most five for each of the three varints.
        static_cast<ByteStream&>(stream).writeRecord(1 + 3 * 5, header);
    } else {
        header(stream);
    }
    for (const auto& command : commands) {
        if (command != nullptr) {
            CommandFactory::writeCommand(stream, *command);
        }
    }
    if (sendExtraBytes && !extraBytes.empty()) {
        stream.writeBytes(extraBytes.data(), static_cast<int32_t>(extraBytes.size()));
    } else {
        // The length is written even without a block, because decode reads one unconditionally
        // after the commands.
        stream.writeBytes(nullptr, -1);
    }
}

bool CommandBatch::decode(ByteStream& stream, const CommandFactory& factory, bool allowDelivery, bool allowServer) {
    clear();
    finalBatch = stream.readBoolean();
    tick = stream.readVarInt();
    checksum = stream.readVarInt();
    const int32_t count = home_wire::readListCount(stream);
    commands.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && !stream.hasFailed(); ++i) {
        bool inStep = false;
        std::unique_ptr<Command> command = factory.decodeCommand(stream, allowDelivery, allowServer, &inStep);
        if (!inStep) {
            if (!stream.hasFailed()) {
                home_wire::refuse(stream, texts::kListUnknownType);
            }
            break;
        }
        if (command != nullptr) {
            commands.push_back(std::move(command));
        }
    }
    if (!stream.hasFailed()) {
        const int32_t length = stream.readBytesLength();
        // The length is checked against the cap and the bytes left before anything is read: a
        // claim of 500 with 20 bytes left is refused. Lengths of 0 and -1 pass both branches and
        // leave extraBytes empty.
        if (length > kMaxExtraBytes || (length > 0 && length > stream.getLength() - stream.getPosition())) {
            reportError(String::format(texts::kBatchExtraTooLong, length));
            home_wire::refuse(stream, texts::kBatchRefused);
        } else if (length > 0) {
            std::unique_ptr<char[]> bytes = stream.readBytes(length, kMaxExtraBytes);
            if (bytes != nullptr && !stream.hasFailed()) {
                extraBytes.assign(bytes.get(), bytes.get() + length);
            }
        }
    }
    if (stream.hasFailed()) {
        clear();
        return false;
    }
    return true;
}

// decode starts from this state and does not set sendExtraBytes, so a block it read is written
// again only after the caller sets that flag.
void CommandBatch::clear() {
    dropAll(commands);
    extraBytes.clear();
    finalBatch = false;
    sendExtraBytes = false;
    tick = 0;
    checksum = 0;
}

} // namespace ql
