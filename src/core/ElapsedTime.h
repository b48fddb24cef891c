#pragma once

#include <cstdint>

// Time since a stored tick (getTimeTicks), for the objects that keep when something happened.

namespace ql {

// Whole seconds from tick to now, truncated toward 0 (negative for a tick in the future).
int32_t elapsedSecondsSince(int64_t tick);
// Whole milliseconds from tick to now, truncated toward 0.
int64_t elapsedMillisecondsSince(int64_t tick);
// Seconds from tick to now as a float (elapsedMillisecondsF / 1000).
float elapsedSecondsSinceF(int64_t tick);

} // namespace ql
