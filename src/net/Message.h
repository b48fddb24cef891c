#pragma once

#include <cstdint>
#include <memory>

#include "core/ByteStream.h"
#include "core/String.h"

// The unit of traffic with the game server: a typed object whose fields are written into (and read back
// from) its own body stream. The same body travels in a TCP frame (net/FrameCodec.h) or in a datagram
// record (net/UdpSocket.h).
//
// Ownership: one owner at a time (the builder, then the message manager and the connection's queue, then
// the sender thread; on receipt the I/O thread, the incoming queue, then the dispatcher). Whoever ends a
// message's life clears it before deleting it; MessagePtr does both.
//
// A message belongs to one thread at a time and has no locks of its own.

namespace ql {

class Message {
public:
    explicit Message(int32_t version = 0) : version(version) {}
    // Reserves initialCapacity bytes of body at once.
    Message(int32_t version, int32_t initialCapacity) : version(version), body_(initialCapacity) {}
    virtual ~Message() = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // Writes the fields into the body (the base writes nothing: a body starts with the class's fields).
    virtual void encode() {}
    // Reads the fields back from the body; false when the body ran out or held a malformed field (the
    // body's sticky failure is then set). A class that refuses a value it read also answers false.
    virtual bool decode() { return !body_.hasFailed(); }
    virtual int32_t serviceId() const = 0;
    virtual int32_t messageType() const = 0;
    // The same text for every message.
    virtual const String& name() const;
    // Frees what the message owns, restores the constructor's defaults, empties the body and sets
    // version to 0. Clearing twice is harmless.
    virtual void clear();

    ByteStream& stream() { return body_; }
    const ByteStream& stream() const { return body_; }

    // Replaces the body by a copy of n received bytes, ready for decode.
    void setBody(const char* bytes, int32_t n);
    // Copies this message's body into target and decodes target; an empty body is logged and nothing is
    // copied (false).
    bool copyBodyTo(Message& target) const;

    // "type (service)": for log lines; never shows field values (bodies may hold credentials).
    String describe() const;

    int32_t version = 0; // low 16 bits travel in the frame header
    int32_t reserved = 0;

private:
    ByteStream body_;
};

// Clears, then deletes: the one way a message ends.
struct MessageDeleter {
    void operator()(Message* message) const {
        if (message != nullptr) {
            message->clear();
            delete message;
        }
    }
};
using MessagePtr = std::unique_ptr<Message, MessageDeleter>;

template <typename T, typename... Args>
std::unique_ptr<T, MessageDeleter> makeMessage(Args&&... args) {
    return std::unique_ptr<T, MessageDeleter>(new T(std::forward<Args>(args)...));
}

// A message whose type is chosen at construction: service 0, no fields. Only the connection's handshake
// builds these.
class GenericMessage final : public Message {
public:
    explicit GenericMessage(int32_t typeId, int32_t version = 0) : Message(version), typeId_(typeId) {}
    int32_t serviceId() const override { return 0; }
    int32_t messageType() const override { return typeId_; }

private:
    int32_t typeId_;
};

// Direction of a type id: client types are 10000..19999, 30000 and 39001..39004; server types
// 20000..29999 (29997 is the client's own), 40000 and 49001..49003.
bool isClientMessageType(int32_t typeId);
bool isServerMessageType(int32_t typeId);

} // namespace ql
