#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/String.h"
#include "core/Task.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"

namespace ql::test {

// Records the error and debug lines written while it is installed.
class CsvLogCapture : public IDebugLogListener {
public:
    CsvLogCapture() { setDebugLogListener(this); }
    ~CsvLogCapture() override { setDebugLogListener(nullptr); }
    CsvLogCapture(const CsvLogCapture&) = delete;
    CsvLogCapture& operator=(const CsvLogCapture&) = delete;

    void onLogLine(const String& text, uint32_t argbColour) override {
        (argbColour == kErrorLogColour ? errors : debugLines).emplace_back(text.c_str());
    }
    // Whether some recorded line contains the text.
    static bool anyContains(const std::vector<std::string>& lines, std::string_view text) {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    bool errorContains(std::string_view text) const { return anyContains(errors, text); }
    bool debugContains(std::string_view text) const { return anyContains(debugLines, text); }

    std::vector<std::string> errors;
    std::vector<std::string> debugLines;
};

inline std::unique_ptr<CsvSection> parseCsv(std::string_view text, const char* fileName = "test.csv") {
    return std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String(fileName));
}

inline std::string str(const String& text) {
    return std::string(text.view());
}

// Threads that run what a parse posts, as the resource loader's workers do (a posted piece goes ahead of
// what was queued before it).
class ParseHelperThreads {
public:
    explicit ParseHelperThreads(int count = 3) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                while (std::shared_ptr<Task> task = queue_.waitForTask()) {
                    task->run();
                }
            });
        }
    }
    ~ParseHelperThreads() {
        queue_.requestStop();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }
    bool post(std::function<void()> call) {
        ++posts;
        queue_.pushFront(std::make_shared<Task>(std::move(call)));
        return true;
    }
    std::atomic<int> posts{0};

private:
    TaskQueue queue_;
    std::vector<std::thread> threads_;
};

} // namespace ql::test
