/*
 * Finds the best key for an amount by a linear scan and scales that key's value in 64 bits.
 * rowLookup only picks the value array and passes the rest on, so both columns follow the same
 * rules.
 */
#include "data/ProportionalLookup.h"

#include <climits>

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

constexpr const char kValueMissingFormat[] = "Proportional lookup: key %d at index %d has no value (%d values)";
constexpr const char kOutOfRangeFormat[] = "Proportional lookup: %d x %d / %d is outside the int range; clamped";

} // namespace

int32_t proportionalLookup(const Array<int32_t>& keys, const Array<int32_t>& values, int32_t a) {
    if (a <= 0 || keys.isEmpty()) {
        return -1;
    }
    const int32_t* key = keys.data();
    int found = -1;
    for (int i = 0; i < keys.count(); ++i) {
        if (key[i] == a) {
            found = i;
            break;
        }
        // The keys need not be sorted: the scan keeps the largest key below a, and the strict
        // comparison keeps the first of equal ones. With keys 1000, 100, 500 and a = 750 it
        // settles on 500; a value of 5 there gives 750 * 5 / 500 = 7.
        if (key[i] < a && (found < 0 || key[i] > key[found])) {
            found = i;
        }
    }
    if (found < 0) {
        return -1;
    }
    if (found >= values.count()) {
        reportError(String::format(kValueMissingFormat, key[found], found, values.count()));
        return -1;
    }
    const int64_t value = values.data()[found];
    if (value <= 0) {
        return -1;
    }
    const int64_t k = key[found];
    if (k == 0) {
        return 0;
    }
    // a and value are int32, so their product fits in 64 bits; only the quotient may leave the int range.
    const int64_t result = k == -1 ? -(a * value) : a * value / k;
    // An amount of 2,000,000,000 at key 1 with value 2 gives 4,000,000,000, which is reported and
    // returned as INT32_MAX.
    if (result < INT32_MIN || result > INT32_MAX) {
        reportError(String::format(kOutOfRangeFormat, a, static_cast<int>(value), static_cast<int>(k)));
        return result < 0 ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(result);
}

int32_t rowLookup(const ProportionalValues& row, int32_t a, int32_t selector) {
    return rowLookup(row.keys, row.firstValues, row.secondValues, a, selector);
}

int32_t rowLookup(const Array<int32_t>& keys, const Array<int32_t>& firstValues, const Array<int32_t>& secondValues,
                  int32_t a, int32_t selector) {
    switch (selector) {
    case kFirstValueSelector:
        return proportionalLookup(keys, firstValues, a);
    case kSecondValueSelector:
        return proportionalLookup(keys, secondValues, a);
    default:
        return -1;
    }
}

} // namespace ql
