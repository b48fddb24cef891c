#pragma once

#include <cstdint>

#include "core/String.h"

// Number texts of the stat displays: durations in battle ticks and values of a unit kind. The table-23
// descriptions use them, and so do the stat popups and tooltips.

namespace ql {

// Battle ticks per second.
inline constexpr int32_t kTicksPerSecond = 20;

// A value in the template of its unit kind (1 or 2; any other kind uses kind 1's): the number with at most
// two decimals and at least one ("1.0", "1.5", "0.25"), and for kind 2 its localized unit.
String formatStatValue(int32_t unitKind, float value);

// A duration in ticks: the whole number of seconds when allowWhole is set, the ticks are a multiple of 20
// and not in [20, 40); otherwise formatStatValue (1, ticks / 20.0). With withUnit the localized seconds
// unit follows.
String formatTicks(int32_t ticks, bool allowWhole, bool withUnit);

} // namespace ql
