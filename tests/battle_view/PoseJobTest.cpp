#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "battle_view/model/PoseJob.h"
#include "core/Task.h"

namespace ql::test {
namespace {

// The unbounded join waits for a job however long it runs: a job a worker is busy with past the late
// bound is reported once and still joined (done, handle emptied); a quick one is not reported; no job
// is nothing to join.
TEST(PoseJobWait, WaitsForTheJobAndReportsOnlyALateOne) {
    struct Case {
        const char* name;
        bool withJob;
        int runMilliseconds; // how long the job's body runs
        int lateMilliseconds;
        int reports;
    };
    const Case cases[] = {
        {"no job", false, 0, 20, 0},
        {"quick job", true, 0, 2000, 0},
        {"late job", true, 150, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
        std::shared_ptr<Task> job;
        if (c.withJob) {
            const int ms = c.runMilliseconds;
            job = postPoseJob([&started, &finished, ms] {
                started = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                finished = true;
            });
            if (ms > 0) {
                // The late case needs the job running on a worker, not taken over by the join.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!started && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
                ASSERT_TRUE(started);
            }
        }
        int reports = 0;
        EXPECT_EQ(waitPoseJob(job, c.lateMilliseconds, [&reports] { ++reports; }), c.withJob);
        EXPECT_EQ(job, nullptr);
        EXPECT_EQ(finished.load(), c.withJob);
        EXPECT_EQ(reports, c.reports);
    }
}

} // namespace
} // namespace ql::test
