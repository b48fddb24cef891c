/*
 * Measures a points total against the tier table and turns the result into the home button's
 * state. compute() reads the newest track, takes off the points not yet landed, and runs fill()
 * once for ladder 9 and once for ladder 10 on the same shown points. The two summaries then decide
 * the claim flags, the bar, the count and the display key.
 */
#include "home/TrackProgress.h"

#include <algorithm>
#include <climits>

#include "data/rows/Table39Data.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/IndexedValueTable.h"

namespace ql {

// reachedTier is set on every call, but the next tier and the claim members change only under the
// wantNext condition, so start from a fresh struct.
void TrackProgressInfo::fill(const HomeLogic& logic) {
    const IndexedValueTable& tiers = logic.getTierTable();
    const int32_t a = tiers.levelFor(kind, trackId, points);
    int32_t b = 0;
    if (const TierTrack* track = tiers.findTrack(kind, trackId); track != nullptr) {
        for (const TierRow* tier : track->tiers) {
            // Tests every tier up to the points, so an older tier left unclaimed still counts.
            if (tier->threshold <= points && !logic.isTierClaimed(kind, trackId, tier->level)) {
                ++b;
            }
        }
    }
    const TierRow* last = tiers.lastRow(kind, trackId);
    const int32_t c = last != nullptr ? last->level : -1;
    reachedTier = tiers.getValue(kind, trackId, a);
    if (wantNext && (a < c || b > 0)) {
        hasClaimable = b > 0;
        // At the last level with claims waiting this looks one level past the end. The guard keeps
        // a + 1 from overflowing.
        nextTier = a < INT32_MAX ? tiers.getValue(kind, trackId, a + 1) : nullptr;
        claimableCount = b;
    }
}

bool homeHighlightApplies(int32_t highlightState) {
    // The unsigned cast makes negative states count as above 7: -1 applies, while 0, 1, 2, 4 and 7
    // do not.
    return highlightState == 3 || highlightState == 5 || highlightState == 6 || static_cast<uint32_t>(highlightState) > 7u;
}

ProgressTrackButtonState ProgressTrackButtonState::compute(const HomeLogic& logic, int32_t flying,
                                                           int32_t highlightState) {
    ProgressTrackButtonState out;
    const HomeSettings* progress = logic.getProgress();
    if (progress == nullptr) {
        return out;
    }
    out.track = progress->getNewestTrackNumber();
    const ProgressItem* track = progress->findTrack(out.track);
    out.premium = track != nullptr && track->done;
    out.points = track != nullptr ? track->value : 0;
    const int32_t pending = home_wire::addSaturating(progress->getConfigValue(3, 0), flying);
    // With 500 points, 60 pending and 40 flying, 400 are shown.
    out.shown = static_cast<int32_t>(std::max<int64_t>(0, int64_t{out.points} - pending));

    // The premium flag doubles as wantNext, so ladder 9 adds no claims until the track is done.
    TrackProgressInfo premiumInfo{9, out.track, out.shown, out.premium};
    premiumInfo.fill(logic);
    TrackProgressInfo freeInfo{10, out.track, out.shown, true};
    freeInfo.fill(logic);
    out.reachedTier = freeInfo.reachedTier;
    out.level = freeInfo.reachedTier != nullptr ? freeInfo.reachedTier->level : 0;
    out.nextTier = freeInfo.nextTier;
    const int32_t pendingTaken = out.points >= pending ? pending : 0;
    out.extra = out.nextTier != nullptr ? 0 : logic.countClaimableTiers(10, out.track, -pendingTaken);

    const bool highlight = homeHighlightApplies(highlightState);
    out.claimable = premiumInfo.hasClaimable || freeInfo.hasClaimable || out.extra >= 1;
    if (out.claimable && out.points == 0 && highlight) {
        out.claimNow = true;
        out.highlighted = true;
    } else if (out.claimable) {
        out.highlighted = highlight;
    }

    if (out.nextTier != nullptr) {
        const auto* row = out.nextTier->row != nullptr && out.nextTier->row->getTableId() == 39
                              ? static_cast<const Table39Data*>(out.nextTier->row)
                              : nullptr;
        const int32_t start = row != nullptr ? row->int3 : 0;
        out.barValue = static_cast<int32_t>(std::clamp<int64_t>(int64_t{out.shown} - start, INT32_MIN, INT32_MAX));
        out.barMaximum = row != nullptr ? row->int4 : out.nextTier->threshold;
    } else {
        const TierRow* last = logic.getTierTable().lastRow(10, out.track);
        const int64_t lastThreshold = last != nullptr ? last->threshold : 0;
        // Past the last tier the bar starts over every `step` points: 1250 points, nothing
        // pending, a last threshold of 1000 and a step of 100 give 250 % 100 = 50 of 100. The sign
        // checks also keep the modulo from dividing by 0.
        int64_t r = std::max<int64_t>(0, int64_t{out.points} - pendingTaken - lastThreshold);
        const int32_t step = logic.getConfig(39);
        if (step > 0) {
            r %= step;
        } else if (step == -1) {
            r = 0;
        }
        out.barValue = static_cast<int32_t>(std::min<int64_t>(r, INT32_MAX));
        out.barMaximum = step;
    }

    if (highlight) {
        const int64_t c = int64_t{freeInfo.claimableCount} + premiumInfo.claimableCount + out.extra;
        out.count = static_cast<int32_t>(std::clamp<int64_t>(c, 0, INT32_MAX));
    }
    const TierRow* shownTier = out.claimNow ? out.reachedTier : out.nextTier;
    if (shownTier != nullptr) {
        // Both products are even, which leaves the lowest bit free for the highlight: kind 10,
        // level 7 gives 100070, or 100071 when highlighted.
        const int64_t key = int64_t{shownTier->kind} * 10000 + int64_t{shownTier->level} * 10;
        out.displayKey = static_cast<int32_t>(std::clamp<int64_t>(key, INT32_MIN, INT32_MAX)) | (out.highlighted ? 1 : 0);
    } else {
        out.displayKey = out.highlighted ? -1 : -2;
    }
    return out;
}

} // namespace ql
