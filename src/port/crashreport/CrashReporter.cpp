/*
 * Holds the process-wide choice of crash reporter and formats single breadcrumbs for a dump.
 * Lookups read one atomic pointer and fall back to a lazily built default while it is null. A
 * breadcrumb line is assembled byte by byte in a stack buffer and sent with write(), so no heap is
 * needed.
 */
#include "port/crashreport/CrashReporter.h"

#include "port/crashreport/LinuxCrashReporter.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace ql {

namespace {

std::atomic<ICrashReporter*> installedReporter{nullptr};

ICrashReporter& defaultReporter() {
    // Never destroyed, so that errors reported while other statics are torn down still have a reporter.
    static LinuxCrashReporter* reporter = new LinuxCrashReporter();
    return *reporter;
}

// Collects output in a stack buffer and writes it out in whole chunks.
class FdWriter {
public:
    explicit FdWriter(int fd) : fd_(fd) {}

    void put(char c) {
        if (used_ == sizeof(buffer_)) {
            flush();
        }
        buffer_[used_++] = c;
    }

    // Control bytes become spaces, so a newline inside a message cannot split its line. The
    // unsigned cast keeps UTF-8 bytes from 0x80 up from comparing as negative and being blanked.
    void putText(const char* text, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            put(c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c));
        }
    }

    void putUnsigned(uint64_t value) {
        // The largest uint64_t, 18446744073709551615, has exactly 20 digits. They come out lowest
        // first, hence the reversed second loop.
        char digits[20];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0) {
            put(digits[--n]);
        }
    }

    void putSigned(int value) {
        if (value < 0) {
            put('-');
            // Widened before negating, because -INT_MIN does not fit in an int.
            putUnsigned(static_cast<uint64_t>(-static_cast<int64_t>(value)));
        } else {
            putUnsigned(static_cast<uint64_t>(value));
        }
    }

    // A short write resumes at the first unsent byte. After a failure ok_ stays false: later bytes
    // are dropped, but used_ still returns to 0 so put() has room.
    bool flush() {
        size_t done = 0;
        while (done < used_ && ok_) {
            ssize_t written = ::write(fd_, buffer_ + done, used_ - done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                ok_ = false;
                break;
            }
            done += static_cast<size_t>(written);
        }
        used_ = 0;
        return ok_;
    }

private:
    int fd_;
    bool ok_ = true;
    size_t used_ = 0;
    char buffer_[256];
};

} // namespace

ICrashReporter& getCrashReporter() {
    // Acquire pairs with the release store in setCrashReporter, so a reporter's construction is
    // visible before its use.
    ICrashReporter* reporter = installedReporter.load(std::memory_order_acquire);
    return reporter != nullptr ? *reporter : defaultReporter();
}

void setCrashReporter(ICrashReporter* reporter) {
    installedReporter.store(reporter, std::memory_order_release);
}

bool writeBreadcrumbLine(int fd, uint64_t sequence, int level, const char* category, size_t categoryLength,
                         const char* message, size_t messageLength) {
    FdWriter out(fd);
    out.put('#');
    out.putUnsigned(sequence);
    out.put(' ');
    out.putSigned(level);
    out.put(' ');
    out.putText(category, categoryLength);
    out.put(':');
    out.put(' ');
    out.putText(message, messageLength);
    out.put('\n');
    return out.flush();
}

} // namespace ql
