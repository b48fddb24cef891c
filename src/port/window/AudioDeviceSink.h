#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/audio/AudioSink.h"

// The desktop's sound output (SDL2's audio device) as a sink of the game's mixer: the mixed float stereo
// frames at 48 kHz are queued to the device, which plays them on its own thread. The device runs with
// whatever driver SDL finds (SDL_AUDIODRIVER names one; "dummy" plays into nothing at the device's pace,
// as tests use it). The queue holds at most kMaxQueuedSeconds: a block that would go beyond is dropped
// (counted), so a mixer running ahead of the device never grows the delay between a play and its sound.
// Samples beyond -1..1 (and non-finite ones) are clipped before they reach the device.
//
// write runs on the mixer's thread; the rest on the main thread. One device per sink; several sinks may
// be open at once.

namespace ql {

class AudioDeviceSink final : public AudioSink {
public:
    static constexpr uint32_t kSampleRate = 48000;
    static constexpr double kMaxQueuedSeconds = 0.25;

    // Opens the default output device and starts it; null, with the reason in error, when SDL has no
    // audio driver that works or no device opens.
    static std::unique_ptr<AudioDeviceSink> open(std::string& error);
    ~AudioDeviceSink() override;
    AudioDeviceSink(const AudioDeviceSink&) = delete;
    AudioDeviceSink& operator=(const AudioDeviceSink&) = delete;

    void write(const float* stereoFrames, size_t frames) override;

    // Frames handed to the device / dropped because the queue was full.
    uint64_t framesQueued() const { return queued_; }
    uint64_t framesDropped() const { return dropped_; }
    // Frames waiting in the device's queue (the device has not taken them yet).
    size_t framesWaiting() const;
    // The largest absolute sample value queued so far (0: only silence reached the device).
    float peak() const { return peak_; }
    // SDL's name of the driver in use ("pulseaudio", "alsa", "dummy", ...).
    std::string driverName() const { return driver_; }
    // SDL's id of the device open now (another one after each reopen).
    uint32_t deviceId() const { return device_; }

    // Whether the device went away (unplugged headphones, a sound server that quit): it takes no frames
    // any more (writes are dropped) until reopen finds a device.
    bool isLost() const;
    // Closes the lost (or current) device and opens the default output again; false, with the reason in
    // error and the sink lost, when none opens.
    bool reopen(std::string& error);
    // Pauses (false) or plays (true) the device; what is queued waits while it is paused.
    void setActive(bool active);

private:
    AudioDeviceSink() = default;
    static uint32_t openDefaultDevice(std::string& error);

    uint32_t device_ = 0;
    std::string driver_;
    std::vector<float> scratch_;
    uint64_t queued_ = 0;
    uint64_t dropped_ = 0;
    float peak_ = 0.0f;
};

} // namespace ql
