#pragma once

#include <cstdint>
#include <memory>

#include "net/Message.h"

// The abstract message of type 20801: it carries one polymorphic payload object and leaves its service to
// a subclass. Its body is the payload's kind (a varint) followed by what the payload writes. Main thread
// only, as every message.

namespace ql {

// What a payload message carries: an object that names its kind, writes itself and clears itself.
class MessagePayload {
public:
    virtual ~MessagePayload() = default;
    virtual int32_t kind() const = 0;
    virtual void encode(ByteStream& stream) const = 0;
    virtual void clear() = 0;
};

class PayloadMessage : public Message {
public:
    static constexpr int32_t kType = 20801;

    explicit PayloadMessage(int32_t version = 0) : Message(version) {}
    int32_t messageType() const override { return kType; }

    // The message owns the payload from then on (a previous one is cleared and dropped).
    void setPayload(std::unique_ptr<MessagePayload> payload);
    const MessagePayload* payload() const { return payload_.get(); }

    // The payload's kind as a varint, then the payload's own body; nothing without a payload.
    void encode() override;
    // The payload clears itself and is dropped, then the base clear.
    void clear() override;

private:
    std::unique_ptr<MessagePayload> payload_;
};

} // namespace ql
