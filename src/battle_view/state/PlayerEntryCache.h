#pragma once

#include <vector>

#include "net/BattleSetup.h"

// The player entries of the battle being set up (a battle setup's players, or the roster of a battle on
// the device), kept until the battle mode goes or the next battle starts. An entry is a deep copy: its
// row set, row list and row table are its own; the rows they name are shared data. Main thread only.

namespace ql {

struct BattlePlayerEntry;
class ClientBattleState;

using PlayerEntry = BattleSetupPlayer;

std::vector<PlayerEntry>& playerEntryCache();
// Deletes every cached entry.
void clearPlayerEntryCache();

// A row list of five slots (1 to 5) filled from the item rows in order; the rest stay 0.
void buildRowList(PlayerEntry& entry, const std::vector<int32_t>& itemRows);

// The selected character's record of a battle player entry from a setup's item: the item's character
// row, and from its chosen rows of table 53 (rowTable) the emotes (rows of a panel slot) and the pins (rows
// of no slot), each list cut to five; references that name no such row are left out. `muted`: the player's emote mute choice.
// The item's skin (a table-29 row that dresses the character) becomes the entry's chosen skin.
void takeSelectedCharacter(BattlePlayerEntry& entry, const PlayerEntry& item, bool muted);
// The same for every player entry of a battle start's participants (participant i is player i; its first
// item is the selected character). Participants without items leave their entries as they are.
void takeSelectedCharacters(ClientBattleState& state, const std::vector<const BattleSetup*>& participants);

} // namespace ql
