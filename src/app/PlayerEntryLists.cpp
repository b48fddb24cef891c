/*
 * Builds lists of borrowed friend-entry pointers from the friend sources that exist at the moment
 * of the call. collectAllPlayerEntries passes each source in turn through
 * appendUniquePlayerEntries, so the checks sit in one place and the order of the calls decides
 * whose entry stands for a player found twice. The other collectors filter that merge,
 * mergedListRows orders it with the local player added, and makeLocalPlayerEntry makes an entry
 * that the caller owns.
 */
#include "app/PlayerEntryLists.h"

#include <algorithm>

#include "app/FriendList.h"
#include "app/GameCenterFriends.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/KakaoBridge.h"
#include "app/LineBridge.h"
#include "app/ModeManager.h"
#include "app/PlatformFriendList.h"
#include "core/LongIdLookup.h"
#include "home/PayloadRecords.h"
#include "home/PlayerState.h"

namespace ql {

bool containsPlayerEntry(const PlayerEntryList& list, const LongId& playerId) {
    return std::any_of(list.begin(), list.end(),
                       [&](const FriendEntry* entry) { return entry != nullptr && entry->hasId(&playerId); });
}

void appendUniquePlayerEntries(PlayerEntryList& list, const std::vector<std::unique_ptr<FriendEntry>>& source,
                               int32_t kind) {
    for (const std::unique_ptr<FriendEntry>& entry : source) {
        // The null test has to come first, since the later ones read the entry. The duplicate test
        // sees the list as grown so far, so repeats inside one source drop out too. An entry
        // skipped for its empty name does not claim the player: a later source with a name for the
        // same id can still add it.
        if (entry == nullptr || (kind != kAnyEntryKind && entry->status != kind) ||
            containsPlayerEntry(list, entry->playerId) || entry->rowRefs == nullptr || entry->rowRefs->name.isEmpty()) {
            continue;
        }
        list.push_back(entry.get());
    }
}

PlayerEntryList collectAllPlayerEntries() {
    PlayerEntryList list;
    if (const PlatformFriendList* platform = getPlatformFriendList()) {
        appendUniquePlayerEntries(list, platform->friendEntries(), kAnyEntryKind);
    }
    if (const ThirdSourceFriends* third = getThirdSourceFriends()) {
        appendUniquePlayerEntries(list, third->entries, kAnyEntryKind);
    }
    if (const GameCenterFriends* gameCenter = getGameCenterFriends()) {
        appendUniquePlayerEntries(list, gameCenter->entries, kAnyEntryKind);
    }
    if (const KakaoBridge* kakao = getKakaoBridge()) {
        appendUniquePlayerEntries(list, kakao->entries, kAnyEntryKind);
    }
    if (const LineBridge* line = getLineBridge()) {
        appendUniquePlayerEntries(list, line->entries, kAnyEntryKind);
    }
    if (const FriendList* friends = getFriendList()) {
        appendUniquePlayerEntries(list, friends->entries, kMergedGameFriendStatus);
    }
    return list;
}

PlayerEntryList collectEntriesWithEmptySixthText() {
    PlayerEntryList list = collectAllPlayerEntries();
    // No null test is needed, because appendUniquePlayerEntries does not add nulls.
    std::erase_if(list, [](const FriendEntry* entry) { return !entry->platformId.isEmpty(); });
    return list;
}

PlayerEntryList collectGroupMemberEntries(const PlayerEntryList* list, const GroupState& group) {
    PlayerEntryList merged;
    // Null asks for a new merge, while an empty list just gives an empty result. The merge is
    // declared outside this block because list points at it through the loop below.
    if (list == nullptr) {
        merged = collectAllPlayerEntries();
        list = &merged;
    }
    PlayerEntryList members;
    for (const FriendEntry* entry : *list) {
        if (entry != nullptr && group.findPresence(entry->playerId) != nullptr) {
            members.push_back(entry);
        }
    }
    return members;
}

PlayerEntryList mergedListRows(const PlayerEntryList& merged, const FriendEntry& localPlayer) {
    if (merged.empty()) {
        return {};
    }
    PlayerEntryList rows = merged;
    // Added last, so the stable sort leaves the local player below friends of equal value: 50, 30
    // and a local 30 stay in that order.
    rows.push_back(&localPlayer);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FriendEntry* a, const FriendEntry* b) { return a->value1 > b->value1; });
    return rows;
}

std::unique_ptr<FriendEntry> makeLocalPlayerEntry() {
    ModeManager* modes = getModeManager();
    const auto* home = modes != nullptr ? dynamic_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    if (home == nullptr || home->player() == nullptr) {
        return nullptr;
    }
    auto entry = std::make_unique<FriendEntry>();
    entry->playerId = home->playerId();
    entry->rowRefs = std::make_unique<NamedRowRefs>();
    entry->rowRefs->name = home->player()->getName();
    // A negative total is raised to 0 before the cast, which would turn -5 into 4294967291.
    entry->value1 = static_cast<uint32_t>(std::max(0, home->player()->sumCharacterValues()));
    return entry;
}

} // namespace ql
