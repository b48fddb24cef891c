/*
 * Writes and reads the bodies of three messages: a batch of commands (14102), a single command
 * (24111) and a list of reward options with two extra rewards (24123). The first two hand the work
 * to CommandBatch, CommandFactory and readPushedCommand, while 24123 goes through RewardOption and
 * the optional entry helpers. Each encode and decode pair must keep the same field order, because
 * apart from presence flags and a count nothing in these bodies marks where a field begins.
 */
#include "net/CommandMessages.h"

#include "core/Log.h"
#include "core/String.h"
#include "home/CommandFactory.h"
#include "home/PayloadRecords.h"
#include "net/WireHelpers.h"
#include "home/DeliveryCommand.h"

namespace ql {

namespace {

// Runs the command's own reset before freeing it and accepts null, so decode and clear of 24111
// can call it in any state.
void resetAndDelete(std::unique_ptr<Command>& command) {
    if (command != nullptr) {
        command->reset();
        command.reset();
    }
}

} // namespace

void Message14102::encode() { CommandBatch::encode(stream()); }

bool Message14102::decode() {
    // The stream is tested as well as the batch result, so a batch reported as read from a failed
    // stream is still refused.
    return CommandBatch::decode(stream(), CommandFactory::getInstance(), false, false) && !stream().hasFailed();
}

void Message14102::clear() {
    CommandBatch::clear();
    Message::clear();
}

void Message24111::encode() {
    // Without a command the body stays empty.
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

namespace {

// A null entry costs just the false flag; otherwise true is followed by the entry. readOptional
// mirrors this.
void writeOptional(ChecksumSink& s, const std::unique_ptr<RewardEntry>& entry) {
    s.writeBoolean(entry != nullptr);
    if (entry != nullptr) {
        encodeRewardEntry(s, *entry);
    }
}

bool readOptional(ByteStream& s, std::unique_ptr<RewardEntry>& entry) {
    entry.reset();
    // The stream is checked after the flag so that no entry is decoded from a failed read. A
    // failure inside the entry is caught below, where the partly filled entry is dropped.
    if (s.readBoolean() && !s.hasFailed()) {
        entry = std::make_unique<RewardEntry>();
        decodeRewardEntry(s, *entry);
    }
    if (s.hasFailed()) {
        entry.reset();
        return false;
    }
    return true;
}

} // namespace

void RewardOption::encode(ChecksumSink& s) const {
    s.writeVarInt(a);
    s.writeVarInt(b);
    s.writeVarInt(c);
    s.writeBoolean(flag);
    // The main reward has no presence flag, so a null one is written as a default entry; leaving
    // it out would shift the fields that follow.
    encodeRewardEntry(s, main != nullptr ? *main : RewardEntry());
    writeOptional(s, second);
    writeOptional(s, third);
    writeOptional(s, fourth);
}

bool RewardOption::decode(ByteStream& s) {
    // Besides dropping old values, clear creates the main entry that is dereferenced below.
    clear();
    a = s.readVarInt();
    b = s.readVarInt();
    c = s.readVarInt();
    flag = s.readBoolean();
    decodeRewardEntry(s, *main);
    if (s.hasFailed() || !readOptional(s, second) || !readOptional(s, third) || !readOptional(s, fourth)) {
        clear();
        return false;
    }
    return true;
}

void RewardOption::clear() {
    a = b = c = 0;
    flag = false;
    // After clear, main is a default entry and not null, unlike the three optional rewards.
    main = std::make_unique<RewardEntry>();
    second.reset();
    third.reset();
    fourth.reset();
}

void Message24123::encode() {
    ByteStream& s = stream();
    s.writeVarInt(requestId);
    s.writeVarInt(static_cast<int32_t>(options.size()));
    for (const std::unique_ptr<RewardOption>& option : options) {
        if (option != nullptr) {
            option->encode(s);
        } else {
            RewardOption().encode(s); // keeps the count honest
        }
    }
    writeOptional(s, extraA);
    writeOptional(s, extraB);
}

bool Message24123::decode() {
    ByteStream& s = stream();
    options.clear();
    extraA.reset();
    extraB.reset();
    requestId = s.readVarInt();
    // An option takes at least three varints, its flag, a main reward (three varints and a row
    // reference) and three presence flags, which share one byte.
    constexpr int32_t kMinOptionBytes = 3 + 1 + 4 + 1;
    const int32_t wireCount = s.readVarInt();
    if (wireCount < 0) {
        // Marks the stream as failed so that the shared check below rejects a negative count.
        wire::failStream(s);
    }
    // The minimum adds up to 9 bytes, so a claimed 20 options would need at least 180.
    const int32_t count = wire::checkedCount(s, wireCount, kMinOptionBytes);
    if (s.hasFailed()) {
        return false;
    }
    // Must stay ahead of reserve, so that the count read from the stream cannot ask for room for
    // more than kMaxOptions.
    if (count > kMaxOptions) {
        reportError(String::format("request reply of %d options refused", count).c_str(), false);
        wire::failStream(s);
        return false;
    }
    options.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto option = std::make_unique<RewardOption>();
        if (!option->decode(s)) {
            // One bad option discards those already read; requestId keeps the value just read.
            options.clear();
            return false;
        }
        options.push_back(std::move(option));
    }
    if (!readOptional(s, extraA) || !readOptional(s, extraB)) {
        options.clear();
        // extraB needs no reset here: it was emptied at the start, and readOptional empties it
        // again if it fails.
        extraA.reset();
        return false;
    }
    return true;
}

void Message24123::clear() {
    requestId = 0;
    options.clear();
    extraA.reset();
    extraB.reset();
    Message::clear();
}

} // namespace ql
