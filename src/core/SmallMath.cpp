/*
 * Widens each operand to 64 bits before it subtracts or multiplies, then clamps the result back
 * into 32 bits.
 */
#include "core/SmallMath.h"

#include "core/BitUtils.h"

namespace ql {

void lowerCounters(Array<int32_t>& counters, int32_t n) {
    for (int32_t& counter : counters) {
        counter = saturateToInt32(maxInt64(int64_t{counter} - n, 0));
    }
}

int32_t previousAtLeast25(int32_t n) {
    return saturateToInt32(maxInt64(int64_t{n} - 1, 25));
}

int32_t differenceAtLeast(int32_t a, int32_t c, int32_t floor) {
    return maxInt(floor, saturateToInt32(int64_t{a} - c));
}

int32_t ratioBucket(int32_t value, int32_t divisor) {
    if (divisor == 0) {
        return 0;
    }
    // 64-bit, so that 3 * value and a divisor of -1 cannot overflow.
    const int64_t ratio = 3 * int64_t{value} / divisor;
    // With divisor 10, value 5 gives 15 / 10 = 1, value 9 gives 2 and value -5 is raised to 0.
    return static_cast<int32_t>(minInt64(maxInt64(ratio, 0), 2));
}

} // namespace ql
