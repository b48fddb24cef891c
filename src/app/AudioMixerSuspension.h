#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Stops the audio mixer while the application is inactive or its audio is interrupted, and starts it again
// afterwards, re-activating the audio session, which the system may refuse for a while (retried every 2 s,
// at most 15 times in a row). The mixer and the session are interfaces the audio engine and the platform
// implement. Main thread only: the reactivation runs as a deferred task of the main queue.

namespace ql {

class IAudioMixer {
public:
    virtual ~IAudioMixer() = default;
    // False when the mixer reported an error.
    virtual bool mixerSuspend() = 0;
    virtual bool mixerResume() = 0;
    // What the session answered about other audio (set-up and every reactivation).
    virtual void setOtherAudioPlaying(bool /*playing*/) {}
};

class IAudioSession {
public:
    struct Activation {
        bool ok = false;
        bool hasError = false;
        std::string errorDescription;
    };
    virtual ~IAudioSession() = default;
    virtual bool isOtherAudioPlaying() const = 0;
    virtual Activation activate() = 0;
    // The game lets go of its audio (shut-down); false when the platform refused.
    virtual bool deactivate() { return true; }
};

class AudioMixerSuspension {
public:
    static constexpr int kMaxRetries = 15;
    static constexpr unsigned kRetrySeconds = 2;

    // mixer may be null (no audio engine): suspend and resume then answer false. session may be null.
    AudioMixerSuspension(IAudioMixer* mixer, IAudioSession* session) : mixer_(mixer), session_(session) {}
    ~AudioMixerSuspension() = default;
    AudioMixerSuspension(const AudioMixerSuspension&) = delete;
    AudioMixerSuspension& operator=(const AudioMixerSuspension&) = delete;

    // The session the engine plays in, from its start to its end: reads whether other audio plays and
    // activates it (a refusal is logged and the start goes on). Null: no session.
    void setupAudioSession(IAudioSession* session);
    // Deactivates the session (a refusal is logged) and lets go of it.
    void endAudioSession();
    IAudioSession* session() const { return session_; }

    // A call off the main thread is reported and still performed.
    bool suspend();
    bool resume();
    // Runs the reactivation on the main queue once `seconds` have passed (0: on its next pass, never inline).
    void scheduleReactivation(unsigned seconds);

    // The shell's events.
    void onResignActive() { suspend(); }
    void onBecomeActive() { resume(); }
    void onInterruptionBegan(bool appWasSuspended);
    void onInterruptionEnded();
    // Makes the session active again and resumes the mixer; retries as described above.
    void reactivate();

    bool isSuspended() const { return suspended_; }
    bool otherAudioPlaying() const { return otherAudioPlaying_; }
    int retryCount() const { return retries_; }
    int pendingReactivations() const { return scheduled_; }

private:
    IAudioMixer* mixer_;
    IAudioSession* session_;
    bool suspended_ = false;
    bool otherAudioPlaying_ = false;
    int retries_ = 0;
    int scheduled_ = 0;
    // Scheduled tasks hold it weakly and do nothing once this object is gone.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

} // namespace ql
