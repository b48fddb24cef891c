/*
 * Moves the profile and group records to and from the byte stream, one field after another. The
 * fields carry no names on the wire, so each decode has to read in the exact order its encode
 * writes, and a change to one side needs the same change on the other. Records that hold other
 * records pass the same stream down to them. The clone methods reuse this pair by sending the
 * record through a byte stream, so a copy holds what the wire form holds. Besides the wire code, a
 * team's place score is computed here from decoded fields and its origin flag.
 */
#include "home/ProfileRecords.h"

#include <algorithm>
#include <climits>

#include "core/ByteStream.h"
#include "core/ByteStreamCopy.h"
#include "core/ChecksumSink.h"
#include "home/HomeWire.h"

namespace ql {

using home_wire::kMaxText;
using home_wire::ok;

void writeOptionalProfileSummary(ChecksumSink& stream, const ProfileSummary* summary) {
    stream.writeBoolean(summary != nullptr);
    if (summary != nullptr) {
        summary->encode(stream);
    }
}

std::unique_ptr<ProfileSummary> readOptionalProfileSummary(ByteStream& stream) {
    return home_wire::readOptional<ProfileSummary>(stream);
}

void ProfileDetails::encode(ChecksumSink& stream) const {
    // Only the head part of the summary is written, so the same part has to be read back with
    // decodeHead; the full encode would add the id list and shift what follows.
    head.encodeHead(stream);
    stream.writeLong(stamp);
    for (int32_t value : values) {
        stream.writeVarInt(value);
    }
}

void ProfileDetails::decode(ByteStream& stream) {
    head.decodeHead(stream);
    stamp = stream.readLong();
    for (int32_t& value : values) {
        value = stream.readVarInt();
    }
}

// The copy comes from the wire form, so the id list of head, which is not encoded, does not reach
// it.
std::unique_ptr<ProfileDetails> ProfileDetails::clone() const {
    return copyViaByteStream(*this);
}

void GroupSummary::clear() {
    id = LongId();
    name.reset();
    row = nullptr;
    values.fill(0);
}

void GroupSummary::encode(ChecksumSink& stream) const {
    home_wire::writeCompactLongId(stream, id);
    stream.writeStringReference(name.get());
    stream.writeDataReference(row);
    for (int32_t value : values) {
        stream.writeVarInt(value);
    }
}

void GroupSummary::decode(ByteStream& stream) {
    id = home_wire::readCompactLongId(stream);
    name = stream.readStringPointer(kMaxNameLength);
    row = stream.readDataReferenceOfTable(8);
    for (int32_t& value : values) {
        value = stream.readVarInt();
    }
}

std::unique_ptr<GroupSummary> GroupSummary::clone() const {
    // The target must have the same dynamic type as the source: encode and decode are virtual, and
    // a plain GroupSummary target would leave the list and the three extra ints unread. A further
    // subclass needs its own kind() value and a case here.
    return copyViaByteStream<GroupSummary>(
        *this, kind() == 1 ? std::make_unique<GroupSummaryEx>() : std::make_unique<GroupSummary>());
}

void GroupSummaryEx::clear() {
    // The base fields are reset by the base method; being virtual, a clear() through a
    // GroupSummary pointer also empties the extended fields.
    GroupSummary::clear();
    list.clear();
    more.fill(0);
}

void GroupSummaryEx::encode(ChecksumSink& stream) const {
    // The base part goes first, so the extended form starts with the same layout as the plain one.
    GroupSummary::encode(stream);
    home_wire::writeIntList(stream, list);
    for (int32_t value : more) {
        stream.writeVarInt(value);
    }
}

void GroupSummaryEx::decode(ByteStream& stream) {
    GroupSummary::decode(stream);
    // Emptied first, so that a record decoded a second time starts without its earlier entries.
    list.clear();
    home_wire::readIntList(stream, list);
    for (int32_t& value : more) {
        value = stream.readVarInt();
    }
}

// A null id or identity is written as a default object instead of a presence boolean, so the
// layout is the same either way. The reader cannot tell null from default.
void MemberIdentity::encode(ChecksumSink& stream) const {
    stream.writeLongId(id != nullptr ? *id : LongId());
    stream.writeVarInt(value1);
    stream.writeVarInt(value2);
    stream.writeVarInt(value3);
    (identity != nullptr ? *identity : NamedRowRefs()).encode(stream);
}

void MemberIdentity::decode(ByteStream& stream) {
    id = stream.readLongIdBoxed();
    value1 = stream.readVarInt();
    value2 = stream.readVarInt();
    value3 = stream.readVarInt();
    // Always created, so a record encoded with a null identity comes back, also from clone(), with
    // a default one.
    identity = std::make_unique<NamedRowRefs>();
    identity->decode(stream);
}

std::unique_ptr<MemberIdentity> MemberIdentity::clone() const {
    return copyViaByteStream(*this);
}

void GroupMemberStatus::encode(ChecksumSink& stream) const {
    stream.writeVarInt(a);
    stream.writeVarInt(b);
    stream.writeLongId(id);
    stream.writeVarInt(c);
    home_wire::writeCompactLongId(stream, idA);
    home_wire::writeCompactLongId(stream, idB);
    for (bool flag : flags) {
        stream.writeBoolean(flag);
    }
    home_wire::writeRecords(stream, members);
    stream.writeDataReference(row);
    stream.writeVarInt(d);
    stream.writeBoolean(lastFlag);
}

// Leaves fromContact and score as they were, since neither is on the wire. computeScore() reads
// fromContact, so it has to be set before the score is taken.
void GroupMemberStatus::decode(ByteStream& stream) {
    a = stream.readVarInt();
    b = stream.readVarInt();
    stream.readLongId(id);
    c = stream.readVarInt();
    idA = home_wire::readCompactLongId(stream);
    idB = home_wire::readCompactLongId(stream);
    for (bool& flag : flags) {
        flag = stream.readBoolean();
    }
    members.clear();
    home_wire::readRecords(stream, members);
    row = stream.readDataReference();
    d = stream.readVarInt();
    lastFlag = stream.readBoolean();
}

namespace {

// The bonus a team's state value adds to its place score.
int32_t stateValueBonus(int32_t state) {
    // From first to last in the list: unlisted values such as 6 add nothing, then come the group
    // of 3, then 2, 5, 7, the pair 1 and 14, 4, the group of -1, and 0 at the end.
    switch (state) {
    case 0: return 80'000;
    case 1:
    case 14: return 50'000;
    case 2: return 20'000;
    case 3:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: return 10'000;
    case 4: return 60'000;
    case 5: return 30'000;
    case 7: return 40'000;
    case 15:
    case 16:
    case -1: return 70'000;
    default: return 0;
    }
}

} // namespace

int32_t GroupMemberStatus::computeScore() {
    // 64-bit on the way: a server's place count may be anything.
    const int64_t memberCount = static_cast<int64_t>(members.size());
    // Each free place costs 100. With b = 3, one member, fromContact set, c = 2 and a = 0, the
    // total is 200 + 20,000 + 1,000 = 21,200.
    int64_t total = (static_cast<int64_t>(b) - memberCount) * 100;
    // A full team has no free places to count, and the million puts it behind teams with ordinary
    // place counts: the other bonuses together reach at most 182,000.
    if (b == memberCount) {
        total += 1'000'000;
    }
    // More than the largest state and kind bonuses together (82,000), so with similar free places
    // a contact's team comes first whatever its state.
    if (!fromContact) {
        total += 100'000;
    }
    total += stateValueBonus(c);
    if (a == 0) {
        total += 1'000;
    } else if (a == 1) {
        total += 2'000;
    }
    // Clamped before narrowing, so an extreme place count ends at the limit of the range instead
    // of wrapping to the other end of the list.
    score = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    return score;
}

void NamedText::encode(ChecksumSink& stream) const {
    stream.writeStringReference(text.get());
    refs.encode(stream);
}

void NamedText::decode(ByteStream& stream) {
    text = stream.readStringPointer(kMaxText);
    refs.decode(stream);
}

void TextValueRow::encode(ChecksumSink& stream) const {
    stream.writeStringReference(text.get());
    stream.writeVarInt(value);
    stream.writeDataReference(row);
}

void TextValueRow::decode(ByteStream& stream) {
    text = stream.readStringPointer(kMaxText);
    value = stream.readVarInt();
    row = stream.readDataReference();
}

void PairedIdentityRecord::encode(ChecksumSink& stream) const {
    // A missing id goes out as a default LongId, while named and valueRow below carry their own
    // presence and can stay null.
    home_wire::writeCompactLongId(stream, id != nullptr ? *id : LongId());
    stream.writeVarInt(first);
    stream.writeVarInt(second);
    home_wire::writeOptional(stream, named);
    home_wire::writeOptional(stream, valueRow);
}

void PairedIdentityRecord::decode(ByteStream& stream) {
    // The id is boxed on every decode, so it is non-null afterwards even when the sender had none.
    id = std::make_unique<LongId>(home_wire::readCompactLongId(stream));
    first = stream.readVarInt();
    second = stream.readVarInt();
    named = home_wire::readOptional<NamedText>(stream);
    valueRow = home_wire::readOptional<TextValueRow>(stream);
}

void PairedIdentityRecord::clear() {
    id.reset();
    first = second = 0;
    named.reset();
    valueRow.reset();
}

void NamedIdValues::encode(ChecksumSink& stream) const {
    (refs != nullptr ? *refs : NamedRowRefs()).encode(stream);
    stream.writeLongId(id != nullptr ? *id : LongId());
    for (int32_t value : values) {
        stream.writeVarInt(value);
    }
}

void NamedIdValues::decode(ByteStream& stream) {
    refs = std::make_unique<NamedRowRefs>();
    refs->decode(stream);
    id = stream.readLongIdBoxed();
    for (int32_t& value : values) {
        value = stream.readVarInt();
    }
}

String describeRecord(const NamedIdValues& record) {
    // Kept in a named local because the c_str() pointer below must outlive the format call. An id
    // of 0 and 17 with values 1, 2, 3 gives "id 0-17 values 1, 2, 3".
    const String id = record.id != nullptr ? String::format("%d-%d", record.id->high, record.id->low) : String("none");
    return String::format("id %s values %d, %d, %d", id.c_str(), record.values[0], record.values[1], record.values[2]);
}

void NamedIdValues::clear() {
    refs.reset();
    id.reset();
    values.fill(0);
}

void PlayerListEntry::read(ByteStream& stream) {
    id = stream.readLongIdBoxed();
    name = stream.readStringPointer(kMaxText);
    row = stream.readDataReference();
    for (int32_t& value : values) {
        value = stream.readVarInt();
    }
    // Read through the table-bound call, unlike row above, which is read without naming a table.
    table1Row = stream.readDataReferenceOfTable(1);
    text = stream.readStringPointer(kMaxText);
    value5 = stream.readVarInt();
    flag = stream.readBoolean();
    value6 = stream.readVarInt();
}

} // namespace ql
