/*
 * Tests path suffixes by exact, case-sensitive comparison, splits option lists off resource names,
 * and measures time from one process-wide start value, atomic so that threads can set and read it
 * without a lock.
 */
#include "assets/AssetPaths.h"

#include <atomic>
#include <cstring>

#include "core/Time.h"

namespace ql {

namespace {

std::atomic<int64_t> gStartTicks{0};

} // namespace

bool endsWith(const std::string& path, const char* suffix) {
    if (!suffix) {
        return false;
    }
    const size_t n = std::strlen(suffix);
    // An empty suffix matches every path, whereas a null one matches none.
    return path.size() >= n && path.compare(path.size() - n, n, suffix) == 0;
}

bool endsWith(const std::string& path, const std::string& suffix) { return endsWith(path, suffix.c_str()); }

bool endsWithSlash(const std::string& path) { return !path.empty() && path.back() == '/'; }

bool endsWithDocumentSuffix(const std::string& path) { return endsWith(path, kObjectDocumentSuffix); }

std::vector<std::string> pathsWithDocumentSuffix(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        const size_t slash = path.find_last_of('/');
        const size_t dot = path.find_last_of('.');
        // The dot must lie beyond the first character of the file name: "a/b.toml" passes with 3 >
        // 2, but "dir/.toml" fails with 4 > 4.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) &&
            path.compare(dot, std::string::npos, kObjectDocumentSuffix) == 0) {
            out.push_back(path);
        }
    }
    return out;
}

NameOptions splitNameOptions(const String& name) {
    NameOptions result;
    const std::string text(name.c_str(), static_cast<size_t>(name.length()));
    size_t at = text.find(kNameOptionSeparator);
    result.base = String(text.substr(0, at).c_str());
    // For "icon#a#" the base is "icon", the first pass adds "a", and the second adds an empty text
    // before the search ends.
    while (at != std::string::npos) {
        size_t next = text.find(kNameOptionSeparator, at + 1);
        result.options.push_back(String(text.substr(at + 1, next == std::string::npos ? next : next - at - 1).c_str()));
        at = next;
    }
    return result;
}

void setStartTicks(int64_t ticks) { gStartTicks.store(ticks); }

// Exactly 2000 milliseconds does not count as elapsed.
bool hasElapsed2s() { return static_cast<int64_t>(elapsedMilliseconds(gStartTicks.load(), getTimeTicks())) > 2000; }

} // namespace ql
