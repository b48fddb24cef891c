#pragma once

#include <cstdint>

#include "core/Array.h"

// Values given at keys that scale linearly with the amount looked up from the nearest key at or below it.
// A table is a key array and value arrays of the same order: values[i] belongs to keys[i].

namespace ql {

// The value for amount a: the first key equal to a gives its value; otherwise the largest key below a
// (the first of equal ones) gives a * value / key (truncating). A key of 0 gives 0 and a key of -1 gives
// -(a * value). The result is -1 when a <= 0, no key is at or below a, or that key's value is missing or
// not positive. Keys without values and results outside the int32 range are reported (the latter clamped).
int32_t proportionalLookup(const Array<int32_t>& keys, const Array<int32_t>& values, int32_t a);

// The arrays of a data row with two value columns over one key column.
struct ProportionalValues {
    Array<int32_t> firstValues;
    Array<int32_t> secondValues;
    Array<int32_t> keys;
};

// Which value array rowLookup reads.
constexpr int32_t kFirstValueSelector = 0;
constexpr int32_t kSecondValueSelector = 3;

// proportionalLookup over the row's keys with its first values (selector 0) or its second values
// (selector 3); -1 for any other selector.
int32_t rowLookup(const ProportionalValues& row, int32_t a, int32_t selector);
int32_t rowLookup(const Array<int32_t>& keys, const Array<int32_t>& firstValues, const Array<int32_t>& secondValues,
                  int32_t a, int32_t selector);

} // namespace ql
