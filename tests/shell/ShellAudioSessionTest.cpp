/*
 * Runs a ShellAudioSession over a real AudioDeviceSink on SDL's dummy driver and watches how
 * AudioMixerSuspension stops and starts a mixer through it. A lost device is noticed when follow
 * is called, which suspends the mixer and leaves a reactivation on the main task queue. Nothing
 * resumes until that queue is processed. The second test covers the start and end of a session,
 * and a suspension that has none.
 */
#include "shell/ShellAudioSession.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/Task.h"
#include "port/window/AudioDeviceSink.h"

#include "DummyAudioDriver.h"

namespace ql {
namespace {

// Agrees to each request and counts it, so a repeated suspend or resume would show.
struct CountingMixer : IAudioMixer {
    bool mixerSuspend() override {
        ++suspends;
        return true;
    }
    bool mixerResume() override {
        ++resumes;
        return true;
    }
    int suspends = 0;
    int resumes = 0;
};

// The audio session over a device of SDL's dummy driver (sound hardware is not needed), with the main
// queue the reactivation runs on.
class ShellAudioSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        queue_ = setMainTaskQueue();
        std::string error;
        device_ = AudioDeviceSink::open(error);
        ASSERT_NE(device_, nullptr) << error;
        session_ = std::make_unique<ShellAudioSession>(*device_);
    }
    // The session was built on a reference to the device, so it is released before it.
    void TearDown() override {
        session_.reset();
        device_.reset();
        clearMainTaskQueue();
    }

    test::DummyAudioDriver driver_;
    MainTaskQueue* queue_ = nullptr;
    std::unique_ptr<AudioDeviceSink> device_;
    std::unique_ptr<ShellAudioSession> session_;
};

TEST_F(ShellAudioSessionTest, ADeviceThatGoesAwayStopsTheMixerUntilTheDefaultDeviceOpensAgain) {
    CountingMixer mixer;
    AudioMixerSuspension audio(&mixer, nullptr);
    audio.setupAudioSession(session_.get());
    EXPECT_EQ(audio.session(), session_.get());
    EXPECT_FALSE(audio.otherAudioPlaying());
    EXPECT_FALSE(session_->follow(audio)) << "a device that is there interrupts nothing";

    // Closing the device through SDL, past the sink that opened it, stands in for the loss; the
    // sink still has to find out.
    SDL_CloseAudioDevice(device_->deviceId()); // unplugged
    EXPECT_TRUE(session_->follow(audio));
    EXPECT_TRUE(audio.isSuspended());
    EXPECT_EQ(mixer.suspends, 1);
    EXPECT_FALSE(session_->follow(audio)) << "one interruption per loss";
    // The second follow queued nothing more: one loss leaves one reactivation waiting.
    EXPECT_EQ(audio.pendingReactivations(), 1);

    queue_->processTasks(); // the reactivation asks for the default device
    EXPECT_FALSE(device_->isLost());
    EXPECT_FALSE(audio.isSuspended());
    EXPECT_EQ(mixer.resumes, 1);
    EXPECT_EQ(audio.retryCount(), 0);
    EXPECT_FALSE(session_->follow(audio));
}

TEST_F(ShellAudioSessionTest, EndingTheSessionPausesTheDeviceAndAStartPlaysItAgain) {
    CountingMixer mixer;
    AudioMixerSuspension audio(&mixer, nullptr);
    audio.setupAudioSession(session_.get());
    audio.endAudioSession();
    EXPECT_EQ(audio.session(), nullptr);
    // SDL reports a closed device as stopped, so paused shows that it is still open.
    EXPECT_EQ(SDL_GetAudioDeviceStatus(device_->deviceId()), SDL_AUDIO_PAUSED);
    EXPECT_FALSE(device_->isLost()) << "paused is not gone";
    audio.setupAudioSession(session_.get());
    EXPECT_EQ(SDL_GetAudioDeviceStatus(device_->deviceId()), SDL_AUDIO_PLAYING);
    // Without a session the suspension only stops and starts the mixer.
    audio.endAudioSession();
    audio.setupAudioSession(nullptr);
    EXPECT_TRUE(audio.suspend());
    // Called directly here, the reactivation resumes at once without a pass of the task queue.
    audio.reactivate();
    EXPECT_FALSE(audio.isSuspended());
}

} // namespace
} // namespace ql
