#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/TeamRoom.h"
#include "home/TeamRoomState.h"

// The loadouts of the players of a battle simulated on the device: one per roster entry (a character row),
// built from the player's state before the home goes. A loadout has a level, the character's entries of
// kinds 4 and 5 (table-23 rows of Param 4 and 5) and the two entries the home context selected for the
// character, each with whether the context's selection holds it.
//
// Two process-wide flags decide how: with the fixed-loadout flag every loadout is of level 11 and takes the
// entries of kinds 4 and 5 of the current selection (the local player's member of the home's room, when it
// plays that character), else the player's, each falling back to the character's first entry of that kind;
// without it the level is the player's level of the character and the entries the player's. The kind-5
// entry is taken only while the second-entry flag is set. A local battle's start clears both; nothing in
// the client sets the fixed-loadout flag yet. Main thread only.

namespace ql {

class GameData;
class HomeContext;
class PlayerState;

struct LocalBattleLoadout {
    const GameData* character = nullptr;
    int32_t level = 0;
    const GameData* kind4Row = nullptr;
    const GameData* kind5Row = nullptr;
    std::array<TeamRoomSelection, 2> selections{};
};

inline constexpr int32_t kFixedLoadoutLevel = 11;

bool isLocalFixedLoadoutSet();
void setLocalFixedLoadout(bool set);
bool isLocalSecondEntrySet();
void setLocalSecondEntry(bool set);

// The character's first entry of the kind (table 23, Param = kind, not disabled), in table order; null
// without one.
const GameData* defaultEntryOfKind(const GameData* character, int32_t kind);

// One loadout per roster character (null characters skipped), in roster order. Without a player state the
// levels are 0 and the rows the selection's or the defaults (fixed flag) or none; without a context the
// selections are empty. The selection (HomeUiContext::ownRoomMember; may be null) is read only with the
// fixed-loadout flag, and only for the character its member plays.
std::vector<LocalBattleLoadout> buildLocalBattleLoadouts(const std::vector<const GameData*>& roster,
                                                         const PlayerState* player, const HomeContext* context,
                                                         const TeamRoom::Member* selection = nullptr);

} // namespace ql
