/*
 * Builds the social list's records, orders them and scores them as suggestions. A held room
 * becomes a TeamInfo, a SocialTeam makes one entry per member of such an info, and fuller entries
 * are then copied on by id, which is how contact and group mate flags reach a team. Team scoring
 * builds on entry scoring, and both take the current suggestion and its age from the context
 * passed in. SocialSuggestions holds its own copies of the suggested player and team, with a
 * single age shared by the two.
 */
#include "app/SocialList.h"

#include <algorithm>
#include <limits>
#include <cstdlib>

#include "app/TeamRoom.h"
#include "data/GameData.h"

namespace ql {

// ---- entries ----

bool SocialEntry::copyFrom(const SocialEntry& other) {
    // An entry without an id accepts any source and takes over its id; one with an id also refuses
    // a source that has none. Callers that need the copy to succeed therefore start from a fresh
    // entry.
    if (id.has_value() && (!other.id.has_value() || !(*id == *other.id))) {
        return false;
    }
    *this = other;
    return true;
}

bool SocialEntry::isIdleState() const {
    switch (presenceState) {
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
    case 13:
        return true;
    default:
        return false;
    }
}

// ---- teams ----

bool TeamInfo::containsPlayer(const LongId& player) const {
    return std::any_of(members.begin(), members.end(), [&](const Member& m) { return m.id == player; });
}

// Takes a snapshot: later changes to the room don't reach the result. Without a leader in the room
// leaderId stays empty, and member numbers the room doesn't supply read as 0.
TeamInfo TeamInfo::fromTeamRoom(const TeamRoom& room) {
    TeamInfo info;
    info.kind = room.kind;
    info.maxMembers = room.maxMembers;
    info.id = room.id;
    if (const TeamRoom::Member* leader = room.findLeader()) {
        info.leaderId = leader->id;
    }
    info.contactsMayJoin = room.joinFlagA;
    info.groupMayJoin = room.joinFlagB;
    info.closedFlag = false;
    for (const TeamRoom::Member& member : room.members) {
        Member m;
        m.id = member.id;
        m.name = member.name;
        // The member's further numbers: its score and its two rank ints.
        m.score = member.values.size() > 0 ? member.values[0] : 0;
        m.rank = member.values.size() > 1 ? member.values[1] : 0;
        m.altRank = member.values.size() > 2 ? member.values[2] : 0;
        info.members.push_back(m);
    }
    info.modeRowId = room.modeRow != nullptr ? room.modeRow->getGlobalId() : -1;
    info.slotId = room.localSlotId;
    info.openFlag = room.openFlag;
    return info;
}

// Entries start with only what the info holds, so contact, group mate, presence and availability
// keep their defaults until updateMember runs. Until then hasKnownMember is false and the team
// scores -10000. A null player leaves containsPlayer false.
SocialTeam::SocialTeam(const TeamInfo& teamInfo, const LongId* player) : info(teamInfo) {
    entries.reserve(3);
    for (const TeamInfo::Member& member : info.members) {
        SocialEntry entry;
        entry.id = member.id;
        entry.score = member.score;
        entry.rank = member.rank;
        entry.altRank = member.altRank;
        entry.name = member.name;
        entry.slotId = info.slotId;
        entries.push_back(entry);
        if (player != nullptr && member.id == *player) {
            containsPlayer = true;
        }
    }
}

// Each copy starts without an id, so copyFrom can't refuse it.
SocialTeam::SocialTeam(const SocialTeam& other) : info(other.info), containsPlayer(other.containsPlayer) {
    entries.reserve(std::max<size_t>(3, other.entries.size()));
    for (const SocialEntry& entry : other.entries) {
        SocialEntry copy;
        copy.copyFrom(entry);
        entries.push_back(copy);
    }
}

void SocialTeam::updateMember(const SocialEntry& entry) {
    if (!entry.id.has_value()) {
        return;
    }
    if (SocialEntry* member = findMember(*entry.id)) {
        member->copyFrom(entry);
    }
}

// The pointer goes into the entries vector and is valid only until that vector changes.
SocialEntry* SocialTeam::findMember(const LongId& id) {
    for (SocialEntry& entry : entries) {
        if (entry.id.has_value() && *entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

bool SocialTeam::hasKnownMember() const {
    return std::any_of(entries.begin(), entries.end(), [](const SocialEntry& e) { return e.isContact || e.isGroupMate; });
}

bool SocialTeam::hasAvailableMember() const {
    return std::any_of(entries.begin(), entries.end(), [this](const SocialEntry& e) {
        if (!e.isContact && !e.isGroupMate) {
            return false;
        }
        // An unavailable leader still counts when the team is open, provided the leader is a
        // contact or group mate; strangers were ruled out above.
        const bool leader = e.id.has_value() && info.leaderId.has_value() && *e.id == *info.leaderId;
        return !e.unavailable || (leader && info.openFlag);
    });
}

bool SocialTeam::isGroupEventTeam() const {
    return (info.slotId == 16 || info.slotId == 17) &&
           std::all_of(entries.begin(), entries.end(), [](const SocialEntry& e) { return e.isGroupMate; });
}

const SocialEntry* SocialTeam::firstActiveEntry() const {
    for (const SocialEntry& entry : entries) {
        if (entry.presenceState == 1) {
            return &entry;
        }
    }
    return entries.empty() ? nullptr : &entries.front();
}

// Compares who is in the team and where it plays, not names, scores or presence. An empty other
// side counts as different even when this team is empty too.
bool SocialTeam::differsFrom(const SocialTeam& other) const {
    if (info.members.size() != other.info.members.size() || info.modeRowId != other.info.modeRowId ||
        info.slotId != other.info.slotId || other.entries.empty()) {
        return true;
    }
    for (const SocialEntry& entry : entries) {
        const bool found = std::any_of(other.entries.begin(), other.entries.end(), [&](const SocialEntry& o) {
            // Two entries without ids match each other; otherwise both need the same id.
            return o.id.has_value() == entry.id.has_value() && (!entry.id.has_value() || *o.id == *entry.id);
        });
        if (!found) {
            return true;
        }
    }
    return false;
}

// ---- orders ----

void sortSocialEntries(std::vector<SocialEntry>& entries, bool groupEventPlayable) {
    // The lower number comes first. Priority is tested before availability, so an unavailable
    // priority entry (1) still precedes an available ordinary one (2).
    auto group = [groupEventPlayable](const SocialEntry& e) {
        if (groupEventPlayable && e.isGroupMate && e.groupEventEligible && e.groupEventRemaining > 0) {
            return 0;
        }
        return e.priority ? 1 : !e.unavailable ? 2 : 3;
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const SocialEntry& a, const SocialEntry& b) {
        const int ga = group(a);
        const int gb = group(b);
        return ga != gb ? ga < gb : a.score > b.score;
    });
}

// Scores belong to the teams' positions on entry, so the selection moves indices and leaves teams
// untouched until the end. Afterwards the scores no longer line up with the reordered teams.
void sortSocialTeams(std::vector<SocialTeam>& teams, const std::vector<int32_t>& scores) {
    auto group = [](const SocialTeam& t) { return t.hasAvailableMember() ? (t.info.openFlag ? 0 : 1) : 2; };
    std::vector<size_t> remaining(teams.size());
    for (size_t i = 0; i < remaining.size(); ++i) {
        remaining[i] = i;
    }
    // A team beyond the end of scores counts as 0, so a shorter vector is accepted.
    auto scoreOf = [&](size_t i) { return i < scores.size() ? scores[i] : 0; };
    std::vector<SocialTeam> sorted;
    sorted.reserve(teams.size());
    while (!remaining.empty()) {
        size_t best = 0;
        for (size_t k = 1; k < remaining.size(); ++k) {
            const size_t b = remaining[best];
            const size_t t = remaining[k];
            const int gb = group(teams[b]);
            const int gt = group(teams[t]);
            if (gt < gb || (gt == gb && (scoreOf(t) > scoreOf(b) || scoreOf(b) == -10000))) {
                best = k;
            }
        }
        sorted.push_back(teams[remaining[best]]);
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
    }
    teams = std::move(sorted);
}

// ---- suggestions ----

namespace {
// Ranks, counts and sizes come from the server: the scores are worked out in 64 bits and held to the
// 32-bit range, so no value can wrap a score round to the other end.
int32_t clampedScore(int64_t score) {
    return static_cast<int32_t>(std::clamp<int64_t>(score, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
} // namespace

// Example: an available, idle contact without priority, totals 5000 against 3500 and 2 recent
// battles together: 0 + 10 - 10 + 6 + 30 = 36. With priority it would be 86.
int32_t entrySuggestionScore(const SocialEntry& entry, const SuggestionContext& context) {
    if (context.room != nullptr && entry.id.has_value() &&
        (context.room->findMember(*entry.id) != nullptr || context.room->findInvite(*entry.id) != nullptr)) {
        return -10000;
    }
    if (entry.unavailable) {
        return 0;
    }
    int32_t base = entry.isIdleState() ? 0 : -3;
    const SocialEntry* suggested = context.suggestedEntry;
    if (suggested != nullptr && suggested->id.has_value() && entry.id.has_value() && *suggested->id == *entry.id) {
        // The held score comes before all other terms, but after the room and availability checks,
        // so a suggested player who joins the room or becomes unavailable loses the hold at once.
        // Ages from 7.5 to 10 seconds inclusive bring neither hold nor reduction.
        if (context.suggestionAge < SocialSuggestions::kHoldSeconds) {
            return SocialSuggestions::kHeldScore;
        }
        if (context.suggestionAge > SocialSuggestions::kStaleSeconds) {
            base -= 100;
        }
    }
    // Widened before subtracting, so totals far apart can't overflow.
    const int64_t diff = std::llabs(static_cast<int64_t>(context.ownTotal) - entry.score);
    // One point per full 150 of difference, capped at 30 from 4500 on; a difference of 4499 gives
    // 29. The cap also makes the narrowing cast lossless.
    const auto penalty = static_cast<int32_t>(std::min<int64_t>(diff / 150, 30));
    int64_t s = int64_t{base} + (entry.isContact ? 10 : 0) - penalty + 3 * int64_t{context.recentBattlesTogether};
    s += entry.priority ? 80 : 30;
    // The event adds 100 plus 10 per counted event: with a count of 3, a score of 36 becomes 166.
    if (entry.isGroupMate && entry.groupEventRemaining > 0 && entry.groupEventEligible && context.groupEventPlayable) {
        return clampedScore(int64_t{entry.groupEventCount} * 10 + s + 100);
    }
    return clampedScore(s);
}

int32_t teamSuggestionScore(const SocialTeam& team, bool withBonus, const TeamScoreContext& context) {
    if (!team.hasKnownMember()) {
        return -10000;
    }
    int32_t bonus = 20;
    const SocialTeam* suggested = context.suggestedTeam;
    if (withBonus && suggested != nullptr && suggested->info.id == team.info.id) {
        if (context.entries.suggestionAge < SocialSuggestions::kHoldSeconds) {
            return SocialSuggestions::kHeldScore;
        }
        if (context.entries.suggestionAge > SocialSuggestions::kStaleSeconds) {
            bonus = -80;
        }
    }
    const auto n = static_cast<int64_t>(team.info.members.size());
    const int64_t m = team.info.maxMembers;
    // Example with bonus 20, 2 members and room for 3: kind 1 gives 20 + 2 - 20 = 2, the other
    // kind 20 + 6 - 6 + 10 = 30. A full team of the other kind gives 20 - 500 = -480.
    int64_t base = bonus - (n == m ? 500 : 0);
    if (team.info.kind == 1) {
        base += n < m ? n - 20 : -20;
    } else {
        base += n < m ? 3 * n - 2 * m + 10 : 0;
    }
    // Starting at 0 keeps negative entry scores from lowering the team. topRank, unlike best, is
    // taken over every entry, strangers and unavailable players included.
    int64_t best = 0;
    int64_t topRank = 0;
    bool qualified = false;
    for (const SocialEntry& entry : team.entries) {
        if ((entry.isContact || entry.isGroupMate) && !entry.unavailable) {
            qualified = true;
            best = std::max<int64_t>(best, entrySuggestionScore(entry, context.entries));
        }
        topRank = std::max<int64_t>(topRank, entry.rank);
    }
    if (!qualified) {
        base -= 200;
    }
    const int32_t slot = team.info.slotId;
    if (context.slotAvailableOrMissing) {
        return clampedScore(base - 100);
    }
    if (slot == 15) {
        // Example: base 30, one place free, top rank 7 against own rank 5: 30 + 10 - 40 + 50 = 50.
        return clampedScore(base + (m - n == 1 ? 10 : 0) - 20 * std::llabs(topRank - context.ownRank) + 50);
    }
    if ((slot == 16 || slot == 17) && team.isGroupEventTeam() && context.entries.groupEventPlayable) {
        return clampedScore(base + 100);
    }
    // Also reached by slot -1 and by slots 16 and 17 when the group event case doesn't apply. This
    // is the only case that uses the best entry score, at a quarter: 36 adds 9.
    if (slot <= 20) {
        return clampedScore(base + best / 4);
    }
    return clampedScore(slot == context.featuredSlot ? base + 50 : base);
}

void SocialSuggestions::setSuggestedEntry(const SocialEntry* entry) {
    const SocialEntry* held = suggestedEntry.get();
    bool same = entry == nullptr && held == nullptr;
    // Entries without ids never count as the same, so setting one restarts the age each time.
    if (entry != nullptr && held != nullptr && entry->id.has_value() && held->id.has_value() && *entry->id == *held->id) {
        same = true;
        // Only the event count marks an entry as changed; a new score or presence is copied in
        // without touching the age.
        suggestedEntryChanged = suggestedEntryChanged || entry->groupEventCount != held->groupEventCount;
    }
    if (entry != nullptr) {
        // The copy is finished before the old one is released, so the argument may be the held
        // entry itself.
        auto copy = std::make_unique<SocialEntry>();
        copy->copyFrom(*entry);
        suggestedEntry = std::move(copy);
    } else {
        suggestedEntry.reset();
    }
    if (!same || suggestedEntryChanged) {
        // The age is shared, so a new player also restarts the hold of the suggested team, and the
        // reverse.
        suggestionAge = 0.0f;
    }
}

void SocialSuggestions::setSuggestedTeam(const SocialTeam* team) {
    const SocialTeam* held = suggestedTeam.get();
    bool same = team == nullptr && held == nullptr;
    if (team != nullptr && held != nullptr && team->info.id == held->info.id) {
        same = true;
        // Must run before the held team is replaced below, since it compares with the old
        // contents.
        suggestedTeamChanged = suggestedTeamChanged || team->differsFrom(*held);
    }
    if (team != nullptr) {
        // Entries are rebuilt from the info and then filled by id, so an entry whose id isn't
        // among the info's members is dropped. The null player leaves containsPlayer false, hence
        // the separate copy of it below.
        auto copy = std::make_unique<SocialTeam>(team->info, nullptr);
        for (const SocialEntry& entry : team->entries) {
            copy->updateMember(entry);
        }
        copy->containsPlayer = team->containsPlayer;
        suggestedTeam = std::move(copy);
    } else {
        suggestedTeam.reset();
    }
    if (!same || suggestedTeamChanged) {
        suggestionAge = 0.0f;
    }
}

} // namespace ql
