#include "port/crashreport/LinuxCrashReporter.h"

#include <cstring>

namespace ql {

namespace {

// Copies at most maxBytes of text into out (which has room for maxBytes + 1), never ending inside a
// UTF-8 sequence, and terminates it. Returns the number of bytes copied.
uint32_t copyCut(char* out, const char* text, size_t maxBytes) {
    if (text == nullptr) {
        out[0] = '\0';
        return 0;
    }
    size_t length = strnlen(text, maxBytes + 1);
    if (length > maxBytes) {
        length = maxBytes;
        // text[length] is the first byte left out; step back over a character that it would split.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
    return static_cast<uint32_t>(length);
}

} // namespace

LinuxCrashReporter::LinuxCrashReporter(int capacity)
    : slots_(new Slot[capacity > 0 ? capacity : 1]), capacity_(capacity > 0 ? capacity : 1) {}

LinuxCrashReporter::~LinuxCrashReporter() = default;

void LinuxCrashReporter::addBreadcrumb(int level, const char* category, const char* message) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[next_];
    slot.sequence = ++sequence_;
    slot.level = level;
    slot.categoryLength = copyCut(slot.category, category, kMaxCategoryBytes);
    slot.messageLength = copyCut(slot.message, message, kMaxMessageBytes);
    next_ = (next_ + 1) % capacity_;
    if (count_ < capacity_) {
        ++count_;
    }
}

const LinuxCrashReporter::Slot& LinuxCrashReporter::slotAt(int age) const {
    int first = (next_ - count_ + capacity_) % capacity_;
    return slots_[(first + age) % capacity_];
}

std::vector<Breadcrumb> LinuxCrashReporter::getBreadcrumbs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Breadcrumb> out;
    out.reserve(static_cast<size_t>(count_));
    for (int age = 0; age < count_; ++age) {
        const Slot& slot = slotAt(age);
        out.push_back(Breadcrumb{slot.sequence, slot.level, std::string(slot.category, slot.categoryLength),
                                 std::string(slot.message, slot.messageLength)});
    }
    return out;
}

void LinuxCrashReporter::clearBreadcrumbs() {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = 0;
    count_ = 0;
}

bool LinuxCrashReporter::writeBreadcrumbs(int fd) const {
    // A crash may stop a thread while it holds the lock: the dump then gives up instead of waiting.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        return false;
    }
    bool ok = true;
    for (int age = 0; age < count_ && ok; ++age) {
        const Slot& slot = slotAt(age);
        ok = writeBreadcrumbLine(fd, slot.sequence, slot.level, slot.category, slot.categoryLength, slot.message,
                                 slot.messageLength);
    }
    return ok;
}

} // namespace ql
