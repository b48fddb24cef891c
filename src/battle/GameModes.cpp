/*
 * Answers questions about a game mode from its integer id, using small tables, if chains and
 * membership lists. An id that no rule names falls through to a default, so a new mode gets
 * ordinary values until it is added to the lists that concern it. Lengths also depend on the
 * shared settings object and the debug switch, so a change to either affects later calls. The
 * remaining switches are plain process-wide flags that are only stored and read back here.
 */
#include "battle/GameModes.h"

#include <initializer_list>

#include "data/rows/CharacterData.h"

namespace ql {

namespace {

// A linear search, which suits the short lists used here.
bool oneOf(int32_t mode, std::initializer_list<int32_t> modes) {
    for (const int32_t m : modes) {
        if (m == mode) {
            return true;
        }
    }
    return false;
}

// Game configuration: players of the modes that do not have six.
int32_t modePlayerCountTable(int32_t mode) {
    switch (mode) {
    case 6: return 10;
    case 8: return 3;
    case 9: return 10;
    case 10: return 3;
    case 14: return 3;
    case 15: return 2;
    case 18: return 3;
    case 24: return 2;
    case 28: return 10;
    case 29: return 3;
    case 30: return 3;
    // Zero tells getModePlayerCount to choose the default itself.
    default: return 0;
    }
}

// Game configuration: respawn delay in seconds of modes 3..29.
// -1: the mode brings no one back but revivals (the survival modes 6, 9, 14, 15 and 28; the round modes 20 and
// 24 bring everyone back only between rounds).
constexpr int32_t respawnDelayTable[27] = {5, 3, 3, -1, 5, 5, -1, 0, 5, 3, 5, -1, -1, 3, 5, 5, 5, -1, 3, 3, 3, -1, 3, 3, 5, -1, 5};
// Game configuration: extra objects placed at the start of modes 0..26.
constexpr int32_t extraObjectTable[27] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

GameModeSettings& gameModeSettings() {
    // Created on the first call and shared by all callers, who can change it through the returned
    // reference.
    static GameModeSettings settings;
    return settings;
}

void setBattleDebugSwitch(bool on) { debugBattleSwitch = on; }
bool battleDebugSwitch() { return debugBattleSwitch; }

namespace {
bool spectatorSwitchOn = false;
bool botGearSwitchOn = false;
bool replaySwitchOn = false;
} // namespace

void setBattleReplaySwitch(bool on) { replaySwitchOn = on; }
bool battleReplaySwitch() { return replaySwitchOn; }

void setBattleBotGearSwitch(bool on) { botGearSwitchOn = on; }
bool battleBotGearSwitch() { return botGearSwitchOn; }

void setBattleSpectatorSwitch(bool on) { spectatorSwitchOn = on; }
bool battleSpectatorSwitch() { return spectatorSwitchOn; }

int32_t getModeIntroTicks(int32_t mode) {
    return mode == 12 || mode == 13 ? gameModeSettings().introTicksShort : gameModeSettings().introTicks;
}

// With the default settings this is 3000 + 182 = 3182 ticks, or 3108 for modes 12 and 13.
int32_t getModeBaseTicks(int32_t mode) { return gameModeSettings().defaultBattleTicks + getModeIntroTicks(mode); }

int32_t getModeDurationTicks(int32_t mode) {
    const GameModeSettings& s = gameModeSettings();
    // Comes first, so the debug length overrides every mode.
    if (debugBattleSwitch) {
        return 99999999;
    }
    if (mode == 10 || mode == 18) {
        return s.longBattleTicks;
    }
    // The long battles return the setting as it is; the lengths below add the intro to the playing
    // time.
    if (oneOf(mode, {6, 9, 12, 13, 20, 24})) {
        return s.longBattleTicks;
    }
    const int32_t intro = getModeIntroTicks(mode);
    if (oneOf(mode, {0, 5, 16, 22, 23, 26})) {
        // With the default intro this makes 4382 ticks.
        return 4200 + intro;
    }
    if (oneOf(mode, {3, 7, 8, 29})) {
        return 2400 + intro;
    }
    if (mode == 14) {
        return 9600 + intro;
    }
    if (oneOf(mode, {17, 21, 25, 27, 28, 30})) {
        return 3600 + intro;
    }
    // Rounds the setting down to a multiple of 20 before the intro is added: 3010 counts as 3000.
    // getModeBaseTicks does not round.
    return s.defaultBattleTicks / 20 * 20 + intro;
}

int32_t getModePlayerCount(int32_t mode) {
    const int32_t fromTable = modePlayerCountTable(mode);
    if (fromTable > 0) {
        return fromTable;
    }
    return mode == 13 ? 1 : 6;
}

// The table starts at mode 3, hence the offset: mode 6 reads entry 3, which is -1. Modes outside 3
// to 29 get 5, so a longer table needs a new upper bound here too.
int32_t getModeRespawnDelay(int32_t mode) { return mode >= 3 && mode <= 29 ? respawnDelayTable[mode - 3] : 5; }

// The bounds must match the table's 27 entries; ids outside them get no extra objects.
int32_t getModeExtraObjects(int32_t mode) { return mode >= 0 && mode <= 26 ? extraObjectTable[mode] : 0; }

int32_t localVariantOfMode(int32_t mode) {
    if (isSpecialBattleKind(mode)) {
        return 6;
    }
    if (isVariant7Mode(mode)) {
        return 7;
    }
    return mode == 13 ? 8 : 1;
}

// The margin stays 0 until the mode's start time and then grows by one tile per fixed interval.
// Integer division makes it grow in whole steps.
int32_t zoneMargin(int32_t mode, int32_t clock, bool rows) {
    const auto over = [](int32_t value, int32_t start) { return value > start ? value - start : 0; };
    if (mode == 6 || mode == 9) {
        // Rows and columns shrink together here: at clock 1000 both margins are (1000 - 440) / 100
        // = 5.
        return over(clock, 440) / 100;
    }
    // Columns run 240 behind the rows. In mode 20 at clock 1300 the row margin is (1300 - 900) /
    // 40 = 10 and the column margin (1060 - 900) / 40 = 4.
    const int32_t c = rows ? clock : clock - 240;
    if (mode == 20) {
        return over(c, 900) / 40;
    }
    if (mode == 24) {
        return over(c, 300) / 40;
    }
    return 0;
}

bool isGameMode10Or18(int32_t mode) { return mode == 10 || mode == 18; }
bool isTeammateSpawnMode(int32_t mode) { return oneOf(mode, {9, 10, 18}); }
bool isZoneMode(int32_t mode) { return mode == 6 || mode == 9; }
bool isAwardMode(int32_t mode) { return oneOf(mode, {6, 9, 28}); }
bool isSpecialBattleKind(int32_t mode) { return oneOf(mode, {6, 9, 14, 15, 28}); }
bool isVariant7Mode(int32_t mode) { return oneOf(mode, {8, 10, 18, 29, 30}); }
bool isNoIdleMode(int32_t mode) { return oneOf(mode, {6, 14, 15, 24, 28}); }
bool isStartSignalMode(int32_t mode) { return oneOf(mode, {5, 22, 23}); }
bool isAltSpawnMarkerMode(int32_t mode) { return mode == 5 || mode == 23; }
bool isCarryStartMode(int32_t mode) { return mode == 3 || mode == 15; }
bool isSingleWaveMode(int32_t mode) { return mode == 13; }
// Only negative ids are refused.
bool isKillLogMode(int32_t mode) { return mode >= 0; }
bool isEndStatisticsMode(int32_t mode) {
    return oneOf(mode, {0, 2, 3, 5, 11, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27});
}
// Built on the set above, so a mode added there also becomes a leader award mode unless it is
// excluded here.
bool isLeaderAwardMode(int32_t mode) { return mode != 24 && isEndStatisticsMode(mode); }
bool isSelfResultMode(int32_t mode) { return oneOf(mode, {14, 15, 28}); }
bool isUnmirroredMode(int32_t mode) { return oneOf(mode, {6, 9, 14, 15, 28}); }
int32_t characterCountOfMode(int32_t mode) { return mode == 24 ? 3 : 1; }
int32_t roundCountOfMode(int32_t mode) {
    if (mode == 20) {
        return 3;
    }
    return mode == 24 ? 5 : 1;
}

} // namespace ql
