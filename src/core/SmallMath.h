#pragma once

#include <cstdint>

#include "core/Array.h"

// Small integer steps that several game systems share: counters that run down, floors and a three-way
// ratio bucket. Every result is computed without 32-bit overflow.

namespace ql {

// Lowers every counter by n; a counter never goes below 0 (nor above INT32_MAX for a negative n).
void lowerCounters(Array<int32_t>& counters, int32_t n);

// max(25, n - 1).
int32_t previousAtLeast25(int32_t n);

// max(floor, a - c), the difference saturated to the 32-bit range.
int32_t differenceAtLeast(int32_t a, int32_t c, int32_t floor);

// 3 * value / divisor truncated toward zero and clamped to 0..2; 0 when divisor is 0.
int32_t ratioBucket(int32_t value, int32_t divisor);

// lo when v < lo, hi when v > hi, else v (lo is tested first, so lo wins when lo > hi).
constexpr int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace ql
