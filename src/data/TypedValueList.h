#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// A list of values of one kind, as a data table's cell list holds them: texts, ints, bytes or floats. Only
// the array of the list's kind is used.

namespace ql {

struct TypedValueList {
    enum Kind : int32_t { kTexts = 0, kInts = 1, kBytes = 2, kFloats = 3 };

    int32_t kind = kTexts;
    std::vector<String> texts;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bytes;
    std::vector<float> floats;

    // The element count of the list's kind (0 for an unknown kind).
    int count() const;

    // True for the same object; false when b is missing or the kinds or counts differ; otherwise whether
    // every element equals the other's in order (texts as texts, floats by ==, so NaN never equals).
    static bool equals(const TypedValueList* a, const TypedValueList* b);
};

} // namespace ql
