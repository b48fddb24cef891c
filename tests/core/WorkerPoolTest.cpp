#include "core/Task.h"
#include "core/FailureHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "LogCapture.h"

namespace ql {
namespace {

TEST(WorkerPoolTest, DefaultThreadCountFollowsTheHardware) {
    const struct {
        unsigned hardware;
        int threads;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {6, 5}, {16, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(WorkerPool::defaultThreadCount(c.hardware), c.threads) << c.hardware;
    }
    EXPECT_EQ(WorkerPool::getInstance(), WorkerPool::getInstance());
    EXPECT_EQ(WorkerPool::getInstance()->threadCount(),
              WorkerPool::defaultThreadCount(std::max(1u, std::thread::hardware_concurrency())))
        << "the process's pool follows the platform's hardware concurrency";
}

// The destructor joins its threads: when it returns, every thread has ended, down to the clean-up of its
// thread-local objects (which here takes a while).
TEST(WorkerPoolTest, DestructionJoinsEveryThread) {
    static std::atomic<int> ended{0};
    struct SlowThreadEnd {
        ~SlowThreadEnd() {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ended.fetch_add(1);
        }
    };
    ended = 0;
    constexpr int kThreads = 3;
    {
        WorkerPool pool(kThreads, "joined");
        std::atomic<int> started{0};
        std::promise<void> gate;
        std::shared_future<void> open = gate.get_future().share();
        for (int i = 0; i < kThreads; ++i) {
            pool.post([&started, open] {
                thread_local SlowThreadEnd marker;
                (void)marker;
                started.fetch_add(1);
                open.wait(); // one task per thread
            });
        }
        while (started.load() < kThreads) {
            std::this_thread::yield();
        }
        gate.set_value();
    }
    EXPECT_EQ(ended.load(), kThreads);
}

// The pool's size follows the processors the system reports online, also while the process (here its
// main thread, whose mask the process's own stands for) is held to one CPU.
TEST(WorkerPoolTest, HardwareThreadsAreThoseTheSystemReports) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    ASSERT_GT(online, 0);
    EXPECT_EQ(WorkerPool::hardwareThreads(), static_cast<unsigned>(online));
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, ::sched_getcpu()), &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned seenHeld = WorkerPool::hardwareThreads();
    ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(seenHeld, static_cast<unsigned>(online));
}

TEST(WorkerPoolTest, EveryQueuedTaskRunsOnAPoolThread) {
    WorkerPool pool(3, "test");
    ASSERT_EQ(pool.threadCount(), 3);
    std::atomic<int> ran{0};
    std::mutex idsMutex;
    std::vector<std::thread::id> ids;
    std::vector<std::shared_ptr<Task>> tasks;
    for (int i = 0; i < 200; ++i) {
        tasks.push_back(pool.post([&] {
            ran.fetch_add(1);
            std::lock_guard<std::mutex> lock(idsMutex);
            ids.push_back(std::this_thread::get_id());
        }));
    }
    for (auto& task : tasks) {
        EXPECT_TRUE(task->wait());
    }
    EXPECT_EQ(ran.load(), 200);
    for (const std::thread::id id : ids) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(WorkerPoolTest, TasksQueuedUnderHeldWakeupsStartWhenTheHoldEndsOnEveryThread) {
    constexpr int kThreads = 5;
    WorkerPool pool(kThreads, "held");
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int mostAtOnce = 0;
    std::vector<std::shared_ptr<Task>> tasks;
    {
        WorkerPool::HeldWakeups outer(&pool);
        WorkerPool::HeldWakeups inner(&pool); // nested: the outer one wakes
        for (int i = 0; i < 2 * kThreads; ++i) {
            tasks.push_back(pool.post([&] {
                // Each task waits (bounded) until every thread runs one: only met when the one wake-up
                // round reached all the threads.
                std::unique_lock<std::mutex> lock(mutex);
                ++running;
                mostAtOnce = std::max(mostAtOnce, running);
                changed.notify_all();
                changed.wait_for(lock, std::chrono::seconds(5), [&] { return mostAtOnce >= kThreads; });
                --running;
            }));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (const auto& task : tasks) {
            EXPECT_FALSE(task->isDone()); // no thread was woken yet
        }
    }
    for (const auto& task : tasks) {
        EXPECT_TRUE(task->wait());
    }
    EXPECT_EQ(mostAtOnce, kThreads);
    // Later tasks wake threads as they are queued.
    EXPECT_TRUE(pool.post([] {})->wait());
    WorkerPool::HeldWakeups none(nullptr); // holds nothing
    EXPECT_TRUE(pool.post([] {})->wait());
}

TEST(WorkerPoolTest, APoolWithoutThreadsRunsOnlyThroughRunPendingTasks) {
    for (const int count : {0, -3}) {
        WorkerPool pool(count, "none");
        EXPECT_EQ(pool.threadCount(), 0);
        std::vector<int> order;
        for (int i = 0; i < 4; ++i) {
            pool.post([&order, i] { order.push_back(i); });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(order.empty());
        EXPECT_EQ(pool.runPendingTasks(), 4);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(pool.runPendingTasks(), 0);
    }
}

TEST(WorkerPoolTest, DestructionDropsQueuedTasksAndReleasesTheirWaiters) {
    std::shared_ptr<Task> blocker;
    std::shared_ptr<Task> queued;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        WorkerPool pool(1, "drop");
        std::atomic<bool> started{false};
        blocker = pool.post([&started, released] {
            started = true;
            released.wait();
        });
        queued = pool.post([] { FAIL() << "a dropped task ran"; });
        while (!started) {
            std::this_thread::yield();
        }
        std::thread releaser([&release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release.set_value();
        });
        // The destructor waits for the running task, drops the queued one.
        releaser.detach();
    }
    EXPECT_TRUE(blocker->wasRun());
    EXPECT_TRUE(queued->isDone());
    EXPECT_FALSE(queued->wait());
}

// The destructor has no time bound: a thread inside a task is joined once the task returns, however long
// it runs, and nothing is left running after the pool (nor reported).
TEST(WorkerPoolTest, DestructionWaitsForTheRunningTaskToFinish) {
    std::atomic<bool> finished{false};
    std::chrono::steady_clock::duration waited{};
    const int errors = test::errorsDuring([&] {
        auto pool = std::make_unique<WorkerPool>(1, "slow");
        std::atomic<bool> started{false};
        pool->post([&started, &finished] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            finished = true;
        });
        while (!started) {
            std::this_thread::yield();
        }
        const auto begin = std::chrono::steady_clock::now();
        pool.reset();
        waited = std::chrono::steady_clock::now() - begin;
        EXPECT_TRUE(finished.load()) << "the pool ended before its running task";
    });
    EXPECT_EQ(errors, 0);
    EXPECT_GE(waited, std::chrono::milliseconds(200));
}

// A task still running while the pool is destroyed may queue a further job and wait for it. No thread
// takes that job any more: the waiter is released with the job cancelled, and the destruction ends.
TEST(WorkerPoolTest, AJobQueuedDuringDestructionIsCancelled) {
    auto pool = std::make_unique<WorkerPool>(1, "late");
    std::atomic<bool> destroying{false};
    std::atomic<int> lateResult{-1}; // -1 not yet, 0 cancelled, 1 ran
    std::atomic<bool> started{false};
    WorkerPool* raw = pool.get();
    pool->post([raw, &started, &destroying, &lateResult] {
        started = true;
        while (!destroying) {
            std::this_thread::yield();
        }
        // Long enough for the destructor to have dropped the queue and stopped the thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lateResult = raw->post([] {})->wait() ? 1 : 0;
    });
    while (!started) {
        std::this_thread::yield();
    }
    std::promise<void> destroyed;
    auto done = destroyed.get_future();
    std::thread destroyer([&] {
        destroying = true;
        pool.reset();
        destroyed.set_value();
    });
    const bool ended = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (ended) {
        destroyer.join();
    } else {
        destroyer.detach(); // hung: leave it to the end of the process
    }
    ASSERT_TRUE(ended) << "the destruction waits for a job nobody runs";
    EXPECT_EQ(lateResult.load(), 0);
}

// A task may destroy the pool it runs on (its last owner lets go there): the pool cannot join the thread
// it is destroyed on, and that thread ends once the task returns.
TEST(WorkerPoolTest, APoolDestroyedByItsOwnTaskEnds) {
    auto pool = std::make_shared<WorkerPool>(2, "selfend");
    std::promise<void> destroyed;
    auto done = destroyed.get_future();
    WorkerPool* raw = pool.get();
    raw->post([held = std::move(pool), &destroyed]() mutable {
        held.reset();
        destroyed.set_value();
    });
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

// Before it destroys an object, the background release calls the object's release hook, on the same
// pool thread.
TEST(WorkerPoolTest, ReleaseInBackgroundCallsTheReleaseHookFirst) {
    struct Hooked {
        Hooked(std::vector<std::string>* s, std::vector<std::thread::id>* t, std::promise<void>* d)
            : steps(s), threads(t), done(d) {}
        ~Hooked() {
            steps->push_back("destroyed");
            threads->push_back(std::this_thread::get_id());
            done->set_value();
        }
        void onBackgroundRelease() {
            steps->push_back("released");
            threads->push_back(std::this_thread::get_id());
        }
        std::vector<std::string>* steps;
        std::vector<std::thread::id>* threads;
        std::promise<void>* done;
    };
    std::vector<std::string> steps;
    std::vector<std::thread::id> threads;
    std::promise<void> done;
    auto finished = done.get_future();
    releaseInBackground(std::make_unique<Hooked>(&steps, &threads, &done));
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(steps, (std::vector<std::string>{"released", "destroyed"}));
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

TEST(WorkerPoolTest, ReleaseInBackgroundDestroysOnAPoolThread) {
    struct Probe {
        explicit Probe(std::promise<std::thread::id>* w) : where(w) {}
        Probe(const Probe&) = delete;
        ~Probe() { where->set_value(std::this_thread::get_id()); }
        std::promise<std::thread::id>* where;
    };
    std::promise<std::thread::id> where;
    auto done = where.get_future();
    releaseInBackground(std::make_unique<Probe>(&where));
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(done.get(), std::this_thread::get_id());
    releaseInBackground(std::unique_ptr<Probe>()); // nothing to post
}

TEST(MainTaskQueueTest, WorkerTasksRunOnTheMainThreadInPushOrder) {
    MainTaskQueue* queue = setMainTaskQueue();
    ASSERT_EQ(queue, mainTaskQueue());
    WorkerPool pool(1, "poster");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    auto poster = pool.post([&] {
        for (int i = 0; i < 50; ++i) {
            queue->post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    EXPECT_TRUE(poster->wait());
    EXPECT_EQ(queue->processTasks(), 50);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(threads[i], std::this_thread::get_id());
    }
    clearMainTaskQueue();
    EXPECT_EQ(mainTaskQueue(), nullptr);
    clearMainTaskQueue(); // nothing registered: nothing happens
}

TEST(MainTaskQueueTest, TasksPushedDuringAPassWaitForTheNext) {
    MainTaskQueue queue;
    std::vector<int> order;
    queue.post([&] {
        order.push_back(1);
        queue.post([&] { order.push_back(2); });
    });
    EXPECT_EQ(queue.processTasks(), 1);
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(queue.processTasks(), 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Help for running work is queued ahead of what waits; a task claimed by one runner is not run by another.
TEST(WorkerPoolTest, FrontTasksRunFirstAndAClaimedTaskRunsOnce) {
    WorkerPool pool(0, "none");
    std::vector<int> order;
    auto claimed = pool.post([&order] { order.push_back(1); });
    pool.post([&order] { order.push_back(2); });
    pool.enqueueFront(std::make_shared<Task>([&order] { order.push_back(0); }));
    EXPECT_TRUE(claimed->isPending());
    EXPECT_TRUE(claimed->runIfPending()); // a waiting thread takes its share
    EXPECT_FALSE(claimed->runIfPending());
    EXPECT_FALSE(claimed->isPending());
    EXPECT_EQ(pool.runPendingTasks(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
    auto cancelled = std::make_shared<Task>([&order] { order.push_back(9); });
    cancelled->cancel();
    EXPECT_FALSE(cancelled->runIfPending());
    EXPECT_EQ(order.size(), 3u);
}

// Idle threads of every pool size end at destruction, each on one shutdown wake-up, promptly.
TEST(WorkerPoolTest, IdleThreadsEndPromptlyAtDestruction) {
    for (const int count : {1, 2, 5}) {
        SCOPED_TRACE(count);
        std::atomic<int> ran{0};
        std::chrono::steady_clock::duration shutdown{};
        const int errors = test::errorsDuring([&] {
            auto pool = std::make_unique<WorkerPool>(count, "idle");
            EXPECT_EQ(pool->threadCount(), count);
            for (int i = 0; i < count * 3; ++i) {
                pool->post([&ran] { ran.fetch_add(1); })->wait();
            }
            pool->post([&ran] { ran.fetch_add(1); });
            pool->runPendingTasks(); // may leave a wake-up that finds nothing to run
            const auto start = std::chrono::steady_clock::now();
            pool.reset();
            shutdown = std::chrono::steady_clock::now() - start;
        });
        EXPECT_LT(shutdown, std::chrono::milliseconds(1000));
        EXPECT_EQ(ran.load(), count * 3 + 1);
        EXPECT_EQ(errors, 0);
    }
}

TEST(MainTaskQueueTest, ProcessDeferredMovesOnlyReadyTasksAndTheMainQueueStartsNoThread) {
    MainTaskQueue queue;
    int ran = 0;
    queue.pushDeferred([] { return true; }, std::make_shared<Task>([&ran] { ++ran; }));
    queue.pushDeferred([] { return false; }, std::make_shared<Task>([&ran] { ++ran; }));
    EXPECT_EQ(queue.processDeferred(), 1);
    EXPECT_EQ(ran, 0); // moved onto the queue, not run yet
    EXPECT_EQ(queue.pendingCount(), 1);
    EXPECT_EQ(queue.deferredCount(), 1);
    TaskQueue& asQueue = queue;
    EXPECT_FALSE(asQueue.startThread("main").joinable());
    EXPECT_EQ(queue.processTasks(), 1);
    EXPECT_EQ(ran, 1);
    queue.dropAll();
}

// A deferred entry always has its test: one without is reported to the failure hook (whose default ends
// the process); a hook that lets the program go on sees the entry dropped unrun, the others handled.
TEST(MainTaskQueueTest, ADeferredEntryWithoutATestIsAFailureAndNeverRuns) {
    static int failures = 0;
    failures = 0;
    setFailureHandler([](const char*, const char* what, int32_t, const char*) {
        failures += std::string(what).find("readiness test") != std::string::npos ? 1 : 100;
        return false;
    });
    MainTaskQueue queue;
    int ran = 0;
    auto untested = std::make_shared<Task>([&ran] { ran += 10; });
    queue.pushDeferred(nullptr, untested);
    queue.pushDeferred([] { return true; }, std::make_shared<Task>([&ran] { ++ran; }));
    EXPECT_EQ(queue.processDeferred(), 1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(queue.deferredCount(), 0);
    queue.processTasks();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(untested->wait());
    setFailureHandler(nullptr);
    // With the default hook the process ends.
    MainTaskQueue fatal;
    fatal.pushDeferred(nullptr, std::make_shared<Task>([] {}));
    EXPECT_DEATH(fatal.processDeferred(), ""); // (the report goes to standard output)
    fatal.dropAll();
}

TEST(MainTaskQueueTest, DeferredTasksJoinOnceReadyAndKeepTheirOrder) {
    MainTaskQueue queue;
    std::vector<std::string> ran;
    bool aReady = false;
    bool bReady = false;
    queue.pushDeferred([&] { return aReady; }, std::make_shared<Task>([&] { ran.push_back("a"); }));
    queue.pushDeferred(
        [&] {
            // An entry added while the tests run is kept ahead of the ones not ready yet.
            queue.pushDeferred([] { return false; }, std::make_shared<Task>([] {}));
            return bReady;
        },
        std::make_shared<Task>([&] { ran.push_back("b"); }));
    EXPECT_EQ(queue.processTasks(), 0);
    EXPECT_EQ(queue.deferredCount(), 3);
    bReady = true;
    EXPECT_EQ(queue.processTasks(), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"b"}));
    aReady = true;
    EXPECT_EQ(queue.processTasks(), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(queue.deferredCount(), 2);
    queue.dropAll();
    EXPECT_EQ(queue.deferredCount(), 0);
}

TEST(RunOnQueueAndWaitTest, OnTheOwnerThreadTheCallRunsInlineWithoutQueueing) {
    MainTaskQueue queue;
    queue.claimOwnership();
    int calls = 0;
    EXPECT_EQ(runOnQueueAndWait(&queue, [&] { return ++calls * 10; }), 10);
    runOnQueueAndWait(&queue, [&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST(RunOnQueueAndWaitTest, FromAnotherThreadTheCallRunsOnTheOwnerAndReturnsItsResult) {
    TaskThread owner;
    std::thread::id ownerId;
    runOnQueueAndWait(&owner.queue(), [&] { ownerId = std::this_thread::get_id(); });
    EXPECT_NE(ownerId, std::this_thread::get_id());
    const std::vector<float> values = runOnQueueAndWait(&owner.queue(), [] { return std::vector<float>{1.5f, 2.5f}; });
    EXPECT_EQ(values, (std::vector<float>{1.5f, 2.5f}));
    // Two calls from one thread run in the order made, each finished before it returns.
    std::vector<int> order;
    runOnQueueAndWait(&owner.queue(), [&] { order.push_back(1); });
    EXPECT_EQ(order.size(), 1u);
    runOnQueueAndWait(&owner.queue(), [&] { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(RunOnQueueAndWaitTest, AQueueWithoutOwnerQueuesEvenForItsLaterServer) {
    TaskQueue queue;
    queue.setOwnerThread(std::thread::id()); // owned by no one (the constructing thread gave it up)
    std::thread server([&] {
        while (queue.pendingCount() == 0) {
            std::this_thread::yield();
        }
        queue.claimOwnership();
        queue.processTasks();
    });
    EXPECT_EQ(runOnQueueAndWait(&queue, [] { return 7; }), 7);
    server.join();
}

TEST(RunOnQueueAndWaitTest, RefusedCallsReportAndAnswerTheDefault) {
    // Made on another thread, so that this one is not its owner (the owner would run the body at once).
    std::unique_ptr<TaskQueue> made;
    std::thread([&] { made = std::make_unique<TaskQueue>(); }).join();
    TaskQueue& stopped = *made;
    stopped.requestStop();
    int value = -1;
    EXPECT_EQ(test::errorsDuring([&] { value = runOnQueueAndWait(&stopped, [] { return 5; }); }), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(test::errorsDuring([&] { value = runOnQueueAndWait(nullptr, [] { return 5; }); }), 1);
    EXPECT_EQ(value, 0);
}

TEST(TaskQueueThreadTest, StartThreadReturnsWithTheNewThreadAsOwnerAndDrainsBeforeStopping) {
    for (const char* name : {static_cast<const char*>(nullptr), "loader"}) {
        TaskQueue queue;
        std::thread thread = queue.startThread(name);
        ASSERT_TRUE(thread.joinable());
        EXPECT_FALSE(queue.isOwnerThread()); // the new thread owns it, not this one
        std::thread::id ranOn;
        EXPECT_EQ(runOnQueueAndWait(&queue, [&] {
                      ranOn = std::this_thread::get_id();
                      return 1;
                  }),
                  1);
        EXPECT_EQ(ranOn, thread.get_id());
        std::vector<int> order;
        std::promise<void> gate;
        std::shared_future<void> open = gate.get_future().share();
        queue.post([open] { open.wait(); });
        for (int i = 0; i < 3; ++i) {
            queue.post([&order, i] { order.push_back(i); });
        }
        queue.requestStop(); // pushed before the stop: still run
        gate.set_value();
        thread.join();
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    }
}

// A queue whose thread ends, or throws, before it signals its start: startThread reports it and returns
// an empty thread (the queue stopped) instead of waiting for a signal that never comes.
TEST(TaskQueueThreadTest, AThreadThatEndsBeforeItsStartSignalIsReportedNotAwaited) {
    enum class Failure { kReturns, kThrows };
    class FailingQueue : public TaskQueue {
    public:
        explicit FailingQueue(Failure failure) : failure_(failure) {}

    protected:
        void threadMain() override {
            if (failure_ == Failure::kThrows) {
                throw std::runtime_error("no device");
            }
        }

    private:
        Failure failure_;
    };
    for (const Failure failure : {Failure::kReturns, Failure::kThrows}) {
        SCOPED_TRACE(static_cast<int>(failure));
        auto queue = std::make_shared<FailingQueue>(failure);
        auto result = std::make_shared<std::promise<bool>>();
        auto joinable = result->get_future();
        int errors = -1;
        std::thread starter([queue, result, &errors] {
            errors = test::errorsDuring([&] { result->set_value(queue->startThread("failing").joinable()); });
        });
        const bool returned = joinable.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!returned) {
            starter.detach(); // keeps the test run going; the case has failed
            ADD_FAILURE() << "startThread waits for a start signal that never comes";
            continue;
        }
        starter.join();
        EXPECT_FALSE(joinable.get());
        EXPECT_EQ(errors, failure == Failure::kThrows ? 2 : 1); // the throw, then the missing start
        EXPECT_TRUE(queue->stopRequested());
    }
}

TEST(BackgroundWorkerTest, ServesWakeUpsAndStopsAtDestruction) {
    std::atomic<int> bodies{0};
    {
        BackgroundWorker worker([&] { bodies.fetch_add(1); });
        ASSERT_TRUE(worker.isRunning());
        worker.wake();
        worker.wake();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (worker.servedCount() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        EXPECT_EQ(worker.servedCount(), 2);
        // Wake-ups still pending at destruction: the join returns all the same.
        for (int i = 0; i < 100; ++i) {
            worker.wake();
        }
    }
    EXPECT_GE(bodies.load(), 2);
    { BackgroundWorker idle; } // waiting at destruction: the last wake-up ends it
}

} // namespace
} // namespace ql
