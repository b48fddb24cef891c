#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "core/String.h"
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

} // namespace ql::test
