// The track advance of the home logic, the notice take-out of the context and the claim command's query.

#include <algorithm>
#include <climits>

#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"

namespace ql {

namespace {

// The free ladder's tiers.
constexpr int32_t kFreeLadderKind = 10;

} // namespace

// Moves the track up by at most `steps` tiers of the kind-10 ladder, each looked up from the
// threshold of the one before. From a value of 120 with next thresholds 250 and 400, two steps
// store 400 and return 280. An unknown track returns 0 and notifies nobody.
int32_t HomeLogic::advanceTrack(int32_t number, int32_t steps) {
    HomeSettings* progress = getProgress();
    ProgressItem* track = progress != nullptr ? progress->findTrack(number) : nullptr;
    if (track == nullptr) {
        return 0;
    }
    const int32_t start = track->value;
    int32_t end = start;
    for (int32_t step = 0; step < steps; ++step) {
        const TierRow* next = getTierTable().nextTierAfter(kFreeLadderKind, number, end, end);
        if (next == nullptr || next->threshold <= end) {
            break; // no further tier (or one that would not move the end)
        }
        end = next->threshold;
    }
    // The subtraction runs in 64 bits because a negative start could overflow 32.
    const int32_t gained = static_cast<int32_t>(std::clamp<int64_t>(int64_t{end} - start, 0, INT32_MAX));
    if (end > start) {
        track->value = end;
    }
    // Both notifications follow the store, so a listener reading the track sees its new value.
    // They are also sent when nothing was gained, with 0.
    if (context_ != nullptr && context_->getEventSink() != nullptr) {
        context_->getEventSink()->onTrackPointsChanged(number, gained);
    }
    progressRecord_.notify(ProgressChange::kTrackAdvanced, number, gained);
    return gained;
}

// Ownership passes to the caller. The pointer is moved out before the erase, which would otherwise
// destroy the entry.
std::unique_ptr<HomeEntry> HomeContext::takeNotice(int32_t id) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [id](const auto& entry) { return entry != nullptr && entry->number == id; });
    if (it == entries.end()) {
        return nullptr;
    }
    std::unique_ptr<HomeEntry> notice = std::move(*it);
    entries.erase(it);
    return notice;
}

bool ClaimTrackTierCommand::hasTierAndTarget() const { return getInt(kTier) >= 0 && getRow(kRow) != nullptr; }

} // namespace ql

#include "data/GameData.h"
#include "home/DeliveryRoutines.h"
#include "home/PlayerState.h"

namespace ql {

// Matches the exact threshold, not the nearest one, and takes the first such tier.
const TierRow* IndexedValueTable::tierWithThreshold(int32_t kind, int32_t id, int32_t threshold) const {
    const TierTrack* track = findTrack(kind, id);
    if (track == nullptr) {
        return nullptr;
    }
    for (const TierRow* tier : track->tiers) {
        if (tier != nullptr && tier->threshold == threshold) {
            return tier;
        }
    }
    return nullptr;
}

// The notification carries the requested amount, not a result read back from the player state.
void deliverCharacterValue4(HomeLogic& logic, const GameData* character, int32_t amount) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr || character == nullptr) {
        return;
    }
    state->addValue4(character, amount, 3);
    logic.getProgressRecord().notify(ProgressChange::kValue4Changed, character->getGlobalId(), amount);
}

} // namespace ql
