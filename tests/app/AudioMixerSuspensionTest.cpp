#include "app/AudioMixerSuspension.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "core/Task.h"

namespace ql {
namespace {

struct FakeMixer : IAudioMixer {
    bool mixerSuspend() override {
        ++suspends;
        return ok;
    }
    bool mixerResume() override {
        ++resumes;
        return ok;
    }
    bool ok = true;
    int suspends = 0;
    int resumes = 0;
};

struct FakeSession : IAudioSession {
    bool isOtherAudioPlaying() const override { return true; }
    Activation activate() override {
        ++activations;
        Activation a;
        a.ok = refusals-- <= 0;
        a.hasError = !a.ok;
        a.errorDescription = "busy";
        return a;
    }
    int refusals = 0;
    int activations = 0;
};

struct MainQueueScope {
    MainQueueScope() : queue(setMainTaskQueue()) {}
    ~MainQueueScope() { clearMainTaskQueue(); }
    MainTaskQueue* queue;
};

TEST(AudioMixerSuspensionTest, SuspendAndResumeFollowTheMixer) {
    MainQueueScope main;
    FakeMixer mixer;
    AudioMixerSuspension audio(&mixer, nullptr);
    EXPECT_TRUE(audio.suspend());
    EXPECT_TRUE(audio.suspend()); // twice: the mixer is asked twice, the state stays set
    EXPECT_EQ(mixer.suspends, 2);
    EXPECT_TRUE(audio.isSuspended());
    mixer.ok = false;
    EXPECT_FALSE(audio.resume()); // a failure leaves the state
    EXPECT_TRUE(audio.isSuspended());
    mixer.ok = true;
    audio.onBecomeActive();
    EXPECT_FALSE(audio.isSuspended());
    AudioMixerSuspension none(nullptr, nullptr);
    EXPECT_FALSE(none.suspend());
    audio.onInterruptionBegan(true); // the system had suspended the app: nothing
    EXPECT_FALSE(audio.isSuspended());
    audio.onInterruptionEnded(); // not suspended: nothing is scheduled
    EXPECT_EQ(audio.pendingReactivations(), 0);
}

TEST(AudioMixerSuspensionTest, OffTheMainThreadIsReportedButDone) {
    FakeMixer mixer;
    AudioMixerSuspension audio(&mixer, nullptr);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(audio.suspend()); }), 1);
    EXPECT_TRUE(audio.isSuspended());
}

TEST(AudioMixerSuspensionTest, ReactivationRunsOnALaterPassAndRetriesAtMostFifteenTimes) {
    MainQueueScope main;
    FakeMixer mixer;
    FakeSession session;
    AudioMixerSuspension audio(&mixer, &session);
    audio.onInterruptionBegan(false);
    ASSERT_TRUE(audio.isSuspended());
    session.refusals = 16;
    audio.onInterruptionEnded();
    EXPECT_EQ(session.activations, 0); // never inline
    main.queue->processTasks();
    EXPECT_EQ(session.activations, 1);
    EXPECT_EQ(audio.pendingReactivations(), 1); // the retry waits its 2 s
    main.queue->processTasks();
    EXPECT_EQ(session.activations, 1);
    EXPECT_TRUE(audio.otherAudioPlaying());
    EXPECT_TRUE(audio.isSuspended());
}

TEST(AudioMixerSuspensionTest, TheRetryCounterStopsSchedulingAfterFifteen) {
    MainQueueScope main;
    FakeMixer mixer;
    FakeSession session;
    AudioMixerSuspension audio(&mixer, &session);
    audio.suspend();
    session.refusals = 100;
    for (int i = 0; i < 16; ++i) {
        audio.reactivate();
    }
    EXPECT_EQ(audio.retryCount(), 16);
    EXPECT_EQ(audio.pendingReactivations(), 15); // 15 scheduled, the 16th refusal schedules none
    session.refusals = 0;
    audio.reactivate();
    EXPECT_EQ(audio.retryCount(), 0);
    EXPECT_FALSE(audio.isSuspended());
}

} // namespace
} // namespace ql
