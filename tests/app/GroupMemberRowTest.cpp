#include "app/GroupMemberRow.h"
#include "net/EmbeddedHomeRecord.h"

#include <gtest/gtest.h>

#include "ui/TextField.h"

namespace ql::test {
namespace {

class GroupMemberRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        group.setClock([this] { return clock; });
    }
    GroupState group;
    int64_t clock = 10000;
    const LongId mate{3, 42};
};

TEST_F(GroupMemberRowTest, TheLastMatchingStatusLineWinsWithTheTimeSpentInTheState) {
    const struct {
        bool present;
        int32_t state;
        bool flagged;
        int line;
        const char* text;
    } cases[] = {
        {false, 0, false, 1, "Offline"},
        {true, 1, false, 2, "Online"},
        {true, 5, false, 3, "In battle for 1 h 5 min"},
        {true, 14, false, 7, "Looking for a battle for 1 h 5 min"},
        {true, 16, true, 9, "Away for 1 h 5 min"},
        {true, 9, true, 10, "Busy, not to be disturbed, for 1 h 5 min"},
        {true, 13, false, 11, "Busy for 1 h 5 min"},
        {true, 6, false, -1, ""}, // no line for state 6: the field keeps what it showed
    };
    for (const auto& c : cases) {
        GroupMemberRow row(group, true);
        if (c.present) {
            // Started 3,700 s ago by the server's clock, which runs 200 s ahead of the local one.
            group.setPresence(mate, {c.state, clock + 200 - 3900, 200, c.flagged});
        } else {
            group.clearPresence(mate);
        }
        row.setRecord({mate, String("Mira"), 0});
        EXPECT_EQ(row.statusLine(), c.line) << c.state;
        EXPECT_EQ(row.statusField().getText(), String(c.text)) << c.state;
        EXPECT_EQ(row.nameField().getText(), String("Mira"));
    }
    EXPECT_FALSE(isOwnPlayerId(mate)); // no running home
}

TEST_F(GroupMemberRowTest, LastSeenTextsByTheSecondsSinceTheMemberWasSeen) {
    const struct {
        int32_t seconds;
        const char* text;
    } cases[] = {
        {1, "Last seen recently"},         {3599, "Last seen recently"},      {3600, "Last seen 1 hours ago"},
        {86399, "Last seen 23 hours ago"}, {86400, "Last seen 1 days ago"},   {0, "before"},
        {-5, "before"},                    {INT32_MAX, "Last seen 24855 days ago"},
    };
    for (const auto& c : cases) {
        GroupMemberRow row(group, false);
        row.lastSeenField().setText(String("before"));
        row.setRecord({mate, String("Mira"), c.seconds});
        EXPECT_STREQ(row.lastSeenField().getText().c_str(), c.text) << c.seconds;
        EXPECT_TRUE(row.nameField().getText().isEmpty()); // the row shows no names
    }
    // A listed member was seen recently whatever the seconds say; a member with a state shows no last-seen text.
    group.setListed({mate});
    GroupMemberRow listed(group, true);
    listed.setRecord({mate, String("Mira"), 90000});
    EXPECT_EQ(listed.lastSeenField().getText(), String("Last seen recently"));
    group.setPresence(mate, {1, clock, 0, false});
    GroupMemberRow online(group, true);
    online.setRecord({mate, String("Mira"), 90000});
    EXPECT_TRUE(online.lastSeenField().getText().isEmpty());
}

TEST_F(GroupMemberRowTest, ACustomFontSizeIsAppliedWhenTheTextChangesAndResetClearsTheRow) {
    GroupMemberRow row(group, true, 20, 50.0f);
    row.setRecord({mate, String("Mira"), 7200});
    EXPECT_FLOAT_EQ(row.lastSeenField().getY(), 50.0f);
    row.lastSeenField().setY(0.0f);
    row.refresh(); // same text: left where it is
    EXPECT_FLOAT_EQ(row.lastSeenField().getY(), 0.0f);
    row.setRecord({mate, String("Mira"), 90000});
    EXPECT_FLOAT_EQ(row.lastSeenField().getY(), 50.0f);
    row.resetFields();
    EXPECT_EQ(row.record(), nullptr);
    EXPECT_TRUE(row.statusField().getText().isEmpty());
    row.refresh(); // nothing to show
    EXPECT_EQ(row.statusLine(), -1);
}

} // namespace
} // namespace ql::test

namespace ql {
namespace {

// A record holds the name references it is given (its own copy travels with the record into a row); null
// drops them.
// A row shows a member of the group state's list by its id, last-seen time and display name.
TEST(GroupMemberRecordTest, ARowRecordTakesTheMembersShownFields) {
    GroupMember member;
    member.setId(LongId(3, 42));
    member.fields().setNumber("lastSeenSeconds", 7200);
    namedRowRefs(member.fields().record("displayRecord"))->name = String("Mira");
    namedRowRefs(member.fields().record("displayRecord"))->rowA = 5;
    const MemberRowRecord record = MemberRowRecord::of(member);
    EXPECT_EQ(record.id, LongId(3, 42));
    EXPECT_EQ(record.lastSeenSeconds, 7200);
    EXPECT_EQ(std::string(record.name.c_str()), "Mira");
    ASSERT_TRUE(record.namedRowRefs.has_value());
    EXPECT_EQ(record.namedRowRefs->rowA, 5);
}

TEST(GroupMemberRecordTest, TheNamedRowRefsAreReplacedOrDropped) {
    MemberRowRecord record;
    auto refs = std::make_unique<NamedRowRefs>();
    refs->name = String("Ada");
    refs->rowA = 7;
    record.setNamedRowRefs(std::move(refs));
    ASSERT_TRUE(record.namedRowRefs.has_value());
    const MemberRowRecord copy = record;
    auto other = std::make_unique<NamedRowRefs>();
    other->rowB = 9;
    record.setNamedRowRefs(std::move(other));
    EXPECT_EQ(record.namedRowRefs->rowA, 0);
    EXPECT_EQ(record.namedRowRefs->rowB, 9);
    EXPECT_EQ(copy.namedRowRefs->rowA, 7);
    EXPECT_EQ(std::string(copy.namedRowRefs->name.c_str()), "Ada");
    record.setNamedRowRefs(nullptr);
    EXPECT_FALSE(record.namedRowRefs.has_value());
}

} // namespace
} // namespace ql
