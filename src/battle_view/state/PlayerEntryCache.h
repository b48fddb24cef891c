#pragma once

#include <vector>

#include "net/BattleSetup.h"

// The player entries of the battle being set up (a battle setup's players, or the roster of a battle on
// the device), kept until the battle mode goes or the next battle starts. An entry is a deep copy: its
// row set, row list and row table are its own; the rows they name are shared data. Main thread only.

namespace ql {

using PlayerEntry = BattleSetupPlayer;

std::vector<PlayerEntry>& playerEntryCache();
// Deletes every cached entry.
void clearPlayerEntryCache();

// A row list of five slots (1 to 5) filled from the item rows in order; the rest stay 0.
void buildRowList(PlayerEntry& entry, const std::vector<int32_t>& itemRows);

} // namespace ql
