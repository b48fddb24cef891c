#pragma once

#include <cstdint>

#include "core/String.h"

// A callable that writes the outcome of a platform request to the log: one fixed line chosen by the
// success flag and, on failure, a second line with the result's code and both texts.

namespace ql {

namespace result_log {
inline constexpr const char kSucceeded[] = "platform request succeeded";
inline constexpr const char kFailed[] = "platform request failed";
inline constexpr const char kFailureFormat[] = "platform request error %d: %s (%s)";
} // namespace result_log

// The result a platform request answers with.
struct PlatformResult {
    int32_t code = 0;
    String textA;
    String textB;
};

class ResultLogCallback {
public:
    void operator()(bool success, const PlatformResult& result) const;
};

} // namespace ql
