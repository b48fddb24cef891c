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

// The loader behind the resource registry: the worker threads on which entries load in the background,
// and the queue of finished loads that the thread that pumps (the main thread) completes.
//
// With workers (the default: one less than the hardware threads, at least 1, at most 4) an entry that
// can load in the background is read and decoded on a worker; its record then goes to the finished
// queue. Without workers (setWorkerCount(0), the single-threaded mode of tests and benchmarks) every
// record goes to the finished queue at once and the load runs when it is pumped.
//
// Threads: queueLoad, the finished queue and the counters may be used from any thread; complete and the
// pump functions run on the thread that pumps. Workers never take the registry's lock, so a thread that
// holds it may wait for a worker's load. setWorkerCount and shutdown let the current workers finish
// every task already queued before they stop, so no entry is left unloaded.

namespace ql {

// A finished load waiting to be completed: the record and the entry it was queued with.
struct FinishedLoad {
    ResourcePathRecord record;
    std::shared_ptr<ResourceEntry> entry;
};

class TaskQueue;

class ResourceLoader {
public:
    static ResourceLoader& instance();

    ResourceLoader();
    ~ResourceLoader();
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // Number of worker threads (0: single-threaded). The threads start on the first background load.
    void setWorkerCount(int count);
    int getWorkerCount() const;
    static int defaultWorkerCount();

    // The queue of the thread that pumps (null: none). When set, a load that goes to the finished queue at
    // once (no workers, or a kind that loads on the pumping thread) also posts a task there that pumps,
    // so that the load completes without waiting for the next frame's pumping.
    void setPumpQueue(TaskQueue* queue);

    // The thread that pumps; the first thread to pump becomes it when none is set.
    void setOwnerThread(std::thread::id owner);
    bool isOwnerThread() const;

    // Starts the load of a new entry: on a worker when there are workers and the entry can load in the
    // background (its record is queued as finished afterwards), else the record is queued as finished at
    // once for the pumping thread to load.
    void queueLoad(const std::shared_ptr<ResourceEntry>& entry, const ResourcePathRecord& record);
    // Hands a short call to the workers (help for a load that one of them, or the caller, is running);
    // false when no workers run. The call may also be dropped unrun when the workers stop.
    bool postHelperTask(std::function<void()> call);
    // Runs one task waiting for the workers (a queued load or a helper call) on the calling thread, so that
    // a thread that would only wait for loads works on them; false when none is waiting.
    bool runQueuedTask();
    // Loads and completes an entry on the calling thread; a failure is reported with the path.
    void loadNow(const std::shared_ptr<ResourceEntry>& entry);

    // The finished queue.
    bool hasFinished() const;
    // One finished load without waiting; false when none.
    bool takeFinished(FinishedLoad& out);
    // One finished load, waiting once (at most timeoutMilliseconds) when none is queued; false when still none.
    bool waitFinished(FinishedLoad& out, int timeoutMilliseconds = 100);
    // Completes a finished load on the calling thread (ResourceRegistry::completeLoad), then counts it done.
    void complete(const FinishedLoad& load);
    // pumpLoading while finished loads are queued; the number completed.
    int pumpAll();

    // Loads queued (or loading on some thread) and not yet completed.
    int getOutstandingCount() const { return outstanding_.load(std::memory_order_acquire); }
    void addOutstanding(int delta) { outstanding_.fetch_add(delta, std::memory_order_acq_rel); }

    // Stops and joins the workers after they finished every queued task. Later background loads start
    // new workers unless setWorkerCount(0) was called.
    void stopWorkers();

private:
    void pushFinished(FinishedLoad load);
    void startWorkersLocked(); // with workerMutex_ held
    // Stopping workers: taken from the loader with workerMutex_ held, then stopped and joined without it,
    // as their running tasks may call back into the loader.
    struct StoppingWorkers {
        std::unique_ptr<TaskQueue> tasks;
        std::vector<std::thread> workers;
    };
    StoppingWorkers detachWorkersLocked();
    static void joinWorkers(StoppingWorkers& stopping);

    // Workers.
    mutable std::mutex workerMutex_;
    int workerCount_;
    std::unique_ptr<TaskQueue> tasks_;
    std::vector<std::thread> workers_;

    // Finished loads.
    mutable std::mutex finishedMutex_;
    std::condition_variable finishedSignal_;
    std::deque<FinishedLoad> finished_;

    std::atomic<int> outstanding_{0};
    std::atomic<TaskQueue*> pumpQueue_{nullptr};
    std::atomic<std::thread::id> owner_{};
};

// Takes one finished load without waiting and completes it; false when none was queued.
bool pumpLoading();
// pumpLoading while finished loads are queued, stopping once 100 ms have passed; true when the queue was
// emptied.
bool pumpLoadingTimed();

} // namespace ql
