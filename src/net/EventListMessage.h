#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "net/Message.h"

// The server's live-event list (49003, service 9): each message carries the whole list, which replaces
// the one the message manager holds (see MessageManager::rebuildRecords).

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

} // namespace ql
