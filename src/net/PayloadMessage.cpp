/*
 * Forwards encoding and clearing to the one payload the message owns, and lets a payload clear
 * itself before it is replaced or dropped by clear().
 */
#include "net/PayloadMessage.h"

namespace ql {

void PayloadMessage::setPayload(std::unique_ptr<MessagePayload> payload) {
    if (payload_ != nullptr) {
        payload_->clear();
    }
    payload_ = std::move(payload);
}

void PayloadMessage::encode() {
    if (payload_ == nullptr) {
        return;
    }
    stream().writeVarInt(payload_->kind());
    payload_->encode(stream());
}

void PayloadMessage::clear() {
    if (payload_ != nullptr) {
        payload_->clear();
        payload_.reset();
    }
    Message::clear();
}

} // namespace ql
