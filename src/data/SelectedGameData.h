#pragma once

#include <cstdint>

namespace ql {

class GameData;

// The game-data row the player's session runs with (chosen by the application once the tables are
// loaded); null until it is set. The row is kept by its GlobalId and looked up on every call, so a reload
// or unload of the tables never leaves a dangling row: the getter then gives the reloaded row of the same
// id, or null. Main thread only.
GameData* getSelectedGameData();
// Null clears the selection.
void setSelectedGameData(const GameData* row);

} // namespace ql
