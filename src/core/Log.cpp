/*
 * Counts log lines, prints them to standard output and forwards them to a listener. reportError,
 * debugLog and warningLog turn null text into empty text, then either send the line at once or,
 * while a LogHold is in place on the calling thread, queue it. HeldLogLines::passOn later replays
 * the queue through the same send functions, or moves it into another hold that is current by
 * then. Counters, switches, listener and hook are shared atomics, while the current hold is kept
 * per thread.
 */
#include "core/Log.h"
#include "core/HeldLog.h"
#include "core/LogVerbosity.h"

#include "core/String.h"
#include "port/crashreport/CrashReporter.h"

#include <atomic>
#include <cstdio>
#include <algorithm>
#include <string>
#include <execinfo.h>
#include <unistd.h>

namespace ql {

namespace {

// The texts of the log output, kept together.
constexpr const char* kErrorTag = "[error] ";
constexpr const char* kDebugTag = "[debug] ";
constexpr const char* kWarningTag = "[warning] ";
constexpr const char* kLineEnd = "\n";
// Log text goes in as an argument and not as the format, so a '%' in a message prints as it
// stands.
constexpr const char* kLineFormat = "%s%s%s";
constexpr const char* kErrorBreadcrumbCategory = "error";

// Bounds both the stack array in printBacktrace and a held error's frames; of a deeper stack, the
// innermost 256 frames are kept.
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

// Symbolised, one a line, to standard output.
void printFrames(void* const* frames, int count) {
    // The frames go straight to the descriptor: what stdio holds must come out first.
    std::fflush(stdout);
    backtrace_symbols_fd(frames, count, STDOUT_FILENO);
}

// Where this thread's lines are queued; null sends them at once. Not owned, and a hold on one
// thread leaves the lines of other threads alone.
thread_local HeldLogLines* tHeldLines = nullptr;

enum HeldKind : int { kHeldError = 0, kHeldDebug = 1, kHeldWarning = 2, kHeldAction = 3 };

void passToListener(const char* text, uint32_t colour) {
    // Read once, so a concurrent removal cannot make the pointer null between the test and the
    // call. A call already under way can still reach a listener just removed, so its owner must
    // keep it alive until then.
    if (IDebugLogListener* target = listener.load(std::memory_order_acquire)) {
        target->onLogLine(String(text), colour);
    }
}

} // namespace

void holdLogLine(int kind, const char* text, bool callHook);

struct HeldLogLines::Line {
    int kind = kHeldError;
    bool callHook = false;
    std::string text;
    std::vector<void*> frames; // the call stack of an error, when stacks are printed
    std::function<void()> action; // a held action (holdLogAction) in place of a line
};

namespace {

// Non-null frames are the stack captured when a held error was reported; null means the error is
// being sent directly and the current stack is printed.
void sendError(const char* text, bool callHook, void* const* frames, int frameCount) {
    errorCount.fetch_add(1, std::memory_order_relaxed);
    addBreadcrumb(String(text), String(kErrorBreadcrumbCategory), kErrorBreadcrumbLevel);
    printLogLine(kErrorTag, text, kLineEnd, kErrorLogColour);
    passToListener(text, kErrorLogColour);
    if (errorBacktraces.load(std::memory_order_relaxed)) {
        if (frames != nullptr) {
            printFrames(frames, frameCount);
        } else {
            printBacktrace();
        }
    }
    if (callHook) {
        if (ErrorHook hook = installedErrorHook.load(std::memory_order_acquire)) {
            hook(text);
        }
    }
}

void sendDebug(const char* text) {
    debugCount.fetch_add(1, std::memory_order_relaxed);
    passToListener(text, kDebugLogColour);
    if (debugLinesShown.load(std::memory_order_relaxed)) {
        printLogLine(kDebugTag, text, kLineEnd, kDebugLogColour);
    }
}

void sendWarning(const char* text) {
    warningCount.fetch_add(1, std::memory_order_relaxed);
    passToListener(text, kDebugLogColour);
    printLogLine(kWarningTag, text, kLineEnd, kDebugLogColour);
}

} // namespace

// Needs a current hold, which the callers test first, and non-null text. The text is copied, so
// the caller's buffer may go away before the replay.
void holdLogLine(int kind, const char* text, bool callHook) {
    HeldLogLines::Line line;
    line.kind = kind;
    line.callHook = callHook;
    line.text = text;
    // The stack is taken now because at replay it would show passOn's caller instead of the place
    // that failed. The vector is sized for 256 entries and then cut to the number found: 12 frames
    // leave 12 entries.
    if (kind == kHeldError && errorBacktraces.load(std::memory_order_relaxed)) {
        line.frames.resize(kMaxBacktraceFrames);
        line.frames.resize(static_cast<size_t>(std::max(backtrace(line.frames.data(), kMaxBacktraceFrames), 0)));
    }
    tHeldLines->lines_.push_back(std::move(line));
}

// Queues the action among the held lines so that it runs in its place between them. False means
// there is no hold and the action was neither kept nor run.
bool holdLogAction(std::function<void()> action) {
    if (tHeldLines == nullptr) {
        return false;
    }
    HeldLogLines::Line line;
    line.kind = kHeldAction;
    line.action = std::move(action);
    tHeldLines->lines_.push_back(std::move(line));
    return true;
}

// Defaulted here, where Line is a complete type, since destroying or moving the vector of lines
// needs its full definition.
HeldLogLines::HeldLogLines() = default;
HeldLogLines::~HeldLogLines() = default;
HeldLogLines::HeldLogLines(HeldLogLines&&) noexcept = default;
HeldLogLines& HeldLogLines::operator=(HeldLogLines&&) noexcept = default;

bool HeldLogLines::empty() const {
    return lines_.empty();
}

void HeldLogLines::passOn() {
    // Emptied before the replay: a listener, hook or action may log while this object is the
    // current hold, which appends to lines_ and must not disturb the loop below. Such lines wait
    // for the next passOn.
    std::vector<Line> lines = std::move(lines_);
    lines_.clear();
    if (tHeldLines != nullptr && tHeldLines != this) {
        // Passed on inside another hold: the lines join that hold, in their order.
        for (Line& line : lines) {
            tHeldLines->lines_.push_back(std::move(line));
        }
        return;
    }
    for (const Line& line : lines) {
        const char* text = line.text.c_str();
        if (line.kind == kHeldAction) {
            if (line.action) {
                line.action();
            }
        } else if (line.kind == kHeldError) {
            sendError(text, line.callHook, line.frames.empty() ? nullptr : line.frames.data(),
                      static_cast<int>(line.frames.size()));
        } else if (line.kind == kHeldDebug) {
            sendDebug(text);
        } else {
            sendWarning(text);
        }
    }
}

// Holds nest: with A current, a hold into B sends lines to B until its destructor makes A current
// again. They must therefore end in reverse order on the thread that began them, and `into` must
// outlive the hold.
LogHold::LogHold(HeldLogLines& into) : outer_(tHeldLines) {
    tHeldLines = &into;
}

// Only ends the redirection; the queued lines stay in their HeldLogLines until passOn.
LogHold::~LogHold() {
    tHeldLines = outer_;
}

void reportError(const char* text, bool callHook) {
    text = orEmpty(text);
    // A held error is not yet counted, printed or left as a breadcrumb; that happens when passOn
    // replays it outside other holds.
    if (tHeldLines != nullptr) {
        holdLogLine(kHeldError, text, callHook);
        return;
    }
    sendError(text, callHook, nullptr, 0);
}

void reportError(const String& text) {
    reportError(text.c_str(), true);
}

void debugLog(const char* text) {
    text = orEmpty(text);
    if (tHeldLines != nullptr) {
        holdLogLine(kHeldDebug, text, false);
        return;
    }
    sendDebug(text);
}

void debugLog(const String& text) {
    debugLog(text.c_str());
}

void warningLog(const char* text) {
    text = orEmpty(text);
    if (tHeldLines != nullptr) {
        holdLogLine(kHeldWarning, text, false);
        return;
    }
    sendWarning(text);
}

void printLogLine(const char* tag, const char* message, const char* lineEnd, uint32_t /*argbColour*/) {
    // One printf call for the three parts, so that lines from several threads do not mix within a
    // line.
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
    printFrames(frames, backtrace(frames, kMaxBacktraceFrames));
}

void setDebugLogListener(IDebugLogListener* newListener) {
    // The release store pairs with the acquire load in passToListener: a thread that sees the
    // pointer also sees the listener as it was set up before this call.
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
    // Cleared one after another, not as one step, so lines logged meanwhile by other threads may
    // survive in some counters.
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
    // Must come first: size - 1 below would wrap around for 0.
    if (size == 0) {
        return 0;
    }
    int n = std::vsnprintf(buffer, size, format, arguments);
    buffer[size - 1] = '\0';
    // The longest text that fits, capped to what the int result can hold. With size 16 the limit
    // is 15: a 9-byte text returns 9, while a 20-byte text is cut and returns 15.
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
