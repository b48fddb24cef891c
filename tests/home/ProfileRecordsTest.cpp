// The profile and group records: each goes through its encoder and decoder to the same bytes, with its
// optional parts present and absent; the group name limit; clones keep the record's class.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <string>

#include "LogCapture.h"
#include "core/ByteStream.h"
#include "home/ProfileRecords.h"

namespace ql {
namespace {

std::string bytesOf(const std::function<void(ByteStream&)>& write) {
    ByteStream stream(32);
    write(stream);
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

// Encodes a record, decodes the bytes into a fresh one, encodes that again: the bytes must agree and the
// reader must stop exactly at their end.
template <typename T>
void expectRoundTrip(const char* name, const T& record) {
    const std::string first = bytesOf([&](ByteStream& s) { record.encode(s); });
    ByteStream in(first.data(), static_cast<int32_t>(first.size()));
    T back;
    back.decode(in);
    EXPECT_FALSE(in.hasFailed()) << name;
    EXPECT_TRUE(in.isAtEnd()) << name;
    EXPECT_EQ(bytesOf([&](ByteStream& s) { back.encode(s); }), first) << name;
}

TEST(ProfileRecordsTest, RecordsRoundTrip) {
    ProfileDetails details;
    details.head.id = LongId(1, 2);
    details.head.name = std::make_unique<String>("someone");
    details.head.longText = std::make_unique<CompressedString>(String("about me"));
    details.stamp = -(int64_t{1} << 40);
    details.values = {1, 2, 3, 4, 5};
    expectRoundTrip("details", details);
    expectRoundTrip("empty details", ProfileDetails());
    EXPECT_EQ(details.clone()->head.getText(), String("about me"));

    GroupSummaryEx group;
    group.id = LongId(3, 4);
    group.name = std::make_unique<String>("clan");
    group.values[6] = 7;
    group.list = {1, 2};
    group.more = {8, 9, 10};
    expectRoundTrip("extended group", group);
    expectRoundTrip("group", GroupSummary());
    EXPECT_EQ(group.clone()->kind(), 1);

    GroupMemberStatus status;
    status.id = LongId(5, 6);
    status.flags = {true, false, true};
    status.members.push_back(std::make_unique<MemberIdentity>());
    status.members.back()->id = std::make_unique<LongId>(7, 8);
    status.members.back()->value2 = 2;
    status.lastFlag = true;
    expectRoundTrip("member status", status);

    PairedIdentityRecord paired;
    expectRoundTrip("paired without parts", paired);
    paired.named = std::make_unique<NamedText>();
    paired.named->text = std::make_unique<String>("named");
    paired.valueRow = std::make_unique<TextValueRow>();
    paired.valueRow->value = 3;
    expectRoundTrip("paired with both parts", paired);

    NamedIdValues named;
    named.values = {1, -1, 2};
    expectRoundTrip("named id values", named);
}

// A team as the group lists carry it, written field by field in wire order with one member; `count` is the
// member count put on the wire and `cut` the bytes dropped from the end.
std::string teamBytes(int32_t count, size_t cut) {
    std::string bytes = bytesOf([count](ByteStream& s) {
        s.writeVarInt(1);           // kind
        s.writeVarInt(3);           // places
        s.writeLongId(LongId(5, 6)); // id
        s.writeVarInt(4);           // state value
        s.writeVarInt(7);           // leader, high then low
        s.writeVarInt(8);
        s.writeVarInt(9);           // group, high then low
        s.writeVarInt(10);
        s.writeBoolean(true);
        s.writeBoolean(false);
        s.writeBoolean(true);
        s.writeVarInt(count);
        s.writeLongId(LongId(11, 12)); // the member: id, score, the rank pair's second then first, names
        s.writeVarInt(13);
        s.writeVarInt(14);
        s.writeVarInt(15);
        NamedRowRefs().encode(s);
        s.writeDataReference(nullptr); // mode row
        s.writeVarInt(16);             // slot
        s.writeBoolean(true);          // open flag
    });
    bytes.resize(bytes.size() - cut);
    return bytes;
}

TEST(ProfileRecordsTest, TeamDecodingReadsTheWireOrderAndRefusesShortOrInflatedBodies) {
    const std::string whole = teamBytes(1, 0);
    struct Case {
        const char* what;
        std::string bytes;
        bool fails;
    } cases[] = {
        {"the whole team", whole, false},
        {"the open flag's byte missing", teamBytes(1, 1), true},
        {"cut inside the member", whole.substr(0, whole.size() / 2 + 4), true},
        {"a member count beyond the bytes left", teamBytes(1'000'000, 0), true},
        {"a count of two with one member", teamBytes(2, 0), true},
    };
    for (const Case& c : cases) {
        test::LoggedLines log;
        ByteStream in(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        GroupMemberStatus team;
        team.decode(in);
        EXPECT_EQ(in.hasFailed(), c.fails) << c.what;
        EXPECT_LE(team.members.size(), 2u) << c.what << ": nothing allocated from the count";
        if (c.fails) {
            continue;
        }
        EXPECT_EQ(team.a, 1);
        EXPECT_EQ(team.b, 3);
        EXPECT_EQ(team.id, LongId(5, 6));
        EXPECT_EQ(team.c, 4);
        EXPECT_EQ(team.idA, LongId(7, 8));
        EXPECT_EQ(team.idB, LongId(9, 10));
        EXPECT_EQ(team.flags, (std::array<bool, 3>{true, false, true}));
        ASSERT_EQ(team.members.size(), 1u);
        const MemberIdentity& member = *team.members[0];
        ASSERT_NE(member.id, nullptr);
        EXPECT_EQ(*member.id, LongId(11, 12));
        EXPECT_EQ(member.value1, 13) << "score";
        EXPECT_EQ(member.value2, 14) << "the rank pair's second";
        EXPECT_EQ(member.value3, 15) << "the rank pair's first";
        EXPECT_NE(member.identity, nullptr);
        EXPECT_EQ(team.row, nullptr);
        EXPECT_EQ(team.d, 16);
        EXPECT_TRUE(team.lastFlag);
        EXPECT_TRUE(in.isAtEnd());
        EXPECT_FALSE(team.fromContact) << "never on the wire";
    }
}

// The place score: free places, fullness, origin, the state value's bonus and the kind.
TEST(ProfileRecordsTest, TeamPlaceScores) {
    struct Case {
        int32_t kind, places, members, state;
        bool fromContact;
        int32_t score;
    } cases[] = {
        {0, 3, 1, 1, true, 200 + 50'000 + 1'000},
        {1, 3, 1, 1, false, 200 + 100'000 + 50'000 + 2'000},
        {2, 2, 2, 0, true, 1'000'000 + 80'000},           // full; kind 2 adds nothing
        {0, 4, 0, 14, true, 400 + 50'000 + 1'000},
        {0, 1, 0, 2, true, 100 + 20'000 + 1'000},
        {0, 1, 0, 3, true, 100 + 10'000 + 1'000},
        {0, 1, 0, 13, true, 100 + 10'000 + 1'000},
        {0, 1, 0, 4, true, 100 + 60'000 + 1'000},
        {0, 1, 0, 5, true, 100 + 30'000 + 1'000},
        {0, 1, 0, 6, true, 100 + 1'000},                  // no bonus
        {0, 1, 0, 7, true, 100 + 40'000 + 1'000},
        {0, 1, 0, 8, true, 100 + 1'000},
        {0, 1, 0, 15, true, 100 + 70'000 + 1'000},
        {0, 1, 0, 16, true, 100 + 70'000 + 1'000},
        {0, 1, 0, -1, true, 100 + 70'000 + 1'000},
        {0, 1, 3, 17, true, -200 + 1'000},                // more members than places
    };
    for (const Case& c : cases) {
        GroupMemberStatus team;
        team.a = c.kind;
        team.b = c.places;
        team.c = c.state;
        team.fromContact = c.fromContact;
        for (int32_t i = 0; i < c.members; ++i) {
            team.members.push_back(std::make_unique<MemberIdentity>());
        }
        EXPECT_EQ(team.computeScore(), c.score) << "state " << c.state;
        EXPECT_EQ(team.score, c.score) << "stored";
    }
    GroupMemberStatus huge;
    huge.b = INT32_MAX;
    EXPECT_EQ(huge.computeScore(), INT32_MAX) << "held at the limit, not wrapped";
}

TEST(ProfileRecordsTest, AnAbsentIdListDiffersFromAnEmptyOne) {
    for (bool present : {false, true}) {
        ProfileSummary summary;
        if (present) {
            summary.ids = std::make_unique<std::vector<LongId>>();
        }
        const std::string bytes = bytesOf([&](ByteStream& s) { writeOptionalProfileSummary(s, &summary); });
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        std::unique_ptr<ProfileSummary> back = readOptionalProfileSummary(in);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->ids != nullptr, present);
    }
    const std::string none = bytesOf([](ByteStream& s) { writeOptionalProfileSummary(s, nullptr); });
    ByteStream in(none.data(), static_cast<int32_t>(none.size()));
    EXPECT_EQ(readOptionalProfileSummary(in), nullptr);
}

TEST(ProfileRecordsTest, GroupNamesLongerThanSixtyBytesAreRefused) {
    for (int length : {60, 61}) {
        GroupSummary group;
        group.name = std::make_unique<String>(std::string(static_cast<size_t>(length), 'x').c_str());
        const std::string bytes = bytesOf([&](ByteStream& s) { group.encode(s); });
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        GroupSummary back;
        test::errorsDuring([&] { back.decode(in); });
        EXPECT_EQ(back.name != nullptr, length == 60) << length;
        EXPECT_EQ(in.hasFailed(), length == 61) << length;
    }
}

TEST(ProfileRecordsTest, DescribingARecordGivesItsIdAndValues) {
    NamedIdValues record;
    record.values = {1, -2, 2147483647};
    EXPECT_STREQ(describeRecord(record).c_str(), "id none values 1, -2, 2147483647");
    record.id = std::make_unique<LongId>(7, -4241);
    EXPECT_STREQ(describeRecord(record).c_str(), "id 7--4241 values 1, -2, 2147483647");
}

} // namespace
} // namespace ql
