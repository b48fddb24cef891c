#include "core/FrameHandOff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ql {
namespace {

// Waits (bounded) until the worker has parked.
bool waitUntilParked(const FrameHandOff& handOff) {
    for (int i = 0; i < 5000 && !handOff.parked(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return handOff.parked();
}

TEST(FrameHandOffTest, EachFrameReleasesTheParkedWorkerForExactlyOneStep) {
    FrameHandOff handOff;
    std::atomic<int> steps{0};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(handOff.yieldToFrame());
            steps.fetch_add(1);
        }
    });
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(waitUntilParked(handOff));
        EXPECT_EQ(steps.load(), frame - 1); // parked: the step of this frame has not run
        EXPECT_TRUE(handOff.resumeFromFrame());
    }
    worker.join();
    EXPECT_EQ(steps.load(), 3);
    // Nobody parked: the frame side returns at once without releasing anything.
    EXPECT_FALSE(handOff.resumeFromFrame());
}

TEST(FrameHandOffTest, AFrameWhileTheWorkerIsBusyDoesNotWaitForIt) {
    FrameHandOff handOff;
    std::atomic<bool> busy{false};
    std::atomic<bool> finish{false};
    std::thread worker([&] {
        handOff.yieldToFrame();
        busy = true;
        while (!finish) { // busy with work of its own (a call the frame thread serves later, say)
            std::this_thread::yield();
        }
        handOff.yieldToFrame();
    });
    ASSERT_TRUE(waitUntilParked(handOff));
    EXPECT_TRUE(handOff.resumeFromFrame());
    while (!busy) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(handOff.resumeFromFrame());
    finish = true;
    ASSERT_TRUE(waitUntilParked(handOff));
    EXPECT_TRUE(handOff.resumeFromFrame());
    worker.join();
}

TEST(FrameHandOffTest, ReleaseLetsAParkedWorkerGoAndLaterYieldsReturnAtOnce) {
    FrameHandOff handOff;
    std::atomic<int> yields{0};
    std::thread worker([&] {
        handOff.yieldToFrame(); // parked until released
        for (int i = 0; i < 1000; ++i) {
            EXPECT_FALSE(handOff.yieldToFrame());
        }
        yields = 1001;
    });
    ASSERT_TRUE(waitUntilParked(handOff));
    handOff.release();
    worker.join(); // no frame ever comes: the worker runs out on its own
    EXPECT_EQ(yields.load(), 1001);
    EXPECT_FALSE(handOff.resumeFromFrame());
}

} // namespace
} // namespace ql
