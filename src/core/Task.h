#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// Units of work handed from one thread to another, the queue they wait on for the thread that owns it, a
// thread that owns and drains one queue, the main thread's queue, the process-wide worker pool, a
// synchronous hand-over to a queue's thread, the background worker and a lock-free pool of numbered slots.

namespace ql {

// A body with a completion signal. Created with std::make_shared and queued as a shared pointer; whoever
// holds the last reference destroys it. A task completes once: run() or cancel(), whichever comes first;
// its body (and what the body holds) is destroyed then, by the thread that ran or cancelled it.
// run() and cancel() may be called from any thread; wait() by one waiting thread.
class Task {
public:
    explicit Task(const std::function<void()>& body);
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Calls the body, then signals completion. Does nothing when the task already started or completed.
    virtual void run();
    // As run(); true when this call ran the body (false when the task had started or completed already).
    bool runIfPending();
    // Completes the task without running the body (a queue that shuts down drops its pending tasks this
    // way, so that their senders stop waiting).
    void cancel();

    // Waits for completion; true when the body ran, false when the task was cancelled.
    bool wait();
    // True once the task ran or was cancelled.
    bool isDone() const;
    bool wasRun() const { return state_.load(std::memory_order_acquire) == kRan; }
    // True while the task has neither started nor completed.
    bool isPending() const { return state_.load(std::memory_order_acquire) == kPending; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    enum : int { kPending = 0, kRunning = 1, kRan = 2, kCancelled = 3 };

    std::string name_;
    std::function<void()> body_;
    std::atomic<int> state_{kPending};
};

// The queue of tasks waiting for the thread that owns it. push() may be called from any thread; the
// draining side (waitForTask, tryTakeTask, runPending) by the owner. Lock order: queue mutex, then
// signal mutex; the waiting side holds the signal mutex only while it waits and counts.
class TaskQueue {
public:
    // The constructing thread owns the queue until a thread of the queue's own starts (startThread).
    TaskQueue();
    // Pending tasks are cancelled, so that no sender waits forever.
    virtual ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Appends the task and wakes one waiter.
    void push(const std::shared_ptr<Task>& task);
    // Puts the task ahead of every pending one (work that others already wait on) and wakes one waiter.
    void pushFront(const std::shared_ptr<Task>& task);

    // True when an owner thread is set and the calling thread is that thread.
    bool isOwnerThread() const;
    // Sets the owner (a default-constructed id clears it); claimOwnership sets the calling thread.
    void setOwnerThread(std::thread::id owner);
    void claimOwnership() { setOwnerThread(std::this_thread::get_id()); }

    // Draining side. Waits until a task is pending or a stop was requested and takes the oldest task;
    // null once a stop was requested and nothing is pending (pending tasks are still handed out first).
    std::shared_ptr<Task> waitForTask();
    // The oldest pending task, or null without waiting.
    std::shared_ptr<Task> tryTakeTask();
    // Runs the tasks pending now in push order (not those they push); returns how many ran.
    int runPending();
    // One pass of the owner over its queue: the tasks pending now, in push order (runPending; the main
    // queue first moves its deferred tasks whose test passes). Returns how many ran.
    virtual int processTasks() { return runPending(); }
    // Wakes every waiter; waitForTask returns null once the queue is empty. A stopped queue still takes
    // pushes, but runOnOwnerThread refuses to wait on it.
    void requestStop();
    bool stopRequested() const;
    // Pushes not yet taken.
    int pendingCount() const;

    // Sending side. Runs the body at once when called on the owner thread; otherwise pushes a task with
    // it and waits for the owner to run it. False when the body did not run (the queue was stopped or
    // dropped the task).
    bool runOnOwnerThread(const std::function<void()>& body);
    // Pushes a task with the body and returns it without waiting.
    std::shared_ptr<Task> post(const std::function<void()>& body);

    // Starts a thread of the queue's own that runs its tasks in push order until a stop is requested (the
    // tasks pushed before the stop still run). Returns once the new thread is the owner; the caller keeps
    // the thread and, to end it, requests a stop and joins it. A thread that cannot be started, or whose
    // body ends (or throws) before it signals its start, is reported and an empty std::thread returned
    // (the queue is then stopped). A null name counts as empty; the name goes with the thread's function
    // only (the system thread keeps the name it starts with).
    virtual std::thread startThread(const char* name);

protected:
    // The body of the queue's own thread: records itself as the owner, signals the start to startThread
    // (signalThreadStarted), then runs the tasks until a stop is requested and nothing is pending.
    virtual void threadMain();
    // Called by the queue's own thread once it serves the queue: lets startThread return. Only the first
    // call of a thread counts.
    void signalThreadStarted();

private:
    // Counts a task just added to pending_ and wakes one waiter (queueMutex_ held).
    void countPushedLocked();

    std::atomic<std::thread::id> ownerThread_{};
    std::mutex queueMutex_;
    mutable std::mutex wakeMutex_;
    std::condition_variable wakeUp_;
    int32_t pendingWakeUps_ = 0; // pushes not yet taken (guarded by wakeMutex_)
    std::deque<std::shared_ptr<Task>> pending_;
    bool stop_ = false; // guarded by wakeMutex_
};

// One thread that owns a TaskQueue and runs its tasks in push order until destroyed. The destructor
// lets the thread finish the tasks already pending, joins it and cancels anything pushed later.
class TaskThread {
public:
    TaskThread();
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    TaskQueue& queue() { return queue_; }
    // False when the thread could not be started (the queue is then stopped).
    bool isRunning() const { return thread_.joinable(); }

private:
    TaskQueue queue_;
    std::thread thread_;
};

// The main thread's queue: processed once per frame at the start of the frame (processTasks). Besides
// plain tasks it keeps deferred ones that join the queue once their readiness test answers true.
// pushDeferred may be called from any thread; processTasks by the owner.
class MainTaskQueue : public TaskQueue {
public:
    // processDeferred, then the pending tasks (those that became ready included).
    int processTasks() override;
    // Runs the deferred tests in order, moving each task whose test passes onto the queue; the others are
    // kept, in order, after any entry added meanwhile. Returns how many moved.
    int processDeferred();
    // The main queue runs on the main thread's frames: it starts no thread of its own.
    std::thread startThread(const char*) override { return std::thread(); }
    void pushDeferred(std::function<bool()> ready, const std::shared_ptr<Task>& task);
    int deferredCount() const;
    // Drops every pending and deferred task unrun (cancelled, so that no sender waits).
    void dropAll();

protected:
    void threadMain() override {}

private:
    struct Deferred {
        std::function<bool()> ready;
        std::shared_ptr<Task> task;
    };
    mutable std::mutex deferredMutex_;
    std::vector<Deferred> deferred_;
};

// The registered main queue, null until setMainTaskQueue. setMainTaskQueue (on the main thread, at the
// first frame) registers the process-wide MainTaskQueue with the calling thread as its owner;
// clearMainTaskQueue drops what is queued and unregisters it. Reading the pointer is safe from any thread.
MainTaskQueue* mainTaskQueue();
MainTaskQueue* setMainTaskQueue();
void clearMainTaskQueue();

// Runs the callable on the queue's owner thread and returns its result. On the owner thread it runs at
// once, without queueing or allocating; otherwise it is pushed as one task and the caller waits until the
// owner has run it. A queue without an owner always queues. When the callable cannot run (no queue, a
// stopped queue, a dropped task) the failure is reported and a value-initialised result is returned.
// Never wait on a queue whose owner is itself waiting for the calling thread.
// True (and reported) when no call can be queued on the queue: none given, or stopped.
bool queueRefusesCalls(TaskQueue* queue);
// Reports a queued call whose task was dropped before it ran.
void reportQueueCallDropped();
template <typename R>
R queueCallDefault() {
    if constexpr (!std::is_void_v<R>) {
        return R{};
    }
}

template <typename F>
auto runOnQueueAndWait(TaskQueue* queue, F&& callable) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (queue == nullptr) {
        queueRefusesCalls(nullptr);
        return queueCallDefault<R>();
    }
    if (queue->isOwnerThread()) {
        return callable();
    }
    if (queueRefusesCalls(queue)) {
        return queueCallDefault<R>();
    }
    if constexpr (std::is_void_v<R>) {
        auto task = std::make_shared<Task>([&callable] { callable(); });
        queue->push(task);
        if (!task->wait()) {
            reportQueueCallDropped();
        }
    } else {
        std::optional<R> result;
        auto task = std::make_shared<Task>([&callable, &result] { result.emplace(callable()); });
        queue->push(task);
        if (!task->wait() || !result) {
            reportQueueCallDropped();
            return R{};
        }
        return std::move(*result);
    }
}

// The process-wide pool of background threads. Tasks start in the order they were queued, each on the
// first free thread; they run concurrently, so callers that need one task at a time per object chain on
// that object's previous task. enqueue and runPendingTasks may be called from any thread.
class WorkerPool {
public:
    // Starts threadCount threads (none for 0 or less: tasks then run only through runPendingTasks),
    // named from the pool's name.
    WorkerPool(int threadCount, const std::string& name);
    // Drops the queued tasks unrun (cancelled), stops the threads and joins them in creation order; a
    // thread inside a task finishes it first (the destructor waits for it without a bound).
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The pool of the process, made on first use: hardware threads - 1, but 2 below 3 hardware threads.
    // The first use is guarded, so concurrent first calls make one pool.
    static WorkerPool* getInstance();
    static int defaultThreadCount(unsigned hardwareThreads);
    // The hardware threads the system reports (processors online), also for a process held to fewer
    // cores by taskset or a cpuset; 0 when unknown.
    static unsigned hardwareThreads();

    void enqueue(const std::shared_ptr<Task>& task);
    // Queues a task ahead of every queued one (help for work that others already wait on).
    void enqueueFront(const std::shared_ptr<Task>& task);
    // Makes a task with the body, queues it and returns it.
    std::shared_ptr<Task> post(const std::function<void()>& body);
    // Runs every task still queued on the calling thread, until the queue is empty; returns how many.
    int runPendingTasks();

    int threadCount() const { return threadCount_; }
    const std::string& name() const { return name_; }
    int queuedCount() const;

    struct State;

    // While it lives, the tasks that the calling thread queues on the pool wake no thread; its end wakes
    // threads for all the tasks queued meanwhile. For a run of tasks queued together: a thread woken by
    // the first would otherwise compete with the queuing thread for a core while it queues the rest. The
    // thread that holds must not wait for the tasks it queued. A null pool holds nothing; holds on one
    // thread nest (the outermost wakes).
    class HeldWakeups {
    public:
        explicit HeldWakeups(WorkerPool* pool);
        ~HeldWakeups();
        HeldWakeups(const HeldWakeups&) = delete;
        HeldWakeups& operator=(const HeldWakeups&) = delete;

    private:
        std::shared_ptr<State> state_;
        bool outermost_ = false;
    };

private:
    std::shared_ptr<State> state_;
    std::string name_;
    int threadCount_ = 0;
};

// Queues a job on the process pool that calls the object's release hook (its `onBackgroundRelease()`,
// when its class has one), then destroys it there; a null object posts nothing.
template <typename T>
void releaseInBackground(std::unique_ptr<T> object) {
    if (!object) {
        return;
    }
    // The job's body is copied (into the function and the task), so the object is destroyed by the body
    // itself, never by whichever copy happens to be dropped last (which may be on this thread).
    auto held = std::make_shared<std::unique_ptr<T>>(std::move(object));
    WorkerPool::getInstance()->post([held] {
        if (!*held) {
            return;
        }
        if constexpr (requires(T& released) { released.onBackgroundRelease(); }) {
            (*held)->onBackgroundRelease();
        }
        held->reset();
    });
}

// An animation an owner of the 3D scene runs: advanced by whole milliseconds, then applied to what it
// animates; once it reports it has finished its owner drops it.
class RunningAnimation {
public:
    virtual ~RunningAnimation();
    virtual void evaluate(int32_t milliseconds) = 0;
    virtual void apply() = 0;
    virtual bool hasFinished() const = 0;
};

// The running animations of one owner and its last animation job (postAnimationUpdate). The list is the
// job's while one is in flight: add and finishUpdate first let the job end. Destroying the owner does too,
// so no job outlives it.
class AnimationOwner {
public:
    AnimationOwner() = default;
    ~AnimationOwner();
    AnimationOwner(const AnimationOwner&) = delete;
    AnimationOwner& operator=(const AnimationOwner&) = delete;

    void add(std::unique_ptr<RunningAnimation> animation);
    // Waits for the last animation job: runs it here when no pool thread has started it yet (a pool
    // without threads, or one whose threads are busy), else waits for its end.
    void finishUpdate();
    size_t runningCount();

private:
    friend void postAnimationUpdate(AnimationOwner& owner, float dt, WorkerPool& pool);
    std::vector<std::unique_ptr<RunningAnimation>> running_;
    std::shared_ptr<Task> update_;
};

// Posts a job that advances the owner's running animations by the frame time (seconds) in whole
// milliseconds (rounded to the nearest; a negative or NaN time is 0, one beyond the 32-bit range its
// largest value): each is evaluated, then applied, and one that reports it has finished is removed. The
// job is stored in the owner in place of the previous one, which is waited for first (finishUpdate), so an
// owner never has two animation jobs at once. On the process pool, or on the given one.
void postAnimationUpdate(AnimationOwner& owner, float dt);
void postAnimationUpdate(AnimationOwner& owner, float dt, WorkerPool& pool);

// A thread that sleeps until woken and runs its wake-up body once per wake-up. The destructor stores the
// stop flag, posts one last wake-up and joins the thread: wake-ups still pending at that moment are
// consumed (their bodies run) up to the first pass that sees the flag. wake may be called from any thread.
class BackgroundWorker {
public:
    explicit BackgroundWorker(std::function<void()> onWake = {});
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    void wake();
    bool isRunning() const { return thread_.joinable(); }
    // Wake-ups whose body has run.
    int64_t servedCount() const { return served_.load(std::memory_order_acquire); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable signal_;
    int32_t pending_ = 0;
    std::function<void()> onWake_;
    std::atomic<int64_t> served_{0};
    std::atomic<uint8_t> stop_{0};
    std::thread thread_;
};

// Up to 64 numbered slots (1 to 64) handed to concurrent claimants. Lock-free; safe from any thread.
class SlotPool {
public:
    static constexpr int kSlotCount = 64;

    // Claims the lowest free slot and returns its number; while all are taken, yields and tries again.
    int acquire();
    // Gives back a slot that acquire returned.
    void release(int slot);
    int inUseCount() const { return inUse_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint8_t> flags_[kSlotCount]{};
    std::atomic<int32_t> inUse_{0};
};

} // namespace ql
