#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/ResourceEntry.h"
#include "data/ResourceLoadService.h"

// The registry's side of the resource load service (data/ResourceLoadService.h): it hands new entries to
// the current service and pumps the service's request queue, completing each request on the pumping thread.
//
// Threaded (the default) an entry that can load in the background is read and decoded by a job on the
// worker pool; its request then joins the request queue. Without threads (setWorkerCount(0), the
// single-threaded mode of tests and benchmarks) every request goes to the queue at once and the load runs
// when it is pumped.
//
// Threads: queueLoad, the request queue and the counters may be used from any thread; complete and the
// pump functions run on the thread that pumps. Pool jobs never take the registry's lock, so a thread that
// holds it may wait for a background load. setWorkerCount and stopWorkers return once every pool job
// already posted has finished, so no entry is left unloaded.

namespace ql {

class TaskQueue;

class ResourceLoader {
public:
    static ResourceLoader& instance();

    ResourceLoader();
    ~ResourceLoader();
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // 0 switches the current service's threaded mode off, any other count on; a count is also the number
    // of helpers a shared parse asks for. A change first waits for every pool job already posted.
    void setWorkerCount(int count);
    int getWorkerCount() const;
    // One fewer than the hardware threads, at least 1 and at most kMostDefaultWorkers: a data set's
    // table passes gain little from more (their threads then mostly wait on memory).
    static constexpr int kMostDefaultWorkers = 8;
    static int defaultWorkerCount();

    // The queue of the thread that pumps (null: none). When set, a request that goes to the request queue
    // at once (not threaded, or a kind that loads on the pumping thread) also posts a task there that
    // pumps, so that the load completes without waiting for the next frame's pumping.
    void setPumpQueue(TaskQueue* queue);

    // The thread that pumps: the thread that made the service, unless set.
    void setOwnerThread(std::thread::id owner);
    bool isOwnerThread() const;

    // Starts the load of a new entry through the current service: on the pool when threaded and the entry
    // can load in the background (its request is queued afterwards), else its request is queued at once for
    // the pumping thread to load.
    void queueLoad(const std::shared_ptr<ResourceEntry>& entry, const ResourcePathRecord& record);
    // Hands a short call to the pool (help for a load that a pool thread, or the caller, is running);
    // false when not threaded or while the pool jobs are being waited for.
    bool postHelperTask(std::function<void()> call);
    // Runs one pool job of the service not started yet (a queued load or a helper call) on the calling
    // thread, so that a thread that would only wait for loads works on them; false when none is waiting.
    bool runQueuedTask();
    // Whether pool threads run the queued jobs (threaded, with a pool of at least one thread): then a
    // caller need not take them itself.
    bool hasPoolThreads() const;
    // Loads and completes an entry on the calling thread; a failure is reported with the path.
    void loadNow(const std::shared_ptr<ResourceEntry>& entry);

    // The service's request queue: requests to load or to complete on the pumping thread.
    bool hasFinished() const;
    // One queued request without waiting; false when none.
    bool takeFinished(FinishedLoad& out);
    // One queued request, waiting once (at most timeoutMilliseconds) when none is queued; false when still none.
    bool waitFinished(FinishedLoad& out, int timeoutMilliseconds = 100);
    // Completes a finished load on the calling thread (ResourceRegistry::completeLoad), then counts it done.
    void complete(const FinishedLoad& load);
    // pumpLoading while finished loads are queued; the number completed.
    int pumpAll();

    // Loads queued (or loading on some thread) and not yet completed.
    int getOutstandingCount() const { return resourceLoadsOutstanding(); }
    void addOutstanding(int delta) { addResourceLoadsOutstanding(delta); }

    // Returns once every pool job already posted has finished (jobs not started run on the calling thread).
    // Later background loads go to the pool again unless setWorkerCount(0) was called.
    void stopWorkers();

private:
    mutable std::mutex countMutex_;
    int workerCount_;
};

// Takes one queued request without waiting and completes it; false when none was queued.
bool pumpLoading();
// pumpLoading while requests are queued, stopping once 100 ms have passed; true when the queue was
// emptied.
bool pumpLoadingTimed();

} // namespace ql
