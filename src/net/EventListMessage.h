#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "net/Message.h"

// The server's live-event list (49003, service 9): each message's events are appended to the list the
// message manager holds (see MessageManager::appendRecords).

namespace ql {

// One event of the list: its id and display order, two small numbers, a flag, a time stamp and three
// optional texts.
struct EventEntry {
    int32_t id = 0;
    int32_t order = 0;
    int32_t c = 0;
    int32_t d = 0;
    bool flag = false;
    int64_t stamp = 0;
    std::unique_ptr<String> textA;
    std::unique_ptr<String> textB;
    std::unique_ptr<String> textC;

    void encode(ByteStream& s) const;
    bool decode(ByteStream& s);
};

class Message49003 final : public Message {
public:
    static constexpr int32_t kType = 49003;
    // Texts of an entry are read up to this many bytes each.
    static constexpr int32_t kMaxTextBytes = 900000;
    // Entries held at most: a longer list is refused whole.
    static constexpr int32_t kMaxEntries = 10000;

    explicit Message49003(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    // A list that does not read whole leaves no entries.
    bool decode() override;
    void clear() override;

    std::vector<std::unique_ptr<EventEntry>> entries;
};

// The client's event-list status (39004, service 9): -1 after the home data when the client holds no
// probe targets, probes or events, and when the list's sort order is switched.
class Message39004 final : public Message {
public:
    static constexpr int32_t kType = 39004;
    explicit Message39004(int32_t value = -1) : Message(0), value(value) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override { stream().writeVarInt(value); }
    bool decode() override {
        value = stream().readVarInt();
        return !stream().hasFailed();
    }
    void clear() override {
        value = -1;
        Message::clear();
    }
    int32_t value;
};

// The client's choice in the event list (39003, service 9): kind 1 with a value and the chosen event's id,
// or the defaults 0, 0, -1.
class Message39003 final : public Message {
public:
    static constexpr int32_t kType = 39003;
    Message39003() : Message(0) {}
    Message39003(int32_t kind, int32_t value, int32_t eventId) : Message(0), kind(kind), value(value), eventId(eventId) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override {
        stream().writeVarInt(kind);
        stream().writeVarInt(value);
        stream().writeVarInt(eventId);
    }
    bool decode() override {
        kind = stream().readVarInt();
        value = stream().readVarInt();
        eventId = stream().readVarInt();
        return !stream().hasFailed();
    }
    void clear() override {
        eventId = -1;
        Message::clear();
    }
    int32_t kind = 0;
    int32_t value = 0;
    int32_t eventId = -1;
};

} // namespace ql
