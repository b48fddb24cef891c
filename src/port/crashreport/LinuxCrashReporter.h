#pragma once

#include "port/crashreport/CrashReporter.h"

#include <memory>
#include <mutex>

namespace ql {

// Keeps the last N breadcrumbs in memory, in fixed-size slots, for the crash dump to read. Adding a
// breadcrumb allocates nothing; longer texts are cut (at a UTF-8 character boundary).
class LinuxCrashReporter final : public ICrashReporter {
public:
    static constexpr int kDefaultCapacity = 100;
    static constexpr size_t kMaxCategoryBytes = 31;
    static constexpr size_t kMaxMessageBytes = 511;

    explicit LinuxCrashReporter(int capacity = kDefaultCapacity);
    ~LinuxCrashReporter() override;
    LinuxCrashReporter(const LinuxCrashReporter&) = delete;
    LinuxCrashReporter& operator=(const LinuxCrashReporter&) = delete;

    void addBreadcrumb(int level, const char* category, const char* message) override;
    std::vector<Breadcrumb> getBreadcrumbs() const override;
    void clearBreadcrumbs() override;
    bool writeBreadcrumbs(int fd) const override;

    int capacity() const { return capacity_; }

private:
    struct Slot {
        uint64_t sequence;
        int level;
        uint32_t categoryLength;
        uint32_t messageLength;
        char category[kMaxCategoryBytes + 1];
        char message[kMaxMessageBytes + 1];
    };

    const Slot& slotAt(int age) const; // age 0 = oldest kept

    mutable std::mutex mutex_;
    std::unique_ptr<Slot[]> slots_;
    int capacity_;
    int next_ = 0;  // slot that the next breadcrumb goes to
    int count_ = 0; // slots in use
    uint64_t sequence_ = 0;
};

} // namespace ql
