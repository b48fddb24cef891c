#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/LocalBattleFlag.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/DeviceBattleSetup.h"

// The start of a battle simulated on the device from the home: the skins the home selected for the player's
// characters go into the set-up (DeviceBattleSetup::characterSkins); the home logic stops (its commands run so
// far are sent first) or, when it is not to be stopped, an empty final command batch tells the server the
// home is left; the local-battle state is set up (the device battle's type from its game mode, the team
// draw of the modes that count team scores); the battle mode becomes current at once and builds the battle.
// The battle's end hands back to the home through BattleMode::leaveBattle. Main thread only.

namespace ql {

class BattleMode;
class GameData;
class ModeManager;

// What the last local-battle start set up.
struct LocalBattleState {
    // A battle simulated on the device runs: the process-wide local-battle flag (cleared when its battle
    // mode goes).
    bool active() const { return isLocalBattleFlagSet(); }
    int32_t setupBattleType = 0; // the device battle's type (deviceBattleTypeForMode), its first value
    int32_t gameMode = -1;
    int32_t teamDraw = -1;      // 0 or 1 for the modes that count team scores, else -1
    int32_t starts = 0;
    // The roster of the last start, made afresh by each: the rows of the characters it was given, or, for
    // the fixed game-mode row's battle, one entry made from that row (the participant's row).
    std::vector<const GameData*> roster;
    // The setup values the next device battle is built with (the battle start fills them).
    DeviceBattleSetup setup;
};

LocalBattleState& localBattleState();

// The skins the current home has selected for the player's characters (its settings' table-29 slot rows,
// in their order); empty without a home.
std::vector<const GameData*> homeSelectedSkins(ModeManager& modes);

// What a start of a battle on the device records in localBattleState: the game mode, the device battle's
// type for it, the team draw of the modes that count team scores (the seed's low bit), one start more.
void noteLocalBattleMode(int32_t mode, uint32_t seed);
// The player entry cache of a battle built on the device: one entry per player of its simulation, with the
// rows of its first loadout's items.
void cacheDeviceBattleEntries(const BattleMode& battle);

// False (reported) when no battle mode can be made or the battle cannot be built; the home is then left
// as it was only when the battle mode could not be made.
bool startLocalBattle(ModeManager& modes, bool stopHomeLogic, const LocalBattleOptions& options);

// The device battle of the fixed game-mode row (table 48, kLocalBattleModeRow): its mode (the row's game
// mode, which the message manager takes as the battle kind), the paired map, seed 123, battle type 5 and
// start tick 4; the battle mode counts it as the first practice battle (no report). Its set-up
// (ClientBattleState::startValues) is the row's kind, seed 123, own index 0, battle type 5, one player,
// the row, and one participant: a fresh record whose player record holds kLocalParticipantValue and the
// roster's first row (textRecord.value and textRecord.rowA). The home data starts
// it for a player who has not played the first battle, without stopping a home logic. Its loadouts follow
// the player's own state (both loadout flags cleared). False (reported) without the row or when the
// battle does not start.
inline constexpr const char* kLocalBattleModeRow = "duel";
inline constexpr uint32_t kLocalBattleSeed = 123;
inline constexpr int32_t kLocalBattleType = 5;
inline constexpr int32_t kLocalBattleStartTick = 4;
inline constexpr int32_t kLocalParticipantValue = 2'000'000;
bool startLocalBattle(ModeManager& modes, bool stopHomeLogic);

// Makes MessageManager::localBattleRequested start the fixed game-mode row's battle with the home logic
// stopped (startLocalBattle (modes, true)) on the mode manager modes gives; a null function removes the
// handler.
void installLocalBattleRequest(std::function<ModeManager*()> modes);

} // namespace ql
