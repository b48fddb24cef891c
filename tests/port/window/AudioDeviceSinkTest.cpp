#include "port/window/AudioDeviceSink.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "DummyAudioDriver.h"

namespace ql {
namespace {

// SDL's dummy driver plays into nothing at the device's pace: a device that takes frames without sound
// hardware. The environment's own choice comes back afterwards.
class AudioDeviceSinkTest : public ::testing::Test {
protected:
    test::DummyAudioDriver driver_;

    static std::vector<float> stereoTone(size_t frames, float amplitude) {
        std::vector<float> samples(2 * frames);
        for (size_t i = 0; i < frames; ++i) {
            const float value = amplitude * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / 48000.0f);
            samples[2 * i] = value;
            samples[2 * i + 1] = value;
        }
        return samples;
    }

};

TEST_F(AudioDeviceSinkTest, MixedBlocksReachTheDeviceClippedAndAFullQueueDropsThem) {
    std::string error;
    std::unique_ptr<AudioDeviceSink> sink = AudioDeviceSink::open(error);
    ASSERT_NE(sink, nullptr) << error;
    EXPECT_EQ(sink->driverName(), "dummy");
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<float> block;
        float peakAfter;
        uint64_t queuedAfter;
    } cases[] = {
        {std::vector<float>(2 * 512, 0.0f), 0.0f, 512},            // silence counts as frames
        {stereoTone(1024, 0.5f), 0.5f, 1536},                       // a half-scale tone
        {{0.25f, -0.25f, nan, inf}, 0.5f, 1538},                    // non-finite samples become silence
        {{2.0f, -3.0f, -inf, 0.0f}, 1.0f, 1540},                    // beyond full scale: clipped
    };
    for (const auto& c : cases) {
        sink->write(c.block.data(), c.block.size() / 2);
        EXPECT_NEAR(sink->peak(), c.peakAfter, 1e-3);
        EXPECT_EQ(sink->framesQueued(), c.queuedAfter);
    }
    EXPECT_EQ(sink->framesDropped(), 0u);
    sink->write(nullptr, 100);
    EXPECT_EQ(sink->framesQueued(), 1540u) << "a null block is nothing";

    // More than the queue holds: the block that does not fit is dropped whole, the queue keeps its limit.
    const size_t limit = static_cast<size_t>(AudioDeviceSink::kMaxQueuedSeconds * AudioDeviceSink::kSampleRate);
    const std::vector<float> big = stereoTone(limit, 0.1f);
    sink->write(big.data(), limit);
    EXPECT_EQ(sink->framesDropped(), limit);
    EXPECT_LE(sink->framesWaiting(), limit);

    // The device takes what was queued, at its own pace (within two seconds).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sink->framesWaiting() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sink->framesWaiting(), 0u);
}

TEST_F(AudioDeviceSinkTest, ADeviceThatWentAwayIsLostUntilReopenedAndPausingIsNotLosing) {
    std::string error;
    std::unique_ptr<AudioDeviceSink> sink = AudioDeviceSink::open(error);
    ASSERT_NE(sink, nullptr) << error;
    EXPECT_FALSE(sink->isLost());
    sink->setActive(false);
    EXPECT_FALSE(sink->isLost()) << "a paused device is still there";
    sink->setActive(true);

    const uint32_t first = sink->deviceId();
    SDL_CloseAudioDevice(first); // the device goes away under the sink
    EXPECT_TRUE(sink->isLost());

    ASSERT_TRUE(sink->reopen(error)) << error;
    EXPECT_FALSE(sink->isLost());
    EXPECT_EQ(sink->driverName(), "dummy");
    const std::vector<float> tone = stereoTone(256, 0.5f);
    const uint64_t before = sink->framesQueued();
    sink->write(tone.data(), 256);
    EXPECT_EQ(sink->framesQueued(), before + 256) << "the reopened device takes frames";
    EXPECT_EQ(sink->framesDropped(), 0u);
}

TEST_F(AudioDeviceSinkTest, NoWorkingDriverIsAReasonNotASink) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_EQ(AudioDeviceSink::open(error), nullptr);
    EXPECT_FALSE(error.empty());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<AudioDeviceSink> again = AudioDeviceSink::open(error);
    EXPECT_NE(again, nullptr) << "a failed open leaves SDL ready for the next: " << error;
}

} // namespace
} // namespace ql
