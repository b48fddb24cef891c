#include "core/Task.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/Log.h"

namespace ql {
namespace {

TEST(TaskTest, RunCallsTheBodyOnceAndCompletesTheFuture) {
    int calls = 0;
    auto task = std::make_shared<Task>([&calls] { ++calls; });
    EXPECT_TRUE(task->name().empty());
    EXPECT_FALSE(task->isDone());
    task->run();
    task->run();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(task->isDone());
    EXPECT_TRUE(task->wait());
}

TEST(TaskTest, CancelCompletesWithoutRunning) {
    int calls = 0;
    auto task = std::make_shared<Task>([&calls] { ++calls; });
    task->cancel();
    task->run();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(task->isDone());
    EXPECT_FALSE(task->wait());
}

// A finished task kept alive (as a load service keeps its jobs) holds nothing of its body: what the body
// held goes when the task runs or is cancelled, on that thread, and the task still answers as before.
TEST(TaskTest, AFinishedTaskLetsGoOfWhatItsBodyHeld) {
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        auto held = std::make_shared<int>(7);
        const std::weak_ptr<int> watch = held;
        int seen = 0;
        auto task = std::make_shared<Task>([held, &seen] { seen = *held; });
        held.reset();
        EXPECT_FALSE(watch.expired());
        if (cancelled) {
            task->cancel();
        } else {
            std::thread([task] { task->run(); }).join();
        }
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(seen, cancelled ? 0 : 7);
        EXPECT_EQ(task->wait(), !cancelled);
        EXPECT_FALSE(task->runIfPending());
    }
}

TEST(TaskQueueTest, PushesAreCountedAndTakenInOrder) {
    TaskQueue queue;
    std::vector<int> order;
    queue.push(std::make_shared<Task>([&order] { order.push_back(1); }));
    queue.push(std::make_shared<Task>([&order] { order.push_back(2); }));
    EXPECT_EQ(queue.pendingCount(), 2);
    EXPECT_EQ(queue.runPending(), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.pendingCount(), 0);
    EXPECT_EQ(queue.tryTakeTask(), nullptr);
}

TEST(TaskQueueTest, RunPendingLeavesTasksPushedByTasksForNextTime) {
    TaskQueue queue;
    int inner = 0;
    queue.post([&] { queue.post([&inner] { ++inner; }); });
    EXPECT_EQ(queue.runPending(), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(queue.runPending(), 1);
    EXPECT_EQ(inner, 1);
}

TEST(TaskQueueTest, TheConstructingThreadOwnsAQueueUntilItsThreadStarts) {
    TaskQueue queue;
    EXPECT_TRUE(queue.isOwnerThread()); // made here
    bool otherThreadIsOwner = true;
    std::thread([&] { otherThreadIsOwner = queue.isOwnerThread(); }).join();
    EXPECT_FALSE(otherThreadIsOwner);
    // Made on another thread: owned there, not here.
    std::unique_ptr<TaskQueue> elsewhere;
    std::thread([&] { elsewhere = std::make_unique<TaskQueue>(); }).join();
    EXPECT_FALSE(elsewhere->isOwnerThread());
    // The owner of a queue with no thread of its own runs bodies at once.
    bool ranInline = false;
    EXPECT_TRUE(queue.runOnOwnerThread([&] { ranInline = true; }));
    EXPECT_TRUE(ranInline);
    EXPECT_EQ(queue.pendingCount(), 0);
    // Once its thread runs, that thread is the owner.
    std::thread thread = queue.startThread("owned");
    ASSERT_TRUE(thread.joinable());
    EXPECT_FALSE(queue.isOwnerThread());
    std::thread::id ranOn;
    EXPECT_TRUE(queue.runOnOwnerThread([&] { ranOn = std::this_thread::get_id(); }));
    EXPECT_EQ(ranOn, thread.get_id());
    queue.requestStop();
    thread.join();
    // Set and cleared by hand.
    queue.claimOwnership();
    EXPECT_TRUE(queue.isOwnerThread());
    queue.setOwnerThread(std::thread::id());
    EXPECT_FALSE(queue.isOwnerThread());
}

TEST(TaskQueueTest, AQueuesThreadKeepsTheSystemNameItStartsWith) {
    char before[32] = {};
    ASSERT_EQ(pthread_getname_np(pthread_self(), before, sizeof before), 0);
    for (const char* name : {"queue-name", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name != nullptr ? name : "(null)");
        TaskQueue queue;
        std::thread thread = queue.startThread(name);
        ASSERT_TRUE(thread.joinable());
        std::string seen;
        EXPECT_TRUE(queue.runOnOwnerThread([&] {
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            seen = buffer;
        }));
        EXPECT_EQ(seen, before); // what a new thread inherits, not the queue's name
        queue.requestStop();
        thread.join();
    }
}

TEST(TaskQueueTest, OwnerRunsBodiesAtOnce) {
    TaskQueue queue;
    queue.claimOwnership();
    bool ran = false;
    EXPECT_TRUE(queue.runOnOwnerThread([&ran] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST(TaskQueueTest, StopWakesTheWaiter) {
    TaskQueue queue;
    std::shared_ptr<Task> taken = std::make_shared<Task>([] {});
    std::thread waiter([&] { taken = queue.waitForTask(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queue.requestStop();
    waiter.join();
    EXPECT_EQ(taken, nullptr);
}

TEST(TaskQueueTest, DestroyedQueueReleasesWaitingSenders) {
    auto queue = std::make_unique<TaskQueue>();
    bool ran = false;
    std::shared_ptr<Task> task = queue->post([&ran] { ran = true; });
    queue.reset();
    EXPECT_FALSE(task->wait());
    EXPECT_FALSE(ran);
}

TEST(TaskThreadTest, BodiesRunOnTheOwningThread) {
    TaskThread worker;
    ASSERT_TRUE(worker.isRunning());
    std::thread::id ranOn;
    bool ownerInside = false;
    EXPECT_TRUE(worker.queue().runOnOwnerThread([&] {
        ranOn = std::this_thread::get_id();
        ownerInside = worker.queue().isOwnerThread();
    }));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(ownerInside);
    EXPECT_FALSE(worker.queue().isOwnerThread());
}

TEST(TaskThreadTest, NestedSendFromTheOwnerDoesNotDeadlock) {
    TaskThread worker;
    int depth = 0;
    EXPECT_TRUE(worker.queue().runOnOwnerThread([&] {
        worker.queue().runOnOwnerThread([&depth] { depth = 2; });
    }));
    EXPECT_EQ(depth, 2);
}

TEST(TaskThreadTest, ConcurrentSendersEachSeeTheirTasksRunInOrder) {
    constexpr int kSenders = 4;
    constexpr int kTasksEach = 500;
    std::vector<std::vector<int>> seen(kSenders);
    std::vector<std::shared_ptr<Task>> last(kSenders);
    {
        TaskThread worker;
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s) {
            senders.emplace_back([&, s] {
                for (int i = 0; i < kTasksEach; ++i) {
                    last[s] = worker.queue().post([&seen, s, i] { seen[s].push_back(i); });
                }
            });
        }
        for (auto& t : senders) {
            t.join();
        }
        for (auto& task : last) {
            EXPECT_TRUE(task->wait());
        }
    }
    for (int s = 0; s < kSenders; ++s) {
        ASSERT_EQ(seen[s].size(), static_cast<size_t>(kTasksEach));
        for (int i = 0; i < kTasksEach; ++i) {
            ASSERT_EQ(seen[s][i], i);
        }
    }
}

TEST(TaskThreadTest, ShutdownRunsPendingTasksAndRefusesLaterSends) {
    std::atomic<int> ran{0};
    std::vector<std::shared_ptr<Task>> tasks;
    auto worker = std::make_unique<TaskThread>();
    // The first task holds the thread so that the others are still pending at shutdown.
    tasks.push_back(worker->queue().post([&ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ran;
    }));
    for (int i = 0; i < 5; ++i) {
        tasks.push_back(worker->queue().post([&ran] { ++ran; }));
    }
    worker->queue().requestStop();
    const int errorsBefore = getErrorCount();
    EXPECT_FALSE(worker->queue().runOnOwnerThread([&ran] { ran += 100; }));
    EXPECT_EQ(getErrorCount(), errorsBefore + 1);
    worker.reset();
    EXPECT_EQ(ran.load(), 6);
    for (auto& task : tasks) {
        EXPECT_TRUE(task->wasRun());
    }
}

TEST(SlotPoolTest, HandsOutTheLowestFreeSlot) {
    SlotPool pool;
    EXPECT_EQ(pool.acquire(), 1);
    EXPECT_EQ(pool.acquire(), 2);
    EXPECT_EQ(pool.inUseCount(), 2);
    pool.release(1);
    EXPECT_EQ(pool.inUseCount(), 1);
    EXPECT_EQ(pool.acquire(), 1);
}

TEST(SlotPoolTest, FullPoolWaitsForARelease) {
    SlotPool pool;
    for (int i = 1; i <= SlotPool::kSlotCount; ++i) {
        ASSERT_EQ(pool.acquire(), i);
    }
    std::atomic<int> got{0};
    std::thread claimant([&] { got = pool.acquire(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(got.load(), 0);
    pool.release(37);
    claimant.join();
    EXPECT_EQ(got.load(), 37);
    EXPECT_EQ(pool.inUseCount(), SlotPool::kSlotCount);
}

TEST(SlotPoolTest, ConcurrentClaimantsNeverShareASlot) {
    SlotPool pool;
    std::atomic<int> holders[SlotPool::kSlotCount + 1] = {};
    std::atomic<bool> shared{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const int slot = pool.acquire();
                if (holders[slot].fetch_add(1) != 0) {
                    shared = true;
                }
                holders[slot].fetch_sub(1);
                pool.release(slot);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_FALSE(shared.load());
    EXPECT_EQ(pool.inUseCount(), 0);
}

TEST(SlotPoolTest, OutOfRangeReleaseIsReportedAndIgnored) {
    SlotPool pool;
    pool.acquire();
    const int errorsBefore = getErrorCount();
    pool.release(0);
    pool.release(65);
    EXPECT_EQ(getErrorCount(), errorsBefore + 2);
    EXPECT_EQ(pool.inUseCount(), 1);
}

} // namespace
} // namespace ql
