/*
 * Queues mixed stereo floats to an SDL audio device and counts what it could not queue. open
 * starts SDL's audio subsystem, then the device; from there write clips each block into scratch_
 * and hands it over. A device_ of 0 means there is none: write then counts its frames as dropped,
 * and reopen can bring a device back without restarting the subsystem, which stays held until the
 * destructor.
 */
#include "port/window/AudioDeviceSink.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace ql {

namespace {

constexpr size_t kAudioDeviceSinkBytesPerFrame = 2 * sizeof(float);

float audioDeviceSinkClip(float sample) {
    // This test comes first because std::clamp hands a NaN back unchanged. An infinity becomes
    // silence here, not full volume.
    if (!std::isfinite(sample)) {
        return 0.0f;
    }
    return std::clamp(sample, -1.0f, 1.0f);
}

} // namespace

uint32_t AudioDeviceSink::openDefaultDevice(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kSampleRate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr; // queued: write hands the frames over
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the hardware takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
    }
    return device;
}

std::unique_ptr<AudioDeviceSink> AudioDeviceSink::open(std::string& error) {
    // The game owns the process's signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio driver: ") + SDL_GetError();
        return nullptr;
    }
    const SDL_AudioDeviceID device = openDefaultDevice(error);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<AudioDeviceSink> sink(new AudioDeviceSink());
    sink->device_ = device;
    const char* driver = SDL_GetCurrentAudioDriver();
    sink->driver_ = driver != nullptr ? driver : "";
    // Room for 4096 stereo frames, so blocks up to that size need no allocation in write.
    sink->scratch_.reserve(2 * 4096);
    // SDL opens a device paused; without this call the queue would fill and nothing would play.
    SDL_PauseAudioDevice(device, 0);
    return sink;
}

AudioDeviceSink::~AudioDeviceSink() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    // The sink holds the audio subsystem from its open on, with or without a device.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDeviceSink::isLost() const {
    // SDL keeps a removed device's id but disables it; a closed id is no device at all: both read stopped.
    return device_ == 0 || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

bool AudioDeviceSink::reopen(std::string& error) {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        // Cleared before the new attempt, so the closed id is not used again if that attempt
        // fails.
        device_ = 0;
    }
    device_ = openDefaultDevice(error);
    if (device_ == 0) {
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver != nullptr ? driver : "";
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDeviceSink::setActive(bool active) {
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, active ? 0 : 1);
    }
}

size_t AudioDeviceSink::framesWaiting() const {
    return device_ != 0 ? SDL_GetQueuedAudioSize(device_) / kAudioDeviceSinkBytesPerFrame : 0;
}

void AudioDeviceSink::write(const float* stereoFrames, size_t frames) {
    if (stereoFrames == nullptr || frames == 0) {
        return;
    }
    if (device_ == 0) {
        dropped_ += frames;
        return;
    }
    // 0.25 s at 48000 Hz is 12000 frames. With 11000 waiting, a block of 1024 makes 12024 and is
    // dropped whole, not cut to fit.
    const size_t limit = static_cast<size_t>(kMaxQueuedSeconds * kSampleRate);
    if (framesWaiting() + frames > limit) {
        dropped_ += frames;
        return;
    }
    scratch_.resize(2 * frames);
    // Kept aside until SDL accepts the block, so a refused block does not raise peak_.
    float peak = peak_;
    for (size_t i = 0; i < 2 * frames; ++i) {
        const float sample = audioDeviceSinkClip(stereoFrames[i]);
        scratch_[i] = sample;
        peak = std::max(peak, std::fabs(sample));
    }
    if (SDL_QueueAudio(device_, scratch_.data(), static_cast<Uint32>(2 * frames * sizeof(float))) != 0) {
        dropped_ += frames;
        return;
    }
    peak_ = peak;
    queued_ += frames;
}

} // namespace ql
