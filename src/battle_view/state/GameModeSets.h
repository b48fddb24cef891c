#pragma once

#include <cstdint>

#include "battle/GameModes.h"

// The fixed sets of game modes (ids 0 to 30) that the battle view, the home's device-battle set-up and the
// map view ask about instead of testing mode numbers one by one, and the mode-to-type mappings beside them.
// Each is a pure function of the mode id; an id outside 0 to 30 is in no set.

namespace ql {

class GameData;

inline constexpr int32_t kMaxGameMode = 30;

bool hasTwoTeamBars(int32_t mode);         // 2, 11, 17, 19, 21, 26
bool isTeamBarMode(int32_t mode);          // 17, 21, 26
bool hasSingleBar(int32_t mode);           // 7, 8, 10, 14, 18, 29
bool singleBarForBothTeams(int32_t mode);  // 8, 10, 14, 18, 29 (mode 7 shows it to team 0 only)
bool isGameMode8(int32_t mode);            // 8
bool hasBarPulses(int32_t mode);           // 2, 8, 11, 17, 19, 21, 26, 29
bool hasModeEndMusic(int32_t mode);        // 5, 16, 22, 23
bool countsTeamScores(int32_t mode);       // 0, 2, 3, 5, 7, 11, 16, 17, 19 .. 27
// 8, 10, 18, 29, 30: the simulation's variant-7 modes (isVariant7Mode).
inline bool isBattleType7Mode(int32_t mode) { return isVariant7Mode(mode); }
// isSpecialBattleKind (battle/GameModes.h): 6, 9, 14, 15, 28, the modes whose result is the local placing.
bool isSoloSurvivalMode(int32_t mode);     // 6, 9
bool isFreeForAllMode(int32_t mode);       // 14, 15, 28: every player for itself, ranked by score

// The first value of a battle simulated on the device: 6 special, 7 type-7 modes, 8 for mode 13, else 1.
int32_t deviceBattleTypeForMode(int32_t mode);
// The map view's code: 0 special, 3 type-7 modes, 8 for mode 13, 5 for mode 12, else 2.
int32_t modeTypeCode(int32_t mode);
// The character row (table 16) of the modes 5, 16, 21, 22 and 23, found by the mode's stored name; the
// lookup with the empty name for every other mode (null when the table has no such row).
const GameData* modeCharacterRow(int32_t mode);

} // namespace ql
