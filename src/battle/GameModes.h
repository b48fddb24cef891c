#pragma once

#include <cstdint>

// The game modes of a battle: integer ids 0..30 with their length, intro, player count, the local variant
// that a battle run on the device takes, and the mode sets that the rules test. Pure functions of the id
// (and of the battle debug switch for the length); safe on any thread.

namespace ql {

struct GameModeSettings {
    int32_t defaultBattleTicks = 3000;
    int32_t longBattleTicks = 16000;
    int32_t introTicks = 182;
    int32_t introTicksShort = 108;
};
// The process-wide settings (game configuration); the defaults above until changed.
GameModeSettings& gameModeSettings();

// The battle's debug switch (debugBattleSwitch): with it on every battle lasts 99,999,999 ticks, character
// rows made afterwards count as having large hit points and type-0 characters start with four times theirs.
void setBattleDebugSwitch(bool on);
bool battleDebugSwitch();
// The bots' gear switch: with it on, the bots of a battle run on the device get a loadout of level 11 with
// their character rows' gear and items (Battle::botGear, copied when the battle is made).
void setBattleBotGearSwitch(bool on);
bool battleBotGearSwitch();
// The replay switch: with it on, a battle run on the device is a debug run (Battle::debugRun, the creator
// value 4), as it is under the debug switch; unlike that switch it keeps no seed and changes nothing else.
void setBattleReplaySwitch(bool on);
bool battleReplaySwitch();
// The presentation's spectator switch: with it on, a battle run on the device writes its snapshots without a
// viewer (the whole map, no team markers).
void setBattleSpectatorSwitch(bool on);
bool battleSpectatorSwitch();

// The score a team must reach in game mode 0 (the pickups its characters hold).
inline constexpr int32_t kLeadModeScoreTarget = 10;

int32_t getModeDurationTicks(int32_t mode);
int32_t getModeIntroTicks(int32_t mode);
int32_t getModeBaseTicks(int32_t mode);
int32_t getModePlayerCount(int32_t mode);
int32_t getModeRespawnDelay(int32_t mode);
int32_t getModeExtraObjects(int32_t mode);
int32_t localVariantOfMode(int32_t mode);
// Width in tiles of the unsafe border at `clock` (rows: the row margin, else the column margin).
int32_t zoneMargin(int32_t mode, int32_t clock, bool rows);

bool isGameMode10Or18(int32_t mode);
bool isTeammateSpawnMode(int32_t mode);
bool isZoneMode(int32_t mode);
bool isAwardMode(int32_t mode);
bool isSpecialBattleKind(int32_t mode);
bool isVariant7Mode(int32_t mode);
bool isNoIdleMode(int32_t mode);
bool isStartSignalMode(int32_t mode);
bool isAltSpawnMarkerMode(int32_t mode);
bool isCarryStartMode(int32_t mode);
bool isSingleWaveMode(int32_t mode);
// The modes whose players keep a kill log: their kills go to the kill lists (the kill feed's source) even
// when the killer is not flagged. The kill feed of every mode reads the lists, so every mode keeps one.
bool isKillLogMode(int32_t mode);
bool isEndStatisticsMode(int32_t mode);
bool isLeaderAwardMode(int32_t mode);
bool isSelfResultMode(int32_t mode);
// Team 1's view is mirrored along y outside these modes.
bool isUnmirroredMode(int32_t mode);
int32_t characterCountOfMode(int32_t mode);
int32_t roundCountOfMode(int32_t mode);

} // namespace ql
