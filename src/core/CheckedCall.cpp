/*
 * Formats the report for an empty callable; a null name becomes empty text.
 */
#include "core/CheckedCall.h"

#include "core/Log.h"
#include "core/String.h"

namespace ql {

void reportEmptyCall(const char* what) {
    reportError(String::format("empty callable called: %s", what != nullptr ? what : ""));
}

} // namespace ql
