#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Task.h"
#include "data/ResourceEntry.h"

// The one process-wide service through which the resource registry has its files loaded.
//
// Threaded, an entry that can load in the background is loaded by a job on the worker pool; every other
// request goes to the service's request queue, which the thread that pumps (ResourceLoader, pumpLoading)
// loads one at a time. A background load finishes on the pumping thread too: once its job has loaded the
// file, its request joins the same queue, so that the kind's finishing step runs there. When the service
// pumps on the main thread, each queued request also posts one pump task to the main-thread queue.
//
// The service also owns a task queue with a loader thread of its own, started when threaded mode is first
// switched on and joined when the service is destroyed.
//
// Threads: requestLoad, the request queue, setContext and the job functions may be used from any thread.
// Lock order: contextMutex before contextSignalMutex; no lock of the service is held while a load runs.

namespace ql {

class WorkerPool;

// One path of a load batch: path, four options (-1 when unset) and a flag byte.
using ResourceLoadRequest = ResourcePathRecord;

// A request waiting for the pumping thread: the request and the entry the registry made for it.
struct FinishedLoad {
    ResourcePathRecord record;
    std::shared_ptr<ResourceEntry> entry;
};

// Resource loads asked for and not yet completed (queued, loading or waiting to be pumped), whichever
// service they went through. Any thread.
int resourceLoadsOutstanding();
void addResourceLoadsOutstanding(int delta);

// The service's request queue, shared with the pool jobs that add their loaded requests to it, so that a
// job outliving its service still has a queue to report to. Once cancelled it keeps nothing: a request
// pushed then is dropped and counted as no longer outstanding.
class ResourceRequestQueue {
public:
    // Appends and wakes one waiter; false (and the request dropped) once the queue was cancelled.
    bool push(FinishedLoad load);
    bool empty() const;
    // The front request without waiting; false when none.
    bool take(FinishedLoad& out);
    // The front request, waiting at most timeoutMilliseconds when none is queued; false when still none.
    bool waitTake(FinishedLoad& out, int timeoutMilliseconds);
    // Takes every queued request out, refuses later pushes and wakes every waiter; the taken requests are
    // dropped unloaded. Returns how many were dropped.
    int cancel();

private:
    mutable std::mutex mutex_;
    std::condition_variable signal_;
    std::deque<FinishedLoad> queue_;
    bool cancelled_ = false;
};

// The context object every new service starts with (null unless set). Any thread.
void setResourceLoadContext(void* context);
void* resourceLoadContext();

class ResourceLoadService {
public:
    // Makes a service over the process-wide pool and makes it the current one, destroying the previous
    // one (whose queued requests are dropped). With pumpOnMainThread its pump tasks go to the main-thread
    // queue registered when each request is made (none while no main queue is registered).
    static ResourceLoadService* create(bool threaded, bool pumpOnMainThread);

    ResourceLoadService(bool threaded, WorkerPool* pool, bool pumpOnMainThread);
    // Drops the queued requests unloaded, then stops and joins the loader thread. Jobs still on the pool
    // report to the shared request queue, which drops what they bring.
    ~ResourceLoadService();
    ResourceLoadService(const ResourceLoadService&) = delete;
    ResourceLoadService& operator=(const ResourceLoadService&) = delete;

    // Switching threaded mode on starts the loader thread (once); switching it off sends every later
    // request to the request queue, the thread running on until the service is destroyed.
    void setThreaded(bool threaded);
    // Threaded mode with a pool to run on.
    bool isThreaded() const;

    void setContext(void* context);
    void* context() const;
    // Context changes posted so far and not yet taken by waitForContextChange.
    int pendingContextSignals() const;
    // Takes one context change, waiting at most timeoutMilliseconds; false when none came.
    bool waitForContextChange(int timeoutMilliseconds);

    // Loads one request of the entry the registry made for it (the entry is the file's loader), counting it
    // as outstanding until it is completed (ResourceLoader::complete) or dropped. Threaded,
    // and when the entry can load in the background: a pool job loads it, then queues the request to be
    // completed; the job's task is returned. Otherwise the request is queued; returned is the pump task
    // posted for it, or null when the service posts none.
    std::shared_ptr<Task> requestLoad(const std::shared_ptr<ResourceEntry>& loader, const ResourceLoadRequest& request);

    ResourceRequestQueue& requests() { return *requests_; }
    // The queue that gets one pump task per queued request (null: none, or the main-thread queue when the
    // service was made to pump on the main thread).
    void setPumpQueue(TaskQueue* queue);
    bool pumpsOnMainThread() const {
        return pumpQueue_.load(std::memory_order_acquire) != nullptr || pumpOnMainThread_.load(std::memory_order_acquire);
    }

    // The thread that pumps: the creating thread unless set (the service made on first use has none until
    // the first pump).
    bool isOwnerThread() const;
    bool hasOwnerThread() const { return ownerThread_.load(std::memory_order_acquire) != std::thread::id(); }
    void setOwnerThread(std::thread::id owner);

    // Hands a short call to the pool (help for a load that is running); false when not threaded or while
    // the jobs are being waited for (waitForJobs).
    bool postHelperTask(std::function<void()> call);
    // Runs one of the service's pool jobs that no pool thread has started yet on the calling thread;
    // false when none is waiting.
    bool runQueuedJob();
    // Returns once every pool job posted so far (and every job those post) has finished; jobs not started
    // yet run on the calling thread. Helper calls are refused meanwhile.
    void waitForJobs();

    // Requests this service sent to the pool, and those it queued for the pumping thread at once.
    int poolJobCount() const { return poolJobs_.load(std::memory_order_relaxed); }
    int queuedRequestCount() const { return queuedRequests_.load(std::memory_order_relaxed); }

    bool loaderThreadStarted() const { return loaderThreadStarted_; }
    TaskQueue& loaderQueue() { return loaderQueue_; }
    WorkerPool* pool() const { return pool_; }

private:
    void startLoaderThread();
    void trackJob(const std::shared_ptr<Task>& job);

    std::atomic<bool> threaded_{false};
    WorkerPool* pool_ = nullptr;
    TaskQueue loaderQueue_;
    std::thread loaderThread_;
    bool loaderThreadStarted_ = false; // guarded by loaderMutex_
    std::mutex loaderMutex_;
    std::atomic<std::thread::id> ownerThread_{};
    std::atomic<TaskQueue*> pumpQueue_{nullptr};
    std::atomic<bool> pumpOnMainThread_{false};
    mutable std::mutex contextSignalMutex_;
    std::condition_variable contextSignal_;
    int32_t contextSignals_ = 0;
    mutable std::mutex contextMutex_;
    void* context_ = nullptr;
    std::shared_ptr<ResourceRequestQueue> requests_;

    // Pool jobs posted and perhaps not finished, oldest first.
    std::mutex jobsMutex_;
    std::vector<std::shared_ptr<Task>> jobs_;
    size_t pruneAt_ = 64;
    std::atomic<int> draining_{0};
    std::atomic<int> poolJobs_{0};
    std::atomic<int> queuedRequests_{0};
};

// The current service, made (threaded, pumping on no queue) on first use. Any thread.
ResourceLoadService* getResourceLoadService();

} // namespace ql
