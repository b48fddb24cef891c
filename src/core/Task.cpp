#include "core/Task.h"

#include <cmath>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include <string>
#include <system_error>

#include "core/FailureHook.h"
#include "core/Log.h"

namespace ql {

namespace {

// Stored texts of this file.
constexpr const char* kTaskThreadStartFailed = "TaskThread: could not start the thread: ";
constexpr const char* kTaskThreadFailed = "TaskQueue: the queue's thread failed: ";
constexpr const char* kTaskThreadEndedBeforeStart = "TaskQueue: the queue's thread ended before it started serving the queue";
constexpr const char* kTaskQueueStopped = "TaskQueue: the queue is stopped; the task was not run";
constexpr const char* kSlotOutOfRange = "SlotPool::release: slot number out of range";
constexpr const char* kNoQueue = "runOnQueueAndWait: no queue to run on";
constexpr const char* kCallDropped = "runOnQueueAndWait: the queue dropped the call before it ran";
constexpr const char* kPoolThreadFailed = "WorkerPool: could not start a thread: ";
constexpr const char* kWorkerStartFailed = "BackgroundWorker: could not start the thread: ";
constexpr const char* kPoolName = "Workers";

} // namespace

// ---- Task

Task::Task(const std::function<void()>& body) : body_(body) {}

Task::~Task() = default;

void Task::run() {
    runIfPending();
}

bool Task::runIfPending() {
    int expected = kPending;
    if (!state_.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel)) {
        return false;
    }
    if (body_) {
        body_();
    }
    // What the body holds goes with it, here: a finished task kept in a list (a load service's jobs)
    // must not keep a load's entry and its bytes alive, or free them later on whichever thread drops it.
    body_ = nullptr;
    state_.store(kRan, std::memory_order_release);
    state_.notify_all();
    return true;
}

void Task::cancel() {
    int expected = kPending;
    if (!state_.compare_exchange_strong(expected, kCancelled, std::memory_order_acq_rel)) {
        return;
    }
    body_ = nullptr;
    state_.notify_all();
}

bool Task::wait() {
    // The state word is the completion signal: a waiter sleeps on it (a futex) until run() or cancel()
    // stores a final state, without a promise's shared state or its mutex.
    for (int s = state_.load(std::memory_order_acquire); s == kPending || s == kRunning;
         s = state_.load(std::memory_order_acquire)) {
        state_.wait(s, std::memory_order_acquire);
    }
    return wasRun();
}

bool Task::isDone() const {
    const int s = state_.load(std::memory_order_acquire);
    return s == kRan || s == kCancelled;
}

// ---- TaskQueue

TaskQueue::TaskQueue() : ownerThread_(std::this_thread::get_id()) {}

TaskQueue::~TaskQueue() {
    while (auto task = tryTakeTask()) {
        task->cancel();
    }
}

void TaskQueue::push(const std::shared_ptr<Task>& task) {
    std::lock_guard<std::mutex> queueLock(queueMutex_);
    pending_.push_back(task);
    countPushedLocked();
}

void TaskQueue::pushFront(const std::shared_ptr<Task>& task) {
    std::lock_guard<std::mutex> queueLock(queueMutex_);
    pending_.push_front(task);
    countPushedLocked();
}

void TaskQueue::countPushedLocked() {
    std::lock_guard<std::mutex> signalLock(wakeMutex_);
    ++pendingWakeUps_;
    wakeUp_.notify_one();
}

bool TaskQueue::isOwnerThread() const {
    const std::thread::id owner = ownerThread_.load(std::memory_order_acquire);
    return owner != std::thread::id() && owner == std::this_thread::get_id();
}

void TaskQueue::setOwnerThread(std::thread::id owner) {
    ownerThread_.store(owner, std::memory_order_release);
}

std::shared_ptr<Task> TaskQueue::waitForTask() {
    {
        std::unique_lock<std::mutex> signalLock(wakeMutex_);
        wakeUp_.wait(signalLock, [this] { return pendingWakeUps_ > 0 || stop_; });
        if (pendingWakeUps_ <= 0) {
            return nullptr;
        }
        --pendingWakeUps_;
    }
    // Every counted push appended its task before counting it, so one is there to take.
    std::lock_guard<std::mutex> queueLock(queueMutex_);
    std::shared_ptr<Task> task = std::move(pending_.front());
    pending_.pop_front();
    return task;
}

std::shared_ptr<Task> TaskQueue::tryTakeTask() {
    {
        std::lock_guard<std::mutex> signalLock(wakeMutex_);
        if (pendingWakeUps_ <= 0) {
            return nullptr;
        }
        --pendingWakeUps_;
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
    std::lock_guard<std::mutex> signalLock(wakeMutex_);
    stop_ = true;
    wakeUp_.notify_all();
}

bool TaskQueue::stopRequested() const {
    std::lock_guard<std::mutex> signalLock(wakeMutex_);
    return stop_;
}

int TaskQueue::pendingCount() const {
    std::lock_guard<std::mutex> signalLock(wakeMutex_);
    return pendingWakeUps_;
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

namespace {

// The start hand-shake of one startThread call: the new thread sets `started` once it owns the queue, or
// `ended` when its thread function leaves (or throws) without having signalled.
struct StartHandshake {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool ended = false;
};

// The hand-shake of the queue thread running on this thread, until it has signalled its start.
thread_local StartHandshake* tStartHandshake = nullptr;

void signalHandshake(bool started) {
    StartHandshake* handshake = tStartHandshake;
    if (handshake == nullptr) {
        return;
    }
    tStartHandshake = nullptr;
    std::lock_guard<std::mutex> lock(handshake->mutex);
    (started ? handshake->started : handshake->ended) = true;
    handshake->changed.notify_all();
}

} // namespace

std::thread TaskQueue::startThread(const char* name) {
    const std::string threadName = name != nullptr ? name : "";
    auto handshake = std::make_shared<StartHandshake>();
    std::thread thread;
    try {
        thread = std::thread([this, threadName, handshake] {
            (void)threadName; // kept with the thread's function; the system thread is not renamed
            tStartHandshake = handshake.get();
            try {
                threadMain();
            } catch (const std::exception& e) {
                reportError((std::string(kTaskThreadFailed) + e.what()).c_str(), false);
            } catch (...) {
                reportError(kTaskThreadFailed, false);
            }
            signalHandshake(false); // nothing when the start was signalled
        });
    } catch (const std::system_error& e) {
        reportError((std::string(kTaskThreadStartFailed) + e.what()).c_str(), false);
        requestStop();
        return std::thread();
    }
    // The new thread signals once it is the owner, or ends without having done so.
    bool started = false;
    {
        std::unique_lock<std::mutex> startLock(handshake->mutex);
        handshake->changed.wait(startLock, [&] { return handshake->started || handshake->ended; });
        started = handshake->started;
    }
    if (!started) {
        reportError(kTaskThreadEndedBeforeStart, false);
        thread.join(); // it has left its function
        requestStop();
        return std::thread();
    }
    return thread;
}

void TaskQueue::signalThreadStarted() { signalHandshake(true); }

void TaskQueue::threadMain() {
    claimOwnership();
    signalThreadStarted();
    // Tasks pushed before a stop request are still handed out, so a stopped queue ends empty.
    while (std::shared_ptr<Task> task = waitForTask()) {
        task->run();
    }
    setOwnerThread(std::thread::id());
}

// ---- TaskThread

TaskThread::TaskThread() : thread_(queue_.startThread(nullptr)) {}

TaskThread::~TaskThread() {
    queue_.requestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Anything pushed after the thread finished is cancelled by the queue's destructor.
}

// ---- MainTaskQueue

int MainTaskQueue::processTasks() {
    processDeferred();
    return runPending();
}

int MainTaskQueue::processDeferred() {
    std::vector<Deferred> taken;
    {
        std::lock_guard<std::mutex> lock(deferredMutex_);
        taken.swap(deferred_);
    }
    if (taken.empty()) {
        return 0;
    }
    // The tests and the pushes run without the lock: a test may add deferred entries itself.
    int moved = 0;
    std::vector<Deferred> kept;
    for (Deferred& entry : taken) {
        if (!entry.ready) {
            // A deferred task always comes with its test: one without is a program error that ends the
            // process (through the failure hook; a hook that lets it go on drops the entry unrun).
            callFailureHandler("MainTaskQueue::processDeferred", "deferred task without a readiness test", __LINE__,
                               nullptr, nullptr);
            entry.task->cancel();
            continue;
        }
        if (entry.ready()) {
            push(entry.task);
            ++moved;
        } else {
            kept.push_back(std::move(entry));
        }
    }
    if (!kept.empty()) {
        std::lock_guard<std::mutex> lock(deferredMutex_);
        for (Deferred& entry : kept) {
            deferred_.push_back(std::move(entry));
        }
    }
    return moved;
}

void MainTaskQueue::pushDeferred(std::function<bool()> ready, const std::shared_ptr<Task>& task) {
    if (!task) {
        return;
    }
    std::lock_guard<std::mutex> lock(deferredMutex_);
    deferred_.push_back(Deferred{std::move(ready), task});
}

int MainTaskQueue::deferredCount() const {
    std::lock_guard<std::mutex> lock(deferredMutex_);
    return static_cast<int>(deferred_.size());
}

void MainTaskQueue::dropAll() {
    std::vector<Deferred> taken;
    {
        std::lock_guard<std::mutex> lock(deferredMutex_);
        taken.swap(deferred_);
    }
    for (Deferred& entry : taken) {
        entry.task->cancel();
    }
    while (auto task = tryTakeTask()) {
        task->cancel();
    }
}

namespace {

MainTaskQueue& processMainQueue() {
    static MainTaskQueue queue;
    return queue;
}

std::atomic<MainTaskQueue*> gMainQueue{nullptr};

} // namespace

MainTaskQueue* mainTaskQueue() {
    return gMainQueue.load(std::memory_order_acquire);
}

MainTaskQueue* setMainTaskQueue() {
    MainTaskQueue& queue = processMainQueue();
    queue.claimOwnership();
    gMainQueue.store(&queue, std::memory_order_release);
    return &queue;
}

void clearMainTaskQueue() {
    MainTaskQueue* queue = gMainQueue.exchange(nullptr, std::memory_order_acq_rel);
    if (queue == nullptr) {
        return;
    }
    queue->dropAll();
    queue->setOwnerThread(std::thread::id());
}

bool queueRefusesCalls(TaskQueue* queue) {
    if (queue == nullptr) {
        reportError(kNoQueue, false);
        return true;
    }
    if (queue->stopRequested()) {
        reportError(kTaskQueueStopped, false);
        return true;
    }
    return false;
}

void reportQueueCallDropped() {
    reportError(kCallDropped, false);
}

// ---- WorkerPool

// One thread of a pool. The thread holds its record and the pool's shared state while it runs.
class PoolThread {
public:
    PoolThread(std::shared_ptr<WorkerPool::State> pool, std::string name) : name_(std::move(name)), pool_(std::move(pool)) {}

    // Starts the thread on run(); false (and reported) when it cannot be started. The pool joins the
    // thread at its destruction.
    static bool start(const std::shared_ptr<PoolThread>& self);
    // Until the pool shuts down: waits for a wake-up, pops the oldest task (none when the wake-up was a
    // shutdown's or runPendingTasks took it) and runs it.
    void run();
    void stop() { running_.store(false, std::memory_order_release); }
    // Waits for the thread to end (after the task it is running, once stopped and woken).
    void join();

private:
    std::string name_;
    std::shared_ptr<WorkerPool::State> pool_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// Shared by the pool and its threads.
struct WorkerPool::State {
    std::mutex queueMutex;
    std::deque<std::shared_ptr<Task>> pending;
    std::vector<std::shared_ptr<PoolThread>> threads; // in creation order
    std::mutex countMutex;
    std::condition_variable wakeUp;
    int32_t available = 0; // wake-ups owed to the threads (guarded by countMutex)
    bool shutDown = false; // set by the pool's destructor; a task queued later is cancelled (guarded by queueMutex)

    // Owes the threads `count` more wake-ups and wakes up to kFirstWoken threads; a thread that takes a
    // wake-up while more are owed wakes up to two more (see PoolThread::run), so a run of tasks queued at
    // once reaches every thread in a few steps without the queuing thread paying for every wake-up (each
    // costs the waker a system call). The notifications are sent with the lock released, so that the
    // woken threads do not wait for it.
    static constexpr int kFirstWoken = 3;
    void wake(int count = 1) {
        if (count <= 0) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(countMutex);
            available += count;
        }
        for (int i = 0; i < std::min(count, kFirstWoken); ++i) {
            wakeUp.notify_one();
        }
    }

    // Queues a task at the back (or the front) under the queue lock, then owes one thread a wake-up.
    void push(const std::shared_ptr<Task>& task, bool front) {
        if (!task) {
            return;
        }
        bool queued = false;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (!shutDown) {
                if (front) {
                    pending.push_front(task);
                } else {
                    pending.push_back(task);
                }
                queued = true;
            }
        }
        if (!queued) {
            // Queued by a task still running while the pool is destroyed: no thread would take it, so its
            // waiter is released now.
            task->cancel();
            return;
        }
        if (tHeldBy == this) {
            ++tHeldTasks;
            return;
        }
        wake();
    }

    // The pool whose wake-ups the thread holds, and the tasks it queued meanwhile.
    static thread_local State* tHeldBy;
    static thread_local int tHeldTasks;

    std::shared_ptr<Task> pop() {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (pending.empty()) {
            return nullptr;
        }
        std::shared_ptr<Task> task = std::move(pending.front());
        pending.pop_front();
        return task;
    }
};

thread_local WorkerPool::State* WorkerPool::State::tHeldBy = nullptr;
thread_local int WorkerPool::State::tHeldTasks = 0;

WorkerPool::HeldWakeups::HeldWakeups(WorkerPool* pool) {
    if (pool == nullptr || State::tHeldBy != nullptr) {
        return; // no pool, or inside a hold (of this pool: it wakes; of another: this one wakes as it queues)
    }
    state_ = pool->state_;
    State::tHeldBy = state_.get();
    State::tHeldTasks = 0;
    outermost_ = true;
}

WorkerPool::HeldWakeups::~HeldWakeups() {
    if (!outermost_) {
        return;
    }
    const int queued = State::tHeldTasks;
    State::tHeldBy = nullptr;
    State::tHeldTasks = 0;
    state_->wake(queued);
}

bool PoolThread::start(const std::shared_ptr<PoolThread>& self) {
    try {
        // The pool holds the record (and so the handle) until it has joined the thread.
        self->thread_ = std::thread([self] { self->run(); });
        // Thread names hold at most 15 characters.
        std::string threadName = self->name_;
        threadName.resize(std::min<size_t>(threadName.size(), 15));
        pthread_setname_np(self->thread_.native_handle(), threadName.c_str());
        return true;
    } catch (const std::system_error& e) {
        reportError((std::string(kPoolThreadFailed) + e.what()).c_str(), false);
        return false;
    }
}

void PoolThread::run() {
    WorkerPool::State& pool = *pool_;
    while (running_.load(std::memory_order_acquire)) {
        int more = 0;
        {
            std::unique_lock<std::mutex> lock(pool.countMutex);
            pool.wakeUp.wait(lock, [&] { return pool.available > 0; });
            --pool.available;
            more = std::min(pool.available, 2);
        }
        // Up to two more threads for the wake-ups still owed (see State::wake).
        for (int i = 0; i < more; ++i) {
            pool.wakeUp.notify_one();
        }
        if (std::shared_ptr<Task> task = pool.pop()) {
            task->run();
        }
    }
}

void PoolThread::join() {
    if (!thread_.joinable()) {
        return;
    }
    if (thread_.get_id() == std::this_thread::get_id()) {
        // The pool is destroyed by one of its own tasks: this thread cannot wait for itself; it ends
        // once that task returns.
        thread_.detach();
        return;
    }
    thread_.join();
}

WorkerPool::WorkerPool(int threadCount, const std::string& name) : state_(std::make_shared<State>()), name_(name) {
    for (int i = 0; i < threadCount; ++i) {
        auto thread = std::make_shared<PoolThread>(state_, name_.substr(0, 10) + "-" + std::to_string(i));
        if (!PoolThread::start(thread)) {
            break;
        }
        state_->threads.push_back(std::move(thread));
        ++threadCount_;
    }
}

WorkerPool::~WorkerPool() {
    std::deque<std::shared_ptr<Task>> dropped;
    {
        std::lock_guard<std::mutex> lock(state_->queueMutex);
        state_->shutDown = true;
        dropped.swap(state_->pending);
    }
    for (const std::shared_ptr<Task>& task : dropped) {
        task->cancel();
    }
    // Every thread's flag is cleared before the wake-ups are counted, so a thread that consumes one
    // (whichever thread's it was) finds its flag cleared and ends; a thread inside a task ends after it.
    for (const std::shared_ptr<PoolThread>& thread : state_->threads) {
        thread->stop();
    }
    state_->wake(static_cast<int>(state_->threads.size()));
    // In creation order; each thread first finishes the task it is running, however long that takes.
    for (const std::shared_ptr<PoolThread>& thread : state_->threads) {
        thread->join();
    }
    state_->threads.clear();
}

int WorkerPool::defaultThreadCount(unsigned hardwareThreads) {
    return hardwareThreads < 3 ? 2 : static_cast<int>(hardwareThreads) - 1;
}

unsigned WorkerPool::hardwareThreads() {
    // The processors the system reports online, whatever cores this process happens to be held to.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0) {
        return static_cast<unsigned>(online);
    }
    return std::thread::hardware_concurrency();
}

WorkerPool* WorkerPool::getInstance() {
    // Made on first use (thread-safe static) and destroyed at exit like every function-local static.
    static WorkerPool pool(defaultThreadCount(std::max(1u, std::thread::hardware_concurrency())), kPoolName);
    return &pool;
}

void WorkerPool::enqueue(const std::shared_ptr<Task>& task) { state_->push(task, false); }

void WorkerPool::enqueueFront(const std::shared_ptr<Task>& task) { state_->push(task, true); }

RunningAnimation::~RunningAnimation() = default;

AnimationOwner::~AnimationOwner() {
    finishUpdate();
}

void AnimationOwner::finishUpdate() {
    if (update_) {
        update_->runIfPending();
        update_->wait();
    }
}

void AnimationOwner::add(std::unique_ptr<RunningAnimation> animation) {
    finishUpdate();
    if (animation) {
        running_.push_back(std::move(animation));
    }
}

size_t AnimationOwner::runningCount() {
    finishUpdate();
    return running_.size();
}

namespace {

// Rounded to the nearest: a frame time held in a float is often a hair below its whole milliseconds
// (0.005f is 4.99999988... ms), which cutting would lose a millisecond of every frame to.
int32_t wholeMilliseconds(float seconds) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (!(ms > 0.0)) return 0; // negative, zero or NaN
    if (ms >= 2147483647.0) return 2147483647;
    return static_cast<int32_t>(std::llround(ms));
}

} // namespace

void postAnimationUpdate(AnimationOwner& owner, float dt) {
    postAnimationUpdate(owner, dt, *WorkerPool::getInstance());
}

void postAnimationUpdate(AnimationOwner& owner, float dt, WorkerPool& pool) {
    owner.finishUpdate();
    AnimationOwner* target = &owner;
    owner.update_ = pool.post([target, dt] {
        const int32_t ms = wholeMilliseconds(dt);
        auto& running = target->running_;
        for (auto it = running.begin(); it != running.end();) {
            RunningAnimation& animation = **it;
            animation.evaluate(ms);
            animation.apply();
            it = animation.hasFinished() ? running.erase(it) : it + 1;
        }
    });
}

std::shared_ptr<Task> WorkerPool::post(const std::function<void()>& body) {
    auto task = std::make_shared<Task>(body);
    enqueue(task);
    return task;
}

int WorkerPool::runPendingTasks() {
    int ran = 0;
    while (std::shared_ptr<Task> task = state_->pop()) {
        task->run();
        ++ran;
    }
    return ran;
}

int WorkerPool::queuedCount() const {
    std::lock_guard<std::mutex> lock(state_->queueMutex);
    return static_cast<int>(state_->pending.size());
}

// ---- BackgroundWorker

BackgroundWorker::BackgroundWorker(std::function<void()> onWake) : onWake_(std::move(onWake)) {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        reportError((std::string(kWorkerStartFailed) + e.what()).c_str(), false);
    }
}

BackgroundWorker::~BackgroundWorker() {
    // The flag is stored before the last wake-up is counted, and the thread reads it after consuming a
    // wake-up, so it cannot consume the last one and miss the flag.
    stop_.store(1, std::memory_order_seq_cst);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++pending_;
        signal_.notify_one();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BackgroundWorker::wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++pending_;
    signal_.notify_one();
}

void BackgroundWorker::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            signal_.wait(lock, [this] { return pending_ > 0; });
            --pending_;
        }
        if ((stop_.load(std::memory_order_acquire) & 1) != 0) {
            return;
        }
        if (onWake_) {
            onWake_();
        }
        served_.fetch_add(1, std::memory_order_acq_rel);
    }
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
