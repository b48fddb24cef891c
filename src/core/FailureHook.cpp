/*
 * Carries a failure from its message to a handler and, if that answers true, to abort.
 * reportFailure formats into a stack buffer and passes on to callFailureHandler, which takes the
 * caller's handler or else the installed one. The installed handler is atomic, so it can be
 * replaced while other threads report failures.
 */
#include "core/FailureHook.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

bool defaultHandler(const char* detailA, const char* detailB, int32_t line, const char* message) {
    // What it concerned and the line, then where it happened when given, then the message when there is one.
    String text = String::format("failure (%s) at line %d", detailB != nullptr ? detailB : "", line);
    if (detailA != nullptr) {
        text = text + String::format(" in %s", detailA);
    }
    if (message != nullptr) {
        text = text + String::format(": %s", message);
    }
    reportError(text);
    return true;
}

// Null means nothing was installed yet; getFailureHandler turns it into the default handler.
std::atomic<FailureHandler> installedHandler{nullptr};

} // namespace

void setFailureHandler(FailureHandler handler) {
    installedHandler.store(handler != nullptr ? handler : &defaultHandler);
}

FailureHandler getFailureHandler() {
    FailureHandler handler = installedHandler.load();
    return handler != nullptr ? handler : &defaultHandler;
}

FailureHandler defaultFailureHandler() {
    return &defaultHandler;
}

void reportFailure(const char* detailA, const char* detailB, int32_t line, FailureHandler handler,
                   const char* format, ...) {
    char buffer[1024];
    const char* message = nullptr;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        message = buffer;
    }
    // The message points into this call's stack buffer, so a handler that keeps it must copy it.
    callFailureHandler(detailA, detailB, line, message, handler);
}

void callFailureHandler(const char* detailA, const char* detailB, int32_t line, const char* message,
                        FailureHandler handler) {
    FailureHandler use = handler != nullptr ? handler : getFailureHandler();
    // On false the function returns, and execution continues after the reported failure.
    if (use(detailA, detailB, line, message)) {
        std::abort();
    }
}

} // namespace ql
