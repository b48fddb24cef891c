/*
 * Passes crash-report tags, numbered steps, the user and the reporter's start to plain function
 * pointers that other code installs. What happens before an installation differs: tags wait and
 * are replayed, steps become ordinary breadcrumbs, and a user is dropped, so the user sink has to
 * be set first.
 */
#include "app/CodedBreadcrumbs.h"

#include "core/Log.h"
#include "core/String.h"

#include <utility>
#include <vector>

namespace ql {

namespace {
CodedBreadcrumbSink gSink = nullptr;
CrashReportUserSink gCrashReportUserSink = nullptr;
CrashReportTagSink gCrashReportTagSink = nullptr;
constexpr size_t kMaxWaitingTags = 16;
// Built on first call, so a tag set during static initialization finds a constructed list.
std::vector<std::pair<String, String>>& waitingTags() {
    static std::vector<std::pair<String, String>> tags;
    return tags;
}
} // namespace

void setCrashReportTagSink(CrashReportTagSink sink) {
    // Stored before the replay, so a tag set from inside the sink goes straight out and leaves the
    // list being iterated unchanged.
    gCrashReportTagSink = sink;
    if (sink != nullptr) {
        for (const auto& [key, value] : waitingTags()) {
            sink(key, value);
        }
        waitingTags().clear();
    }
}

void setAppCrashReportTag(const String& key, const String& value) {
    if (gCrashReportTagSink != nullptr) {
        gCrashReportTagSink(key, value);
        return;
    }
    // A waiting key keeps its place and takes the newest value, even when the list is full; a 17th
    // distinct key is dropped.
    for (auto& waiting : waitingTags()) {
        if (waiting.first == key) {
            waiting.second = value;
            return;
        }
    }
    if (waitingTags().size() < kMaxWaitingTags) {
        waitingTags().emplace_back(key, value);
    }
}

void setCodedBreadcrumbSink(CodedBreadcrumbSink sink) { gSink = sink; }

CodedBreadcrumbSink codedBreadcrumbSink() { return gSink; }

void addAppCodedBreadcrumb(int code) {
    if (gSink != nullptr) {
        gSink(code);
        return;
    }
    // Without a sink, code 7 is recorded as "step 7".
    addBreadcrumb(String::format("step %d", code), String("app"), 2);
}

void setCrashReportUserSink(CrashReportUserSink sink) { gCrashReportUserSink = sink; }

namespace {
CrashReporterStarter gCrashReporterStarter = nullptr;
} // namespace

void setCrashReporterStarter(CrashReporterStarter starter) { gCrashReporterStarter = starter; }

// False both when no starter is installed and when the starter itself reports failure.
bool startAppCrashReporter() { return gCrashReporterStarter != nullptr && gCrashReporterStarter(); }

void setAppCrashReportUser(const String& user) {
    if (gCrashReportUserSink != nullptr) {
        gCrashReportUserSink(user);
    }
}

} // namespace ql
