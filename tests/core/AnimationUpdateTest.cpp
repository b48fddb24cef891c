#include "core/Task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "HeldWorkerPool.h"

namespace ql {
namespace {

// Records what each step did, on a log the test keeps; finishes once `lifetime` milliseconds have passed.
struct StepLog {
    std::mutex mutex;
    std::vector<int32_t> evaluated;   // the milliseconds of each evaluate, in order
    std::vector<char> calls;          // 'e' evaluate, 'a' apply
    std::vector<std::thread::id> threads;
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
};

class LoggedAnimation final : public RunningAnimation {
public:
    LoggedAnimation(StepLog& log, int32_t lifetime, int32_t stepSleepMs = 0)
        : log_(log), lifetime_(lifetime), sleep_(stepSleepMs) {}
    void evaluate(int32_t milliseconds) override {
        const int now = ++log_.inside;
        for (int seen = log_.mostInside.load(); now > seen && !log_.mostInside.compare_exchange_weak(seen, now);) {
        }
        if (sleep_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleep_));
        {
            std::lock_guard<std::mutex> lock(log_.mutex);
            log_.evaluated.push_back(milliseconds);
            log_.calls.push_back('e');
            log_.threads.push_back(std::this_thread::get_id());
        }
        elapsed_ += milliseconds;
        --log_.inside;
    }
    void apply() override {
        std::lock_guard<std::mutex> lock(log_.mutex);
        log_.calls.push_back('a');
    }
    bool hasFinished() const override { return elapsed_ >= lifetime_; }

private:
    StepLog& log_;
    int32_t lifetime_;
    int32_t sleep_;
    int64_t elapsed_ = 0;
};

// The frame time reaches each animation as whole milliseconds, rounded to the nearest (a float frame time
// a hair below its milliseconds keeps them); a time below zero or not a number is 0 and one beyond the
// 32-bit range its largest value. Each animation is evaluated, then
// applied.
TEST(AnimationUpdateTest, TheFrameTimeIsGivenInWholeMilliseconds) {
    const struct {
        float seconds;
        int32_t milliseconds;
    } cases[] = {{0.016f, 16},  {0.005f, 5},   {0.0334f, 33}, {0.0336f, 34}, {1.0f, 1000},
                 {0.0f, 0},     {-0.5f, 0},    {std::numeric_limits<float>::quiet_NaN(), 0},
                 {1e10f, std::numeric_limits<int32_t>::max()}, {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()}};
    WorkerPool pool(0, "anim");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        StepLog log;
        AnimationOwner owner;
        owner.add(std::make_unique<LoggedAnimation>(log, std::numeric_limits<int32_t>::max()));
        postAnimationUpdate(owner, c.seconds, pool);
        owner.finishUpdate(); // no pool thread: the job runs here
        ASSERT_EQ(log.evaluated.size(), 1u);
        EXPECT_EQ(log.evaluated[0], c.milliseconds);
        EXPECT_EQ(log.calls, (std::vector<char>{'e', 'a'}));
    }
}

// An animation that reports it has finished leaves the list after that step; the others stay.
TEST(AnimationUpdateTest, FinishedAnimationsAreRemoved) {
    WorkerPool pool(1, "anim");
    StepLog log;
    AnimationOwner owner;
    owner.add(std::make_unique<LoggedAnimation>(log, 30));  // done after the second step
    owner.add(std::make_unique<LoggedAnimation>(log, 100)); // done after the fifth
    const size_t expected[] = {2, 1, 1, 1, 0, 0};
    for (size_t step = 0; step < std::size(expected); ++step) {
        postAnimationUpdate(owner, 0.02f, pool);
        EXPECT_EQ(owner.runningCount(), expected[step]) << step;
    }
    EXPECT_EQ(log.evaluated.size(), 7u);
}

// Two jobs of one owner never run at once: each post waits for the previous job, so they run one after
// the other, in order, even on a pool of several threads.
TEST(AnimationUpdateTest, AnOwnersJobsRunOneAfterAnother) {
    WorkerPool pool(3, "anim");
    StepLog log;
    AnimationOwner owner;
    owner.add(std::make_unique<LoggedAnimation>(log, std::numeric_limits<int32_t>::max(), 10));
    for (int i = 1; i <= 6; ++i) {
        postAnimationUpdate(owner, static_cast<float>(i) / 1000.0f, pool);
    }
    owner.finishUpdate();
    EXPECT_EQ(log.mostInside.load(), 1);
    EXPECT_EQ(log.evaluated, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// When no pool thread has taken the previous job (every thread busy), the next post runs it on the
// caller instead of waiting for a thread: the frame goes on, and the order holds.
TEST(AnimationUpdateTest, APreviousJobNoThreadTookRunsOnTheCaller) {
    WorkerPool pool(2, "anim");
    StepLog log;
    AnimationOwner owner;
    owner.add(std::make_unique<LoggedAnimation>(log, std::numeric_limits<int32_t>::max()));
    {
        test::HeldWorkerPool held(pool);
        ASSERT_TRUE(held.allHeld());
        postAnimationUpdate(owner, 0.005f, pool);
        postAnimationUpdate(owner, 0.007f, pool); // returns: the first job ran here
        ASSERT_EQ(log.evaluated, (std::vector<int32_t>{5}));
        EXPECT_EQ(log.threads[0], std::this_thread::get_id());
    }
    owner.finishUpdate();
    EXPECT_EQ(log.evaluated, (std::vector<int32_t>{5, 7}));
}

} // namespace
} // namespace ql
