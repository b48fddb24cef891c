/*
 * Writes and reads the live-event list as a varint count followed by that many entries.
 * EventEntry's encode and decode must keep the same field order, since nothing on the wire labels
 * a field. Decoding checks the count before reserving memory, and a failure leaves the list empty.
 */
#include "net/EventListMessage.h"

#include "core/Log.h"
#include "net/WireHelpers.h"

namespace ql {

void EventEntry::encode(ByteStream& s) const {
    s.writeVarInt(id);
    s.writeVarInt(order);
    s.writeVarInt(c);
    s.writeVarInt(d);
    s.writeBoolean(flag);
    s.writeLong(stamp);
    s.writeStringReference(textA.get());
    s.writeStringReference(textB.get());
    s.writeStringReference(textC.get());
}

bool EventEntry::decode(ByteStream& s) {
    id = s.readVarInt();
    order = s.readVarInt();
    c = s.readVarInt();
    d = s.readVarInt();
    flag = s.readBoolean();
    stamp = s.readLong();
    textA = s.readStringPointer(Message49003::kMaxTextBytes);
    textB = s.readStringPointer(Message49003::kMaxTextBytes);
    textC = s.readStringPointer(Message49003::kMaxTextBytes);
    return !s.hasFailed();
}

void Message49003::encode() {
    ByteStream& s = stream();
    s.writeVarInt(static_cast<int32_t>(entries.size()));
    for (const std::unique_ptr<EventEntry>& entry : entries) {
        if (entry != nullptr) {
            entry->encode(s);
        } else {
            // A null slot travels as a default entry, because skipping it would leave the reader
            // one entry short of the count.
            EventEntry().encode(s); // keeps the count honest
        }
    }
}

bool Message49003::decode() {
    ByteStream& s = stream();
    entries.clear();
    // Each entry takes at least 4 varints, a flag byte, 8 stamp bytes and three 4-byte text lengths.
    constexpr int32_t kMinEntryBytes = 4 + 1 + 8 + 12;
    const int32_t wireCount = s.readVarInt();
    if (wireCount < 0) {
        wire::failStream(s);
    }
    // An entry takes at least 25 bytes, so a count of 4 implies 100 or more. The failure test
    // below also catches the negative count.
    const int32_t count = wire::checkedCount(s, wireCount, kMinEntryBytes);
    if (s.hasFailed()) {
        return false;
    }
    // Exactly kMaxEntries is still accepted.
    if (count > kMaxEntries) {
        reportError(String::format("event list of %d entries refused", count).c_str(), false);
        wire::failStream(s);
        return false;
    }
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<EventEntry>();
        if (!entry->decode(s)) {
            // Entries already read are dropped too, so callers never see a partial list.
            entries.clear();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

void Message49003::clear() {
    entries.clear();
    entries.shrink_to_fit();
    Message::clear();
}

} // namespace ql
