#pragma once

#include "app/AudioMixerSuspension.h"

// The desktop's audio session: the window's sound output device. Other programs' sound always mixes
// with the game's here (no program holds the output alone), so nothing else plays "over" the game.
// Activating opens the default output again when the device went away; ending pauses it.
//
// The desktop sends no end of an interruption: a device that goes away begins one (the mixer stops) and
// ends it at once, so the reactivation asks for the default device now and then every 2 s, as long as
// the suspension retries. Main thread only.

namespace ql {

class AudioDeviceSink;

class ShellAudioSession final : public IAudioSession {
public:
    explicit ShellAudioSession(AudioDeviceSink& device) : device_(device) {}

    bool isOtherAudioPlaying() const override { return false; }
    Activation activate() override;
    bool deactivate() override;

    // Once a frame: a device that went away while the mixer plays interrupts the audio. True when it did.
    bool follow(AudioMixerSuspension& suspension);

private:
    AudioDeviceSink& device_;
};

} // namespace ql
