/*
 * Keeps a test's records in a singly linked chain that the log owns from the head, with a raw
 * pointer to the tail so that appending needs no walk. Appending also updates the result level and
 * the duration, which the closing line reads back. Writing to the file is incremental: a pointer
 * to the last written record marks where the next call resumes. One non-recursive mutex guards the
 * chain and the result, so code already holding it calls helpers that take no lock.
 */
#include "app/TestLog.h"
#include "core/Calendar.h"

#include <chrono>
#include <ctime>

#include "core/Time.h"

namespace ql {

namespace {

// The process's start as the tick clock read it when the program's statics were made.
const int64_t kTestLogProcessStartTicks = getTimeTicks();

int64_t testLogMonotonicMs() {
    return getTimeTicks() / 1000000;
}

} // namespace

TestLog::TestLog(const String& title) {
    static const char* const kNames[] = {"info", "debug", "trace", "passed", "failed", "warning", "skipped", "unknown"};
    // The position in the list is the level number, so level 4 gives "failed" and level 7 the
    // "unknown" that levelName falls back to.
    for (int i = 0; i < 8; ++i) {
        levelNames[i] = String(kNames[i]);
    }
    resultLevel_ = test_log::kUnknown;
    durationSeconds_ = -1.0f;
    reset();
    startMs_ = testLogMonotonicMs();
    startWallClock_ = currentTimeSeconds();
    // Set after reset(), which puts the reset text into the title; the section name keeps that
    // text.
    title_ = title;
}

TestLog::~TestLog() {
    std::lock_guard<std::mutex> guard(lock_);
    // Freed one by one: a long chain must not recurse through the records' destructors.
    while (firstRecord) {
        // The move detaches the next record before the old head is deleted, so each record dies
        // with an empty next.
        firstRecord = std::move(firstRecord->next);
    }
    lastRecord = nullptr;
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

// Records, their count and the start time stay as they are.
void TestLog::reset() {
    title_ = String(test_log::kResetTitle);
    sectionName_ = title_;
    sectionLevel_ = test_log::kPassed;
    resultLevel_ = test_log::kPassed;
    durationSeconds_ = 0.0f;
    threadName_ = String();
    counterValue_ = 0;
}

void TestLog::add(const String& key, int kind, const String& value, int level) {
    auto record = std::make_unique<Record>();
    record->key = key;
    record->kind = kind;
    record->value = value;
    record->level = level;
    // Counted from the process start, whereas the duration counts from the making of this log.
    record->milliseconds = static_cast<int>(elapsedMilliseconds(kTestLogProcessStartTicks, getTimeTicks()));
    std::lock_guard<std::mutex> guard(lock_);
    record->threadName = threadName_;
    record->recordValue = recordValue_;
    // Taken before the move below empties the unique_ptr; the record itself stays at the same
    // address.
    Record* added = record.get();
    if (lastRecord == nullptr) {
        firstRecord = std::move(record);
    } else {
        lastRecord->next = std::move(record);
    }
    lastRecord = added;
    ++count_;
    updateResultLocked(kind);
    dirty_ = true;
}

void TestLog::updateResult(int kind) {
    std::lock_guard<std::mutex> guard(lock_);
    updateResultLocked(kind);
}

// Kinds 5, 4, 5 in turn give the levels 5, 4, 4; a passed check after a warning leaves 5.
void TestLog::updateResultLocked(int kind) {
    if (kind == test_log::kFailed) {
        resultLevel_ = test_log::kFailed;
    } else if (kind == test_log::kWarning && resultLevel_ != test_log::kFailed) {
        resultLevel_ = test_log::kWarning;
    }
    // The duration stands still between updates: a log started at 5000 ms and last updated at 7500
    // ms reports 2.5 s, however much later it is asked.
    durationSeconds_ = static_cast<float>(testLogMonotonicMs() - startMs_) / 1000.0f;
}

// Takes no lock, as writeFile() and summary() call it while holding lock_; the names are filled in
// only by the constructor.
String TestLog::levelName(int level) const {
    const auto found = levelNames.find(level);
    return found != levelNames.end() ? found->second : levelNames.at(test_log::kUnknown);
}

String TestLog::resultName() const {
    return levelName(resultLevel());
}

int TestLog::resultLevel() const {
    std::lock_guard<std::mutex> guard(lock_);
    return resultLevel_;
}

float TestLog::durationSeconds() const {
    std::lock_guard<std::mutex> guard(lock_);
    return durationSeconds_;
}

bool TestLog::finished() const {
    std::lock_guard<std::mutex> guard(lock_);
    return finished_;
}

void TestLog::setFinished() {
    std::lock_guard<std::mutex> guard(lock_);
    finished_ = true;
}

int TestLog::recordCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
}

std::vector<TestLog::RecordView> TestLog::records() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<RecordView> out;
    for (const Record* r = firstRecord.get(); r != nullptr; r = r->next.get()) {
        out.push_back({r->key, r->kind, r->value});
    }
    return out;
}

// The path is read only while no file is open, so a change after the first successful open does
// not redirect the output.
void TestLog::setFilePath(const String& path) {
    std::lock_guard<std::mutex> guard(lock_);
    filePath_ = path;
}

bool TestLog::writeFile() {
    std::lock_guard<std::mutex> guard(lock_);
    if (filePath_.isEmpty()) {
        return false;
    }
    if (file_ == nullptr) {
        // Mode "w" empties an existing file; later calls append because the file stays open until
        // the destructor.
        file_ = std::fopen(filePath_.c_str(), "w");
        if (file_ == nullptr) {
            return false;
        }
        std::fprintf(file_, "ui test %s, started at %lld\n", title_.c_str(), static_cast<long long>(startWallClock_));
    }
    // After three records are written and two more added, this starts at the fourth. The pointer
    // stays valid because records are freed only in the destructor.
    const Record* r = lastWritten_ != nullptr ? lastWritten_->next.get() : firstRecord.get();
    for (; r != nullptr; r = r->next.get()) {
        std::fprintf(file_, "[%8d ms] %-7s %s: %s%s%s\n", r->milliseconds, levelName(r->kind).c_str(), r->key.c_str(),
                     r->value.c_str(), r->threadName.isEmpty() ? "" : " @", r->threadName.c_str());
        lastWritten_ = r;
    }
    dirty_ = false;
    // The stream's error flag stays set, so after a failed write later calls return false too.
    return std::fflush(file_) == 0 && std::ferror(file_) == 0;
}

String TestLog::summary() const {
    std::lock_guard<std::mutex> guard(lock_);
    int passed = 0;
    int failed = 0;
    int warnings = 0;
    // Counts records by kind, while the result level can also come from updateResult(), which adds
    // no record.
    for (const Record* r = firstRecord.get(); r != nullptr; r = r->next.get()) {
        passed += r->kind == test_log::kPassed ? 1 : 0;
        failed += r->kind == test_log::kFailed ? 1 : 0;
        warnings += r->kind == test_log::kWarning ? 1 : 0;
    }
    return String::format("result: %s (%d passed, %d failed, %d warnings) in %.2f s", levelName(resultLevel_).c_str(),
                          passed, failed, warnings, static_cast<double>(durationSeconds_));
}

} // namespace ql
