#pragma once

#include <memory>

#include "core/LongId.h"
#include "home/RecentIdList.h"

// A player id the message-driven popups hold while they wait for the player's answer (pendingId), and the
// one they decided to keep (keptId). One global object, made by the game instance's start. Main thread
// only.

namespace ql {

class PendingIdState {
public:
    // The id becomes pending and is marked recent.
    void setPending(const LongId& id) {
        pendingId = std::make_unique<LongId>(id);
        recentIds.mark(id);
    }
    // Whether the id was made pending lately (home/RecentIdList.h).
    bool isRecent(const LongId& id) const { return recentIds.isRecent(id); }
    void mark(const LongId& id) { recentIds.mark(id); }
    // Ends the pending id: with keep it becomes the kept id (replacing the old one); without a pending id
    // only a debug line is written.
    void finishPending(bool keep);

    std::unique_ptr<LongId> pendingId;
    std::unique_ptr<LongId> keptId;
    RecentIdList recentIds;
};

PendingIdState* getPendingIdState();
PendingIdState& createPendingIdState();
void destroyPendingIdState();

} // namespace ql
