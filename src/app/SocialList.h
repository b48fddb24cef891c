#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// The social list's records: the players the player can play with (SocialEntry) and the teams they are in
// (SocialTeam over a TeamInfo), their order in the list, and the suggestion of one player and one team
// with their scores (the suggestion is held for a while, then gives way so that it rotates).
// Main thread only.

namespace ql {

class TeamRoom;

// One player of the list.
class SocialEntry {
public:
    virtual ~SocialEntry() = default;

    std::optional<LongId> id;
    int32_t score = 0;
    int32_t level = 0;
    int32_t altRank = 0;
    int32_t rank = 0;
    bool isContact = false;
    bool isGroupMate = false;
    int32_t presenceState = -1;
    bool unavailable = false;
    bool inRoom = false;
    String name;
    bool badgeFlags[4] = {false, false, false, false};
    int32_t slotId = -1;
    bool priority = false;
    bool refreshed = false;
    int32_t groupEventCount = 0;
    int32_t groupEventRemaining = 0;
    bool groupEventEligible = false;

    // An entry never changes identity: nothing when this entry has an id other than the source's.
    // Returns whether the copy was made.
    bool copyFrom(const SocialEntry& other);
    // The presence states of a player who is between things (2, 3, 9, 10, 11, 13).
    bool isIdleState() const;
};

// A team as the group state knows it (the fields the list reads).
struct TeamInfo {
    struct Member {
        LongId id;
        int32_t score = 0;
        int32_t rank = 0;    // the stored rank
        int32_t altRank = 0; // the second of the rank pair
        String name;
    };
    int32_t kind = 0; // 0 or 1
    int32_t maxMembers = 0;
    LongId id;
    std::optional<LongId> leaderId;
    bool contactsMayJoin = false;
    bool groupMayJoin = false;
    bool closedFlag = false;
    std::vector<Member> members;
    int32_t modeRowId = -1; // the mode row (its GlobalId), -1 for none
    int32_t slotId = -1;
    bool openFlag = false;

    bool containsPlayer(const LongId& player) const;
    // The held room as a team: kind, size, id, leader, the two join flags, its members, its mode, its
    // local event slot and its fourth trailing flag.
    static TeamInfo fromTeamRoom(const TeamRoom& room);
};

// A team of the list: a copy of its info and one entry per member.
class SocialTeam {
public:
    SocialTeam(const TeamInfo& info, const LongId* player);
    SocialTeam(const SocialTeam& other);
    virtual ~SocialTeam() = default;

    TeamInfo info;
    std::vector<SocialEntry> entries;
    bool containsPlayer = false;

    // Copies the entry onto this team's entry of the same id (teams never gain entries this way).
    void updateMember(const SocialEntry& entry);
    SocialEntry* findMember(const LongId& id);
    // Some entry is a contact or a group mate.
    bool hasKnownMember() const;
    // Some contact or group mate is available, or is the leader of an open team.
    bool hasAvailableMember() const;
    // Slot 16 or 17 and every entry a group mate (true without entries).
    bool isGroupEventTeam() const;
    // The first entry whose presence is 1, else the first entry (null without entries).
    const SocialEntry* firstActiveEntry() const;
    // Other member count, mode or slot; the other without entries; or an entry of this one missing there.
    bool differsFrom(const SocialTeam& other) const;
};

// The list's orders (repeatedly the best remaining, ties keeping the earlier one). Entries: with the group
// event playable, group mates who may play it first; then priority, then available, then the rest; the
// higher score first within a class. Teams: open teams with an available member, then teams with one,
// then the rest; the higher team score first within a class (a score of exactly -10000 never stays ahead).
void sortSocialEntries(std::vector<SocialEntry>& entries, bool groupEventPlayable);
void sortSocialTeams(std::vector<SocialTeam>& teams, const std::vector<int32_t>& scores);

// What an entry's suggestion score reads besides the entry.
struct SuggestionContext {
    const TeamRoom* room = nullptr;           // the held room (its members and invites score -10000)
    const SocialEntry* suggestedEntry = nullptr;
    float suggestionAge = 0.0f;
    int32_t ownTotal = 0;                     // the player's own total
    int32_t recentBattlesTogether = 0;
    bool groupEventPlayable = false;
};
int32_t entrySuggestionScore(const SocialEntry& entry, const SuggestionContext& context);

// What a team's suggestion score reads besides the team and its entries' scores.
struct TeamScoreContext {
    SuggestionContext entries;             // for the best entry score
    const SocialTeam* suggestedTeam = nullptr;
    bool slotAvailableOrMissing = false;   // the home context says the slot is available, or the model has no such slot
    int32_t ownRank = 0;                   // the player's rank (0 without a rank record)
    int32_t featuredSlot = -1;             // the currently featured event slot
};
// withBonus: the suggestion's hold (10000000 while held, a bonus of -80 once stale instead of 20).
int32_t teamSuggestionScore(const SocialTeam& team, bool withBonus, const TeamScoreContext& context);

// The suggested player and team with their age; confirming a suggestion with other contents marks it
// changed for good, and from then on every confirmation starts its age again.
class SocialSuggestions {
public:
    static constexpr float kHoldSeconds = 7.5f;
    static constexpr float kStaleSeconds = 10.0f;
    static constexpr int32_t kHeldScore = 10000000;

    void update(float dt) { suggestionAge += dt; }
    void setSuggestedEntry(const SocialEntry* entry);
    void setSuggestedTeam(const SocialTeam* team);

    std::unique_ptr<SocialEntry> suggestedEntry;
    std::unique_ptr<SocialTeam> suggestedTeam;
    bool suggestedEntryChanged = false;
    bool suggestedTeamChanged = false;
    float suggestionAge = 0.0f;
};

} // namespace ql
