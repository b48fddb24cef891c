#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace ql {

class String;

// Receives every error and debug line with an ARGB colour (0xFFFF0000 errors, 0xFFFFFF00 debug and
// warning lines). Called on the logging thread: implementations must be safe for that.
class IDebugLogListener {
public:
    virtual ~IDebugLogListener() = default;
    virtual void onLogLine(const String& text, uint32_t argbColour) = 0;
};

constexpr uint32_t kErrorLogColour = 0xFFFF0000u;
constexpr uint32_t kDebugLogColour = 0xFFFFFF00u;

// Level of the crash-report breadcrumb that reportError leaves (levels run from 0 to 5).
constexpr int kErrorBreadcrumbLevel = 4;

// Every function here may be called from any thread and takes no lock of its own; the counters are atomic.

// The program's failure report: counts the error, leaves a crash-report breadcrumb, prints the line and a
// backtrace to standard output, passes it to the listener and, when asked, calls the error hook.
// The failing operation then returns its own failure value; nothing is thrown. A null text counts as empty.
void reportError(const char* text, bool callHook);
void reportError(const String& text); // with callHook true

// One informational line: counted, passed to the listener, printed.
void debugLog(const char* text);
void debugLog(const String& text);

// A warning line: counted, passed to the listener in the debug colour, printed with its own tag.
void warningLog(const char* text);

// Prints tag, message and line end as one line on standard output, flushed when setLogFlush(true) was
// called. The colour is not used by this output.
void printLogLine(const char* tag, const char* message, const char* lineEnd, uint32_t argbColour);

// Writes the calling thread's call stack, symbolised, one frame a line, to standard output.
void printBacktrace();
// Whether reportError prints a backtrace after its line (true at start); command-line tools whose users
// read the lines turn it off.
void setErrorBacktraces(bool enabled);

// The listener (not owned; null removes it).
void setDebugLogListener(IDebugLogListener* listener);
IDebugLogListener* getDebugLogListener();

int getErrorCount();
int getDebugLogCount();
int getWarningCount();
void resetLogCounters(); // errors, debug lines and warnings back to 0

// When true, standard output is flushed after every printed log line.
void setLogFlush(bool flush);

// Called last by reportError when its caller asks for it; null (none) at start.
using ErrorHook = void (*)(const char* text);
ErrorHook errorHook();
void setErrorHook(ErrorHook hook);

// A plain print to standard error: no counters, tags or listener; no line end is added. The formatted
// text is cut to its first 511 bytes.
void printToStderr(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vprintToStderr(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
bool isStderrOutputEnabled(); // always true

// vsnprintf into buffer[0, size) that always ends with a zero byte (for size > 0). Returns the formatted
// length, or size - 1 when the text was cut or could not be formatted; 0 when size is 0.
int formatToBuffer(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

// fputs of the text to standard error, adding nothing.
void writeToStderr(const char* text);

// Leaves a breadcrumb with the platform's crash reporter (port/crashreport); level 0 to 5, passed on as given.
void addBreadcrumb(const String& message, const String& category, int level);

} // namespace ql
