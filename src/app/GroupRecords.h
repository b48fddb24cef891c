#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/FieldTable.h"
#include "net/Message.h"

// Typed views over the group records that the message catalogue decodes (net/CatalogueRecords.h): a
// group's entry, one member of a group and a group's details (entry, text and member list, as 24301 and
// 24313 carry them). The bytes are read and written by the catalogue's field tables only; these classes
// name the fields and move the parts between messages and their holders. Plain values, one thread at a
// time.

namespace ql {

class ByteStream;
class CatalogueMessage;
class ChecksumSink;
class NamedRowRefs;

// The group entry of a group's details or of the own-group record (records::kGroupEntry), read only.
class GroupEntryView {
public:
    explicit GroupEntryView(const FieldRecord& entry) : entry_(&entry) {}
    const LongId& id() const;
    // The group's name (null when none was sent).
    const String* name() const;
    int32_t kind() const;
    int32_t memberCount() const;
    int32_t value3() const;
    int32_t value4() const;
    // The GlobalId of the group's data row (0 for none).
    int32_t rowId() const;
    const FieldRecord& fields() const { return *entry_; }

private:
    const FieldRecord* entry_;
};

// One member of a group (records::kGroupMember). A new member has every field 0 and slotId -1.
class GroupMember {
public:
    GroupMember();
    // Takes a member record of the catalogue (any other shape leaves a new member).
    explicit GroupMember(FieldRecord record);

    const LongId& id() const;
    int32_t roleIndex() const { return get(kRoleIndex); }
    int32_t score() const { return get(kScore); }
    int32_t presenceState() const { return get(kPresenceState); }
    int32_t lastSeenSeconds() const { return get(kLastSeen); }
    int32_t rankCount() const { return get(kRankCount); }
    int32_t altRank() const { return get(kAltRank); }
    int32_t rank() const { return get(kRank); }
    bool unavailable() const { return get(kUnavailable) != 0; }
    const NamedRowRefs* displayRecord() const;
    int32_t slotId() const { return get(kSlotId); }
    bool priority() const { return get(kPriority) != 0; }
    int32_t eventBlockCount() const { return get(kEventBlockCount); }
    // The group event block's ints 1 to 4 and 8 (0 outside).
    int32_t block(int index) const;
    int32_t groupEventUsed() const { return get(kGroupEventUsed); }
    int32_t groupEventLimit() const { return get(kGroupEventLimit); }
    int32_t groupEventCount() const { return get(kGroupEventCount); }
    bool groupEventEligible() const { return get(kGroupEventEligible) != 0; }
    int32_t lastValue() const { return get(kLastValue); }
    // Group events the member has left: the limit minus the used ones, never below 0.
    int32_t groupEventsLeft() const;

    void setId(const LongId& id);
    // A group status update (20207) for this member: presence state, slot, the group event flag and the
    // used, limit and count values. Going offline (a state of 0 after another) zeroes lastSeenSeconds.
    void applyUpdate(int32_t presenceState, int32_t slotId, bool eligible, int32_t used, int32_t limit,
                     int32_t count);

    void encode(ChecksumSink& stream) const;
    // False (member back at its defaults, stream failed) when the bytes do not hold a whole member.
    bool decode(ByteStream& stream);
    // Every field back to its initial value.
    void clear();

    const FieldRecord& fields() const { return record_; }
    FieldRecord& fields() { return record_; }

private:
    enum Index : int {
        kId = 0,
        kRoleIndex,
        kScore,
        kPresenceState,
        kLastSeen,
        kRankCount,
        kAltRank,
        kRank,
        kUnavailable,
        kDisplayRecord,
        kSlotId,
        kPriority,
        kEventBlockCount,
        kBlock1,
        kBlock2,
        kBlock3,
        kBlock4,
        kGroupEventUsed,
        kGroupEventLimit,
        kGroupEventCount,
        kBlock8,
        kGroupEventEligible,
        kLastValue,
    };
    int32_t get(Index index) const;
    void set(Index index, int64_t value);

    FieldRecord record_;
};

using GroupMemberList = std::vector<GroupMember>;

// A group's details: the group's entry, a text and the member list, each absent until set or decoded.
class GroupInfoRecord {
public:
    GroupInfoRecord() = default;
    // Takes a details record of the catalogue (records::kGroupProfile): its entry, text and members.
    static std::unique_ptr<GroupInfoRecord> fromProfile(FieldRecord profile);

    // The group's entry (null when none), and its id (null without an entry).
    const FieldRecord* getGroupRecord() const { return group_ ? &*group_ : nullptr; }
    const LongId* getGroupId() const;
    void setGroupRecord(FieldRecord entry) { group_ = std::move(entry); }
    const String* getText() const { return text_ ? &*text_ : nullptr; }
    void setText(std::optional<String> text) { text_ = std::move(text); }
    // The member list (null when the sender sent none, which differs from an empty list).
    const GroupMemberList* getMembers() const { return members_ ? &*members_ : nullptr; }
    GroupMemberList* getMembers() { return members_ ? &*members_ : nullptr; }
    void setMembers(std::optional<GroupMemberList> members) { members_ = std::move(members); }
    // Moves the member list out (the record keeps none).
    std::optional<GroupMemberList> takeMembers();

    // The record as the catalogue's details record (an entry at its defaults when none is held).
    FieldRecord toProfile() const;
    void encode(ChecksumSink& stream) const;
    // Reads a whole record; false (record emptied, stream failed) when the bytes run out or a count or
    // text does not fit in them.
    bool decode(ByteStream& stream);
    // A deep copy made by writing the record to a scratch stream and reading it back; null when the
    // written bytes cannot be read back (a text or a member list past what a record may hold).
    std::unique_ptr<GroupInfoRecord> clone() const;
    // Entry, text and members let go.
    void destroy();

private:
    std::optional<FieldRecord> group_;
    std::optional<String> text_;
    std::optional<GroupMemberList> members_;
};

// The group details message (24301) and the group info message (24313), both of the catalogue.
namespace group_details {
inline constexpr int32_t kDetailsType = 24301;
inline constexpr int32_t kInfoType = 24313;
// The details of a 24301 or 24313 (the message keeps an empty record); null for another message.
std::unique_ptr<GroupInfoRecord> takeInfo(Message& message);
// Whether a 24301 describes the player's own group (false for another message).
bool isOwnGroup(const Message& message);
// A new 24301 with the flag and a copy of the record's parts.
std::unique_ptr<CatalogueMessage, MessageDeleter> makeDetailsMessage(bool ownGroup, const GroupInfoRecord& info);
} // namespace group_details

} // namespace ql
