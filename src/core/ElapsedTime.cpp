/*
 * Measures from a stored tick to the current one, and cuts the integer results to their type's
 * range.
 */
#include "core/ElapsedTime.h"

#include "core/Time.h"

namespace ql {

namespace {
template <class Int>
Int truncateSaturating(double value, Int low, Int high) {
    if (!(value == value)) {
        return 0;
    }
    if (value <= static_cast<double>(low)) {
        return low;
    }
    // INT64_MAX rounds up to 2^63 as a double, so the comparison must include equality: casting
    // 2^63 to int64_t would be undefined.
    if (value >= static_cast<double>(high)) {
        return high;
    }
    return static_cast<Int>(value);
}
} // namespace

int32_t elapsedSecondsSince(int64_t tick) {
    return truncateSaturating<int32_t>(elapsedMilliseconds(tick, getTimeTicks()) / 1000.0, INT32_MIN, INT32_MAX);
}

int64_t elapsedMillisecondsSince(int64_t tick) {
    return truncateSaturating<int64_t>(elapsedMilliseconds(tick, getTimeTicks()), INT64_MIN, INT64_MAX);
}

float elapsedSecondsSinceF(int64_t tick) {
    return elapsedMillisecondsF(tick, getTimeTicks()) / 1000.0f;
}

} // namespace ql
