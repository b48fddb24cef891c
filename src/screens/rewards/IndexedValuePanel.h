#pragma once

#include <cstdint>

// A stats panel filled from a tier track of the home's tier table: the value against the threshold of the
// next tier, the level, and two bars for the value and the best value. Main thread only.

namespace ql {

class IndexedValueTable;
class MovieClip;

namespace indexed_value_panel {
inline constexpr const char kValueText[] = "stats_value"; // "<value>/<next threshold>"
inline constexpr const char kLevelText[] = "stats_level";
inline constexpr const char kValueBar[] = "stats_bar";    // its frames run from empty to full
inline constexpr const char kBestBar[] = "stats_best";
} // namespace indexed_value_panel

// Fills `panel` (null: nothing) from track (kind, 0): the step is the place of the last tier whose
// threshold the value reaches (-1: none). The value text shows the value over the next tier's threshold
// (the last tier's at the end of the track; the value alone without tiers); with `showLevel` the level text shows `level`; each bar stops
// at the share of the way from the step's threshold to the next one that the value (the best value)
// has made. The step.
int32_t showIndexedValuesInPanel(const IndexedValueTable& table, MovieClip* panel, int32_t kind, int32_t value,
                                 int32_t best, bool showLevel, int32_t level);

} // namespace ql
