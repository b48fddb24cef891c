/*
 * Formats a LongId and compares ids through pointers. Two nulls are unequal to equalsIndirect but
 * equal to equalsNullable, which listEquals applies pair by pair.
 */
#include "core/LongId.h"

#include "core/String.h"

namespace ql {

String formatLongId(const LongId& id) { return String::format("%d-%d", id.high, id.low); }

bool LongId::equalsIndirect(const LongId* const* a, const LongId* const* b) {
    if (a == nullptr || b == nullptr || *a == nullptr || *b == nullptr) {
        return false;
    }
    return **a == **b;
}

bool LongId::equalsNullable(const LongId* a, const LongId* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->equals(b);
}

bool LongId::listEquals(const LongId* const* a, int countA, const LongId* const* b, int countB) {
    if (countA != countB) {
        return false;
    }
    // Decided before the pointers are looked at, so a null list equals an empty one when both
    // counts are 0.
    if (countA <= 0) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    for (int i = 0; i < countA; ++i) {
        if (!equalsNullable(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace ql
