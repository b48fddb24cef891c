#include "core/CrashScope.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>

#include "core/Log.h"

namespace ql {

namespace {

constexpr const char kThreadText[] = " (thread ";
constexpr const char kThreadFormat[] = "%llu";
constexpr const char kSeparator[] = ")";
constexpr const char kLineSeparator[] = ":";
constexpr const char kTerminator[] = ".";
// System failures go into the crash report's trail as error-level file notes.
constexpr const char kFileErrorBreadcrumbCategory[] = "file";

std::mutex& scopeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::string>& scopeValues() {
    static std::map<std::string, std::string> values;
    return values;
}

} // namespace

void setCrashScopeValue(const String& key, const String& value) {
    if (key.isEmpty()) {
        return;
    }
    std::lock_guard<std::mutex> lock(scopeMutex());
    scopeValues()[std::string(key.view())] = std::string(value.view());
}

String getCrashScopeValue(const String& key) {
    std::lock_guard<std::mutex> lock(scopeMutex());
    const auto found = scopeValues().find(std::string(key.view()));
    if (found == scopeValues().end()) {
        return String();
    }
    return String::fromBytes(found->second.data(), static_cast<int>(found->second.size()), -1);
}

void clearCrashScopeValues() {
    std::lock_guard<std::mutex> lock(scopeMutex());
    scopeValues().clear();
}

String threadIdText() {
    return String::format(kThreadFormat, static_cast<unsigned long long>(::pthread_self()));
}

void reportFileError(const String& path, int32_t line) {
    const int error = errno;
    char buffer[256];
    const char* reason = ::strerror_r(error, buffer, sizeof buffer);
    const std::string_view whole = path.view();
    // The file name follows the last '/', or the last '\\' when the path has no '/'.
    size_t cut = whole.rfind('/');
    if (cut == std::string_view::npos) {
        cut = whole.rfind('\\');
    }
    const std::string_view file = cut == std::string_view::npos ? whole : whole.substr(cut + 1);
    std::string note(reason != nullptr ? reason : "");
    note += kThreadText;
    note += std::string(threadIdText().view());
    note += kSeparator;
    note.append(file.data(), file.size());
    note += kLineSeparator;
    note += std::to_string(line);
    note += kTerminator;
    const String text = String::fromBytes(note.data(), static_cast<int>(note.size()), -1);
    addBreadcrumb(text, String(kFileErrorBreadcrumbCategory), kErrorBreadcrumbLevel);
    setCrashScopeValue(String(kFileErrorScopeKey), text);
    errno = error;
}

} // namespace ql
