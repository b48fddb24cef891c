/*
 * Turns a player's profile record into a small status, keeps the newest one under the player's id
 * and passes it to the listeners that name that player. A single cache for the process sits in a
 * static holder: playerStatusCache fills the holder, while findPlayerStatusCache only looks.
 * Listeners are raw pointers the cache does not own, so each must be removed before it is
 * destroyed.
 */
#include "app/PlayerStatusCache.h"

#include <algorithm>

#include "net/FieldTable.h"

namespace ql {

namespace {

std::unique_ptr<PlayerStatusCache>& statusCacheHolder() {
    static std::unique_ptr<PlayerStatusCache> cache;
    return cache;
}

} // namespace

void PlayerStatusCache::update(const FieldRecord& profile) {
    using namespace player_status;
    const LongId id = profile.at("id").id;
    const FieldValue& name = profile.at("text");
    PlayerStatus status;
    if (name.present) {
        status.name = name.text;
    }
    // An absent name and an empty one both end in the else branch, where valueA is not read: an id
    // with halves 0 and 25 gives the name "#0-25" and state 1002.
    if (!status.name.isEmpty()) {
        const int64_t online = profile.number("valueA");
        // The profile's numbers and the state constants run in opposite order: valueA 2 becomes
        // state 1 (busy), which later gives order 2.
        status.state = online == 1 ? kOnline : online == 2 ? kBusy : kUnknown;
    } else {
        status.name = String::format(kIdNameFormat, id.high, id.low);
        status.state = kUnknown;
    }
    const int64_t presence = profile.number("valueB");
    status.presence = presence == 0 ? 0 : presence == 1 ? 1 : 3;
    status.order = status.state == kBusy ? 2 : status.state == kOnline ? 1 : 0;
    // Stored before the listeners run, so a listener that calls find for this player gets the new
    // status.
    statuses_[id] = status;
    // A listener may register or leave while it hears the status: walk a copy.
    const std::vector<IPlayerStatusListener*> listeners = listeners_;
    for (IPlayerStatusListener* listener : listeners) {
        // Looks in the live list before touching the pointer: a listener removed by an earlier one
        // is skipped, and one added during the walk waits for the next update.
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end() &&
            listener->statusPlayerId() == id) {
            listener->onPlayerStatus(status, status.order, status.presence);
        }
    }
}

const PlayerStatus* PlayerStatusCache::find(const LongId& player) const {
    const auto found = statuses_.find(player);
    // Points into the map: the next update of this player overwrites the status in place, and
    // destroying the cache ends it.
    return found != statuses_.end() ? &found->second : nullptr;
}

void PlayerStatusCache::addListener(IPlayerStatusListener* listener) {
    if (listener != nullptr && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void PlayerStatusCache::removeListener(IPlayerStatusListener* listener) { std::erase(listeners_, listener); }

PlayerStatusCache* findPlayerStatusCache() { return statusCacheHolder().get(); }

PlayerStatusCache& playerStatusCache() {
    if (statusCacheHolder() == nullptr) {
        statusCacheHolder() = std::make_unique<PlayerStatusCache>();
    }
    return *statusCacheHolder();
}

void destroyPlayerStatusCache() { statusCacheHolder().reset(); }

void updatePlayerStatus(PlayerStatusCache* cache, const FieldRecord& profile) {
    if (cache != nullptr) {
        cache->update(profile);
    }
}

} // namespace ql
