#pragma once

#include <cstdint>
#include <vector>

// The context's timed reward: a row of steps, each claimable for its seconds once the one before it was
// claimed, counted in whole seconds from the home data's arrival. The current step is the one the player
// may claim next; the claimed count how many are claimed; the last step the highest index.

namespace ql {

class GameData;

struct TimedRewardRecord {
    struct Step {
        int32_t seconds = 0;
        const GameData* rewardRow = nullptr;
    };
    int32_t currentStep = 0;
    int32_t claimedCount = 0;
    int32_t lastStep = 0;
    std::vector<Step> steps;

    bool currentUnclaimed() const { return claimedCount < currentStep; }
    // The step the button shows: the current one, or once it is claimed the next, at most the last.
    int32_t shownStep() const {
        if (!currentUnclaimed()) {
            return currentStep + 1 < lastStep ? currentStep + 1 : lastStep;
        }
        return currentStep;
    }
    // Seconds from `elapsed` to the end of the current step (the steps' seconds add up from the start); the
    // current step's time left, and the wait for the next one.
    int64_t secondsLeft(int64_t elapsed) const {
        int64_t end = 0;
        for (size_t i = 0; i < steps.size() && static_cast<int64_t>(i) <= currentStep; ++i) {
            end += steps[i].seconds;
        }
        return end - elapsed;
    }
};

} // namespace ql
