#include "core/FailureHook.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

bool defaultHandler(const char* origin, const char* message, int32_t first, int32_t second) {
    String text = String::format("failure (%d, %d)", first, second);
    if (origin != nullptr) {
        text = text + String::format(" in %s", origin);
    }
    if (message != nullptr) {
        text = text + String::format(": %s", message);
    }
    reportError(text);
    return true;
}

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

void reportFailure(const char* origin, int32_t first, int32_t second, FailureHandler handler, const char* format, ...) {
    char buffer[1024];
    const char* message = nullptr;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        message = buffer;
    }
    callFailureHandler(origin, message, first, second, handler);
}

void callFailureHandler(const char* origin, const char* message, int32_t first, int32_t second,
                        FailureHandler handler) {
    FailureHandler use = handler != nullptr ? handler : getFailureHandler();
    if (use(origin, message, first, second)) {
        std::abort();
    }
}

} // namespace ql
