/*
 * Counts and compares lists by switching on the list's kind, so whatever the other arrays hold
 * never affects a result.
 */
#include "data/TypedValueList.h"

namespace ql {

int TypedValueList::count() const {
    switch (kind) {
    case kTexts:
        return static_cast<int>(texts.size());
    case kInts:
        return static_cast<int>(ints.size());
    case kBytes:
        return static_cast<int>(bytes.size());
    case kFloats:
        return static_cast<int>(floats.size());
    default:
        return 0;
    }
}

bool TypedValueList::equals(const TypedValueList* a, const TypedValueList* b) {
    if (a == b) {
        return true;
    }
    // Equal counts let the float loop index both arrays by a's size.
    if (a == nullptr || b == nullptr || a->kind != b->kind || a->count() != b->count()) {
        return false;
    }
    switch (a->kind) {
    case kTexts:
        return a->texts == b->texts;
    case kInts:
        return a->ints == b->ints;
    case kBytes:
        return a->bytes == b->bytes;
    case kFloats:
        for (size_t i = 0; i < a->floats.size(); ++i) {
            if (!(a->floats[i] == b->floats[i])) {
                return false;
            }
        }
        return true;
    // Two lists of the same unknown kind both count 0 and compare equal.
    default:
        return true;
    }
}

} // namespace ql
