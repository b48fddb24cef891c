#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ql {

// One entry of the trail of recent events that a crash report carries.
struct Breadcrumb {
    uint64_t sequence = 0; // 1 for the first breadcrumb of the reporter, then counting up
    int level = 0;         // 0 (debug) to 5 (fatal), stored as given
    std::string category;
    std::string message;
};

// The crash and error reporter of the platform. Knows nothing of the game: texts are plain UTF-8.
// Implementations are safe to use from several threads at once.
class ICrashReporter {
public:
    virtual ~ICrashReporter() = default;

    // Records one breadcrumb. Null texts count as empty. The level is passed on unchanged.
    virtual void addBreadcrumb(int level, const char* category, const char* message) = 0;

    // The breadcrumbs that a crash report would carry now, oldest first.
    virtual std::vector<Breadcrumb> getBreadcrumbs() const = 0;

    // Forgets every breadcrumb (the sequence numbers go on counting).
    virtual void clearBreadcrumbs() = 0;

    // Writes the breadcrumbs, oldest first, one line each, to a file descriptor (a crash dump).
    // Allocates nothing. Returns false when they could not be read at this moment (another thread is
    // adding one) or the descriptor refused the bytes.
    virtual bool writeBreadcrumbs(int fd) const = 0;
};

// The active reporter. Until one is installed this is the process-wide LinuxCrashReporter.
ICrashReporter& getCrashReporter();

// Installs a reporter (not owned; it must outlive its use). Null restores the default one.
void setCrashReporter(ICrashReporter* reporter);

} // namespace ql

namespace ql {

// Writes one breadcrumb as the line "#<sequence> <level> <category>: <message>\n" to a descriptor,
// with control characters of the texts shown as spaces. Allocates nothing; false when a write fails.
bool writeBreadcrumbLine(int fd, uint64_t sequence, int level, const char* category, size_t categoryLength,
                         const char* message, size_t messageLength);

} // namespace ql
