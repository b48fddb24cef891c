/*
 * Checks a task that runs a callable once and reports its end through a shared future. The future
 * receives either completion or the exception thrown by the callable, and a task destroyed before
 * it ran leaves a broken promise.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "core/PromiseTask.h"

TEST(PromiseTask, TheFutureIsReadyOnlyAfterTheCallableRanOnThePool) {
    ql::WorkerPool pool(2, "promise-test");
    std::atomic<int> calls{0};
    auto task = ql::PromiseTask::post(pool, "count", [&calls] { calls.fetch_add(1); });
    EXPECT_EQ(task->name(), "count");
    std::shared_future<void> done = task->future();
    // The wait is bounded, and a failure ends the test here, because get() on a future that never
    // becomes ready would block for good.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NO_THROW(done.get());
    EXPECT_EQ(calls.load(), 1);
    // A second run does nothing: the task completes once.
    task->run();
    EXPECT_EQ(calls.load(), 1);
}

TEST(PromiseTask, FailuresReachTheFutureInsteadOfTheRunningThread) {
    struct Case {
        std::function<void()> callable;
        bool badCall;
    };
    const Case cases[] = {
        {std::function<void()>(), true},
        {[] { throw std::runtime_error("no"); }, false},
    };
    for (const Case& c : cases) {
        auto task = std::make_shared<ql::PromiseTask>("failing", c.callable);
        EXPECT_NO_THROW(task->run());
        EXPECT_TRUE(task->wasRun());
        if (c.badCall) {
            EXPECT_THROW(task->future().get(), std::bad_function_call);
        } else {
            EXPECT_THROW(task->future().get(), std::runtime_error);
        }
    }
}

TEST(PromiseTask, ATaskDroppedUnrunBreaksItsPromise) {
    std::shared_future<void> future;
    {
        auto task = std::make_shared<ql::PromiseTask>("dropped", [] {});
        // This copy outlives the task, so the effect of the task's destruction can be seen.
        // Cancelling alone leaves the future pending; the zero wait only polls it.
        future = task->future();
        task->cancel();
        EXPECT_EQ(future.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    }
    ASSERT_EQ(future.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    try {
        future.get();
        FAIL() << "a dropped task's future answered a value";
    } catch (const std::future_error& error) {
        EXPECT_EQ(error.code(), std::future_errc::broken_promise);
    }
}
