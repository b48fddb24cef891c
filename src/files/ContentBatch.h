#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/String.h"
#include "files/ContentIndex.h"
#include "files/DownloadQueue.h"

// A batch of content downloads through a DownloadQueue (one slot unless asked for more), with a record per address that ties the
// download to its index entry, and the notifications that move the entry's state and tell its waiters.
//
// Threads: main thread only.

namespace ql {

class TaskQueue;

// What the content update lends its batches.
struct ContentUpdateOptions {
    // Prints the batches' debug lines.
    bool debugSwitch = false;
    // Downloads files whose digest changed even when the documents folder holds them.
    bool forceChangedDownloads = false;
    // Whether the high-resolution variant is in use (the data layer answers); none: off.
    std::function<bool()> variantOption;
    // The game's current time for the records' start times; none: the tick clock.
    std::function<int64_t()> currentTime;
    // Where the batches' slots post their outcomes; null: downloadCompletionQueue() (drained by the polls).
    TaskQueue* completionQueue = nullptr;
    // The transfers a phase batch runs at once (at least 1); the group and on-demand batches run one.
    int phaseTransfers = 1;
};

class ContentBatch final : public DownloadListener {
public:
    struct Record {
        ContentEntry* entry = nullptr;
        String name;
        String folder;
        int64_t startTime = 0;
        int reserved = 0;
    };

    // options must outlive the batch.
    explicit ContentBatch(const ContentUpdateOptions& options, int transfers = 1);
    ~ContentBatch() override;

    // Queues the file: address = base joined with the name (bytes outside the URL-safe set escaped),
    // destination = the real path of the folder joined with the name, whose folder is created. An empty or
    // unsafe name, or a folder with no real path, is reported and not queued (the entry is marked failed
    // in the second case). An address already in the batch is reported and queued again; the batch keeps
    // the first record.
    void addFile(const String& base, const String& name, ContentEntry& entry, const String& folder);

    DownloadQueue& queue() { return queue_; }
    const DownloadQueue& queue() const { return queue_; }
    int total() const { return static_cast<int>(records_.size()); }
    unsigned busy() const { return queue_.getBusyCount(); }
    int failures() const { return queue_.getFailureCount(); }
    // (total - busy - failures) / total clamped to [0, 1]; 1 for an empty batch.
    float getProgress() const;
    // A debug line: the name, the finished files and the total.
    String formatProgress(const char* name) const;
    const std::map<String, Record>& records() const { return records_; }

    void onDownloadStarted(const String& url, const String& digest) override;
    void onDownloadFailed(const String& url, int code) override;
    void onDownloadFinished(const DownloadRequest& request) override;

private:
    Record* findRecord(const String& url);
    void logEvent(const Record& record, const char* event, const String& url, bool print) const;

    const ContentUpdateOptions& options_;
    DownloadQueue queue_;
    std::map<String, Record> records_;
};

// The address of a content file: base joined with the name by one '/', the name's bytes outside
// [A-Za-z0-9-._~/] written as %XX.
String contentAddress(const String& base, const String& name);

} // namespace ql
