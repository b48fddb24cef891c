#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/String.h"

// The log of one UI test: key/value information and the test's checks, each a record with its kind, the
// milliseconds since the process started and the thread that wrote it. The result level starts at
// "passed" (3); a warning record raises it to "warning" (5) unless a check already failed, a failed check
// sets "failed" (4) for good. The records are written as text lines to the log's file (opened on the first
// write), with a closing result line once the test has ended. Records may be added from any thread.

namespace ql {

namespace test_log {
inline constexpr int kInfo = 0;
inline constexpr int kPassed = 3;
inline constexpr int kFailed = 4;
inline constexpr int kWarning = 5;
inline constexpr int kUnknown = 7;
inline constexpr const char kResetTitle[] = "ui test";
inline constexpr const char kDescriptionKey[] = "test";
inline constexpr const char kDeviceKey[] = "device";
} // namespace test_log

class TestLog {
public:
    struct Record {
        String key;
        int kind = 0;
        String value;
        int level = -1;
        int milliseconds = 0; // since the process started
        String threadName;
        int recordValue = 0;
        std::unique_ptr<Record> next;
    };

    explicit TestLog(const String& title);
    ~TestLog();
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;

    // Empties the title to the reset text, the section to the title at level 3, the result level to 3,
    // the duration to 0, the thread name and the counter.
    void reset();

    // Appends a record (under the lock) and updates the result level with its kind.
    void add(const String& key, int kind, const String& value, int level);
    // Key/value information (kind 0, level -1).
    void addPair(const String& key, const String& value) { add(key, test_log::kInfo, value, -1); }
    // Kind 4 sets the result level 4, kind 5 sets 5 unless it is 4; every call sets the duration to the
    // seconds since the log was made.
    void updateResult(int kind);
    // The name of a level ("unknown" for a level without one).
    String levelName(int level) const;
    // The name of the current result level.
    String resultName() const;

    int resultLevel() const;
    float durationSeconds() const;
    bool finished() const;
    void setFinished();
    const String& title() const { return title_; }
    int64_t startMs() const { return startMs_; }
    int64_t startWallClock() const { return startWallClock_; }
    int recordCount() const;
    struct RecordView {
        String key;
        int kind = 0;
        String value;
    };
    // The records in order.
    std::vector<RecordView> records() const;

    // The file the log is written to (made when the first write opens it; its folder must exist).
    void setFilePath(const String& path);
    const String& filePath() const { return filePath_; }
    // Writes the records not yet written (the result line is not part of the file: whoever reports the
    // result builds it with summary()). False when the file cannot be opened or written.
    bool writeFile();
    // The closing line: "result: <level name> (<n> passed, <n> failed, <n> warnings) in <s> s".
    String summary() const;

private:
    void updateResultLocked(int kind); // lock_ held
    std::map<int, String> levelNames;
    String title_;
    int64_t startMs_ = 0;
    int64_t startWallClock_ = 0;
    std::unique_ptr<Record> firstRecord;
    Record* lastRecord = nullptr;
    String sectionName_;
    int sectionLevel_ = 0;
    int resultLevel_ = test_log::kUnknown;
    float durationSeconds_ = -1.0f;
    String threadName_;
    bool finished_ = false;
    int recordValue_ = 0;
    bool dirty_ = false;
    std::FILE* file_ = nullptr;
    int counterValue_ = 0;
    mutable std::mutex lock_;
    String filePath_;
    const Record* lastWritten_ = nullptr;
    int count_ = 0;
};

} // namespace ql
