/*
 * Carries the audio mixer and its session through set-up, interruptions and the return from them.
 * An interruption suspends the mixer; its end schedules reactivate(), which has to win the session
 * back before it resumes the mixer. A refused activation schedules reactivate() again, so retries
 * pass through the main queue and never block. suspended_ joins the two halves: it follows only
 * mixer calls that succeeded, and while it is false the end of an interruption schedules nothing.
 */
#include "app/AudioMixerSuspension.h"

#include <string>

#include "core/Log.h"
#include "core/Task.h"
#include "core/Time.h"

namespace ql {

namespace {

constexpr const char* kNotMainThread = "AudioMixerSuspension: called off the main thread";
constexpr const char* kSuspendFailed = "audio: the mixer could not be suspended";
constexpr const char* kResumeFailed = "audio: the mixer could not be resumed";
constexpr const char* kNoMainQueue = "AudioMixerSuspension: no main queue to schedule the reactivation on";
constexpr const char* kActivationFailed = "audio: the audio session could not be activated: ";
constexpr const char* kDeactivationFailed = "audio: the audio session could not be deactivated";
constexpr const char* kRetrying = "audio: activating the audio session again in 2 s";

// A missing main queue is reported like a wrong thread; either way the caller carries on.
void checkMainThread() {
    MainTaskQueue* queue = mainTaskQueue();
    if (queue == nullptr || !queue->isOwnerThread()) {
        reportError(kNotMainThread, true);
    }
}

} // namespace

void AudioMixerSuspension::setupAudioSession(IAudioSession* session) {
    session_ = session;
    if (session_ == nullptr) {
        return;
    }
    otherAudioPlaying_ = session_->isOtherAudioPlaying();
    if (mixer_ != nullptr) {
        mixer_->setOtherAudioPlaying(otherAudioPlaying_);
    }
    const IAudioSession::Activation result = session_->activate();
    if (!result.ok) {
        debugLog((std::string(kActivationFailed) + result.errorDescription).c_str());
    }
}

void AudioMixerSuspension::endAudioSession() {
    if (session_ != nullptr && !session_->deactivate()) {
        debugLog(kDeactivationFailed);
    }
    // Dropped even after a refusal. A reactivation still queued then finds no session and only
    // resumes the mixer.
    session_ = nullptr;
}

bool AudioMixerSuspension::suspend() {
    checkMainThread();
    if (mixer_ == nullptr) {
        return false;
    }
    if (!mixer_->mixerSuspend()) {
        debugLog(kSuspendFailed);
        return false;
    }
    suspended_ = true;
    return true;
}

bool AudioMixerSuspension::resume() {
    checkMainThread();
    if (mixer_ == nullptr) {
        return false;
    }
    if (!mixer_->mixerResume()) {
        debugLog(kResumeFailed);
        return false;
    }
    suspended_ = false;
    return true;
}

void AudioMixerSuspension::scheduleReactivation(unsigned seconds) {
    MainTaskQueue* queue = mainTaskQueue();
    if (queue == nullptr) {
        reportError(kNoMainQueue, false);
        return;
    }
    // Ticks count nanoseconds. The widening comes before the multiplication, since 5 s is already
    // 5,000,000,000, past 32 bits.
    const int64_t due = getTimeTicks() + static_cast<int64_t>(seconds) * 1000000000;
    std::weak_ptr<int> token = token_;
    ++scheduled_;
    auto task = std::make_shared<Task>([this, token] {
        // Has to come before any use of `this`, which dangles once the token has expired.
        if (token.expired()) {
            return;
        }
        --scheduled_;
        reactivate();
    });
    // A deferred task is looked at on the queue's next pass, so even 0 seconds never runs inline.
    queue->pushDeferred([due] { return getTimeTicks() >= due; }, task);
}

void AudioMixerSuspension::onInterruptionBegan(bool appWasSuspended) {
    if (!appWasSuspended) {
        suspend();
    }
}

void AudioMixerSuspension::onInterruptionEnded() {
    if (suspended_) {
        scheduleReactivation(0);
    }
}

void AudioMixerSuspension::reactivate() {
    if (session_ == nullptr) {
        resume();
        return;
    }
    otherAudioPlaying_ = session_->isOtherAudioPlaying();
    if (mixer_ != nullptr) {
        mixer_->setOtherAudioPlaying(otherAudioPlaying_);
    }
    const IAudioSession::Activation result = session_->activate();
    if (result.ok) {
        resume();
        retries_ = 0;
        return;
    }
    // A refusal without an error ends the attempt: no retry, and the mixer stays as it was.
    if (!result.hasError) {
        return;
    }
    debugLog((std::string(kActivationFailed) + result.errorDescription).c_str());
    // The count before this refusal decides: refusals 1 to 15 see 0 to 14 and schedule another
    // try, the 16th sees 15 and stops. Only a successful activation sets the count back to 0.
    const int before = retries_++;
    if (before < kMaxRetries) {
        debugLog(kRetrying);
        scheduleReactivation(kRetrySeconds);
    }
}

} // namespace ql
