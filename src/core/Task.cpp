#include "core/Task.h"

#include <sched.h>

#include <string>
#include <system_error>

#include "core/Log.h"

namespace ql {

namespace {

// Stored texts of this file.
constexpr const char* kTaskThreadStartFailed = "TaskThread: could not start the thread: ";
constexpr const char* kTaskQueueStopped = "TaskQueue: the queue is stopped; the task was not run";
constexpr const char* kSlotOutOfRange = "SlotPool::release: slot number out of range";

} // namespace

// ---- Task

Task::Task(const std::function<void()>& body) : body_(body), doneFuture_(done_.get_future()) {}

Task::~Task() = default;

void Task::run() {
    int expected = kPending;
    if (!state_.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel)) {
        return;
    }
    if (body_) {
        body_();
    }
    state_.store(kRan, std::memory_order_release);
    done_.set_value();
}

void Task::cancel() {
    int expected = kPending;
    if (!state_.compare_exchange_strong(expected, kCancelled, std::memory_order_acq_rel)) {
        return;
    }
    done_.set_value();
}

bool Task::wait() {
    doneFuture_.wait();
    return wasRun();
}

bool Task::isDone() const {
    const int s = state_.load(std::memory_order_acquire);
    return s == kRan || s == kCancelled;
}

// ---- TaskQueue

TaskQueue::~TaskQueue() {
    while (auto task = tryTakeTask()) {
        task->cancel();
    }
}

void TaskQueue::push(const std::shared_ptr<Task>& task) {
    std::lock_guard<std::mutex> queueLock(queueMutex_);
    pending_.push_back(task);
    {
        std::lock_guard<std::mutex> signalLock(signalMutex_);
        ++pendingCount_;
        signal_.notify_one();
    }
}

bool TaskQueue::isOwnerThread() const {
    const std::thread::id owner = owner_.load(std::memory_order_acquire);
    return owner != std::thread::id() && owner == std::this_thread::get_id();
}

void TaskQueue::setOwnerThread(std::thread::id owner) {
    owner_.store(owner, std::memory_order_release);
}

std::shared_ptr<Task> TaskQueue::waitForTask() {
    {
        std::unique_lock<std::mutex> signalLock(signalMutex_);
        signal_.wait(signalLock, [this] { return pendingCount_ > 0 || stop_; });
        if (pendingCount_ <= 0) {
            return nullptr;
        }
        --pendingCount_;
    }
    // Every counted push appended its task before counting it, so one is there to take.
    std::lock_guard<std::mutex> queueLock(queueMutex_);
    std::shared_ptr<Task> task = std::move(pending_.front());
    pending_.pop_front();
    return task;
}

std::shared_ptr<Task> TaskQueue::tryTakeTask() {
    {
        std::lock_guard<std::mutex> signalLock(signalMutex_);
        if (pendingCount_ <= 0) {
            return nullptr;
        }
        --pendingCount_;
    }
    std::lock_guard<std::mutex> queueLock(queueMutex_);
    std::shared_ptr<Task> task = std::move(pending_.front());
    pending_.pop_front();
    return task;
}

int TaskQueue::runPending() {
    int n = pendingCount();
    int ran = 0;
    for (; ran < n; ++ran) {
        std::shared_ptr<Task> task = tryTakeTask();
        if (!task) {
            break;
        }
        task->run();
    }
    return ran;
}

void TaskQueue::requestStop() {
    std::lock_guard<std::mutex> signalLock(signalMutex_);
    stop_ = true;
    signal_.notify_all();
}

bool TaskQueue::stopRequested() const {
    std::lock_guard<std::mutex> signalLock(signalMutex_);
    return stop_;
}

int TaskQueue::pendingCount() const {
    std::lock_guard<std::mutex> signalLock(signalMutex_);
    return pendingCount_;
}

bool TaskQueue::runOnOwnerThread(const std::function<void()>& body) {
    if (isOwnerThread()) {
        body();
        return true;
    }
    if (stopRequested()) {
        reportError(kTaskQueueStopped, false);
        return false;
    }
    return post(body)->wait();
}

std::shared_ptr<Task> TaskQueue::post(const std::function<void()>& body) {
    auto task = std::make_shared<Task>(body);
    push(task);
    return task;
}

// ---- TaskThread

TaskThread::TaskThread() {
    try {
        thread_ = std::thread([this] { drain(); });
    } catch (const std::system_error& e) {
        reportError((std::string(kTaskThreadStartFailed) + e.what()).c_str(), false);
        queue_.requestStop();
    }
}

TaskThread::~TaskThread() {
    queue_.requestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Anything pushed after the thread finished is cancelled by the queue's destructor.
}

void TaskThread::drain() {
    queue_.claimOwnership();
    while (std::shared_ptr<Task> task = queue_.waitForTask()) {
        task->run();
    }
    queue_.setOwnerThread(std::thread::id());
}

// ---- SlotPool

int SlotPool::acquire() {
    for (;;) {
        for (int i = 0; i < kSlotCount; ++i) {
            uint8_t expected = 0;
            if (flags_[i].compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
                inUse_.fetch_add(1, std::memory_order_relaxed);
                return i + 1;
            }
        }
        sched_yield();
    }
}

void SlotPool::release(int slot) {
    if (slot < 1 || slot > kSlotCount) {
        reportError(kSlotOutOfRange, false);
        return;
    }
    inUse_.fetch_sub(1, std::memory_order_relaxed);
    flags_[slot - 1].store(0, std::memory_order_release);
}

} // namespace ql
