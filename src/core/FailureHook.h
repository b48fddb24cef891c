#pragma once

#include <cstdint>

// The failure hook of the program's assertion path: a failure is handed, with its line, its message and
// up to two details (where it happened, what it concerned), to one process-wide handler; a handler that
// answers true ends the process (abort). Until a handler is installed the default one runs: it reports the
// failure (reportError) and answers true.

namespace ql {

using FailureHandler = bool (*)(const char* detailA, const char* detailB, int32_t line, const char* message);
void setFailureHandler(FailureHandler handler); // null: the default handler
FailureHandler getFailureHandler();
// The default handler: reports "failure (<detailB>) at line <line>", then " in <detailA>" when it is given
// and ": <message>" when there is a message, and answers true.
FailureHandler defaultFailureHandler();
// Formats the message (at most 1023 bytes; none when `format` is null) and calls the handler (`handler`,
// else the installed one).
void reportFailure(const char* detailA, const char* detailB, int32_t line, FailureHandler handler,
                   const char* format, ...) __attribute__((format(printf, 5, 6)));
void callFailureHandler(const char* detailA, const char* detailB, int32_t line, const char* message,
                        FailureHandler handler);

} // namespace ql
