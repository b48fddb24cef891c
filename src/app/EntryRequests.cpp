/*
 * Answers questions about the running home by looking up the home mode afresh on each call, so no
 * pointer is held between calls. Each lookup may yield null, and the answer then falls back to
 * false, null or kNoHome. The room action test is split in two: one overload collects the live
 * values, the other decides from its arguments alone.
 */
#include "app/EntryRequests.h"

#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeSharedQueries.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "home/EntryQueries.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"

namespace ql {

bool isKindLocked(int32_t kind) {
    const HomeMode* home = runningHomeMode();
    return home != nullptr && home->logic().isFeatureLocked(kind);
}

const ProfileEntry* findEntryForMode(int32_t modeId) {
    const HomeMode* home = runningHomeMode();
    const HomeModel* model = currentHomeModelOfContext();
    if (home == nullptr || model == nullptr || home->context() == nullptr) {
        return nullptr;
    }
    const HomeLogic* logic = &home->logic();
    return findEntryForMode(*model, modeId, [logic](int32_t kind) { return logic->isFeatureLocked(kind); });
}

HomeScreen* runningHomeScreen() {
    HomeMode* home = runningHomeMode();
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    return holder != nullptr ? holder->homeScreen.get() : nullptr;
}

RoomActionState roomActionState(const HomeUiContext& context) {
    const HomeMode* home = runningHomeMode();
    const HomeScreen* screen = runningHomeScreen();
    // Without a home, the empty LongId and null entry are never examined, because homeRuns is
    // tested first.
    return roomActionState(context, home != nullptr, home != nullptr ? home->playerId() : LongId(),
                           screen != nullptr ? screen->selectedEntry() : nullptr);
}

RoomActionState roomActionState(const HomeUiContext& context, bool homeRuns, const LongId& localPlayer,
                                const ProfileEntry* selected) {
    RoomActionState state;
    if (!homeRuns) {
        return state;
    }
    if (!context.pendingInvitees.empty()) {
        state.code = RoomActionState::kRequestsQueued;
        return state;
    }
    if (context.createRequestPending) {
        state.code = RoomActionState::kBusy;
        return state;
    }
    if (const TeamRoom* room = context.teamRoom.get()) {
        // Fullness is tested before the invite, so a player invited into a full room gets the full
        // result. Two members of two give kFull, while one of one gives kAlone.
        const bool full = static_cast<int64_t>(room->members.size()) >= room->maxMembers;
        if (full) {
            state.code = room->maxMembers == 1 ? RoomActionState::kAlone : RoomActionState::kFull;
            state.player = localPlayer;
            return state;
        }
        if (room->findInvite(localPlayer) != nullptr) {
            state.code = RoomActionState::kInvited;
            return state;
        }
    } else if (selected != nullptr && (isTeamMode(selected->getKind()) || selected->getId() == 14)) {
        // Reached only when no room is held; with a room, the selected entry has no influence on
        // the result.
        state.code = RoomActionState::kAlone;
        return state;
    }
    state.code = RoomActionState::kFree;
    return state;
}

} // namespace ql
