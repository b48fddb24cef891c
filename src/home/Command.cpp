/*
 * Resets the four base values of a command and moves them through its byte and JSON forms. The
 * byte form has no field names, so encode and decode depend on the same order, and a change to one
 * needs the same change in the other. A class with its own fields runs these methods first and
 * then handles its additions. The JSON form goes by member name, so fromJson can fill a command
 * partly and report what it did not find.
 */
#include "home/Command.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "core/String.h"
#include "home/CommandTexts.h"
#include "json/JsonNode.h"

namespace ql {

namespace texts = command_texts;

Command::~Command() {
    playerId_ = LongId();
}

void Command::reset() {
    decodeFailed_ = false;
    executeTick_ = -1;
    addedTick_ = -1;
    playerId_ = LongId();
}

void Command::encode(ChecksumSink& stream) const {
    const auto header = [this](auto& out) {
        out.writeVarInt(addedTick_);
        out.writeVarInt(executeTick_);
        out.writeVarInt(playerId_.high);
        out.writeVarInt(playerId_.low);
    };
    // The record size is an upper bound: four varints of at most five bytes for 32 bits. Another
    // base value would need it raised to 5 * 5.
    if (stream.isByteStream()) {
        static_cast<ByteStream&>(stream).writeRecord(4 * 5, header);
    } else {
        header(stream);
    }
}

void Command::decode(ByteStream& stream) {
    addedTick_ = stream.readVarInt();
    executeTick_ = stream.readVarInt();
    playerId_.high = stream.readVarInt();
    playerId_.low = stream.readVarInt();
    // A failed stream is left out because the tick it yields says nothing about the sender. The
    // missing tick is only logged; the command is still accepted.
    if (addedTick_ == -1 && !stream.hasFailed() && !isServerCommandType(getType())) {
        debugLog(String::format(texts::kUnstampedCommand, getType()));
    }
}

std::unique_ptr<JsonObject> Command::toJson() const {
    auto object = std::make_unique<JsonObject>(4);
    object->add(texts::kAddedTickKey, new JsonNumber(addedTick_));
    object->add(texts::kExecuteTickKey, new JsonNumber(executeTick_));
    object->add(texts::kPlayerIdHighKey, new JsonNumber(playerId_.high));
    object->add(texts::kPlayerIdLowKey, new JsonNumber(playerId_.low));
    return object;
}

void Command::fromJson(const JsonObject& payload) {
    // All four are looked up before any is stored, so that every missing one is reported.
    const JsonNumber* addedTick = payload.getNumber(texts::kAddedTickKey, true);
    const JsonNumber* executeTick = payload.getNumber(texts::kExecuteTickKey, true);
    const JsonNumber* high = payload.getNumber(texts::kPlayerIdHighKey, true);
    const JsonNumber* low = payload.getNumber(texts::kPlayerIdLowKey, true);
    // A body holding only a tick of 120 sets the added tick, reports three members and keeps the
    // other three fields.
    if (addedTick != nullptr) {
        addedTick_ = addedTick->getInt();
    } else {
        reportError(texts::kMissingAddedTick, true);
    }
    if (executeTick != nullptr) {
        executeTick_ = executeTick->getInt();
    } else {
        reportError(texts::kMissingExecuteTick, true);
    }
    if (high != nullptr) {
        playerId_.high = high->getInt();
    } else {
        reportError(texts::kMissingPlayerIdHigh, true);
    }
    if (low != nullptr) {
        playerId_.low = low->getInt();
    } else {
        reportError(texts::kMissingPlayerIdLow, true);
    }
}

} // namespace ql
