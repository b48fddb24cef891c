#pragma once

#include "port/crashreport/CrashReporter.h"

#include <mutex>

namespace ql {

// Keeps every breadcrumb it is given, without limit, for tests to inspect.
class RecordingCrashReporter final : public ICrashReporter {
public:
    void addBreadcrumb(int level, const char* category, const char* message) override;
    std::vector<Breadcrumb> getBreadcrumbs() const override;
    void clearBreadcrumbs() override;
    bool writeBreadcrumbs(int fd) const override;

    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<Breadcrumb> breadcrumbs_;
    uint64_t sequence_ = 0;
};

} // namespace ql
