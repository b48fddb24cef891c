#pragma once

#include <cstdint>
#include <functional>

// The camera director of a watched battle while no player is picked to be followed: on a small arena (fewer
// than 28 tiles across) it shows the average of all objects at first, then hops between the liveliest cells
// at most every 0.5 to 0.69 s; on a large arena it follows the character in the most trouble with the most
// company, changing at most every 5 to 5.99 s (a lost one is replaced after 1 s). Main thread only.

namespace ql {

class ClientBattleState;

class WatchDirector {
public:
    static constexpr int32_t kLargeArenaColumns = 28;
    // Whether the camera follows `focus` (1) or the watched object (0).
    struct Inputs {
        int32_t columns = 0, rows = 0; // the arena in tiles
        bool followCamera = true;
        bool introActive = false;
        int32_t playerIndex = -1; // the player the state proposes for the intro
        bool resetAverage = false; // the end of a mode is shown: average again for 4 s
        float dt = 0.0f;
    };
    int32_t direct(const ClientBattleState& state, const Inputs& in);
    // Where the focus history starts: the first main character of the player (world-layer units), lifted
    // kHistoryLift above it; false (x and y unchanged) when the shown set has none.
    static constexpr float kHistoryLift = 84.0f;
    static bool historyStart(const ClientBattleState& state, int32_t playerIndex, float& x, float& y);

    float timer = 0.0f;              // until the next decision
    float focus[2] = {0.0f, 0.0f};   // world-layer units (small arenas)
    int32_t cell[2] = {-1, -1};      // the chosen tile (column, row)
    float averageTimer = 0.0f;
    int32_t directedObjectId = 0;    // the followed character (large arenas)
    bool retry = false;
    int32_t watchedObjectId = 0;     // what the camera should follow when direct returns 0 (0: unchanged)
    int32_t decisions = 0;           // changes of cell or of followed character (for the status lines)
    std::function<int()> random;     // the process's generator unless replaced

private:
    int nextRandom() const;
    bool smallArenaFocus(const ClientBattleState& state, const Inputs& in);
    void largeArenaChoice(const ClientBattleState& state, const Inputs& in);
};

} // namespace ql
