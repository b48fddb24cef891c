#pragma once

#include <cstdint>
#include <span>

#include "net/Message.h"

// Creates messages by type id for the receive paths.
//
// Every message class of the program is registered in one table (MessageTypes.cpp, kMessageTypes), with a
// uniqueness check when the registry is built: a type id claimed twice, an id outside 10000..49999, or a
// creator whose message answers another type id is reported and refused, so two classes never share an
// id. Adding a class is one row: {typeId, &createMessageOf<MessageNNNNN>, datagram}. Lookups are O(1).
//
// A factory made with datagramMode 1 (a battle datagram socket's) creates only the types marked as
// datagram types; the TCP connection's factory (datagramMode 0) creates every registered type.
//
// The registry is built once, on first use (thread-safe); afterwards it is only read, from any thread.

namespace ql {

using MessageCreator = Message* (*)();

template <typename T>
Message* createMessageOf() {
    return new T();
}

struct MessageRegistration {
    int32_t typeId;
    MessageCreator create;
    bool datagram; // may arrive in (or be read from) a battle datagram
};

class MessageFactory {
public:
    static constexpr int32_t kFirstType = 10000;
    static constexpr int32_t kTypeLimit = 50000; // ids kFirstType..kTypeLimit - 1

    explicit MessageFactory(int32_t datagramMode = 0) : datagramMode_(datagramMode != 0) {}
    virtual ~MessageFactory() = default;
    MessageFactory(const MessageFactory&) = delete;
    MessageFactory& operator=(const MessageFactory&) = delete;

    // Back to TCP mode.
    virtual void reset() { datagramMode_ = false; }
    // A new message of the class registered for the type id, with its defaults; null for an id without a
    // class (or one not allowed in datagram mode).
    virtual MessagePtr createMessage(int32_t typeId) const;

    bool isDatagramMode() const { return datagramMode_; }

    // Whether a class is registered for the id.
    static bool isRegistered(int32_t typeId);
    static int registeredCount();
    // Checks a table as the registry does; false (reported) when any row is refused. Used by the registry
    // and by tests of tables.
    static bool checkTable(std::span<const MessageRegistration> table);

private:
    bool datagramMode_;
};

// The program's registration table (MessageTypes.cpp).
std::span<const MessageRegistration> messageTypeTable();

} // namespace ql
