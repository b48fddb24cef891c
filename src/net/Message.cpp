/*
 * Supplies the behaviour messages share: replacing, copying and emptying the body, log text, and
 * sorting type ids by direction.
 */
#include "net/Message.h"

#include <cstring>

#include "core/Log.h"

namespace ql {

const String& Message::name() const {
    static const String kName("Message");
    return kName;
}

void Message::clear() {
    body_.reset();
    version = 0;
}

void Message::setBody(const char* bytes, int32_t n) {
    if (bytes == nullptr || n <= 0) {
        body_.setBuffer(nullptr, 0);
        return;
    }
    // The copy lets the caller reuse its buffer at once; the body takes ownership of it.
    std::unique_ptr<char[]> copy(new char[static_cast<size_t>(n)]);
    std::memcpy(copy.get(), bytes, static_cast<size_t>(n));
    body_.setBuffer(std::move(copy), n);
}

bool Message::copyBodyTo(Message& target) const {
    const int32_t n = body_.getLength();
    if (n <= 0 || body_.getData() == nullptr) {
        debugLog(String::format("copyBodyTo: empty body of message %d", messageType()));
        return false;
    }
    target.setBody(body_.getData(), n);
    // True therefore means that the target also decoded the bytes, not merely that they were
    // copied.
    return target.decode();
}

String Message::describe() const { return String::format("%d (service %d)", messageType(), serviceId()); }

bool isClientMessageType(int32_t typeId) {
    return (typeId >= 10000 && typeId <= 19999) || typeId == 30000 || (typeId >= 39001 && typeId <= 39004);
}

bool isServerMessageType(int32_t typeId) {
    // 29997 lies in the range but is excluded, and isClientMessageType refuses it too, so both
    // functions answer false for it.
    return (typeId >= 20000 && typeId <= 29999 && typeId != 29997) || typeId == 40000 ||
           (typeId >= 49001 && typeId <= 49003);
}

} // namespace ql
