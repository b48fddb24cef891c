/*
 * Appends breadcrumbs to an unbounded vector and hands them back as a copy, a count or written
 * lines, with one mutex held throughout each call.
 */
#include "port/crashreport/RecordingCrashReporter.h"

namespace ql {

void RecordingCrashReporter::addBreadcrumb(int level, const char* category, const char* message) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null is replaced first, since a std::string cannot be built from it.
    breadcrumbs_.push_back(Breadcrumb{++sequence_, level, category != nullptr ? category : "",
                                      message != nullptr ? message : ""});
}

std::vector<Breadcrumb> RecordingCrashReporter::getBreadcrumbs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return breadcrumbs_;
}

void RecordingCrashReporter::clearBreadcrumbs() {
    std::lock_guard<std::mutex> lock(mutex_);
    // sequence_ is left alone: after three breadcrumbs and a clear, the next is number 4.
    breadcrumbs_.clear();
}

bool RecordingCrashReporter::writeBreadcrumbs(int fd) const {
    std::lock_guard<std::mutex> lock(mutex_);
    bool ok = true;
    for (const Breadcrumb& b : breadcrumbs_) {
        // Once a line fails, the short circuit skips writing the rest.
        ok = ok && writeBreadcrumbLine(fd, b.sequence, b.level, b.category.data(), b.category.size(),
                                       b.message.data(), b.message.size());
    }
    return ok;
}

size_t RecordingCrashReporter::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return breadcrumbs_.size();
}

} // namespace ql
