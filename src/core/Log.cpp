#include "core/Log.h"
#include "core/LogVerbosity.h"

#include "core/String.h"
#include "port/crashreport/CrashReporter.h"

#include <atomic>
#include <cstdio>
#include <execinfo.h>
#include <unistd.h>

namespace ql {

namespace {

// The texts of the log output, kept together.
constexpr const char* kErrorTag = "[error] ";
constexpr const char* kDebugTag = "[debug] ";
constexpr const char* kWarningTag = "[warning] ";
constexpr const char* kLineEnd = "\n";
constexpr const char* kLineFormat = "%s%s%s";
constexpr const char* kErrorBreadcrumbCategory = "error";

constexpr int kMaxBacktraceFrames = 256;
constexpr size_t kStderrBufferSize = 512;

std::atomic<int> errorCount{0};
std::atomic<int> debugCount{0};
std::atomic<int> warningCount{0};
std::atomic<IDebugLogListener*> listener{nullptr};
std::atomic<bool> flushEachLine{false};
std::atomic<bool> errorBacktraces{true};
std::atomic<bool> debugLinesShown{true};
std::atomic<ErrorHook> installedErrorHook{nullptr};

const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

void passToListener(const char* text, uint32_t colour) {
    if (IDebugLogListener* target = listener.load(std::memory_order_acquire)) {
        target->onLogLine(String(text), colour);
    }
}

} // namespace

void reportError(const char* text, bool callHook) {
    text = orEmpty(text);
    errorCount.fetch_add(1, std::memory_order_relaxed);
    addBreadcrumb(String(text), String(kErrorBreadcrumbCategory), kErrorBreadcrumbLevel);
    printLogLine(kErrorTag, text, kLineEnd, kErrorLogColour);
    passToListener(text, kErrorLogColour);
    if (errorBacktraces.load(std::memory_order_relaxed)) {
        printBacktrace();
    }
    if (callHook) {
        if (ErrorHook hook = installedErrorHook.load(std::memory_order_acquire)) {
            hook(text);
        }
    }
}

void reportError(const String& text) {
    reportError(text.c_str(), true);
}

void debugLog(const char* text) {
    text = orEmpty(text);
    debugCount.fetch_add(1, std::memory_order_relaxed);
    passToListener(text, kDebugLogColour);
    if (debugLinesShown.load(std::memory_order_relaxed)) {
        printLogLine(kDebugTag, text, kLineEnd, kDebugLogColour);
    }
}

void debugLog(const String& text) {
    debugLog(text.c_str());
}

void warningLog(const char* text) {
    text = orEmpty(text);
    warningCount.fetch_add(1, std::memory_order_relaxed);
    passToListener(text, kDebugLogColour);
    printLogLine(kWarningTag, text, kLineEnd, kDebugLogColour);
}

void printLogLine(const char* tag, const char* message, const char* lineEnd, uint32_t /*argbColour*/) {
    std::printf(kLineFormat, orEmpty(tag), orEmpty(message), orEmpty(lineEnd));
    if (flushEachLine.load(std::memory_order_relaxed)) {
        std::fflush(stdout);
    }
}

void setDebugLinesPrinted(bool printed) {
    debugLinesShown.store(printed, std::memory_order_relaxed);
}

bool debugLinesPrinted() {
    return debugLinesShown.load(std::memory_order_relaxed);
}

void setErrorBacktraces(bool enabled) {
    errorBacktraces.store(enabled, std::memory_order_relaxed);
}

void printBacktrace() {
    void* frames[kMaxBacktraceFrames];
    int count = backtrace(frames, kMaxBacktraceFrames);
    // The frames go straight to the descriptor: what stdio holds must come out first.
    std::fflush(stdout);
    backtrace_symbols_fd(frames, count, STDOUT_FILENO);
}

void setDebugLogListener(IDebugLogListener* newListener) {
    listener.store(newListener, std::memory_order_release);
}

IDebugLogListener* getDebugLogListener() {
    return listener.load(std::memory_order_acquire);
}

int getErrorCount() {
    return errorCount.load(std::memory_order_relaxed);
}

int getDebugLogCount() {
    return debugCount.load(std::memory_order_relaxed);
}

int getWarningCount() {
    return warningCount.load(std::memory_order_relaxed);
}

void resetLogCounters() {
    errorCount.store(0, std::memory_order_relaxed);
    debugCount.store(0, std::memory_order_relaxed);
    warningCount.store(0, std::memory_order_relaxed);
}

void setLogFlush(bool flush) {
    flushEachLine.store(flush, std::memory_order_relaxed);
}

ErrorHook errorHook() {
    return installedErrorHook.load(std::memory_order_acquire);
}

void setErrorHook(ErrorHook hook) {
    installedErrorHook.store(hook, std::memory_order_release);
}

void printToStderr(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintToStderr(format, arguments);
    va_end(arguments);
}

void vprintToStderr(const char* format, va_list arguments) {
    if (!isStderrOutputEnabled()) {
        return;
    }
    char buffer[kStderrBufferSize];
    formatToBuffer(buffer, sizeof buffer, format, arguments);
    writeToStderr(buffer);
}

bool isStderrOutputEnabled() {
    return true;
}

int formatToBuffer(char* buffer, size_t size, const char* format, va_list arguments) {
    if (size == 0) {
        return 0;
    }
    int n = std::vsnprintf(buffer, size, format, arguments);
    buffer[size - 1] = '\0';
    int limit = size - 1 > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(size - 1);
    if (n >= 0 && n < limit) {
        return n;
    }
    if (n < 0) {
        buffer[0] = '\0'; // nothing reliable was written
    }
    return limit;
}

void writeToStderr(const char* text) {
    std::fputs(orEmpty(text), stderr);
}

void addBreadcrumb(const String& message, const String& category, int level) {
    getCrashReporter().addBreadcrumb(level, category.c_str(), message.c_str());
}

} // namespace ql
