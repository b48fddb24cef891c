#pragma once

#include <cstdint>

// The failure hook of the program's assertion path: a failure is handed, with where it happened, its message
// and two numbers, to one process-wide handler; a handler that answers true ends the process (abort). Until
// a handler is installed the default one runs: it reports the failure (reportError) and answers true.

namespace ql {

using FailureHandler = bool (*)(const char* origin, const char* message, int32_t first, int32_t second);
void setFailureHandler(FailureHandler handler); // null: the default handler
FailureHandler getFailureHandler();
FailureHandler defaultFailureHandler();
// Formats the message (at most 1023 bytes; none when `format` is null) and calls the handler (`handler`,
// else the installed one).
void reportFailure(const char* origin, int32_t first, int32_t second, FailureHandler handler, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void callFailureHandler(const char* origin, const char* message, int32_t first, int32_t second,
                        FailureHandler handler);

} // namespace ql
