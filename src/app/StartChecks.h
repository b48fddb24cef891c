#pragma once

#include <cstdint>
#include <vector>

// The home's checks before a start request (14355): whether the selected entry's game mode still has
// open slots in its selection, and the per-kind codes the check uses. Pure functions.

namespace ql {

// The entry the home UI has selected, as the start check reads it.
struct StartEntry {
    int32_t kind = 0;                         // the game-mode kind (from its row, its table-48 row or its own int)
    std::vector<int32_t> participantSides;    // each participant's side; negative: none
    const std::vector<int32_t>* selection = nullptr; // the selected slots; null: no selection list
};

// 1 for kind 13; the table's value for 6, 8, 9, 10, 14, 15, 18, 24, 28, 29 and 30; 6 otherwise.
int32_t kindCodeForIndex(int32_t kind);
// No entry or no selection: true. Kinds 6 and 28: at most 8 selected. Kind 9: a mixed-side party is
// always open; otherwise open while a slot outside the party's own pair is unselected. Kind 20: closed
// when 0, 1, 2 or 3, 4, 5 are all selected. Other kinds: true.
bool hasOpenSlots(const StartEntry* entry);

} // namespace ql
