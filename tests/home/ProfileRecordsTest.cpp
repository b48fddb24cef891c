// The profile and group records: each goes through its encoder and decoder to the same bytes, with its
// optional parts present and absent; the group name limit; clones keep the record's class.

#include <gtest/gtest.h>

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
