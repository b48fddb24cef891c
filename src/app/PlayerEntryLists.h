#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"

// The merged player list: the friend entries of every friend source, each player once, in source order
// (the account service's platform friends, the developer builds' third source, the game-player service, the
// Kakao bridge, the LINE bridge, then the game's own friends of status 4). The lists hold pointers: the
// entries stay owned by their holders, so a list is only good until the next friend-list message. Nothing is
// kept between calls. Main thread only.

namespace ql {

class FriendEntry;
class GroupState;

using PlayerEntryList = std::vector<const FriendEntry*>;

// The entry kind the filter reads (the profile record's status); -1 takes every kind.
inline constexpr int32_t kAnyEntryKind = -1;
// Of the game's own friends the merge takes this status only.
inline constexpr int32_t kMergedGameFriendStatus = 4;

// Whether some entry of the list is the player.
bool containsPlayerEntry(const PlayerEntryList& list, const LongId& playerId);
// Appends the source's entries that are not null, are of the kind (any for kAnyEntryKind), are not yet in
// the list (the earlier entry keeps the player) and have a non-empty row-reference name.
void appendUniquePlayerEntries(PlayerEntryList& list, const std::vector<std::unique_ptr<FriendEntry>>& source,
                               int32_t kind);
// The merge of the sources that exist now.
PlayerEntryList collectAllPlayerEntries();
// The merged entries whose platform id (the record's sixth text) is empty, in merge order.
PlayerEntryList collectEntriesWithEmptySixthText();
// The entries of the list (of a new merge when null) whose player is one of the group's members, in order.
PlayerEntryList collectGroupMemberEntries(const PlayerEntryList* list, const GroupState& group);

// The merged list as its panel shows it: empty when the merge is; otherwise the merge with the local
// player's entry at its end, ordered by the first profile value, highest first (equal values keep their
// order). The local entry stays the caller's.
PlayerEntryList mergedListRows(const PlayerEntryList& merged, const FriendEntry& localPlayer);
// The local player's entry of the running home (its id, its name as the row-reference name, its total of
// character values as the first profile value); null outside the home.
std::unique_ptr<FriendEntry> makeLocalPlayerEntry();

} // namespace ql
