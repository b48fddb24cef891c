#pragma once

// Counting what code under test reports, without its printed lines and backtraces cluttering the output.
// Header-only: every test program links core.

#include <gtest/gtest.h>

#include "core/Log.h"

namespace ql::test {

// Runs f and returns how many errors it reported (reportError calls); standard output is swallowed.
template <typename F>
int errorsDuring(F&& f) {
    const int before = getErrorCount();
    ::testing::internal::CaptureStdout();
    f();
    ::testing::internal::GetCapturedStdout();
    return getErrorCount() - before;
}

} // namespace ql::test
