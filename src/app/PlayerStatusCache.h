#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// What the last player profile (24113) said of each player: a name, an online state, a presence value and
// the order the lists sort by. Views that show a player register as listeners and hear each new status of
// their player. Main thread only.

namespace ql {

class FieldRecord;

struct PlayerStatus {
    String name;
    int32_t state = -1;    // 2 online, 1 busy, 1002 unknown
    int32_t presence = -1; // 0, 1 or 3 (anything else)
    int32_t order = 0;     // 2 busy, 1 online, 0 otherwise
};

class IPlayerStatusListener {
public:
    virtual ~IPlayerStatusListener() = default;
    // The player whose statuses the listener hears.
    virtual const LongId& statusPlayerId() const = 0;
    virtual void onPlayerStatus(const PlayerStatus& status, int32_t order, int32_t presence) = 0;
};

namespace player_status {
inline constexpr int32_t kOnline = 2;
inline constexpr int32_t kBusy = 1;
inline constexpr int32_t kUnknown = 1002;
// The name shown for a player whose profile has none: the id's high and low halves.
inline constexpr const char kIdNameFormat[] = "#%d-%d";
} // namespace player_status

class PlayerStatusCache {
public:
    // Reads a player profile (the details record of 24113: `id`, the name `text`, the online value
    // `valueA`, the presence value `valueB`), stores its status under the player's id and tells the
    // listeners of that player, in registration order.
    void update(const FieldRecord& profile);
    // The stored status of the player (null when none came).
    const PlayerStatus* find(const LongId& player) const;
    size_t size() const { return statuses_.size(); }
    // A listener registered twice hears each status once; removing one that is not registered does nothing.
    void addListener(IPlayerStatusListener* listener);
    void removeListener(IPlayerStatusListener* listener);

private:
    std::unordered_map<LongId, PlayerStatus, LongIdHash> statuses_;
    std::vector<IPlayerStatusListener*> listeners_;
};

// The process's cache: null until made (created on first use by playerStatusCache), deleted at reset.
PlayerStatusCache* findPlayerStatusCache();
PlayerStatusCache& playerStatusCache();
void destroyPlayerStatusCache();
// The profile for the cache the holder points to: nothing while there is none (the group state feeds the
// process's cache only once it was made).
void updatePlayerStatus(PlayerStatusCache* cache, const FieldRecord& profile);

} // namespace ql
