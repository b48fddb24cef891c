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
#include <thread>

// Units of work handed from one thread to another, the queue they wait on for the thread that owns it, a
// thread that owns and drains one queue, and a lock-free pool of numbered slots.

namespace ql {

// A body with a completion future. Created with std::make_shared and queued as a shared pointer; whoever
// holds the last reference destroys it. A task completes once: run() or cancel(), whichever comes first.
// run() and cancel() may be called from any thread; wait() by one waiting thread.
class Task {
public:
    explicit Task(const std::function<void()>& body);
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Calls the body, then makes the future ready. Does nothing when the task already completed.
    virtual void run();
    // Completes the task without running the body (a queue that shuts down drops its pending tasks this
    // way, so that their senders stop waiting).
    void cancel();

    // Waits for completion; true when the body ran, false when the task was cancelled.
    bool wait();
    // True once the task ran or was cancelled.
    bool isDone() const;
    bool wasRun() const { return state_.load(std::memory_order_acquire) == kRan; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    enum : int { kPending = 0, kRunning = 1, kRan = 2, kCancelled = 3 };

    std::string name_;
    std::function<void()> body_;
    std::promise<void> done_;
    std::future<void> doneFuture_;
    std::atomic<int> state_{kPending};
};

// The queue of tasks waiting for the thread that owns it. push() may be called from any thread; the
// draining side (waitForTask, tryTakeTask, runPending) by the owner. Lock order: queue mutex, then
// signal mutex; the waiting side holds the signal mutex only while it waits and counts.
class TaskQueue {
public:
    TaskQueue() = default;
    // Pending tasks are cancelled, so that no sender waits forever.
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Appends the task and wakes one waiter.
    void push(const std::shared_ptr<Task>& task);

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

private:
    std::atomic<std::thread::id> owner_{};
    std::mutex queueMutex_;
    mutable std::mutex signalMutex_;
    std::condition_variable signal_;
    int32_t pendingCount_ = 0;
    std::deque<std::shared_ptr<Task>> pending_;
    bool stop_ = false; // guarded by signalMutex_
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
    void drain();

    TaskQueue queue_;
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
