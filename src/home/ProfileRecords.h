#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CompressedString.h"
#include "core/LongId.h"
#include "core/String.h"
#include "home/PayloadRecords.h"

// The profile and group records that the messages about players and groups nest: a profile's details,
// a group's summary (and its extended form), member identities and statuses, paired identities, named
// id values, player list entries and two small id holders.
//
// Each record reads exactly what its encode writes (home/HomeWire.h: counts bounded, sticky failure).
// The player profile record itself is PlayerInfo (home/PlayerInfo.h); the short profile is
// ProfileSummary (home/PayloadRecords.h). Main thread only; each record owns what it points to.

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;

// A ProfileSummary, or null: a boolean, then the record when present.
void writeOptionalProfileSummary(ChecksumSink& stream, const ProfileSummary* summary);
std::unique_ptr<ProfileSummary> readOptionalProfileSummary(ByteStream& stream);

// The eight fields a ProfileSummary starts with, then a 64-bit value (two 32-bit halves) and five varints.
class ProfileDetails {
public:
    ProfileSummary head; // its trailing id list is not part of the details
    int64_t stamp = 0;
    std::array<int32_t, 5> values{};

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    std::unique_ptr<ProfileDetails> clone() const;
};

// A group's id (compact), name (at most 60 bytes), row of table 8 and seven ints.
class GroupSummary {
public:
    static constexpr int32_t kMaxNameLength = 60;

    GroupSummary() = default;
    virtual ~GroupSummary() = default;

    LongId id;
    std::unique_ptr<String> name;
    const GameData* row = nullptr;
    std::array<int32_t, 7> values{};

    virtual void clear();
    virtual void encode(ChecksumSink& stream) const;
    virtual void decode(ByteStream& stream);
    // 0 for the summary, 1 for the extended summary.
    virtual int kind() const { return 0; }
    std::unique_ptr<GroupSummary> clone() const;
};

// The summary, then an int list and three ints.
class GroupSummaryEx : public GroupSummary {
public:
    std::vector<int32_t> list;
    std::array<int32_t, 3> more{};

    void clear() override;
    void encode(ChecksumSink& stream) const override;
    void decode(ByteStream& stream) override;
    int kind() const override { return 1; }
};

// Wire: id (two 32-bit ints), value1, value2, value3, the identity.
class MemberIdentity {
public:
    std::unique_ptr<LongId> id;
    int32_t value1 = 0;
    std::unique_ptr<NamedRowRefs> identity;
    int32_t value3 = 0;
    int32_t value2 = 0;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    std::unique_ptr<MemberIdentity> clone() const;
};

// Wire: a, b, id (two 32-bit ints), c, idA, idB (compact), three flags, the members, row, d, last flag.
class GroupMemberStatus {
public:
    int32_t a = 0;
    int32_t b = 0;
    LongId id;
    int32_t c = 0;
    LongId idA;
    LongId idB;
    std::array<bool, 3> flags{};
    std::vector<std::unique_ptr<MemberIdentity>> members;
    const GameData* row = nullptr;
    int32_t d = 0;
    bool lastFlag = false;
    // Not on the wire: whether the team came inside a contact's presence record, and its place score.
    bool fromContact = false;
    int32_t score = 0;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    // The team's place in the joinable list (lower first) from its free places, fullness, origin, state
    // value (`c`) and kind (`a`); stored in `score` and returned.
    int32_t computeScore();
};

class NamedText {
public:
    virtual ~NamedText() = default;
    std::unique_ptr<String> text;
    NamedRowRefs refs;
    int32_t local = 1; // not on the wire

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

class TextValueRow {
public:
    virtual ~TextValueRow() = default;
    std::unique_ptr<String> text;
    int32_t value = 0;
    const GameData* row = nullptr;
    int32_t local = 1; // not on the wire

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// Wire: id (compact), two varints, an optional NamedText, an optional TextValueRow.
class PairedIdentityRecord {
public:
    virtual ~PairedIdentityRecord() = default;
    std::unique_ptr<LongId> id;
    int32_t first = 0;
    int32_t second = 0;
    std::unique_ptr<NamedText> named;
    std::unique_ptr<TextValueRow> valueRow;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    void clear();
};

// Wire: the row references, id (two 32-bit ints), three varints.
class NamedIdValues {
public:
    virtual ~NamedIdValues() = default;
    std::unique_ptr<NamedRowRefs> refs;
    std::unique_ptr<LongId> id;
    std::array<int32_t, 3> values{};

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    void clear();
};

// Debug text of the record: "id <high>-<low> values <a>, <b>, <c>" (id "none" without one).
String describeRecord(const NamedIdValues& record);

// Received only: id (two 32-bit ints), name, row, four varints, a row of table 1, text, varint, boolean,
// varint.
class PlayerListEntry {
public:
    std::unique_ptr<LongId> id;
    std::unique_ptr<String> name;
    const GameData* row = nullptr;
    std::array<int32_t, 4> values{};
    const GameData* table1Row = nullptr;
    std::unique_ptr<String> text;
    int32_t value5 = 0;
    bool flag = false;
    int32_t value6 = 0;

    void read(ByteStream& stream);
};

class LongIdTriple {
public:
    LongIdTriple(const LongId& id, int32_t a, int32_t b, int32_t c) : id(id), a(a), b(b), c(c) {}
    virtual ~LongIdTriple() = default;
    LongId id;
    int32_t a;
    int32_t b;
    int32_t c;
    void reset() { *this = LongIdTriple(LongId(), 0, 0, 0); }
};

class LongIdValue {
public:
    LongIdValue(const LongId& id, int32_t value) : id(id), value(value) {}
    virtual ~LongIdValue() = default;
    LongId id;
    int32_t value;
    void reset() { *this = LongIdValue(LongId(), 0); }
};

// (home/RecordHelpers.cpp) A copy of a member status record, field by field: its ids and every member
// identity cloned into a new list (a null member stays null).
std::unique_ptr<GroupMemberStatus> copyMemberHolder(const GroupMemberStatus& holder);
// Appends, for every row of table 59 other than the reserved "unlisted" one, the table-15 row it links
// to (rows that link to none are skipped).
void collectReferencedRows(std::vector<const GameData*>& out);

} // namespace ql
