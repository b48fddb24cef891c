/*
 * Answers questions about a game mode from its id alone, with no state. The larger sets are 32-bit
 * masks built at compile time and tested through one range-checked helper, and the short ones are
 * plain comparisons. The mappings at the end turn a mode into a type code or a character row.
 */
#include "battle_view/state/GameModeSets.h"

#include "core/String.h"
#include "data/DataTables.h"

namespace ql {

namespace {

// Bit m of the mask is set for every mode m of the set.
constexpr uint32_t maskOf(std::initializer_list<int> modes) {
    uint32_t mask = 0;
    for (int m : modes) {
        mask |= 1u << m;
    }
    return mask;
}

// The range is tested before the shift, because shifting by a negative count or by 32 and more is
// undefined. A negative id therefore gives false.
constexpr bool inSet(uint32_t mask, int32_t mode) {
    return mode >= 0 && mode <= kMaxGameMode && ((mask >> mode) & 1u) != 0;
}

constexpr uint32_t kTwoTeamBars = maskOf({2, 11, 17, 19, 21, 26});
constexpr uint32_t kSingleBar = maskOf({7, 8, 10, 14, 18, 29});
constexpr uint32_t kSingleBarBoth = maskOf({8, 10, 14, 18, 29});
constexpr uint32_t kBarPulses = maskOf({2, 8, 11, 17, 19, 21, 26, 29});
constexpr uint32_t kEndMusic = maskOf({5, 16, 22, 23});
constexpr uint32_t kTeamScores = maskOf({0, 2, 3, 5, 7, 11, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27});

// Stops the build if the score set loses mode 20 or gains mode 28, or if ids above the highest
// mode are let in.
static_assert(inSet(kTeamScores, 20) && !inSet(kTeamScores, 28) && !inSet(kTeamScores, 31));

} // namespace

bool hasTwoTeamBars(int32_t mode) { return inSet(kTwoTeamBars, mode); }
bool isTeamBarMode(int32_t mode) { return mode == 17 || mode == 21 || mode == 26; }
bool hasSingleBar(int32_t mode) { return inSet(kSingleBar, mode); }
bool singleBarForBothTeams(int32_t mode) { return inSet(kSingleBarBoth, mode); }
bool isGameMode8(int32_t mode) { return mode == 8; }
bool hasBarPulses(int32_t mode) { return inSet(kBarPulses, mode); }
bool hasModeEndMusic(int32_t mode) { return inSet(kEndMusic, mode); }
bool countsTeamScores(int32_t mode) { return inSet(kTeamScores, mode); }
bool isSoloSurvivalMode(int32_t mode) { return mode == 6 || mode == 9; }

bool isFreeForAllMode(int32_t mode) { return mode == 14 || mode == 15 || mode == 28; }

int32_t deviceBattleTypeForMode(int32_t mode) {
    if (isSpecialBattleKind(mode)) return 6;
    if (isBattleType7Mode(mode)) return 7;
    if (mode == 13) return 8;
    return 1;
}

// Uses the tests of deviceBattleTypeForMode with different codes, so the two results are not
// interchangeable: mode 12 gives 5 here and 1 there.
int32_t modeTypeCode(int32_t mode) {
    if (isSpecialBattleKind(mode)) return 0;
    if (isBattleType7Mode(mode)) return 3;
    if (mode == 13) return 8;
    if (mode == 12) return 5;
    return 2;
}

const GameData* modeCharacterRow(int32_t mode) {
    const char* name = "";
    switch (mode) {
    case 5: name = "BossRaidBoss"; break;
    case 16: name = "RoboRumbleBoss"; break;
    case 21: name = "SiegeRobot"; break;
    case 22: name = "BigGameHunter"; break;
    case 23: name = "RaidBossElite"; break;
    default: break;
    }
    // The search runs for the empty name too, so the result for other modes depends on the table's
    // contents.
    return DataTables::findInTable(String(name), 16, nullptr);
}

} // namespace ql
