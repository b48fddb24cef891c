/*
 * Finds the last tier whose threshold a value reaches and shows the way to the next tier as text
 * and as two bars. The step is searched first because it gives both ends of the range, and fillBar
 * turns the value and the best value into frames within that same range. The step is returned even
 * when there is no panel to fill.
 */
#include "screens/rewards/IndexedValuePanel.h"

#include <algorithm>

#include "core/String.h"
#include "home/IndexedValueTable.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// The frame of a bar showing `value` on the way from `low` to `high` (the last frame at or past it).
void fillBar(MovieClip* bar, int32_t value, int32_t low, int32_t high) {
    if (bar == nullptr) {
        return;
    }
    const int32_t last = std::max(bar->getFrameCount() - 1, 0);
    int32_t frame = last;
    // With 11 frames, low 100 and high 200, a value of 150 gives share 0.5 and frame 5; a value
    // below low gives frame 0. An empty range, as at the last tier, keeps the last frame.
    if (high > low && value < high) {
        const double share = std::max(0.0, static_cast<double>(value) - low) / (static_cast<double>(high) - low);
        frame = static_cast<int32_t>(share * last);
    }
    bar->gotoAndStop(std::clamp(frame, 0, last));
}

} // namespace

int32_t showIndexedValuesInPanel(const IndexedValueTable& table, MovieClip* panel, int32_t kind, int32_t value,
                                 int32_t best, bool showLevel, int32_t level) {
    namespace ivp = indexed_value_panel;
    const TierTrack* track = table.findTrack(kind, 0);
    int32_t step = -1;
    const size_t count = track != nullptr ? track->tiers.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        if (track->tiers[i]->threshold <= value) {
            step = static_cast<int32_t>(i);
        }
    }
    if (panel == nullptr) {
        return step;
    }
    const int32_t low = step >= 0 ? track->tiers[static_cast<size_t>(step)]->threshold : 0;
    // Step -1 picks the first tier; the last step stays on itself, so high equals low there.
    const size_t nextIndex = std::min(static_cast<size_t>(step + 1), count > 0 ? count - 1 : 0);
    const int32_t high = count > 0 ? track->tiers[nextIndex]->threshold : 0;
    panel->setTextFieldText(ivp::kValueText,
                            count > 0 ? String::format("%d/%d", value, high) : String::valueOf(value));
    if (showLevel) {
        panel->setTextFieldText(ivp::kLevelText, String::valueOf(level));
    }
    fillBar(panel->findMovieClip(ivp::kValueBar), value, low, high);
    fillBar(panel->findMovieClip(ivp::kBestBar), best, low, high);
    return step;
}

} // namespace ql
