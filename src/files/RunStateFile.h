#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "core/String.h"

// The run state of the application: the events of the running game, kept on disk as one JSON document so
// that the next start can tell how the previous run went. The document is one object whose single member,
// named by the run, is an array of the events followed by a closing event (category 3 while the run is
// open, 4 afterwards).
//
// The file lives in a folder beside the secondary documents folder. The run opens it once, at its first
// write (emptying it), and keeps it open: every write puts the document at its start and, when the previous
// document was longer, blanks after it, so that the file stays one JSON document followed by white space.
// When the file cannot be opened the write does nothing (the next one tries again); when no stream can be
// attached to it, a copy goes to a fallback file under the secondary documents folder.
//
// Threads: events may be added from any thread (the list is guarded by a mutex); writes are made by one
// thread at a time (the main thread).

namespace ql {

// One event of the run.
struct RunEvent {
    String name;
    int32_t category = 0;
    String text;
    int32_t code = 0;
    float elapsedMilliseconds = 0.0f; // since the game's start
    String detail;
    int32_t value = 0;
};

// What a state document read back holds.
struct RunStateSummary {
    String runName;
    int32_t eventCount = 0; // the closing event included
    String lastEventName;
    String lastEventText;
};

class RunStateFile {
public:
    static constexpr int32_t kOpenCategory = 3;
    static constexpr int32_t kClosedCategory = 4;
    static constexpr int kMaxStateFileBytes = 16 * 1024 * 1024;

    explicit RunStateFile(const String& runName);
    ~RunStateFile();
    RunStateFile(const RunStateFile&) = delete;
    RunStateFile& operator=(const RunStateFile&) = delete;

    void addEvent(const RunEvent& event);
    void setOpen(bool open);
    bool isOpen() const;
    // Copied into the closing event's detail and value.
    void setSharedDetail(const String& detail);
    void setSharedValue(int32_t value);
    // The name written for an event's category (the empty text for a category without one).
    void setCategoryName(int32_t category, const String& name);
    // Seconds added to each event's elapsed time to give its time stamp.
    void setBaseTime(int64_t seconds);
    // The tick (core/Time.h) from which the closing event's elapsed time is measured; construction time
    // by default.
    void setStartTicks(int64_t ticks);

    // The JSON text of the whole document (the events in order, then the closing event).
    String toJson() const;
    // Writes the document over the state file's previous one (blanks cover the rest of a longer one). A
    // state file that cannot be opened is reported and nothing is written (false); when no stream can be
    // attached to it, the fallback copy is written instead. True when one of them was written.
    bool write();
    // Writes the document to path, creating its folder. False (reported) when it could not be written.
    bool writeCopy(const String& path) const;

    // Path of the state file, its folder created; empty (reported) when the folder cannot be made.
    static String stateFilePath();
    // The state file opened for reading and writing (emptied), its folder created; -1 (reported) when it
    // cannot be opened.
    static int openStateFile();
    // Path of the fallback copy for a run name.
    static String fallbackPath(const String& runName);
    // The document at path. A missing file gives none silently; a file that is too large, truncated or
    // not a run state document gives none with a debug-log line.
    static std::optional<RunStateSummary> readStateFile(const String& path);

    int64_t getLastWriteLength() const { return lastWriteLength_; }

private:
    // The closing event as of now.
    RunEvent closingEvent() const;

    const String runName_;
    mutable std::mutex mutex_;
    std::vector<RunEvent> events_;
    std::map<int32_t, String> categoryNames_;
    String sharedDetail_;
    int32_t sharedValue_ = 0;
    int64_t baseTime_ = 0;
    int64_t startTicks_;
    bool open_ = true;
    // The length of the file after the last write (the document and its blanks).
    int64_t lastWriteLength_ = 0;
    FILE* file_ = nullptr;
};

} // namespace ql
