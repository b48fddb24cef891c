#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/BattleInputMessage.h"
#include "battle/LocalBattle.h"

// A battle that a viewer seeks through. The simulation is deterministic: the same options and the same
// commands at the same ticks give the same battle, so the commands a battle applied are kept by the tick of
// the step that applied them, and any tick of it can be reached again. A seek forward steps the running
// battle ahead; a seek back builds the battle anew from its options (keeping the row cache and the tile
// kinds, which the view's cells point at) and steps it to the target. Stepped ticks give no snapshots: the
// battle's listener hears only the ticks after the target. Main thread only.

namespace ql {

class Battle;

class BattleReplayLog {
public:
    struct Entry {
        int32_t tick = 0;   // the battle tick whose step applied them
        int32_t player = 0; // the player index they steer
        std::vector<BattleInputCommand> commands;
    };

    // Keeps commands queued for player before the step of tick (nothing for an empty batch, nor for a tick
    // the recording has passed: a battle sought back plays its kept commands there).
    void record(int32_t tick, int32_t player, const std::vector<BattleInputCommand>& commands);
    const std::vector<Entry>& entries() const { return entries_; }
    // A step of the battle as it plays: before it, a battle sought back behind the furthest tick it reached
    // gets the kept commands of its tick; after it, that furthest tick moves on.
    void queueRecorded(Battle& battle) const;
    void stepped(int32_t tick) { furthestTick_ = std::max(furthestTick_, tick); }
    int32_t furthestTick() const { return furthestTick_; }

    // Steps battle until its tick is target (or it ends, or reaches limit), queueing the kept commands and
    // applying the debug commands of their ticks before each step, with the battle's listener silenced;
    // the battle's clock is set to the tick reached. Returns that tick.
    int32_t stepTo(Battle& battle, int32_t target, int32_t limit, const std::vector<LocalDebugCommand>& debug) const;

private:
    std::vector<Entry> entries_;
    int32_t furthestTick_ = 0;
};

// How many replaced battles seekReplayBattle keeps in retired, the newest last.
inline constexpr size_t kRetiredBattlesKept = 2;

// Brings the battle in setup to target (clamped to 0 .. limit - 1): forward in place, or back by building it
// anew from options (prepare, when given, sets the new battle up as the first one was before its first step).
// The battle that was replaced goes to retired (views may still point into its arena for a frame; the
// oldest beyond kRetiredBattlesKept are destroyed). False when
// the battle cannot be built again; setup is then unchanged.
bool seekReplayBattle(const LocalBattleOptions& options, LocalBattleSetup& setup, const BattleReplayLog& log,
                      int32_t target, std::vector<std::unique_ptr<Battle>>& retired,
                      const std::function<void(Battle&)>& prepare = nullptr);

} // namespace ql
