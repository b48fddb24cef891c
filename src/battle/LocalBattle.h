#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattlePlayer.h"
#include "battle/MapLayoutExtras.h"
#include "core/String.h"

// A whole battle run on the device without a screen, on the loaded data tables: the mode (table 48's
// game mode, Int1), a map that a table-54 pairing gives that mode, bots of the playable characters of
// table 16 that the battle adds and places itself (team 0 the first half of the slots; teammates play
// different characters while there are enough; without bot gear they play without a perk, at level 1),
// run to its end (or a tick limit). Every snapshot stream of every viewer is hashed (FNV-1a 64),
// so two runs with the same options give the same hash on every compiler and build. Main thread only.

namespace ql {

class Battle;
class GameObjectType3;
class ObjectRowCache;
struct ObjectRow;

// A test command applied just before the step of its tick.
struct LocalDebugCommand {
    int32_t tick = 0;
    int32_t code = 0;
    int32_t player = 0;
};

struct LocalBattleOptions {
    int32_t mode = 0;
    std::string map;     // empty: the first map paired with the mode
    uint32_t seed = 1;
    // Built by the battle mode for a battle run on the device: the battle is marked local as soon as it
    // is made.
    bool onDevice = false;
    // The seed is replaced by one drawn from the time once the map is loaded (not while the battle debug
    // switch is on): every battle the game starts on the device. A run given a seed (the client's --seed,
    // the tests) keeps it.
    bool seedFromTime = false;
    // The seed the time gave the first build of a battle on the device: a rebuild of the same battle
    // (its replay, a seek back) takes it again instead of drawing a new one.
    std::optional<uint32_t> timeSeed;
    int32_t bots = -1;   // -1: every player slot of the mode
    int32_t maxTicks = 0; // 0: until the battle ends (capped at the mode's length plus a margin)
    bool hashSnapshots = true;
    int32_t humanPlayer = -1; // the index of a player steered by its inputs instead of a bot (-1: none)
    // The index of the device's own player in a battle the battle mode shows (whose view it gets).
    int32_t localPlayer = 0;
    std::vector<LocalDebugCommand> debugCommands;
    // The battle's mode parameter (Battle::modeParameter; in mode 10, 3 or more adds battle rule 6).
    int32_t modeParameter = 0;
    // The battle's local kind: 1 or 2 mark a battle of the low local kinds (Battle::lowLocalKind).
    int32_t localKind = 0;
    // The characters the first players take, by table-16 row name, in player order (the rest are drawn);
    // a row the bots never draw may be named too.
    std::vector<std::string> characters;
    // When set (and hashSnapshots is on): the first viewer's snapshot bytes of every tick, as written (not
    // called in a battle without viewers: every entry was added as a bot).
    std::function<void(int32_t tick, const uint8_t* bytes, size_t length)> onViewerSnapshot;
};

struct LocalPlayerResult {
    std::string name;
    std::string character;
    int32_t team = 0;
    int32_t score = 0;
    int32_t kills = 0;
    int32_t deaths = 0;
    int32_t damage = 0;
    int32_t pickups = 0;     // pick-ups taken
    int32_t pickupsLost = 0; // carried pick-ups dropped at death
    int32_t abilityAttacks = 0; // attacks performed through the main attack ability
    int32_t supers = 0;
    int32_t superHolds = 0;        // supers the bot held back one think first
    int32_t botChoices[5] = {};    // bot thinks by goal: fight, retreat, -, objective, roam
    int32_t perk = -1;          // the loadout's perk type (-1: none)
    int32_t level = 1;
    bool alive = false;
    int32_t deathTick = 0; // the tick of the player's last fall (0: never fell)
};

struct LocalBattleResult {
    bool ok = false;
    std::string error; // one line when !ok
    bool ended = false;
    int32_t ticks = 0;
    int32_t winnerTeam = -1; // -1: a draw
    int32_t gameMode = 0;
    std::string map;
    uint64_t snapshotHash = 0;
    std::vector<LocalPlayerResult> players;
};

class Battle;
class ObjectRowCache;
class TileKindSet;

// A battle set up exactly as runLocalBattle sets it up, for a caller that steps it itself (the battle
// presentation runs one tick per frame). The row cache and the tile kinds outlive the battle (its arena
// points into them).
struct LocalBattleSetup {
    LocalBattleSetup();
    ~LocalBattleSetup();
    std::unique_ptr<ObjectRowCache> rows;
    std::unique_ptr<TileKindSet> kinds;
    std::unique_ptr<Battle> battle;
};

// Builds the battle of the options (arena, players, first characters); false with result.error set for a
// bad option. result.gameMode and result.map are filled.
bool prepareLocalBattle(const LocalBattleOptions& options, LocalBattleSetup& setup, LocalBattleResult& result);
// Fills the end fields of result (ok, ended, ticks, winner, players) from the battle.
void collectLocalBattleResult(const Battle& battle, LocalBattleResult& result);
// The tick at which a battle of the options stops when it has not ended.
int32_t localBattleTickLimit(const LocalBattleOptions& options);

// Runs the battle; a bad option (unknown mode or map, bot count outside 2..slots) gives !ok and a message.
LocalBattleResult runLocalBattle(const LocalBattleOptions& options);

// The objects of the score race (mode 0): the pick-up row becomes the mode's drop row, and a spawner of
// the spawner row (its drops: the pick-up row) stands on the layout's first '0' marker tile. Either row
// missing: nothing. Returns the spawner, or null.
GameObjectType3* setUpModeObjects(Battle& battle, ObjectRowCache& rows, const ObjectRow* spawnerRow,
                                  const ObjectRow* pickupRow);

// The game modes that table 48 lists, in row order.
std::vector<int32_t> localBattleModes();

// The route layers of a layout of the battles' layout table (19): one per 'Q' cell of its text, the rows
// named by the layout's name, kRouteLayerSeparator and the route's number (0, 1, ...); a missing row is
// left out. With `extras`, each layer kept gets the extras of its row there (readLayoutExtrasOfName).
inline constexpr char kRouteSymbol = 'Q';
inline constexpr const char kRouteLayerSeparator[] = "_route_";
std::vector<std::string> loadRouteLayers(const String& layoutName, std::string_view layoutText,
                                         std::vector<std::vector<MapLayoutExtra>>* extras = nullptr);

} // namespace ql
