#pragma once

#include <cstdint>

// What the screens show of progress along a track of the tier table: the summary of a track for a number
// of points, and the state of the home screen's progress-track button computed from the newest progress
// track. Reads the logic's tier table and progress; changes nothing. Main thread only.

namespace ql {

class HomeLogic;
struct TierRow;

struct TrackProgressInfo {
    int32_t kind = 0;
    int32_t trackId = 0;
    int32_t points = 0;
    bool wantNext = false;
    int32_t claimableCount = 0;
    bool hasClaimable = false;
    const TierRow* nextTier = nullptr;
    const TierRow* reachedTier = nullptr;

    // Fills the tiers reached by the points and, when wantNext and something lies ahead or waits to be
    // claimed, the next tier and the count of reached tiers not yet claimed.
    void fill(const HomeLogic& logic);
};

// The home screen's highlight state asks for attention: 3, 5 or 6, or above 7 as an unsigned number.
bool homeHighlightApplies(int32_t highlightState);

// The progress-track button's state for the newest track.
struct ProgressTrackButtonState {
    int32_t track = -1;
    bool premium = false;
    int32_t points = 0;
    int32_t shown = 0;       // the points less those still flying or pending
    int32_t level = 0;       // level of the reached free tier
    const TierRow* nextTier = nullptr;
    const TierRow* reachedTier = nullptr;
    int32_t extra = 0;       // claimable tiers past the last one
    bool claimable = false;
    bool claimNow = false;
    bool highlighted = false;
    int32_t count = 0;       // claimable tiers on both ladders plus the extra ones
    int32_t barValue = 0;    // progress bar: value out of barMaximum
    int32_t barMaximum = 0;
    int32_t displayKey = -2; // the reward shown: tier kind x 10000 + level x 10, or-ed with highlighted

    // flying: points still flying to the button (pending ones are read from the progress, value 3).
    static ProgressTrackButtonState compute(const HomeLogic& logic, int32_t flying, int32_t highlightState);
};

} // namespace ql
