#pragma once

// Counting what code under test reports, without its printed lines and backtraces cluttering the output.
// Header-only: every test program links core.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "core/String.h"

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

// Keeps the debug-log lines written while it lives: it is the log's listener from its construction and puts
// back the one it replaced when it goes.
class LoggedLines final : public IDebugLogListener {
public:
    LoggedLines() : previous_(getDebugLogListener()) { setDebugLogListener(this); }
    ~LoggedLines() override { setDebugLogListener(previous_); }
    LoggedLines(const LoggedLines&) = delete;
    LoggedLines& operator=(const LoggedLines&) = delete;

    void onLogLine(const String& text, uint32_t) override { lines.emplace_back(text.c_str()); }
    // How many of the lines hold `part`.
    size_t holding(std::string_view part) const {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [part](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }

    // The position of the first line holding `part`, or -1.
    int indexOf(std::string_view part) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(part) != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::vector<std::string> lines;

private:
    IDebugLogListener* previous_;
};

} // namespace ql::test
