#include "home/DeliveryCommand.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "home/CommandTexts.h"
#include "json/JsonNode.h"

namespace ql {

namespace texts = command_texts;

DeliveryCommand::DeliveryCommand(int deliveryKind) : deliveryKind_(deliveryKind) {}

// The rows are not ours; the text is released with its member.
DeliveryCommand::~DeliveryCommand() = default;

void DeliveryCommand::reset() {
    Command::reset();
    deliveryKind_ = -1;
    amount_ = 0;
    text_.clearToEmpty();
    rowA_ = nullptr;
    rowB_ = nullptr;
}

int DeliveryCommand::execute(HomeLogic& /*logic*/, int mode, int /*reserved*/) {
    if (deliveryKind_ < 0) {
        return 1;
    }
    if ((mode & kExecuteDeliveries) == 0) {
        return 0;
    }
    // The delivery kinds are applied by the player model's handlers, which this command does not know yet.
    reportError(String::format(texts::kDeliveryWithoutHandler, deliveryKind_));
    return 1;
}

void DeliveryCommand::encode(ChecksumSink& stream) const {
    Command::encode(stream);
    stream.writeVarInt(deliveryKind_);
    stream.writeVarInt(amount_);
    stream.writeString(text_);
    stream.writeDataReference(rowA_);
    stream.writeDataReference(rowB_);
}

void DeliveryCommand::decode(ByteStream& stream) {
    Command::decode(stream);
    deliveryKind_ = stream.readVarInt();
    amount_ = stream.readVarInt();
    text_ = stream.readString(kMaxStringLength);
    rowA_ = stream.readDataReference();
    rowB_ = stream.readDataReference();
}

std::unique_ptr<JsonObject> DeliveryCommand::toJson() const {
    std::unique_ptr<JsonObject> object = Command::toJson();
    object->add(texts::kDeliveryKindKey, new JsonNumber(deliveryKind_));
    return object;
}

void DeliveryCommand::fromJson(const JsonObject& payload) {
    Command::fromJson(payload);
    if (const JsonNumber* kind = payload.getNumber(texts::kDeliveryKindKey, true); kind != nullptr) {
        deliveryKind_ = kind->getInt();
    } else {
        reportError(texts::kMissingDeliveryKind, true);
    }
}

} // namespace ql
