/*
 * Owns the single PendingIdState and ends its pending id. The object is built on the first create
 * call, and later calls return the same one with its ids intact until it is destroyed.
 */
#include "app/PendingIdState.h"

#include "core/Log.h"

namespace ql {

namespace {

std::unique_ptr<PendingIdState>& pendingIdHolder() {
    static std::unique_ptr<PendingIdState> instance;
    return instance;
}

} // namespace

void PendingIdState::finishPending(bool keep) {
    if (pendingId == nullptr) {
        debugLog("PendingIdState: no pending id to finish");
        return;
    }
    if (keep) {
        // Copied, since the pending one is freed below; without keep an earlier keptId stays.
        keptId = std::make_unique<LongId>(*pendingId);
    }
    pendingId.reset();
}

PendingIdState* getPendingIdState() { return pendingIdHolder().get(); }

PendingIdState& createPendingIdState() {
    if (!pendingIdHolder()) {
        pendingIdHolder() = std::make_unique<PendingIdState>();
    }
    return *pendingIdHolder();
}

void destroyPendingIdState() { pendingIdHolder().reset(); }

} // namespace ql
