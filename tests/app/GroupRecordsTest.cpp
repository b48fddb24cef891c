// A group's details and its members: what travels, what comes back, deep copies, and bytes that end early.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "app/GroupRecords.h"
#include "core/ByteStream.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql {
namespace group_records_test {

GroupMember member(int32_t low, int32_t rankCount, int32_t eventBlockCount) {
    GroupMember made;
    made.setId(LongId(5, low));
    FieldRecord& f = made.fields();
    f.setNumber("roleIndex", 2);
    f.setNumber("score", 1200 + low);
    f.setNumber("presenceState", 1);
    f.setNumber("lastSeenSeconds", 3600);
    f.setNumber("rankCount", rankCount);
    f.setNumber("altRank", 7);
    f.setNumber("rank", 8);
    f.setNumber("unavailable", 1);
    namedRowRefs(f.record("displayRecord"))->name = String("Mira");
    f.setNumber("slotId", 4);
    f.setNumber("priority", 1);
    f.setNumber("eventBlockCount", eventBlockCount);
    for (const char* name : {"block1", "block2", "block3", "block4", "block8"}) {
        f.setNumber(name, 11);
    }
    f.setNumber("groupEventUsed", 2);
    f.setNumber("groupEventLimit", 5);
    f.setNumber("groupEventCount", 9);
    f.setNumber("groupEventEligible", 1);
    f.setNumber("lastValue", 77);
    return made;
}

GroupInfoRecord groupInfo(std::optional<GroupMemberList> members) {
    GroupInfoRecord info;
    FieldRecord entry(records::kGroupEntry);
    entry.setId("id", LongId(8, 1));
    entry.setText("name", String("North"));
    entry.setNumber("value1", 1);
    entry.setNumber("value2", 29);
    entry.setNumber("value3", 3);
    entry.setNumber("value4", 4);
    info.setGroupRecord(std::move(entry));
    info.setText(String("We play every evening"));
    info.setMembers(std::move(members));
    return info;
}

GroupInfoRecord readBack(const GroupInfoRecord& info) {
    ByteStream stream(0);
    info.encode(stream);
    stream.rewindForReading();
    GroupInfoRecord read;
    EXPECT_TRUE(read.decode(stream));
    EXPECT_EQ(stream.getRemainingBytes(), 0);
    return read;
}

TEST(GroupRecordsTest, ANewMemberHasNoSlotAndEveryOtherFieldZero) {
    const GroupMember fresh;
    EXPECT_EQ(fresh.slotId(), -1);
    EXPECT_TRUE(fresh.id().isZero());
    EXPECT_EQ(fresh.roleIndex() + fresh.score() + fresh.rankCount() + fresh.eventBlockCount() + fresh.lastValue(), 0);
    GroupMember cleared = member(1, 1, 1);
    cleared.clear();
    EXPECT_EQ(cleared.fields(), fresh.fields());
}

// A member list that was not sent stays absent, an empty one stays empty; each member's rank pair and event
// block come back only when their counts are above 0 (they do not travel otherwise).
TEST(GroupRecordsTest, TheDetailsComeBackAsSent) {
    const GroupInfoRecord none = readBack(groupInfo(std::nullopt));
    EXPECT_EQ(none.getMembers(), nullptr);
    ASSERT_NE(readBack(groupInfo(GroupMemberList{})).getMembers(), nullptr);
    EXPECT_TRUE(readBack(groupInfo(GroupMemberList{})).getMembers()->empty());

    const GroupInfoRecord read = readBack(groupInfo(GroupMemberList{member(1, 1, 1), member(2, 0, 0)}));
    ASSERT_NE(read.getGroupRecord(), nullptr);
    const GroupEntryView group(*read.getGroupRecord());
    EXPECT_EQ(group.id(), LongId(8, 1));
    ASSERT_NE(group.name(), nullptr);
    EXPECT_EQ(std::string(group.name()->c_str()), "North");
    EXPECT_EQ(group.kind(), 1);
    EXPECT_EQ(group.memberCount(), 29);
    EXPECT_EQ(group.value3(), 3);
    EXPECT_EQ(group.value4(), 4);
    ASSERT_NE(read.getText(), nullptr);
    EXPECT_EQ(std::string(read.getText()->c_str()), "We play every evening");
    ASSERT_NE(read.getMembers(), nullptr);
    ASSERT_EQ(read.getMembers()->size(), 2u);

    struct Expect {
        int32_t low, altRank, rank, block1, used, limit, count, block8;
        bool eligible;
    } const expected[] = {{1, 7, 8, 11, 2, 5, 9, 11, true}, {2, 0, 0, 0, 0, 0, 0, 0, false}};
    for (size_t i = 0; i < 2; ++i) {
        const GroupMember& m = (*read.getMembers())[i];
        const Expect& e = expected[i];
        EXPECT_EQ(m.id(), LongId(5, e.low)) << i;
        EXPECT_EQ(m.roleIndex(), 2) << i;
        EXPECT_EQ(m.score(), 1200 + e.low) << i;
        EXPECT_EQ(m.lastSeenSeconds(), 3600) << i;
        EXPECT_EQ(m.altRank(), e.altRank) << i;
        EXPECT_EQ(m.rank(), e.rank) << i;
        EXPECT_TRUE(m.unavailable()) << i;
        ASSERT_NE(m.displayRecord(), nullptr) << i;
        EXPECT_EQ(std::string(m.displayRecord()->name.c_str()), "Mira") << i;
        EXPECT_EQ(m.slotId(), 4) << i;
        EXPECT_TRUE(m.priority()) << i;
        EXPECT_EQ(m.block(1), e.block1) << i;
        EXPECT_EQ(m.block(8), e.block8) << i;
        EXPECT_EQ(m.groupEventUsed(), e.used) << i;
        EXPECT_EQ(m.groupEventLimit(), e.limit) << i;
        EXPECT_EQ(m.groupEventCount(), e.count) << i;
        EXPECT_EQ(m.groupEventEligible(), e.eligible) << i;
        EXPECT_EQ(m.lastValue(), 77) << i;
    }
}

TEST(GroupRecordsTest, ACopySharesNothingWithItsSource) {
    auto source = std::make_unique<GroupInfoRecord>(groupInfo(GroupMemberList{member(1, 1, 1)}));
    std::unique_ptr<GroupInfoRecord> copy = source->clone();
    const FieldRecord before = copy->toProfile();
    EXPECT_EQ(before, source->toProfile());
    (*source->getMembers())[0].setId(LongId(9, 9));
    source->destroy();
    source.reset();
    EXPECT_EQ(copy->toProfile(), before);
    ASSERT_NE(copy->getMembers(), nullptr);
    EXPECT_EQ((*copy->getMembers())[0].id(), LongId(5, 1));
}

// Every cut of the bytes fails cleanly and leaves the record empty; so does a member count that the
// remaining bytes cannot hold.
TEST(GroupRecordsTest, DetailsThatEndEarlyOrClaimTooManyMembersAreRefused) {
    ByteStream whole(0);
    groupInfo(GroupMemberList{member(1, 1, 1), member(2, 0, 0)}).encode(whole);
    whole.rewindForReading();
    const int32_t length = whole.getLength();
    for (int32_t cut = 0; cut < length; ++cut) {
        ByteStream part(0);
        part.setBuffer(std::make_unique<char[]>(static_cast<size_t>(cut) + 1), cut);
        std::copy(whole.getData(), whole.getData() + cut, part.getData());
        GroupInfoRecord read = groupInfo(std::nullopt);
        EXPECT_FALSE(read.decode(part)) << cut;
        EXPECT_EQ(read.getGroupRecord(), nullptr) << cut;
        EXPECT_EQ(read.getMembers(), nullptr) << cut;
    }

    ByteStream claim(0);
    FieldRecord(records::kGroupEntry).encode(claim);
    claim.writeStringReference(nullptr);
    claim.writeVarInt(1'000'000); // members, then nothing
    claim.rewindForReading();
    GroupInfoRecord read;
    EXPECT_FALSE(read.decode(claim));
    EXPECT_EQ(read.getMembers(), nullptr);
}

// A member count below zero is no list at all: -1 as sent by the server, and any other negative count
// alike; the record still reads to its end.
TEST(GroupRecordsTest, ANegativeMemberCountLeavesTheListNull) {
    for (const int32_t count : {-1, -2, -1000, INT32_MIN}) {
        ByteStream stream(0);
        FieldRecord(records::kGroupEntry).encode(stream);
        stream.writeStringReference(nullptr);
        stream.writeVarInt(count);
        stream.rewindForReading();
        GroupInfoRecord read = groupInfo(GroupMemberList{member(1, 1, 1)});
        EXPECT_TRUE(read.decode(stream)) << count;
        EXPECT_FALSE(stream.hasFailed()) << count;
        EXPECT_NE(read.getGroupRecord(), nullptr) << count;
        EXPECT_EQ(read.getMembers(), nullptr) << count;
    }
}

// A description longer than a text may be reads as none and the members after it read on; at the limit
// it is a text; a length past the bytes that follow refuses the record.
TEST(GroupRecordsTest, AnOverlongDescriptionReadsAsNone) {
    const struct {
        int32_t length;
        int32_t sent; // bytes behind the length
        bool reads, text;
    } cases[] = {
        {kMaxStringLength, kMaxStringLength, true, true},
        {kMaxStringLength + 1, kMaxStringLength + 1, true, false},
        {kMaxStringLength + 1, 16, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ByteStream stream(0);
        FieldRecord entry(records::kGroupEntry);
        entry.setId("id", LongId(8, 1));
        entry.encode(stream);
        stream.writeIntRaw(c.length);
        const std::string body(static_cast<size_t>(c.sent), 'x');
        stream.writeBytesRaw(body.data(), c.sent);
        if (c.sent == c.length) {
            stream.writeVarInt(1);
            member(1, 1, 1).encode(stream);
        }
        stream.rewindForReading();
        GroupInfoRecord read;
        EXPECT_EQ(read.decode(stream), c.reads);
        if (!c.reads) {
            EXPECT_EQ(read.getMembers(), nullptr);
            continue;
        }
        EXPECT_EQ(stream.getRemainingBytes(), 0);
        EXPECT_EQ(read.getText() != nullptr, c.text);
        ASSERT_NE(read.getGroupId(), nullptr);
        EXPECT_EQ(*read.getGroupId(), LongId(8, 1));
        ASSERT_NE(read.getMembers(), nullptr);
        ASSERT_EQ(read.getMembers()->size(), 1u);
        EXPECT_EQ((*read.getMembers())[0].id(), LongId(5, 1));
    }
}

// A member whose display record came without a name sends it on without one, in a copy too; a name
// read later is a name again.
TEST(GroupRecordsTest, AnAbsentDisplayNameStaysAbsent) {
    GroupMember nameless = member(1, 1, 1);
    NamedRowRefs* refs = namedRowRefs(nameless.fields().record("displayRecord"));
    refs->name = String();
    refs->nameAbsent = true;
    auto source = std::make_unique<GroupInfoRecord>(groupInfo(GroupMemberList{std::move(nameless), member(2, 0, 0)}));
    std::unique_ptr<GroupInfoRecord> copy = source->clone();
    ASSERT_NE(copy, nullptr);
    const auto refsOf = [](GroupInfoRecord& info, size_t i) {
        return namedRowRefs((*info.getMembers())[i].fields().record("displayRecord"));
    };
    ASSERT_NE(refsOf(*copy, 0), nullptr);
    EXPECT_TRUE(refsOf(*copy, 0)->nameAbsent);
    EXPECT_FALSE(refsOf(*copy, 1)->nameAbsent);
    EXPECT_EQ(refsOf(*copy, 1)->name, String("Mira"));

    ByteStream once(0);
    source->encode(once);
    ByteStream twice(0);
    copy->encode(twice);
    ASSERT_EQ(once.getLength(), twice.getLength());
    EXPECT_TRUE(std::equal(once.getData(), once.getData() + once.getLength(), twice.getData()));
}

// The details message: its record is taken out (the message then holds nothing of it), a message of
// another type gives none, and a cleared message no longer says it is the own group's.
TEST(GroupRecordsTest, TheDetailsAreTakenOutOfTheirMessage) {
    auto message = group_details::makeDetailsMessage(true, groupInfo(GroupMemberList{member(1, 0, 0)}));
    EXPECT_TRUE(group_details::isOwnGroup(*message));
    std::unique_ptr<GroupInfoRecord> taken = group_details::takeInfo(*message);
    ASSERT_NE(taken, nullptr);
    ASSERT_NE(taken->getMembers(), nullptr);
    EXPECT_EQ(taken->getMembers()->size(), 1u);
    EXPECT_EQ(message->fields().record("profile"), FieldRecord(records::kGroupProfile));
    message->clear();
    EXPECT_FALSE(group_details::isOwnGroup(*message));
    EXPECT_EQ(taken->getMembers()->size(), 1u);

    auto other = makeCatalogueMessage(24304);
    EXPECT_EQ(group_details::takeInfo(*other), nullptr);
    EXPECT_FALSE(group_details::isOwnGroup(*other));
}

// A group status update for a member: the six fields it names; going offline zeroes the last-seen time;
// the events left never go below 0.
TEST(GroupRecordsTest, AStatusUpdateSetsTheMembersSixFields) {
    GroupMember m = member(1, 0, 1);
    m.applyUpdate(0, 6, false, 4, 3, 12);
    EXPECT_EQ(m.presenceState(), 0);
    EXPECT_EQ(m.lastSeenSeconds(), 0);
    EXPECT_EQ(m.slotId(), 6);
    EXPECT_FALSE(m.groupEventEligible());
    EXPECT_EQ(m.groupEventUsed(), 4);
    EXPECT_EQ(m.groupEventLimit(), 3);
    EXPECT_EQ(m.groupEventCount(), 12);
    EXPECT_EQ(m.groupEventsLeft(), 0);
    m.applyUpdate(1, 6, true, 1, 3, 12);
    EXPECT_EQ(m.groupEventsLeft(), 2);
}

} // namespace group_records_test
} // namespace ql
