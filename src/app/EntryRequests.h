#pragma once

#include <cstdint>

#include "core/LongId.h"

// The running home's answers about its entries: whether an entry kind is locked for the player, the entry
// a game mode is played through, and whether a room action may start now. Each answers "nothing" outside
// the home mode. Main thread only.

namespace ql {

class HomeScreen;
class HomeUiContext;
class ProfileEntry;

// The home context's lock test of the running home for the entry kind; false outside the home.
bool isKindLocked(int32_t kind);
// The entry of the running home's model for the mode id (home/EntryQueries.h: findEntryForMode with the
// running home's lock test); null without a home model or context.
const ProfileEntry* findEntryForMode(int32_t modeId);
// The home screen the running home shows; null outside the home.
HomeScreen* runningHomeScreen();

// Whether a room action may start, in the order of the tests: 1 no home, 4 requests are still queued, 5 a
// room is being made, 7 a full room of one, 2 a full room, 3 the player is invited into the held room, 7
// no room while the selected entry is a team mode or entry 14, 6 otherwise. For a full room the player is
// the local player.
struct RoomActionState {
    static constexpr int kNoHome = 1;
    static constexpr int kFull = 2;
    static constexpr int kInvited = 3;
    static constexpr int kRequestsQueued = 4;
    static constexpr int kBusy = 5;
    static constexpr int kFree = 6;
    static constexpr int kAlone = 7;
    int code = kNoHome;
    LongId player;
};
// The state for the context, the running home and its screen's selected entry.
RoomActionState roomActionState(const HomeUiContext& context);
// The same with the home's presence, the local player and the selected entry given.
RoomActionState roomActionState(const HomeUiContext& context, bool homeRuns, const LongId& localPlayer,
                                const ProfileEntry* selected);

} // namespace ql
