#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/String.h"
#include "files/ContentUpdateTexts.h"
#include "port/http/HttpClient.h"

// Every file the game downloads goes through a DownloadQueue: waiting requests served by a fixed number of
// HttpClient slots. A download runs on its slot's transport thread, where its body is written to a
// temporary file and its SHA-1 computed as the bytes arrive; the finished file is moved over its
// destination there, and the outcome is posted to the completion queue, so a poll sees each slot either
// running or finished.
//
// Result codes of a failed download: 701 no complete response (including a body larger than its limit),
// 703 the file could not be written or moved, 704 the SHA-1 did not match, otherwise the HTTP status.
//
// Threads: the queue and its listener belong to the thread that polls (the main thread), which also runs
// the completion queue's tasks. With the default completion queue, poll() runs the completions itself.

namespace ql {

class TaskQueue;

struct DownloadRequest {
    String url;
    String destination;
    // Hexadecimal SHA-1 (either case); empty for no check.
    String digest;
    // The largest body accepted.
    uint64_t maxBytes = contenttexts::kDefaultMaxDownloadBytes;
};

struct DownloadFailure {
    String url;
    int code = 0;
};

// Told of each request as a poll sees it start, fail or finish. onDownloadFinished comes for every idle or
// done slot on every poll: a listener ignores a request whose URL is empty, and sees a finished request
// again on each poll until its slot takes another.
class DownloadListener {
public:
    virtual ~DownloadListener() = default;
    virtual void onDownloadStarted(const String& url, const String& digest) = 0;
    virtual void onDownloadFailed(const String& url, int code) = 0;
    virtual void onDownloadFinished(const DownloadRequest& request) = 0;
};

class DownloadQueue {
public:
    // slotCount slots (at least 1). The listener is not owned and may be null. completionQueue: where the
    // slots post their outcomes (it must outlive the queue's polls); null: downloadCompletionQueue().
    DownloadQueue(int slotCount, DownloadListener* listener, TaskQueue* completionQueue = nullptr);
    // The slots, their requests, the failures and the pending requests go; a download still running is
    // not cancelled: it goes on to its destination file, and its outcome is dropped.
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    void enqueue(const String& url, const String& destination, const String& digest,
                 uint64_t maxBytes = contenttexts::kDefaultMaxDownloadBytes);
    void add(const String& url, const String& destination) { enqueue(url, destination, String()); }

    // One pass over the slots: a failed slot is recorded, reported and made idle; an idle or done slot is
    // reported to onDownloadFinished with its request (empty for an idle slot) on every poll, so a done
    // slot is reported again until it is given a new request; every free slot takes the newest waiting
    // request (last in, first out). Allocates nothing when nothing changed.
    void poll();

    // Running plus waiting requests, as of the last poll or enqueue.
    unsigned getBusyCount() const { return busyCount_; }
    int getFailureCount() const { return static_cast<int>(failures_.size()); }
    const DownloadFailure& getFailure(int index) const { return failures_[static_cast<size_t>(index)]; }
    void clearFailures() { failures_.clear(); }
    // Mean progress of the slots that are neither idle nor done; 1 when there is none.
    float getAverageProgress() const;

    unsigned getSlotCount() const { return slotCount_; }
    const HttpClient& getSlot(unsigned index) const { return *slots_[index]; }

private:
    std::vector<DownloadRequest> pending_;
    unsigned slotCount_ = 0;
    unsigned busyCount_ = 0;
    std::vector<std::unique_ptr<HttpClient>> slots_;
    std::vector<DownloadRequest> active_;
    std::vector<DownloadFailure> failures_;
    DownloadListener* listener_ = nullptr;
    TaskQueue* completionQueue_ = nullptr;
    bool drainsCompletions_ = false;
    // Where the slots post their outcomes; closed by the destructor, after which posts are dropped.
    struct PostGate {
        std::mutex mutex;
        TaskQueue* queue = nullptr;
    };
    std::shared_ptr<PostGate> postGate_;
};

// The process-wide queue of download outcomes used when a DownloadQueue is given none.
TaskQueue& downloadCompletionQueue();

} // namespace ql
