#include "app/SocialList.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "app/TeamRoom.h"

namespace ql {
namespace {

SocialEntry entry(int32_t low, int32_t score, bool contact = true, bool mate = false) {
    SocialEntry e;
    e.id = LongId(0, low);
    e.score = score;
    e.isContact = contact;
    e.isGroupMate = mate;
    return e;
}

std::vector<int32_t> idsOf(const std::vector<SocialEntry>& entries) {
    std::vector<int32_t> ids;
    for (const SocialEntry& e : entries) {
        ids.push_back(e.id->low);
    }
    return ids;
}

TEST(SocialList, AnEntryNeverTakesAnotherPlayersData) {
    SocialEntry target = entry(1, 10);
    const SocialEntry other = entry(2, 99);
    EXPECT_FALSE(target.copyFrom(other));
    EXPECT_EQ(target.score, 10);
    SocialEntry same = entry(1, 50);
    EXPECT_TRUE(target.copyFrom(same));
    EXPECT_EQ(target.score, 50);
    SocialEntry blank;
    EXPECT_TRUE(blank.copyFrom(other)); // without an id it takes the source's
    EXPECT_EQ(blank.id, LongId(0, 2));
}

TEST(SocialList, EntriesSortByClassThenScore) {
    std::vector<SocialEntry> entries = {entry(1, 500), entry(2, 900), entry(3, 100), entry(4, 700), entry(5, 800, false, true)};
    entries[1].unavailable = true;           // 2: the rest
    entries[2].priority = true;              // 3: priority
    entries[4].groupEventEligible = true;    // 5: a group mate who may play the event
    entries[4].groupEventRemaining = 1;
    std::vector<SocialEntry> withEvent = entries;
    sortSocialEntries(withEvent, true);
    EXPECT_EQ(idsOf(withEvent), (std::vector<int32_t>{5, 3, 4, 1, 2}));
    // Without the event the group mate is only available; priority before it even with a lower score.
    sortSocialEntries(entries, false);
    EXPECT_EQ(idsOf(entries), (std::vector<int32_t>{3, 5, 4, 1, 2}));
}

TEST(SocialList, TeamsAvailabilityAndDifferences) {
    TeamInfo info;
    info.id = LongId(9, 1);
    info.maxMembers = 3;
    info.slotId = 16;
    info.leaderId = LongId(0, 1);
    info.members = {{LongId(0, 1), 100, 2, 3, String("A")}, {LongId(0, 2), 200, 4, 5, String("B")}};
    const LongId me(0, 2);
    SocialTeam team(info, &me);
    EXPECT_TRUE(team.containsPlayer);
    ASSERT_EQ(team.entries.size(), 2u);
    EXPECT_EQ(team.entries[1].rank, 4);
    EXPECT_EQ(team.entries[1].slotId, 16);
    EXPECT_FALSE(team.hasKnownMember());
    EXPECT_FALSE(team.hasAvailableMember());
    // Teams never gain entries through updateMember.
    team.updateMember(entry(7, 1));
    EXPECT_EQ(team.entries.size(), 2u);
    SocialEntry leader = entry(1, 100, false, true);
    leader.unavailable = true;
    team.updateMember(leader);
    EXPECT_TRUE(team.hasKnownMember());
    EXPECT_FALSE(team.hasAvailableMember());
    team.info.openFlag = true; // the unavailable leader of an open team counts
    EXPECT_TRUE(team.hasAvailableMember());
    EXPECT_FALSE(team.isGroupEventTeam()); // not every entry a group mate
    team.entries[1].isGroupMate = true;
    EXPECT_TRUE(team.isGroupEventTeam());
    team.entries[1].presenceState = 1;
    EXPECT_EQ(team.firstActiveEntry(), &team.entries[1]);

    SocialTeam copy(team);
    EXPECT_FALSE(team.differsFrom(copy));
    copy.info.slotId = 17;
    EXPECT_TRUE(team.differsFrom(copy));
    copy.info.slotId = 16;
    copy.entries[1].id = LongId(0, 8);
    EXPECT_TRUE(team.differsFrom(copy)); // an entry missing from the other
}

TEST(SocialList, TeamsSortOpenAvailableFirstAndAScoreOfMinusTenThousandNeverLeads) {
    auto makeTeam = [](int32_t low, bool available, bool open) {
        TeamInfo info;
        info.id = LongId(1, low);
        info.members = {{LongId(0, low), 0, 0, 0, String()}};
        info.openFlag = open;
        SocialTeam team(info, nullptr);
        team.entries[0].isContact = true;
        team.entries[0].unavailable = !available;
        return team;
    };
    std::vector<SocialTeam> teams = {makeTeam(1, false, false), makeTeam(2, true, false), makeTeam(3, true, true),
                                     makeTeam(4, true, false)};
    sortSocialTeams(teams, {50, -10000, 0, -20});
    std::vector<int32_t> order;
    for (const SocialTeam& t : teams) {
        order.push_back(t.info.id.low);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{3, 4, 2, 1}));
}

TEST(SocialList, EntryScores) {
    SuggestionContext context;
    context.ownTotal = 1000;
    SocialEntry e = entry(1, 1000);
    e.presenceState = 3; // idle: base 0
    EXPECT_EQ(entrySuggestionScore(e, context), 0 + 10 - 0 + 30);
    e.score = 1000 + 150 * 40; // the penalty stops at 30
    EXPECT_EQ(entrySuggestionScore(e, context), 10 - 30 + 30);
    e.score = 1000;
    e.priority = true;
    e.presenceState = 1; // busy: base -3
    context.recentBattlesTogether = 2;
    EXPECT_EQ(entrySuggestionScore(e, context), -3 + 10 + 6 + 80);
    e.unavailable = true;
    EXPECT_EQ(entrySuggestionScore(e, context), 0);
    e.unavailable = false;
    // The held suggestion: 10000000 for 7.5 s, competing normally until 10 s, then 100 less.
    context.suggestedEntry = &e;
    context.suggestionAge = 7.0f;
    EXPECT_EQ(entrySuggestionScore(e, context), SocialSuggestions::kHeldScore);
    context.suggestionAge = 8.0f;
    EXPECT_EQ(entrySuggestionScore(e, context), 93);
    context.suggestionAge = 11.0f;
    EXPECT_EQ(entrySuggestionScore(e, context), -7);
    // A member or an invitee of the held room never becomes the suggestion.
    TeamRoom room;
    TeamRoom::Member member;
    member.id = LongId(0, 1);
    member.name = String("A");
    member.activityState = 3;
    room.members.push_back(member);
    context.room = &room;
    EXPECT_EQ(entrySuggestionScore(e, context), -10000);
}

TEST(SocialList, TeamScores) {
    auto makeTeam = [](int32_t kind, int32_t members, int32_t max, int32_t slot) {
        TeamInfo info;
        info.id = LongId(3, 3);
        info.kind = kind;
        info.maxMembers = max;
        info.slotId = slot;
        for (int32_t i = 0; i < members; ++i) {
            info.members.push_back({LongId(0, 10 + i), 0, 0, 0, String()});
        }
        SocialTeam team(info, nullptr);
        team.entries[0].isContact = true;
        team.entries[0].presenceState = 3;
        return team;
    };
    TeamScoreContext context;
    // Without a known member: -10000.
    SocialTeam unknown = makeTeam(0, 1, 3, 5);
    unknown.entries[0].isContact = false;
    EXPECT_EQ(teamSuggestionScore(unknown, true, context), -10000);
    // A kind-0 team of two of three on slot 5: 20 + (6 - 6 + 10) + best / 4 (best 40 -> 10).
    const SocialTeam open = makeTeam(0, 2, 3, 5);
    EXPECT_EQ(teamSuggestionScore(open, true, context), 20 + 10 + 10);
    // Full: 500 below the same team with a free place.
    const SocialTeam full = makeTeam(0, 3, 3, 5);
    EXPECT_EQ(teamSuggestionScore(full, true, context), 20 - 500 + 0 + 10);
    // Kind 1: n - 20 with a free place.
    EXPECT_EQ(teamSuggestionScore(makeTeam(1, 4, 10, 5), true, context), 20 + 4 - 20 + 10);
    // Slot 15: 20 less per rank of difference from the player's.
    SocialTeam ranked = makeTeam(0, 2, 3, 15);
    ranked.entries[1].rank = 5;
    context.ownRank = 3;
    const int32_t apart = teamSuggestionScore(ranked, true, context);
    context.ownRank = 5;
    EXPECT_EQ(teamSuggestionScore(ranked, true, context) - apart, 40);
    // An available (or missing) slot: 100 less, whatever the slot.
    context.slotAvailableOrMissing = true;
    EXPECT_EQ(teamSuggestionScore(open, true, context), 20 + 10 - 100);
    context.slotAvailableOrMissing = false;
    // A featured slot above 20: 50 more.
    context.featuredSlot = 25;
    EXPECT_EQ(teamSuggestionScore(makeTeam(0, 2, 3, 25), true, context), 20 + 10 + 50);
    // The suggested team: held, then stale (a bonus of -80 instead of 20); without the bonus neither.
    context.suggestedTeam = &open;
    context.entries.suggestionAge = 1.0f;
    EXPECT_EQ(teamSuggestionScore(open, true, context), SocialSuggestions::kHeldScore);
    EXPECT_EQ(teamSuggestionScore(open, false, context), 20 + 10 + 10);
    context.entries.suggestionAge = 11.0f;
    EXPECT_EQ(teamSuggestionScore(open, true, context), -80 + 10 + 10);
}

TEST(SocialList, ScoresOfExtremeServerValuesStayAtTheEndsOfTheRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Entries: a huge group-event count or battle count saturates instead of wrapping below zero.
    struct EntryCase {
        int32_t eventCount;
        int32_t battles;
        int32_t expected;
    };
    for (const EntryCase& c : {EntryCase{kMax, 0, kMax}, EntryCase{kMax / 10, 0, kMax}, EntryCase{0, kMax, kMax},
                               EntryCase{0, kMin, kMin}, EntryCase{3, 0, 30 + 10 + 30 + 100}}) {
        SuggestionContext context;
        context.groupEventPlayable = true;
        context.recentBattlesTogether = c.battles;
        SocialEntry e = entry(1, 0, true, true);
        e.presenceState = 3;
        e.groupEventCount = c.eventCount;
        e.groupEventRemaining = 1;
        e.groupEventEligible = true;
        EXPECT_EQ(entrySuggestionScore(e, context), c.expected) << c.eventCount << " " << c.battles;
    }
    // Teams: a rank far from the player's on slot 15, or a huge team size, gives the lowest score.
    struct TeamCase {
        int32_t rank;
        int32_t ownRank;
        int32_t maxMembers;
        int32_t slot;
        int32_t expected;
    };
    for (const TeamCase& c : {TeamCase{kMax, 0, 3, 15, kMin}, TeamCase{kMax, kMin, 3, 15, kMin},
                              TeamCase{0, kMin, 3, 15, kMin}, TeamCase{0, 0, kMax, 5, kMin},
                              TeamCase{4, 3, 3, 15, 20 + 10 + 10 - 20 + 50}}) {
        TeamInfo info;
        info.id = LongId(3, 3);
        info.maxMembers = c.maxMembers;
        info.slotId = c.slot;
        info.members.push_back({LongId(0, 10), 0, 0, 0, String()});
        info.members.push_back({LongId(0, 11), 0, 0, 0, String()});
        SocialTeam team(info, nullptr);
        team.entries[0].isContact = true;
        team.entries[0].presenceState = 3;
        team.entries[1].rank = c.rank;
        TeamScoreContext context;
        context.ownRank = c.ownRank;
        EXPECT_EQ(teamSuggestionScore(team, true, context), c.expected) << c.rank << " " << c.ownRank << " " << c.maxMembers;
    }
}

TEST(SocialList, ASuggestionRestartsItsAgeWhenItChanges) {
    SocialSuggestions suggestions;
    SocialEntry a = entry(1, 0);
    suggestions.update(3.0f);
    suggestions.setSuggestedEntry(&a); // new: age 0
    EXPECT_FLOAT_EQ(suggestions.suggestionAge, 0.0f);
    suggestions.update(3.0f);
    suggestions.setSuggestedEntry(&a); // the same: the age goes on
    EXPECT_FLOAT_EQ(suggestions.suggestionAge, 3.0f);
    a.groupEventCount = 2;
    suggestions.setSuggestedEntry(&a); // the same player with another count: changed for good
    EXPECT_TRUE(suggestions.suggestedEntryChanged);
    EXPECT_FLOAT_EQ(suggestions.suggestionAge, 0.0f);
    suggestions.update(3.0f);
    suggestions.setSuggestedEntry(&a);
    EXPECT_FLOAT_EQ(suggestions.suggestionAge, 0.0f);
    suggestions.setSuggestedEntry(nullptr);
    EXPECT_EQ(suggestions.suggestedEntry, nullptr);

    SocialSuggestions teams;
    TeamInfo info;
    info.id = LongId(2, 2);
    info.members = {{LongId(0, 1), 0, 0, 0, String()}};
    SocialTeam team(info, nullptr);
    teams.update(4.0f);
    teams.setSuggestedTeam(&team);
    EXPECT_FLOAT_EQ(teams.suggestionAge, 0.0f);
    teams.update(4.0f);
    teams.setSuggestedTeam(&team);
    EXPECT_FLOAT_EQ(teams.suggestionAge, 4.0f);
    EXPECT_FALSE(teams.suggestedTeamChanged);
    teams.setSuggestedTeam(nullptr); // none after one: the age restarts
    EXPECT_FLOAT_EQ(teams.suggestionAge, 0.0f);
}

} // namespace
} // namespace ql
