#pragma once

#include <functional>
#include <utility>

// Calling a callable that may be empty: an empty one is a program fault, reported (the error hook called)
// instead of thrown, and the call then does nothing.

namespace ql {

// The report of an empty callable being called: reportError with the text and the error hook.
void reportEmptyCall(const char* what);

// Calls f with the arguments; an empty f is reported (naming `what`) and nothing is called. True when f ran.
template <class... Params, class... Args>
bool callOrReport(const std::function<void(Params...)>& f, const char* what, Args&&... args) {
    if (!f) {
        reportEmptyCall(what);
        return false;
    }
    f(std::forward<Args>(args)...);
    return true;
}

} // namespace ql
