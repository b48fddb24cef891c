/*
 * Builds the index error report; the casts to long long give the format arguments one fixed type,
 * whichever type int64_t is.
 */
#include "reflection/ListAdapter.h"

#include "core/Log.h"
#include "reflection/ReflectionTexts.h"

namespace ql {

void reportListIndexError(const char* operation, int64_t index, int64_t size) {
    reportError(String::format(reflection_texts::kListIndexOutOfRange, operation, static_cast<long long>(index),
                               static_cast<long long>(size)));
}

} // namespace ql
