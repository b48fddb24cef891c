/*
 * Turns the outcome of a request into debug log lines; it keeps no state and only reads the result
 * during the call.
 */
#include "app/ResultLogCallback.h"

#include "core/Log.h"

namespace ql {

void ResultLogCallback::operator()(bool success, const PlatformResult& result) const {
    debugLog(success ? result_log::kSucceeded : result_log::kFailed);
    if (!success) {
        debugLog(String::format(result_log::kFailureFormat, result.code, result.textA.c_str(), result.textB.c_str()));
    }
}

} // namespace ql
