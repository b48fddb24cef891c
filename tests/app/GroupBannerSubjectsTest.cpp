// What the group state offers the home screen's group banner, from the server's messages: the player's
// group member record (22161) and the first open team of a group mate (24364 / 24365), each raising its
// new-subject flag only when its contents change.
#include <gtest/gtest.h>

#include "app/GroupState.h"
#include "net/CatalogueMessage.h"
#include "GroupBannerMessages.h"
#include "GroupMembership.h"

namespace ql {
namespace {

using test::BannerMemberFields;
using test::BannerTeamFields;

// The group the player enters in the member tests. A record's group id is compared with it, so (8,
// 1) is the player's own group and (8, 2) further down is another one.
const LongId kGroup(8, 1);
const LongId kMember(3, 7);

// The own group's details with one member of that id, name and availability.
void sendOwnMember(GroupState& state, const LongId& id, const char* name, bool unavailable) {
    test::deliverGroupMessage(state, group_requests::kGroupDetailsType, [&](FieldRecord& f) {
        f.setNumber("ownGroup", 1);
        FieldRecord& profile = f.record("profile");
        profile.at("members").present = true;
        FieldRecord& member = profile.append("members");
        member.setId("memberId", id);
        member.setNumber("unavailable", unavailable ? 1 : 0);
        // The name goes into the row references inside the member's display record, not into a
        // field of the member row itself.
        namedRowRefs(member.record("displayRecord"))->name = String(name);
    });
}

TEST(GroupBannerSubjectsTest, TheMemberRecordGivesTheBannersMember) {
    GroupState state;
    test::enterGroup(state, kGroup);
    // The member list goes first because the name and visibility expected below come from it, not
    // from the record. The member is sent as unavailable, which is why the three rows for kMember
    // expect visible to be false.
    sendOwnMember(state, kMember, "Ada", true);
    const struct {
        const char* what;
        BannerMemberFields fields;
        // True when the record has a group part that names the player's own group. (8, 1) gives
        // true, while (8, 2) and a record without a group part give false.
        bool second;
        const char* name;
        // The reverse of the listed member's unavailable number. A player missing from the list
        // gets an empty name and counts as visible, as (3, 9) does in the last row.
        bool visible;
    } cases[] = {
        {"looking for the player's group", {kMember, true, 2, 40, kGroup}, true, "Ada", false},
        {"looking for another group", {kMember, true, 2, 40, LongId(8, 2)}, false, "Ada", false},
        {"no group part", {kMember, false, 0, 0, LongId()}, false, "Ada", false},
        {"not in the member list", {LongId(3, 9), true, 1, 5, kGroup}, true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(test::sendMemberRecord(state, &c.fields), 1);
        // Fetched again for each case, since a record can put another object in the subject.
        const GroupBannerMember* member = state.bannerSubjects().member.get();
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->playerId, c.fields.player);
        EXPECT_EQ(member->looking, c.fields.looking);
        EXPECT_EQ(member->count, c.fields.count);
        EXPECT_EQ(member->value, c.fields.value);
        EXPECT_EQ(member->second, c.second);
        EXPECT_EQ(std::string(member->name.c_str()), c.name);
        EXPECT_EQ(member->visible, c.visible);
    }
    test::sendMemberRecord(state, nullptr);
    EXPECT_EQ(state.bannerSubjects().member, nullptr) << "a 22161 without record takes the member away";
}

// The new-subject flag: raised by a changed member (a new record, or the member list renaming it), left
// alone by the same record again; the banner clears it when it shows the member.
TEST(GroupBannerSubjectsTest, OnlyAChangedMemberIsANewSubject) {
    GroupState state;
    test::enterGroup(state, kGroup);
    GroupBannerSubjects& subjects = state.bannerSubjects();
    const BannerMemberFields fields{kMember, true, 2, 40, kGroup};
    // No member list has arrived yet, so the member starts with an empty name. That leaves the
    // list sent further down something to change.
    test::sendMemberRecord(state, &fields);
    EXPECT_TRUE(subjects.memberNew);
    // The flag is cleared by hand in place of the banner. Without this, the next check could not
    // tell a flag raised again from one that was still up.
    subjects.memberNew = false; // shown
    test::sendMemberRecord(state, &fields);
    EXPECT_FALSE(subjects.memberNew) << "the same record again";
    sendOwnMember(state, kMember, "Bo", false);
    EXPECT_TRUE(subjects.memberNew) << "its name came with the member list";
    EXPECT_EQ(std::string(subjects.member->name.c_str()), "Bo");
    subjects.memberNew = false;
    // A single number differs from the first record, 3 instead of 2, and that is enough to count
    // as a change.
    const BannerMemberFields more{kMember, true, 3, 40, kGroup};
    test::sendMemberRecord(state, &more);
    EXPECT_TRUE(subjects.memberNew);
}

TEST(GroupBannerSubjectsTest, TheFirstOpenTeamIsTheGroupEvent) {
    GroupState state;
    GroupBannerSubjects& subjects = state.bannerSubjects();
    // This team has one member and room for three, yet it is not open to join. Free room alone
    // therefore makes neither an event nor free places.
    BannerTeamFields busy{LongId(4, 1), LongId(3, 1), 0, 3, 5, 3, true, {{LongId(3, 1), String("Cy")}}};
    BannerTeamFields open{LongId(4, 2), LongId(3, 2), 1, 4, 1, 16, false,
                          {{LongId(3, 2), String("Di")}, {LongId(3, 3), String("Ed")}}};
    test::sendTeams(state, {busy});
    EXPECT_EQ(subjects.event, nullptr) << "a team not open to join is no event";
    EXPECT_FALSE(subjects.freePlaces);
    test::sendTeams(state, {open});
    // Good for the checks up to the next message only. Later checks go through subjects.event
    // again, because a changed team can replace the object.
    const GroupBannerEvent* event = subjects.event.get();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->hostId, LongId(3, 2));
    EXPECT_EQ(event->kind, 1);
    EXPECT_EQ(event->capacity, 4);
    EXPECT_EQ(event->secondValue, 4);
    EXPECT_EQ(event->entryId, 16);
    EXPECT_EQ(event->visible, 0);
    EXPECT_EQ(event->teamSize, 2);
    // Stops the test before memberNames[1] is read from a list that is too short.
    ASSERT_EQ(event->memberCount(), 2);
    EXPECT_EQ(std::string(event->memberNames[1].c_str()), "Ed");
    EXPECT_FALSE(event->entriesPass) << "no home runs: the player is in no team";
    EXPECT_TRUE(subjects.eventNew);
    EXPECT_TRUE(subjects.freePlaces) << "two of four places taken";

    subjects.eventNew = false; // shown
    test::sendTeams(state, {open});
    EXPECT_FALSE(subjects.eventNew) << "the same team again";
    // Two more members bring the team from 2 to 4 of its 4 places. The other fields stay as they
    // were, so the flag can only come from the member list.
    open.members.emplace_back(LongId(3, 4), String("Flo"));
    open.members.emplace_back(LongId(3, 5), String("Gus"));
    test::sendTeams(state, {open});
    EXPECT_TRUE(subjects.eventNew) << "the team filled up";
    EXPECT_TRUE(subjects.event->isFull());
    EXPECT_FALSE(subjects.freePlaces);

    // The event goes with its team, and the free places flag is down as well, so a banner must
    // expect a null event after a removal.
    test::removeTeam(state, LongId(4, 2));
    EXPECT_EQ(subjects.event, nullptr);
    EXPECT_FALSE(subjects.freePlaces);
}

} // namespace
} // namespace ql
