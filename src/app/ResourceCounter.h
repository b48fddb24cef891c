#pragma once

#include <cstdint>

// The home screen's deferred resource gains. While a screen counts a resource up (counting on and blocked
// 0), the gains reported meanwhile are summed instead of shown, and the player's count of the tracked
// resource is read once, at the first deferred gain; the screen that started the count shows the total
// when it is done. Every other gain is shown at once. Main thread only.

namespace ql {

// Shows a gain of the tracked resource: a flying item of kind 26 (flag set) or 28 carrying the amount,
// clamped to knownCount when one is given, from the usable screen's centre to the home screen's counter of the kind. Nothing
// for an amount of 0 or less or without a popup manager; the amount shown, else 0.
int32_t showResourceGain(int32_t amount, bool flag, const int32_t* knownCount);
inline constexpr int kResourceGainKind = 26;
inline constexpr int kResourceGainOtherKind = 28;

class PlayerState;

// The player's count of the tracked resource row; 0 without a player or without the row.
int32_t trackedResourceCount(const PlayerState* player);

struct ResourceCounter {
    uint8_t counting = 0;
    int32_t blocked = -1;  // counting works only while this is 0
    int32_t total = 0;     // the deferred gains' sum
    int32_t startCount = -1; // the tracked count at the first deferred gain; -1 before

    // Counting off, blocked -1, total 0, start count -1 (the values at construction).
    void reset() { *this = ResourceCounter(); }
    // A screen starts counting: later gains are deferred until reset.
    void begin() {
        counting = 1;
        blocked = 0;
    }
    bool defers() const { return counting != 0 && blocked == 0; }
    // A gain of amount (flag: the gain's kind) of the player's tracked resource. Deferred (true) while
    // counting and unblocked, for a positive amount with the flag set; otherwise shown at once (false).
    bool add(int32_t amount, bool flag, const PlayerState* player);
};

} // namespace ql
